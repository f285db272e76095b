/*
 * Routes every picture and text draw of the battle through one check of the drawing frame. When a
 * test has set spriteLog, each draw that passes its checks is also recorded before the platform
 * draw call. Picture calls also reject ids outside 0..NUMSURFACES-1.
 */
#include "game/sprite.h"

SpriteLog* spriteLog = nullptr;

namespace {

// With no log installed, nothing is recorded. Once the log is full, further calls only increase
// `dropped`, so the earlier records stay intact. For texts, the record keeps the address of the
// caller's string, not a copy.
void Record(PictureId id, double x, double y, uint32_t argb, double rotation, double scale, int sourceWidth,
            const std::string* text, int font = -1, bool shadowed = false) {
    if (spriteLog == nullptr) return;
    if (spriteLog->count >= SpriteLog::kCapacity) {
        ++spriteLog->dropped;
        return;
    }
    spriteLog->records[spriteLog->count++] = {id,          float(x),     float(y), argb, float(rotation),
                                              float(scale), sourceWidth, text, font, shadowed};
}

bool ValidPicture(PictureId id) { return id >= 0 && id < NUMSURFACES; }

}  // namespace

void Sprite(PictureId id, double x, double y, uint32_t argb) {
    if (!IsDrawingFrame() || !ValidPicture(id)) return;
    Record(id, x, y, argb, 0, 1, -1, nullptr);
    // The record is written before the draw, so a test sees the call even if the draw itself does
    // nothing.
    DrawPicture(id, float(x), float(y), argb);
}

void SpriteScaled(PictureId id, double scale, double x, double y, uint32_t argb) {
    if (!IsDrawingFrame() || !ValidPicture(id)) return;
    Record(id, x, y, argb, 0, scale, -1, nullptr);
    const platform::Vec2 scaling{float(scale), float(scale)};
    DrawPictureEx(id, nullptr, &scaling, nullptr, 0.0f, float(x), float(y), argb);
}

void SpriteRotated(PictureId id, double rotation, double x, double y, uint32_t argb) {
    if (!IsDrawingFrame() || !ValidPicture(id)) return;
    Record(id, x, y, argb, rotation, 1, -1, nullptr);
    // Width and height are halved as integers before conversion, so an odd width of 33 puts the
    // centre at 16.
    const platform::Vec2 center{float(pictureWidth[id] / 2), float(pictureHeight[id] / 2)};
    DrawPictureEx(id, nullptr, nullptr, &center, float(rotation), float(x), float(y), argb);
}

void SpriteEx(PictureId id, const platform::IntRect* source, const platform::Vec2* center, double rotation,
              double x, double y, uint32_t argb) {
    if (!IsDrawingFrame() || !ValidPicture(id)) return;
    // With a source rectangle, the recorded width is right minus left; otherwise it is -1, the
    // same as a whole-picture draw.
    Record(id, x, y, argb, rotation, 1, source ? source->right - source->left : -1, nullptr);
    DrawPictureEx(id, source, nullptr, center, float(rotation), float(x), float(y), argb);
}

void BattleText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb) {
    if (!IsDrawingFrame()) return;
    // Texts are recorded with picture id -1 and their font, which sets them apart from sprites in
    // the log.
    Record(-1, left, top, argb, 0, 1, -1, &utf8, font);
    DrawText(font, utf8, left, top, argb);
}

void ShadowText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb) {
    if (!IsDrawingFrame()) return;
    Record(-1, left, top, argb, 0, 1, -1, &utf8, font, true);
    DrawMenuText(font, utf8, left, top, argb);
}
