#pragma once
#include <cstdint>
#include <memory>

#include "platform/video/renderer.h"

using PictureId = int16_t;

inline constexpr int NUMSURFACES = 396;

// The picture names; an id is its index. One empty entry ends the table.
extern const char* const surfaces[NUMSURFACES + 1];

extern std::unique_ptr<platform::Texture> pictureTexture[NUMSURFACES];
extern int16_t pictureWidth[NUMSURFACES];
extern int16_t pictureHeight[NUMSURFACES];

// A picture's size as loaded (0 while it is not), W(n) and H(n) of the game's geometry.
inline int W(int id) { return pictureWidth[id]; }
inline int H(int id) { return pictureHeight[id]; }

// Loads one picture from the picture pack into its texture (nothing when already loaded).
// 0 on success, -1 when the picture is not in the pack, or a display failure code.
int32_t LoadPicture(PictureId id);

// Picture ids by name (PIC_LOADING_BACK = 0 ...), generated from the same list as `surfaces`.
#include "graphics/picture_ids.h"
