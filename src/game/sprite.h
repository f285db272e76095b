#pragma once
#include <cstdint>
#include <string>

#include "graphics/draw.h"

// The battle's sprite and text calls. Each tests the drawing frame itself, so that the update
// logic around it runs the same on drawn and undrawn frames. A test can watch the calls through
// `spriteLog`.

struct SpriteRecord {
    PictureId id;
    float x, y;
    uint32_t argb;
    float rotation;
    float scale;        // 1 when unscaled
    int sourceWidth;    // -1 for the whole picture
    const std::string* text;  // set for texts (id is -1 then)
    int font = -1;            // a text's FontSize
    bool shadowed = false;    // a text drawn with its shadow (one pixel up and left of its place)
};

struct SpriteLog {
    static constexpr int kCapacity = 4096;
    SpriteRecord records[kCapacity];
    int count = 0;
    int dropped = 0;
    void Clear() { count = 0; dropped = 0; }
};

extern SpriteLog* spriteLog;

void Sprite(PictureId id, double x, double y, uint32_t argb = kOpaque);
// Scaled about its top-left corner, unrotated.
void SpriteScaled(PictureId id, double scale, double x, double y, uint32_t argb);
// Turned by `rotation` about its centre (half its width and height).
void SpriteRotated(PictureId id, double rotation, double x, double y, uint32_t argb = kOpaque);
// Any combination of source rectangle, rotation centre and rotation.
void SpriteEx(PictureId id, const platform::IntRect* source, const platform::Vec2* center, double rotation,
              double x, double y, uint32_t argb);

// A plain text of the play scene (no shadow).
void BattleText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb);
// A menu text with its shadow (the shadow only when the frame loop had spare time).
void ShadowText(FontSize font, const std::string& utf8, int left, int top, uint32_t argb);
