/*
 * Draws menu texts into the fixture's device, reads the presented frame back as ARGB pixels, and
 * counts pixels to tell text from shadow. The shadow depends on the spare-time flag, the
 * always-shadow argument, Settings.fps30 and drawFrame, which the tests set before each draw. The
 * last test renders the same face's regular weight with SDL_ttf through fontconfig and checks the
 * game's texts are heavier but no wider.
 */
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "graphics/draw.h"
#include "picture_fixture.h"

namespace {

using platform::ImagePixels;

class MenuTextTest : public PictureTest {
protected:
    // Each test gets a fresh medium font of size 16 made on the fixture's device.
    void SetUp() override {
        PictureTest::SetUp();
        std::string error;
        pDxFont[kFontMedium] = platform::TextFont::Create(*pDevice, 16, &error);
        ASSERT_TRUE(pDxFont[kFontMedium]) << error;
    }
    void TearDown() override {
        // Released before the base teardown, the reverse of the order SetUp made them in.
        pDxFont[kFontMedium].reset();
        PictureTest::TearDown();
    }

    // A white menu text on a blue screen.
    ImagePixels DrawOnBlue(uint8_t spareTime, bool alwaysShadow, uint32_t argb = 0xFFFFFFFFu) {
        // Sets the global spare-time flag so each frame is drawn under the given value.
        hadSpareTime = spareTime;
        pDevice->BeginScene();
        // Pure blue: the low (blue) byte is 0xFF.
        pDevice->Clear(0xFF0000FFu);
        DrawMenuText(kFontMedium, "MENU テキスト", 100, 100, argb, alwaysShadow);
        return PresentFrame();
    }
    // Pixels darkened below the blue background can only come from the black shadow.
    static int ShadowPixels(const ImagePixels& frame) {
        int count = 0;
        // White text and the blue ground both keep blue at 0xFF, so only mixing in black lowers
        // it: a half-covered black pixel gives blue near 0x7F, below 0xC0.
        for (uint32_t pixel : frame.argb) count += (pixel & 0xFFu) < 0xC0u;
        return count;
    }
    static std::vector<size_t> FullyWhite(const ImagePixels& frame) {
        // Positions of pixels that are fully white, to compare where the text lies between frames.
        std::vector<size_t> at;
        for (size_t i = 0; i < frame.argb.size(); ++i)
            if (frame.argb[i] == 0xFFFFFFFFu) at.push_back(i);
        return at;
    }
};

TEST_F(MenuTextTest, ShadowOnlyWithSpareTimeAndTheTextStaysInPlace) {
    const ImagePixels plain = DrawOnBlue(0, false);
    const ImagePixels shadowed = DrawOnBlue(1, false);
    EXPECT_EQ(ShadowPixels(plain), 0);
    EXPECT_GT(ShadowPixels(shadowed), 20);
    ASSERT_FALSE(FullyWhite(plain).empty());
    // Identical white positions show the shadow is drawn without moving the text.
    EXPECT_EQ(FullyWhite(plain), FullyWhite(shadowed));
    // The shadow lies one pixel right of and below the text: nothing dark left of or above it.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_GE(PixelAt(shadowed, x, y) & 0xFFu, 0xC0u);
}

TEST_F(MenuTextTest, FadingTextsAlwaysHaveTheirShadowAndNothingIsDrawnOnUndrawnFrames) {
    // Always-shadow texts get their shadow even without spare time.
    EXPECT_GT(ShadowPixels(DrawOnBlue(0, true)), 20);
    // With AlphaColor(0) as the colour no shadow appears either.
    EXPECT_EQ(ShadowPixels(DrawOnBlue(0, true, AlphaColor(0))), 0);
    Settings.fps30 = 1;
    drawFrame = 0;
    // With fps30 set and drawFrame 0 nothing is drawn, neither text nor shadow, despite spare time
    // and always-shadow.
    const ImagePixels undrawn = DrawOnBlue(1, true);
    EXPECT_EQ(ShadowPixels(undrawn), 0);
    EXPECT_TRUE(FullyWhite(undrawn).empty());
}

// The game's face has no semi-bold weight: its texts are drawn emboldened, each glyph over
// itself one pixel to the right, the advances unchanged (so every text keeps its width).
TEST_F(MenuTextTest, TextsOfAFaceWithoutSemiBoldAreDrawnEmboldened) {
    ASSERT_TRUE(platform::TextFontEmboldened()) << "the Japanese gothic has only its regular weight";
    const std::string text = "セミボールド体の文字";
    // The regular rendering of the same face, for comparison.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("ＭＳ ゴシック:lang=ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    ASSERT_TRUE(match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch);
    // Opened at 16, the size of the fixture's font, so the two renderings compare.
    TTF_Font* font = TTF_OpenFont(reinterpret_cast<const char*>(file), 16);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    ASSERT_TRUE(font);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    SDL_Surface* regular = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(regular);
    // Converted so the top byte of each pixel is alpha; pitch / 4 is the row stride in pixels.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(regular, SDL_PIXELFORMAT_ARGB8888, 0);
    int64_t regularInk = 0;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            regularInk += static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] >> 24;
    // Kept before the surface is freed.
    const int regularWidth = regular->w;
    SDL_FreeSurface(argb);
    SDL_FreeSurface(regular);
    TTF_CloseFont(font);

    pDevice->BeginScene();
    pDevice->Clear(0xFF000000u);
    // White on black, so the red byte of each pixel measures the ink's coverage.
    pDxFont[kFontMedium]->DrawText(text, 100, 100, 0xFFFFFFFFu, 0);
    const ImagePixels frame = PresentFrame();
    int64_t ink = 0;
    int right = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (const uint32_t red = (PixelAt(frame, x, y) >> 16) & 0xFFu; red != 0) {
                ink += red;
                right = std::max(right, x);
            }
    // At least 30% more ink: against a regular sum of 10000 the drawn text must exceed 13000.
    EXPECT_GT(ink, regularInk * 13 / 10) << "not heavier than the regular weight";
    // The measured width is the regular width plus the one pixel of the emboldening.
    EXPECT_EQ(platform::MeasureTextWidth(text, 16), regularWidth + 1) << "the advances stay as they were";
    // The rightmost lit pixel may reach one pixel past the regular rendering's end, no further.
    EXPECT_LE(right, 100 + regularWidth) << "one pixel more at the end at most";
}

}  // namespace
