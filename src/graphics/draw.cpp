/*
 * Draws pictures and text through the display's shared sprite batch and fonts. Every draw call is
 * skipped on frames IsDrawingFrame rejects, and also when the batch or font has not been made yet.
 * DrawPicture and DrawMenuText go through DrawPictureEx and the font's DrawText. TextWidth does
 * not check the frame, so layout still works on frames that are not drawn.
 */
#include "graphics/draw.h"

#include "services/frame.h"
#include "services/settings.h"
#include "graphics/display.h"

// drawingOff stops every frame from drawing. With the half-rate option on, only frames where
// drawFrame is 1 are drawn.
bool IsDrawingFrame() { return !drawingOff && (!Settings.fps30 || drawFrame == 1); }

void DrawPictureEx(PictureId id, const platform::IntRect* source, const platform::Vec2* scaling,
                   const platform::Vec2* center, float rotation, float x, float y, uint32_t argb) {
    // The cast to unsigned turns a negative id, such as the -1 end marker of a set, into a large
    // value, so it is rejected along with ids at or past NUMSURFACES.
    if (!IsDrawingFrame() || !pSprite || static_cast<uint16_t>(id) >= NUMSURFACES) return;
    // With no source rectangle, the whole picture is drawn at the width and height recorded when
    // it was loaded.
    const platform::IntRect whole{0, 0, pictureWidth[id], pictureHeight[id]};
    const platform::Vec2 translation{x, y};
    pSprite->Draw(pictureTexture[id].get(), source ? source : &whole, scaling, center, rotation, &translation, argb);
}

void DrawPicture(PictureId id, float x, float y, uint32_t argb) {
    DrawPictureEx(id, nullptr, nullptr, nullptr, 0.0f, x, y, argb);
}

void DrawText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb) {
    if (!IsDrawingFrame() || font < kFontSmall || font > kFontLarge || !pDxFont[font]) return;
    pDxFont[font]->DrawText(utf8, left, top, argb);
}

int TextWidth(FontSize font, const std::string& utf8) {
    if (font < kFontSmall || font > kFontLarge || !pDxFont[font]) return 0;
    // The width is computed from the font's height alone, not by the font object, so it is zero
    // only when the font is missing or out of range.
    return platform::MeasureTextWidth(utf8, pDxFont[font]->height());
}

void DrawMenuText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb, bool alwaysShadow) {
    if (!IsDrawingFrame() || font < kFontSmall || font > kFontLarge || !pDxFont[font]) return;
    // A slow machine loses the shadows of opaque texts first; fading texts keep theirs, in
    // their own alpha.
    if (alwaysShadow || hadSpareTime == 1) pDxFont[font]->DrawText(utf8, left, top, argb & 0xFF000000u);
    // The text goes one pixel left and up from the shadow. The shadow uses argb & 0xFF000000u,
    // which keeps the alpha and zeroes the colour, so it shows black at the bottom right. For
    // example, 0x80FFFFFF gives a 0x80000000 shadow.
    pDxFont[font]->DrawText(utf8, left - 1, top - 1, argb);
}
