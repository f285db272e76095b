#include <SDL.h>

#include <cmath>

#include "platform/renderer.h"

namespace platform {

namespace {

bool geometryOnly = false;

SDL_Color ColorOf(uint32_t argb) {
    return {static_cast<Uint8>((argb >> 16) & 0xFF), static_cast<Uint8>((argb >> 8) & 0xFF),
            static_cast<Uint8>(argb & 0xFF), static_cast<Uint8>(argb >> 24)};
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
    DrawTurned(texture, src, sx, sy, cx, cy, rotation, tx, ty, argb);
}

// Neither turned nor scaled: the renderer's plain copy, which the software renderer does with its
// blitters row by row instead of rasterising two triangles.
void SpriteBatch::DrawUpright(const Texture* texture, const IntRect& src, float x, float y, uint32_t argb) {
    const int w = src.right - src.left, h = src.bottom - src.top;
    if (w <= 0 || h <= 0) return;
    SDL_Texture* t = texture->sdl();
    const SDL_Color c = ColorOf(argb);
    SDL_SetTextureColorMod(t, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t, c.a);
    const SDL_Rect from{src.left, src.top, w, h};
    const SDL_FRect to{x, y, static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderCopyF(renderer_.sdl(), t, &from, &to);
}

// The combination rule in full: scaled about the corner, turned about `center`, as two textured
// triangles.
void SpriteBatch::DrawTurned(const Texture* texture, const IntRect& src, float sx, float sy, float cx, float cy,
                             float rotation, float tx, float ty, uint32_t argb) {
    const float w = static_cast<float>(src.right - src.left);
    const float h = static_cast<float>(src.bottom - src.top);
    // Positive angles turn counterclockwise as seen on the screen (y grows downward).
    const float c = std::cos(rotation), s = std::sin(rotation);
    const float corners[4][2] = {{0, 0}, {w * sx, 0}, {w * sx, h * sy}, {0, h * sy}};
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    const float u[4] = {src.left / tw, src.right / tw, src.right / tw, src.left / tw};
    const float v[4] = {src.top / th, src.top / th, src.bottom / th, src.bottom / th};
    // Vertex colours tint this path; the texture's own modulation, set by plain copies, must not.
    SDL_SetTextureColorMod(texture->sdl(), 255, 255, 255);
    SDL_SetTextureAlphaMod(texture->sdl(), 255);
    const SDL_Color color = ColorOf(argb);
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
        vertices[i].position.x = tx + cx + dx * c + dy * s;
        vertices[i].position.y = ty + cy - dx * s + dy * c;
        vertices[i].color = color;
        vertices[i].tex_coord.x = u[i];
        vertices[i].tex_coord.y = v[i];
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_.sdl(), texture->sdl(), vertices, 4, indices, 6);
}

}  // namespace platform
