#pragma once
#include <cstdint>
#include <memory>

#include "graphics/pictures.h"
#include "platform/video/renderer.h"

// Failure codes of the display, HRESULT-like (negative = failure).
inline constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kE_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
inline constexpr int32_t kD3DERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu);
inline constexpr int32_t kD3DERR_NOTAVAILABLE = static_cast<int32_t>(0x8876086Au);
inline constexpr int32_t kD3DERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x8876017Cu);
inline constexpr int32_t kD3DERR_DEVICELOST = static_cast<int32_t>(0x88760868u);
inline constexpr int32_t kD3DERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u);
inline constexpr int32_t kD3DERR_DRIVERINTERNALERROR = static_cast<int32_t>(0x88760827u);
inline constexpr int32_t kD3DXERR_INVALIDDATA = static_cast<int32_t>(0x88760B59u);

int32_t RenderResultCode(platform::RenderResult result);

extern std::unique_ptr<platform::Renderer> pDevice;
extern std::unique_ptr<platform::SpriteBatch> pSprite;
extern std::unique_ptr<platform::TextFont> pDxFont[3];

// The picture set last loaded; a reset or a display switch loads it again.
extern const PictureId* currentPictureSet;

int32_t InitDisplay(int create, int firstTime);
void ReleaseDisplay();
int32_t ResetDisplay();

// Headless runs use only the software renderer.
extern bool displayHeadless;
