#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/video/blit.h"
#include "platform/video/renderer.h"

namespace platform {

namespace {

bool geometryOnly = false;

// 0 to 3 for an angle within float rounding of that many quarter turns, -1 for any other.
int QuarterTurns(float rotation) {
    const float quarters = rotation / static_cast<float>(std::numbers::pi / 2);
    const float whole = std::round(quarters);
    if (std::fabs(quarters - whole) > 1e-6f) return -1;
    const int k = static_cast<int>(std::fmod(whole, 4.0f));
    return k < 0 ? k + 4 : k;
}

// Exact for quarter turns, so that their corners land on whole pixels instead of a hair beside
// them, which moves the rasteriser's sampling by a texel.
void CosSin(float rotation, float& c, float& s) {
    static const float exact[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const int k = QuarterTurns(rotation);
    if (k >= 0) {
        c = exact[k][0];
        s = exact[k][1];
        return;
    }
    c = std::cos(rotation);
    s = std::sin(rotation);
}

bool Whole(float v) { return v == std::floor(v); }

SDL_Color ColorOf(uint32_t argb) {
    return {static_cast<Uint8>((argb >> 16) & 0xFF), static_cast<Uint8>((argb >> 8) & 0xFF),
            static_cast<Uint8>(argb & 0xFF), static_cast<Uint8>(argb >> 24)};
}

// The corners of `w` x `h` scaled by sx, sy about its top-left, turned about (cx, cy) and moved by
// (tx, ty): the combination rule, shared by the triangles and the turned copies.
void PlaceCorners(float w, float h, float sx, float sy, float cx, float cy, float rotation, float tx, float ty,
                  SDL_FPoint out[4]) {
    // Positive angles turn counterclockwise as seen on the screen (y grows downward).
    float c, s;
    CosSin(rotation, c, s);
    const float corners[4][2] = {{0, 0}, {w * sx, 0}, {w * sx, h * sy}, {0, h * sy}};
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
        out[i].x = tx + cx + dx * c + dy * s;
        out[i].y = ty + cy - dx * s + dy * c;
    }
}

void DrawQuad(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FPoint at[4], const float u[4],
              const float v[4], SDL_Color color) {
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = at[i];
        vertices[i].color = color;
        vertices[i].tex_coord.x = u[i];
        vertices[i].tex_coord.y = v[i];
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6);
}

}  // namespace

void SpriteBatch::SetGeometryOnly(bool on) { geometryOnly = on; }
bool SpriteBatch::GeometryOnly() { return geometryOnly; }

void SpriteBatch::Draw(const Texture* texture, const IntRect* source, const Vec2* scaling, const Vec2* center,
                       float rotation, const Vec2* translation, uint32_t argb) {
    if (!texture || !texture->sdl()) return;
    const IntRect src = source ? *source : IntRect{0, 0, texture->width(), texture->height()};
    const float sx = scaling ? scaling->x : 1.0f, sy = scaling ? scaling->y : 1.0f;
    const float tx = translation ? translation->x : 0.0f, ty = translation ? translation->y : 0.0f;
    // Fully transparent draws change no pixel on any path.
    if ((argb >> 24) == 0) return;
    if (rotation == 0.0f && sx == 1.0f && sy == 1.0f && !geometryOnly) {
        DrawUpright(texture, src, tx, ty, argb);
        return;
    }
    const float cx = center ? center->x : 0.0f, cy = center ? center->y : 0.0f;
    if (!geometryOnly && DrawFromTurnedCopy(texture, src, sx, sy, cx, cy, rotation, tx, ty, argb)) return;
    DrawTurned(texture, src, sx, sy, cx, cy, rotation, tx, ty, argb);
}

// Neither turned nor scaled: the renderer's plain copy, which the software renderer does with its
// blitters row by row instead of rasterising two triangles.
void SpriteBatch::DrawUpright(const Texture* texture, const IntRect& src, float x, float y, uint32_t argb) {
    if (src.right <= src.left || src.bottom <= src.top) return;
    // Nowhere near the screen (and beyond what a pixel number holds): nothing to draw.
    if (!(std::fabs(x) < 1e6f && std::fabs(y) < 1e6f)) return;
    if (texture->pixels_) {
        // An opaque picture copied as it is at a whole place covers its rectangle.
        const bool covers = texture->opaque_ && argb == 0xFFFFFFFFu && Whole(x) && Whole(y);
        const IntRect covered{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + src.right - src.left,
                              static_cast<int>(y) + src.bottom - src.top};
        if (uint32_t* canvas = renderer_.CanvasPixels(covers ? &covered : nullptr)) {
            BlitUpright(canvas, texture, src, x, y, argb);
            return;
        }
    }
    renderer_.DoPendingClear();
    SDL_Texture* t = texture->sdl();
    const SDL_Color c = ColorOf(argb);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    // An opaque picture drawn as it is covers what lies below: copied row by row, not blended
    // pixel by pixel (the menus' full-screen wall).
    SDL_SetTextureBlendMode(t, texture->opaque_ && argb == 0xFFFFFFFFu ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!Whole(x) || !Whole(y)) {
        // At a fractional place the picture is copied whole: a part would be rounded to whole
        // pixels anew from its own corner.
        const SDL_Rect from{src.left, src.top, src.right - src.left, src.bottom - src.top};
        const SDL_FRect to{x, y, static_cast<float>(from.w), static_cast<float>(from.h)};
        SDL_RenderCopyF(renderer_.sdl(), t, &from, &to);
        return;
    }
    // Only the bands of rows that hold something, without their wholly clear margins (the
    // screen-wide gradations are clear in the middle).
    for (int i = 0; i < texture->bandCount_; ++i) {
        const IntRect& band = texture->bands_[i];
        const IntRect part{std::max(src.left, band.left), std::max(src.top, band.top), std::min(src.right, band.right),
                           std::min(src.bottom, band.bottom)};
        if (part.right <= part.left || part.bottom <= part.top) continue;
        const SDL_Rect from{part.left, part.top, part.right - part.left, part.bottom - part.top};
        const SDL_FRect to{x + static_cast<float>(part.left - src.left), y + static_cast<float>(part.top - src.top),
                           static_cast<float>(from.w), static_cast<float>(from.h)};
        SDL_RenderCopyF(renderer_.sdl(), t, &from, &to);
    }
}

// Straight into the picture in memory, as SDL's plain copy would draw it (its place cut to whole
// pixels toward zero) without SDL's cost for each draw and each pixel.
void SpriteBatch::BlitUpright(uint32_t* canvas, const Texture* texture, const IntRect& src, float x, float y,
                              uint32_t argb) {
    constexpr int kWidth = 640, kHeight = 480;
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    const bool copy = texture->opaque_ && argb == 0xFFFFFFFFu;
    for (int i = 0; i < texture->bandCount_; ++i) {
        const IntRect& band = texture->bands_[i];
        IntRect part{std::max(src.left, band.left), std::max(src.top, band.top), std::min(src.right, band.right),
                     std::min(src.bottom, band.bottom)};
        // Where the part lands, cut to the picture's edges.
        int toX = left + part.left - src.left, toY = top + part.top - src.top;
        if (toX < 0) part.left -= toX, toX = 0;
        if (toY < 0) part.top -= toY, toY = 0;
        part.right = std::min(part.right, part.left + kWidth - toX);
        part.bottom = std::min(part.bottom, part.top + kHeight - toY);
        if (part.right <= part.left || part.bottom <= part.top) continue;
        const uint32_t* from = texture->pixels_ + static_cast<size_t>(part.top) * texture->pitch_ + part.left;
        uint32_t* to = canvas + static_cast<size_t>(toY) * kWidth + toX;
        if (copy)
            CopyPixels(from, texture->pitch_, to, kWidth, part.right - part.left, part.bottom - part.top);
        else
            BlendPixels(from, texture->pitch_, to, kWidth, part.right - part.left, part.bottom - part.top, argb,
                        texture->turnedCopy_);
    }
}

// The combination rule in full: scaled about the corner, turned about `center`, as two textured
// triangles.
void SpriteBatch::DrawTurned(const Texture* texture, const IntRect& src, float sx, float sy, float cx, float cy,
                             float rotation, float tx, float ty, uint32_t argb) {
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    const float u[4] = {src.left / tw, src.right / tw, src.right / tw, src.left / tw};
    const float v[4] = {src.top / th, src.top / th, src.bottom / th, src.bottom / th};
    SDL_FPoint at[4];
    PlaceCorners(static_cast<float>(src.right - src.left), static_cast<float>(src.bottom - src.top), sx, sy, cx, cy,
                 rotation, tx, ty, at);
    renderer_.DoPendingClear();
    // Vertex colours tint this path; the texture's own modulation and blending, set by plain
    // copies, must not.
    SDL_SetTextureColorMod(texture->sdl(), 255, 255, 255);
    SDL_SetTextureAlphaMod(texture->sdl(), 255);
    SDL_SetTextureBlendMode(texture->sdl(), SDL_BLENDMODE_BLEND);
    DrawQuad(renderer_.sdl(), texture->sdl(), at, u, v, ColorOf(argb));
}

// The software renderer's triangles cost about ten times a plain copy per pixel. A turned draw
// moved by whole pixels lands on the same pixels moved likewise, so a draw met a second time (the
// menus' lattice of turned balls, the gauges, bullets flying straight) is drawn once by the same
// triangles into a picture of its own, kept, and copied from there. False where it is not (yet):
// the caller draws triangles.
bool SpriteBatch::DrawFromTurnedCopy(const Texture* texture, const IntRect& src, float sx, float sy, float cx,
                                     float cy, float rotation, float tx, float ty, uint32_t argb) {
    if (!texture->pixels_ || src.right <= src.left || src.bottom <= src.top) return false;
    if (!(std::fabs(tx) < 1e6f && std::fabs(ty) < 1e6f)) return false;
    // SDL's rasteriser cuts places to whole pixels toward zero, so a draw with a corner left of or
    // above the screen, between pixels, is not its neighbours' moved likewise: such a draw is kept
    // where it is, and met again only where it stays (a gauge, not a bullet).
    SDL_FPoint at[4];
    PlaceCorners(static_cast<float>(src.right - src.left), static_cast<float>(src.bottom - src.top), sx, sy, cx, cy,
                 rotation, tx, ty, at);
    bool where = false;
    for (const SDL_FPoint& p : at) where = where || (p.x < 0 && !Whole(p.x)) || (p.y < 0 && !Whole(p.y));
    const float wholeX = where ? 0.0f : std::floor(tx), wholeY = where ? 0.0f : std::floor(ty);
    const Texture::TurnedKey key{src, sx, sy, cx, cy, rotation, tx - wholeX, ty - wholeY, where};
    Texture::TurnedCopy* copy = nullptr;
    for (Texture::TurnedCopy& c : texture->turned_)
        if (c.picture && c.key == key) copy = &c;
    if (!copy) {
        // Met once: a draw seen only once (a bullet at a new place every frame) is not worth a copy.
        if (!(texture->lastTurned_ == key)) {
            texture->lastTurned_ = key;
            return false;
        }
        copy = &texture->turned_[texture->nextTurned_];
        if (!MakeTurnedCopy(texture, key, *copy)) return false;
        texture->nextTurned_ = (texture->nextTurned_ + 1) % Texture::kTurnedCopies;
    }
    DrawUpright(copy->picture.get(), IntRect{0, 0, copy->picture->width(), copy->picture->height()},
                wholeX + static_cast<float>(copy->left), wholeY + static_cast<float>(copy->top), argb);
    return true;
}

bool SpriteBatch::MakeTurnedCopy(const Texture* texture, const Texture::TurnedKey& key, Texture::TurnedCopy& copy) {
    const IntRect& src = key.source;
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    SDL_FPoint at[4];
    PlaceCorners(static_cast<float>(src.right - src.left), static_cast<float>(src.bottom - src.top), key.sx, key.sy,
                 key.cx, key.cy, key.rotation, key.fractionX, key.fractionY, at);
    float minX = at[0].x, minY = at[0].y, maxX = at[0].x, maxY = at[0].y;
    for (const SDL_FPoint& p : at) {
        minX = std::fmin(minX, p.x), minY = std::fmin(minY, p.y);
        maxX = std::fmax(maxX, p.x), maxY = std::fmax(maxY, p.y);
    }
    if (!(minX > -2048 && minY > -2048 && maxX < 2048 && maxY < 2048)) return false;
    // Drawn a whole number of pixels up and left into a picture of its own; a draw kept where it
    // is, along an edge it crosses, is drawn from the screen's own edge, cut there as on screen.
    int left = static_cast<int>(std::floor(minX)), top = static_cast<int>(std::floor(minY));
    if (key.where) left = std::max(left, 0), top = std::max(top, 0);
    const int width = static_cast<int>(std::ceil(maxX)) - left, height = static_cast<int>(std::ceil(maxY)) - top;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return false;
    SDL_Renderer* renderer = renderer_.sdl();
    SDL_Texture* drawn = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!drawn) return false;
    SDL_Texture* drawingTo = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, drawn);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    // Copied as it is, alpha and all: blending happens when the copy is drawn.
    SDL_SetTextureBlendMode(texture->sdl(), SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture->sdl(), 255, 255, 255);
    SDL_SetTextureAlphaMod(texture->sdl(), 255);
    for (SDL_FPoint& p : at) p.x -= static_cast<float>(left), p.y -= static_cast<float>(top);
    const float u[4] = {src.left / tw, src.right / tw, src.right / tw, src.left / tw};
    const float v[4] = {src.top / th, src.top / th, src.bottom / th, src.bottom / th};
    DrawQuad(renderer, texture->sdl(), at, u, v, SDL_Color{255, 255, 255, 255});
    SDL_SetTextureBlendMode(texture->sdl(), SDL_BLENDMODE_BLEND);
    ImagePixels pixels{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.argb.data(), width * 4) == 0;
    SDL_SetRenderTarget(renderer, drawingTo);
    SDL_DestroyTexture(drawn);
    if (!read) return false;
    std::unique_ptr<Texture> picture = renderer_.CreateTexture(pixels, nullptr);
    if (!picture || !picture->pixels_) return false;
    picture->turnedCopy_ = true;
    copy = {key, left, top, std::move(picture)};
    return true;
}

}  // namespace platform
