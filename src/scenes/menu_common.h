#pragma once
#include <cstdint>
#include <string>

#include "graphics/draw.h"

// Pieces the menu scenes (title, ranking, music room) share.

inline constexpr uint8_t kLatchNone = 0;
inline constexpr int kMenuFadeInStep = 15;    // 17 frames from black
inline constexpr int kMenuFadeOutStep = 5;    // 51 frames to black
inline constexpr int32_t kBgmFadeStep = 167;  // silence after 60 frames
inline constexpr int32_t kBgmFadeEnd = 10000;

// The top-left corner of one ball of the drifting lattice, truncated to whole pixels: column
// -1..8, row -1..6, moving 2.37 pixels a frame down and to the right.
struct LatticePoint {
    int x;
    int y;
};
LatticePoint LatticeCell(int column, int row, uint32_t scrollCounter);

// The wall picture at (0, 0) and the lattice of balls over it, every other ball turned a quarter.
void DrawMenuBackground(uint32_t scrollCounter, uint32_t wallAlpha, uint32_t ballAlpha);

// A picture's x that centres it on the 640-pixel screen.
int CenteredX(PictureId id);

// A shadowed menu text (see DrawMenuText); `fading` texts keep their shadow on every frame, in
// their own alpha. Tests can watch the texts through `menuTextObserver`.
void MenuText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb, bool fading = false);
extern void (*menuTextObserver)(const std::string& utf8, int left, int top, uint32_t argb);
// The same with the font, for tests that measure where texts fall.
extern void (*menuTextFontObserver)(FontSize font, const std::string& utf8, int left, int top);
