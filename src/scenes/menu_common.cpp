/*
 * Draws the background that the menu scenes share, which is a wall picture under a lattice of
 * balls drifting diagonally, and draws the shadowed menu texts. DrawMenuBackground places each
 * ball through LatticeCell from the scroll counter. MenuText does nothing outside a drawing frame,
 * so the test observers see only texts that are actually drawn.
 */
#include "scenes/menu_common.h"

#include <cmath>
#include <numbers>

#include "game/sprite.h"

void (*menuTextObserver)(const std::string&, int, int, uint32_t) = nullptr;
void (*menuTextFontObserver)(FontSize, const std::string&, int, int) = nullptr;

LatticePoint LatticeCell(int column, int row, uint32_t scrollCounter) {
    // Single precision on purpose: the drift is the same on every machine.
    const float s = static_cast<float>(scrollCounter) * 2.37f;
    // The grid wraps every 800 by 640 pixels (ten columns and eight rows of 80), then shifts one
    // cell up-left; at counter 100 the drift is 237, so column 0, row 0 lands at (157, 157).
    float x = static_cast<float>(column * 80) + s;
    float y = static_cast<float>(row * 80) + s;
    if (x >= 800.0f) x = std::fmod(x, 800.0f);
    if (y >= 640.0f) y = std::fmod(y, 640.0f);
    return {static_cast<int>(x - 80.0f), static_cast<int>(y - 80.0f)};
}

void DrawMenuBackground(uint32_t scrollCounter, uint32_t wallAlpha, uint32_t ballAlpha) {
    Sprite(PIC_TITLE_HAIKEI_WALL, 0, 0, AlphaColor(wallAlpha));
    const platform::Vec2 center{static_cast<float>(pictureWidth[PIC_TITLE_HAIKEI_BOLL] / 2 - 2),
                                static_cast<float>(pictureHeight[PIC_TITLE_HAIKEI_BOLL] / 2 - 2)};
    for (int column = -1; column <= 8; ++column) {
        for (int row = -1; row <= 6; ++row) {
            const LatticePoint p = LatticeCell(column, row, scrollCounter);
            // Balls on an even column plus row are turned a quarter round their centre.
            if ((column + row) % 2 == 0)
                SpriteEx(PIC_TITLE_HAIKEI_BOLL, nullptr, &center, std::numbers::pi / 2, p.x, p.y,
                         AlphaColor(ballAlpha));
            else
                Sprite(PIC_TITLE_HAIKEI_BOLL, p.x, p.y, AlphaColor(ballAlpha));
        }
    }
}

int CenteredX(PictureId id) { return (640 - pictureWidth[id]) / 2; }

void MenuText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb, bool fading) {
    if (!IsDrawingFrame()) return;
    if (menuTextObserver) menuTextObserver(utf8, left, top, argb);
    if (menuTextFontObserver) menuTextFontObserver(font, utf8, left, top);
    DrawMenuText(font, utf8, left, top, argb, fading);
}
