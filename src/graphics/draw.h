#pragma once
#include <cstdint>
#include <string>

#include "graphics/pictures.h"

// Alpha a (0-255, low 8 bits) on an untinted picture.
constexpr uint32_t AlphaColor(uint32_t a) { return (a & 0xFF) * 0x01000000u + 0xFFFFFFu; }
inline constexpr uint32_t kOpaque = 0xFFFFFFFFu;

// True when this frame is drawn (half rate off, or `drawFrame` set).
bool IsDrawingFrame();

// One sprite draw of a whole picture at its top-left corner.
void DrawPicture(PictureId id, float x, float y, uint32_t argb = kOpaque);

// One sprite draw with every parameter of the sprite batch; null pointers mean "none".
void DrawPictureEx(PictureId id, const platform::IntRect* source, const platform::Vec2* scaling,
                   const platform::Vec2* center, float rotation, float x, float y, uint32_t argb = kOpaque);

enum FontSize { kFontSmall = 0, kFontMedium = 1, kFontLarge = 2 };

// A text line (or lines broken by "\r\n") with its top-left corner at (left, top).
void DrawText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb);
// The width in pixels of one line of text in a font (0 before the fonts are made).
int TextWidth(FontSize font, const std::string& utf8);
// Menu text: a black shadow at (left, top) when the frame loop had spare time, then the text one
// pixel left and up. `alwaysShadow` is for fading texts, whose shadow shares their alpha.
void DrawMenuText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb,
                  bool alwaysShadow = false);
