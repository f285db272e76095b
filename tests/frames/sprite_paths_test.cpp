// Upright sprites take the renderer's plain copy, turned or scaled ones textured triangles. The
// screen must not tell: frames of the real game (title, a fight with every pool full, the results
// board, the tile transition) and single sprites at awkward places are drawn both ways, the second
// time with every sprite forced onto the triangles as all were drawn before, and compared pixel for
// pixel, or within a stated tolerance where the two paths round blending differently.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "game/battle_state.h"
#include "game/game_rand.h"
#include "game/play_scene.h"
#include "game/pools.h"
#include "graphics/display.h"
#include "platform/input/keyboard.h"
#include "scenes/dialogue.h"
#include "platform/video/renderer.h"
#include "platform/video/window.h"
#include "services/frame.h"
#include "services/settings.h"
#include "support/headless_run.h"

namespace {

using platform::ImagePixels;
using platform::SpriteBatch;

struct Difference {
    int pixels = 0;        // pixels that differ by more than the step allowed
    int largestStep = 0;   // the largest difference of one channel
    int firstX = -1, firstY = -1;
};

Difference Compare(const ImagePixels& a, const ImagePixels& b, int step) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const uint32_t p = a.argb[static_cast<size_t>(y) * a.width + x];
            const uint32_t q = b.argb[static_cast<size_t>(y) * b.width + x];
            if (p == q) continue;
            int largest = 0;
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            d.largestStep = std::max(d.largestStep, largest);
            if (largest <= step) continue;
            if (d.pixels++ == 0) d.firstX = x, d.firstY = y;
        }
    return d;
}

// `allowed` pixels may differ, and any pixel by `step` in each channel: see
// BattleLooksTheSameBothWays and TitleLooksTheSameBothWays.
void ExpectSame(const ImagePixels& fast, const ImagePixels& triangles, const std::string& what, int allowed = 0,
                int step = 0) {
    ASSERT_EQ(fast.width, triangles.width) << what;
    ASSERT_EQ(fast.height, triangles.height) << what;
    const Difference d = Compare(fast, triangles, step);
    EXPECT_LE(d.pixels, allowed) << what << ": " << d.pixels << " pixels differ by more than " << step
                                 << ", the largest step " << d.largestStep << ", the first at (" << d.firstX << ", "
                                 << d.firstY << ")";
}

// Never more than a few colours: a frame of one colour would compare equal however it was drawn.
int DistinctColours(const ImagePixels& frame) {
    std::map<uint32_t, int> seen;
    for (size_t i = 0; i < frame.argb.size() && seen.size() < 64; i += 7) ++seen[frame.argb[i]];
    return static_cast<int>(seen.size());
}

void Hold(std::vector<const char*> names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

PlayStartRecord startRecord{1, 1, 0};
void EnterBattle(platform::Window& window, intptr_t) { PlayScene(window, reinterpret_cast<intptr_t>(&startRecord)); }

// Every pool full, as in the busiest fight: shots, turned bullets, explosions and the
// counter-shot fragments flying out in every direction (most of them at fractional places).
void FillPools() {
    for (int i = 0; i < kPlayerShotCount; ++i)
        playerShots[i] = {100.0 + 15 * i, 50.0 + 12 * i, 16, 0, i % 3 == 0 ? int16_t(PIC_HIT_01) : kShotFlying};
    for (int i = 0; i < kEnemyBulletCount; ++i)
        enemyBullets[i] = {40.0 + 4 * i, 20.0 + 3.5 * i, 4, std::numbers::pi, PIC_SHOT_BOSS1_3_01, uint8_t(i % 3)};
    for (int i = 0; i < kExplosionCount; ++i) explosions[i] = {300.0 + 3 * i, 100.0 + 8 * i, PIC_BIGBAKU1, 0};
    for (int i = 0; i < kCounterShotCount; ++i)
        counterShots[i] = {320.0, 240.0, 1.3, i * std::numbers::pi / 240, PIC_COUNTERSHOT_1_01, 0};
}

// One headless run of the game with `script` before every frame; answers the presented frames
// whose numbers are asked for.
std::map<uint64_t, ImagePixels> Run(const std::function<void(uint64_t)>& script, const std::vector<uint64_t>& wanted,
                                    bool geometryOnly) {
    SpriteBatch::SetGeometryOnly(geometryOnly);
    std::map<uint64_t, ImagePixels> frames;
    test_support::HeadlessRun run;
    run.frames = wanted.back() + 1;
    run.beforeFrame = [&](uint64_t frame) {
        knockOutStandStill = [](uint32_t) {};
        if (pDevice) pDevice->SetCaptureFrames(true);
        script(frame);
    };
    run.afterPresent = [&](uint64_t frame) {
        for (uint64_t n : wanted)
            if (n == frame && pDevice) pDevice->ReadPresentedFrame(frames[n]);
    };
    run.Run();
    platform::ClearScriptedKeyboard();
    SpriteBatch::SetGeometryOnly(false);
    return frames;
}

void CompareRuns(const std::function<void(uint64_t)>& script, const std::vector<uint64_t>& wanted,
                 const std::string& what, int allowed = 0, int step = 0) {
    const auto fast = Run(script, wanted, false);
    const auto triangles = Run(script, wanted, true);
    for (uint64_t n : wanted) {
        const std::string frame = what + ", frame " + std::to_string(n);
        ASSERT_TRUE(fast.count(n) && triangles.count(n)) << frame << " was not presented";
        EXPECT_GT(DistinctColours(fast.at(n)), 2) << frame << " shows next to nothing";
        ExpectSame(fast.at(n), triangles.at(n), frame, allowed, step);
    }
}

TEST(SpritePaths, TitleLooksTheSameBothWays) {
    // Through the logo, then the title fading in and standing (the demonstration kept away).
    // Half the lattice's balls are turned a quarter and copied from a copy the same triangles
    // drew once, blended with the triangles' own rounding: the same pixels exactly.
    CompareRuns(
        [](uint64_t frame) {
            Settings.demowait = 1000000;
            Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        },
        {30, 60, 200}, "title");
}

TEST(SpritePaths, BattleLooksTheSameBothWays) {
    // The tile transition uncovering stage 1, then a fight with every pool full, then the results
    // board of the closing conversation. Stated tolerance: 1 % of the frame. The triangles drew a
    // sprite at some fractional places one pixel narrower or shorter (its far edge computed in
    // floats, x + w - x < w, and cut to whole pixels), scaled down into that; the plain copy draws
    // it at its size. The navigator drifting and the counter-shot fragments flying at fractional
    // places show this (a few hundred pixels); everything at whole-pixel places matches exactly.
    CompareRuns(
        [](uint64_t frame) {
            Hold({});
            if (frame == 1) {
                // The same battle both times, whatever an earlier run left behind.
                SeedGameRand(kStageRandSeed);
                ClearPools();
                battle = {};
                ResetDialogueState();
                currentScene = EnterBattle;
            }
            if (frame == 40) {
                battle.sceneStep = 0;
                battle.readyTimer = -80;
                battle.fadeInLevel = 0;
                battle.invulnTimer = 30000;
                FillPools();
            }
            if (frame == 50) {
                battle.sceneStep = 10002;  // the line that shows the board
                battle.resultsDone = true;
                battleResults = {42, 85, 4200, 8500, 12700, 0};
            }
        },
        {4, 10, 16, 41, 43, 51, 52}, "battle", 640 * 480 / 100);
}

// Single sprites where the two paths could part: edges, fractional and negative places, partial
// source rectangles, tints and alphas, over a background that shows what blending does.
class SpriteCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = platform::Window::Create("test", 640, 480, true, true);
        ASSERT_NE(window, nullptr);
    }
    static void TearDownTestSuite() {
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void SetUp() override {
        platform::RenderResult failure;
        renderer = platform::Renderer::Create(*window, {"software", false}, &failure);
        ASSERT_TRUE(renderer);
        renderer->SetCaptureFrames(true);
        batch = std::make_unique<SpriteBatch>(*renderer);
        // Every alpha and colour in one picture: a gradient with a transparent border.
        ImagePixels image{23, 17, std::vector<uint32_t>(23 * 17)};
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const bool border = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
                const uint32_t a = border ? 0 : static_cast<uint32_t>(40 + 9 * x + 3 * y) & 0xFF;
                image.argb[static_cast<size_t>(y) * image.width + x] =
                    a << 24 | static_cast<uint32_t>(11 * x) << 16 | static_cast<uint32_t>(15 * y) << 8 | 0x5A;
            }
        picture = renderer->CreateTexture(image, &failure);
        ImagePixels back{640, 480, std::vector<uint32_t>(640 * 480)};
        for (size_t i = 0; i < back.argb.size(); ++i) back.argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        background = renderer->CreateTexture(back, &failure);
        ASSERT_TRUE(picture && background);
    }
    void TearDown() override {
        SpriteBatch::SetGeometryOnly(false);
        picture.reset();
        background.reset();
        batch.reset();
        renderer.reset();
    }

    struct Case {
        float x, y;
        platform::IntRect source;  // right 0: the whole picture
        uint32_t argb;
        float rotation = 0;        // about (11, 8)
    };

    ImagePixels Draw(const std::vector<Case>& cases, bool geometryOnly) {
        SpriteBatch::SetGeometryOnly(geometryOnly);
        renderer->BeginScene();
        batch->Begin();
        renderer->Clear(0xFF000000u);
        batch->Draw(background.get(), nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFFu);
        for (const Case& c : cases) {
            const platform::Vec2 at{c.x, c.y}, centre{11, 8};
            batch->Draw(picture.get(), c.source.right ? &c.source : nullptr, nullptr, &centre, c.rotation, &at,
                        c.argb);
        }
        batch->End();
        renderer->EndScene();
        renderer->Present();
        ImagePixels frame;
        EXPECT_TRUE(renderer->ReadPresentedFrame(frame));
        return frame;
    }

    static inline std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Renderer> renderer;
    std::unique_ptr<SpriteBatch> batch;
    std::unique_ptr<platform::Texture> picture, background;
};

TEST_F(SpriteCases, UprightSpritesLookTheSameAsTriangles) {
    const std::vector<Case> cases = {
        {10, 10, {}, 0xFFFFFFFFu},                 // plain
        {40.5f, 10.25f, {}, 0xFFFFFFFFu},          // fractional place
        {70.999f, 10.999f, {}, 0xFFFFFFFFu},       // just below the next pixel
        {-5.5f, 40, {}, 0xFFFFFFFFu},              // over the left edge, fractional
        {-0.5f, -0.5f, {}, 0xFFFFFFFFu},           // the corner, just outside
        {630, 470.5f, {}, 0xFFFFFFFFu},            // over the right and bottom edges
        {-30, 100, {}, 0xFFFFFFFFu},               // wholly outside
        {3e9f, -1e12f, {}, 0xFFFFFFFFu},           // far beyond any pixel number
        {100, 100, {3, 2, 15, 11}, 0xFFFFFFFFu},   // part of the picture
        {130, 100, {0, 0, 23, 1}, 0xFFFFFFFFu},    // one row
        {160, 100, {}, 0x80FFFFFFu},               // half transparent
        {190, 100, {}, 0x01FFFFFFu},               // nearly invisible
        {220, 100, {}, 0x00FFFFFFu},               // invisible
        {250, 100, {}, 0xFFFF8040u},               // tinted
        {280, 100, {}, 0xC0204080u},               // tinted and transparent
        {310, 100, {}, 0xFF000000u},               // tinted black
        {340, 100, {}, 0xFFFFFFFFu},               // after a tint: the picture's own colours again
        {350, 105, {}, 0xC0204080u},               // overlapping, tinted again
    };
    ExpectSame(Draw(cases, false), Draw(cases, true), "single sprites");
}

TEST_F(SpriteCases, QuarterTurnsLookTheSameAsTriangles) {
    // Turned copies at whole places, over every edge, tinted and faded, each turn drawn again after
    // its copy was made; fractional places, half the picture and a hair beside a quarter too. The
    // copies blend with the triangles' rounding: everything matches exactly.
    const float q = static_cast<float>(std::numbers::pi / 2);
    const std::vector<Case> cases = {
        {10, 10, {}, 0xFFFFFFFFu, q},          {40, 10, {}, 0xFFFFFFFFu, 2 * q},
        {70, 10, {}, 0xFFFFFFFFu, 3 * q},      {100, 10, {}, 0xFFFFFFFFu, -q},
        {-9, -4, {}, 0xFFFFFFFFu, q},          {625, 470, {}, 0xFFFFFFFFu, 3 * q},
        {10, 60, {}, 0x80FFFFFFu, q},          {40, 60, {}, 0xC0204080u, 2 * q},
        {70, 60, {}, 0x01FFFFFFu, 3 * q},      {100, 60, {}, 0xFFFF8040u, q},
        {130, 60, {}, 0xFFFFFFFFu, q},         {130.5f, 100, {}, 0xFFFFFFFFu, q},
        {160, 100, {3, 2, 15, 11}, 0xFFFFFFFFu, q}, {190, 100, {}, 0xFFFFFFFFu, q + 0.001f},
    };
    const ImagePixels fast = Draw(cases, false), triangles = Draw(cases, true);
    ExpectSame(fast, triangles, "quarter turns");
    // The copies must be where the triangles put them, not merely close in colour.
    EXPECT_GT(DistinctColours(fast), 2);
    ImagePixels upright = Draw({}, false);
    EXPECT_GT(Compare(fast, upright, 0).pixels, 1000) << "the turned sprites were not drawn";
}

TEST_F(SpriteCases, TurnedDrawsMetAgainLookTheSameAsTriangles) {
    // Each draw comes again, so that its second and later draws are copied from a copy: turned at
    // any angle and scaled, moved by whole pixels from a fractional place, tinted the second time;
    // across the left and the top edge between pixels, where a copy is kept only for its own place
    // (the same place again, and a neighbour that must not take it).
    const std::vector<Case> cases = {
        {20.25f, 30.5f, {}, 0xFFFFFFFFu, 0.5f},    {120.25f, 30.5f, {}, 0xFFFFFFFFu, 0.5f},
        {220.25f, 130.5f, {}, 0xC0FF8040u, 0.5f},  {320.25f, 130.5f, {2, 1, 20, 15}, 0xFFFFFFFFu, -2.0f},
        {420.25f, 130.5f, {2, 1, 20, 15}, 0xFFFFFFFFu, -2.0f},
        {-7.3f, 200.6f, {}, 0xFFFFFFFFu, 0.785398f}, {-7.3f, 200.6f, {}, 0x80FFFFFFu, 0.785398f},
        {-7.3f, 260.6f, {}, 0xFFFFFFFFu, 0.785398f}, {400.2f, -5.5f, {}, 0xFFFFFFFFu, 2.5f},
        {400.2f, -5.5f, {}, 0xFFFFFFFFu, 2.5f},     {630.7f, 475.1f, {}, 0xFFFFFFFFu, 1.0f},
        {600.7f, 475.1f, {}, 0xFFFFFFFFu, 1.0f},
    };
    // Twice, so that the first frame's copies are drawn from the start of the second.
    Draw(cases, false);
    const ImagePixels fast = Draw(cases, false);
    ExpectSame(fast, Draw(cases, true), "turned draws met again");
    EXPECT_GT(Compare(fast, Draw({}, false), 0).pixels, 2000) << "the turned sprites were not drawn";
}

TEST_F(SpriteCases, PicturesClearInBandsLookTheSameAsTriangles) {
    // Rows 0-9 and 40-49 hold pixels (a lone one at the right edge), the rows between and below
    // are clear: only the bands are copied, the whole picture, parts across and inside them.
    ImagePixels image{30, 64, std::vector<uint32_t>(30 * 64)};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if ((y < 10 && x > 2) || (y >= 40 && y < 50 && x < 20) || (y == 45 && x == 29))
                image.argb[static_cast<size_t>(y) * image.width + x] = uint32_t(60 + 3 * y) << 24 | (0x00C08040u + static_cast<uint32_t>(x));
    platform::RenderResult failure;
    auto banded = renderer->CreateTexture(image, &failure);
    ASSERT_TRUE(banded);
    const std::vector<std::pair<platform::Vec2, platform::IntRect>> draws = {
        {{10, 10}, {0, 0, 30, 64}}, {{50, 10}, {0, 5, 30, 45}}, {{90, 10}, {0, 12, 30, 38}},
        {{130, 10}, {25, 30, 30, 64}}, {{-3, 100}, {0, 0, 30, 64}}, {{620, 450}, {0, 0, 30, 64}},
        {{170.5f, 10}, {0, 0, 30, 64}}};
    auto draw = [&](bool geometryOnly) {
        SpriteBatch::SetGeometryOnly(geometryOnly);
        renderer->BeginScene();
        renderer->Clear(0xFF000000u);
        batch->Draw(background.get(), nullptr, nullptr, nullptr, 0, nullptr, 0xFFFFFFFFu);
        for (const auto& [at, source] : draws) {
            batch->Draw(banded.get(), &source, nullptr, nullptr, 0, &at, 0xFFFFFFFFu);
            const platform::Vec2 below{at.x, at.y + 200};
            batch->Draw(banded.get(), &source, nullptr, nullptr, 0, &below, 0x80FF8000u);
        }
        renderer->Present();
        ImagePixels frame;
        EXPECT_TRUE(renderer->ReadPresentedFrame(frame));
        return frame;
    };
    const ImagePixels fast = draw(false);
    ExpectSame(fast, draw(true), "banded pictures");
    SpriteBatch::SetGeometryOnly(false);
    EXPECT_GT(Compare(fast, Draw({}, false), 0).pixels, 2000) << "the banded pictures were not drawn";
}

TEST_F(SpriteCases, AClearLeftWaitingFillsWhatOpaquePicturesLeaveUncovered) {
    // The frame's clear waits for its first drawing; an opaque picture covering whole rows takes
    // its columns off the clear. Full screen, scrolled halves, a part, one row short, tinted, and
    // nothing drawn at all: each frame as the triangles (which clear first) draw it.
    using platform::IntRect;
    struct Step {
        float x, y;
        IntRect source;  // right 0: the whole picture
        uint32_t argb;
    };
    const std::vector<std::vector<Step>> frames = {
        {{0, 0, {}, 0xFFFFFFFFu}},
        {{428, 0, {}, 0xFFFFFFFFu}, {-212, 0, {}, 0xFFFFFFFFu}},
        {{100, 0, {0, 0, 200, 480}, 0xFFFFFFFFu}},
        {{0, 1, {}, 0xFFFFFFFFu}},
        {{-100, -5, {}, 0x80FFFFFFu}},
        {},
    };
    for (size_t n = 0; n < frames.size(); ++n) {
        auto draw = [&](bool geometryOnly) {
            SpriteBatch::SetGeometryOnly(geometryOnly);
            renderer->BeginScene();
            renderer->Clear(0xFF336699u);
            for (const Step& step : frames[n]) {
                const platform::Vec2 at{step.x, step.y};
                batch->Draw(background.get(), step.source.right ? &step.source : nullptr, nullptr, nullptr, 0, &at,
                            step.argb);
            }
            const platform::Vec2 on{300, 200};
            batch->Draw(picture.get(), nullptr, nullptr, nullptr, 0, &on, 0xFFFFFFFFu);
            renderer->Present();
            ImagePixels frame;
            EXPECT_TRUE(renderer->ReadPresentedFrame(frame));
            return frame;
        };
        const ImagePixels fast = draw(false);
        ExpectSame(fast, draw(true), "clear, frame " + std::to_string(n));
        if (n == 2) {
            EXPECT_EQ(fast.argb[0], 0xFF336699u);
        }
    }
}

TEST_F(SpriteCases, AtAFractionalPlaceASpriteKeepsItsWidth) {
    // 489.08f + 23 - 489.08f falls short of 23 in floats: the triangles squeezed this sprite into
    // 22 columns, the plain copy keeps all 23.
    const platform::Vec2 at{489.08f, 100};
    const float right = at.x + 23.0f;
    ASSERT_LT(right - at.x, 23.0f) << "pick a place where the float sum falls short";
    renderer->BeginScene();
    renderer->Clear(0xFF000000u);
    batch->Draw(picture.get(), nullptr, nullptr, nullptr, 0, &at, 0xFFFFFFFFu);
    renderer->Present();
    ImagePixels frame;
    ASSERT_TRUE(renderer->ReadPresentedFrame(frame));
    int columns = 0;
    for (int x = 480; x < 530; ++x) columns += frame.argb[static_cast<size_t>(108) * 640 + x] != 0xFF000000u;
    EXPECT_EQ(columns, 21);  // the picture's 23 columns less its transparent border
}

TEST_F(SpriteCases, TurnedAndUprightDrawsOfOnePictureKeepTheirOwnTints) {
    // A tint set for the plain copy must not reach a turned draw of the same picture, nor the
    // other way round.
    auto draw = [&] {
        renderer->BeginScene();
        renderer->Clear(0xFF000000u);
        const platform::Vec2 a{10, 10}, b{60, 10}, c{110, 10}, centre{11, 8};
        batch->Draw(picture.get(), nullptr, nullptr, nullptr, 0, &a, 0x80FF0000u);
        batch->Draw(picture.get(), nullptr, nullptr, &centre, 0.5f, &b, 0xFFFFFFFFu);
        batch->Draw(picture.get(), nullptr, nullptr, nullptr, 0, &c, 0xFFFFFFFFu);
        renderer->Present();
        ImagePixels frame;
        EXPECT_TRUE(renderer->ReadPresentedFrame(frame));
        return frame;
    };
    SpriteBatch::SetGeometryOnly(false);
    const ImagePixels fast = draw();
    SpriteBatch::SetGeometryOnly(true);
    ExpectSame(fast, draw(), "mixed draws");
}

}  // namespace
