// One busy battle frame on the software renderer: 120 enemy bullets turned along their travel
// direction and 480 counter-shot fragments, each one sprite draw of the drawing helpers.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "graphics/display.h"
#include "graphics/draw.h"
#include "graphics/pictures.h"
#include "platform/video/window.h"

namespace {

// A round glowing dot: opaque core, fading halo.
platform::ImagePixels Glow(int size, uint32_t rgb) {
    // The pixels are stored row after row, so pixel (x, y) sits at index y * size + x.
    platform::ImagePixels image{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The distance of the pixel's centre from the image centre, as a fraction of the
            // radius: for size 16, r is 8 and pixel (7, 7) gives hypot(-0.5, -0.5) / 8, about
            // 0.09.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            // Alpha falls as 1 - d², from 255 at the centre to 0 at the rim, and stays 0 outside
            // the circle; the pixel above gets about 253.
            const uint32_t a = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d * d));
            // The alpha goes in the top byte, so `rgb` must keep to the low 24 bits.
            image.argb[static_cast<size_t>(y) * size + x] = a << 24 | rgb;
        }
    return image;
}

// Builds a hidden window and a software renderer, then puts two glow textures and their sizes into
// the picture tables that the drawing helpers read.
struct Scene {
    std::unique_ptr<platform::Window> window;
    Scene() {
        // The last argument 0 keeps any video driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = platform::Window::Create("bench", 640, 480, true, true);
        platform::RenderResult failure;
        pDevice = platform::Renderer::Create(*window, {"software", false}, &failure);
        pSprite = std::make_unique<platform::SpriteBatch>(*pDevice);
        const struct {
            PictureId id;
            int size;
            uint32_t rgb;
        } pictures[] = {{PIC_SHOT_BOSS1_1_01, 16, 0xFF40C0}, {PIC_COUNTERSHOT_1_01, 8, 0x40FFFF}};
        for (const auto& p : pictures) {
            pictureTexture[p.id] = pDevice->CreateTexture(Glow(p.size, p.rgb), &failure);
            pictureWidth[p.id] = pictureHeight[p.id] = static_cast<int16_t>(p.size);
        }
    }
    // Releases the textures, the sprite batch and the device before the window they were made for.
    ~Scene() {
        for (auto& texture : pictureTexture) texture.reset();
        pSprite.reset();
        pDevice.reset();
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void DrawBattleSprites(int frame) {
    const platform::Vec2 bulletCentre{8, 8};
    // The modulo keeps each bullet inside the picture (x 20 to 619, y 20 to 459), and the angle
    // moves 0.01 each frame.
    for (int i = 0; i < 120; ++i) {
        const float angle = i * 0.37f + frame * 0.01f;
        DrawPictureEx(PIC_SHOT_BOSS1_1_01, nullptr, nullptr, &bulletCentre, -angle, 20.0f + (i * 53) % 600,
                      20.0f + (i * 31) % 440);
    }
    for (int i = 0; i < 480; ++i)
        DrawPicture(PIC_COUNTERSHOT_1_01, 10.0f + (i * 71 + frame) % 620, 10.0f + (i * 43) % 460);
}

void BM_BattleSpritesDraw(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        pDevice->BeginScene();
        pDevice->Clear(0xFF000000u);
        DrawBattleSprites(frame++);
        pDevice->EndScene();
    }
    // Each frame draws 600 sprites: 120 bullets and 480 fragments.
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_BattleSpritesDraw)->Unit(benchmark::kMillisecond);

// Unlike the draw-only case, it wraps the draws in the sprite batch and includes the present.
void BM_BattleSpritesFrameWithPresent(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        pDevice->BeginScene();
        pSprite->Begin();
        pDevice->Clear(0xFF000000u);
        DrawBattleSprites(frame++);
        pSprite->End();
        pDevice->EndScene();
        pDevice->Present();
    }
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_BattleSpritesFrameWithPresent)->Unit(benchmark::kMillisecond);

}  // namespace
