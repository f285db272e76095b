#include "graphics/draw.h"
#include "picture_fixture.h"

namespace {

using platform::ImagePixels;

class MenuTextTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        std::string error;
        pDxFont[kFontMedium] = platform::TextFont::Create(*pDevice, 16, &error);
        ASSERT_TRUE(pDxFont[kFontMedium]) << error;
    }
    void TearDown() override {
        pDxFont[kFontMedium].reset();
        PictureTest::TearDown();
    }

    // A white menu text on a blue screen.
    ImagePixels DrawOnBlue(uint8_t spareTime, bool alwaysShadow, uint32_t argb = 0xFFFFFFFFu) {
        hadSpareTime = spareTime;
        pDevice->BeginScene();
        pDevice->Clear(0xFF0000FFu);
        DrawMenuText(kFontMedium, "MENU テキスト", 100, 100, argb, alwaysShadow);
        return PresentFrame();
    }
    // Pixels darkened below the blue background can only come from the black shadow.
    static int ShadowPixels(const ImagePixels& frame) {
        int count = 0;
        for (uint32_t pixel : frame.argb) count += (pixel & 0xFFu) < 0xC0u;
        return count;
    }
    static std::vector<size_t> FullyWhite(const ImagePixels& frame) {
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
    EXPECT_EQ(FullyWhite(plain), FullyWhite(shadowed));
    // The shadow lies one pixel right of and below the text: nothing dark left of or above it.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_GE(PixelAt(shadowed, x, y) & 0xFFu, 0xC0u);
}

TEST_F(MenuTextTest, FadingTextsAlwaysHaveTheirShadowAndNothingIsDrawnOnUndrawnFrames) {
    EXPECT_GT(ShadowPixels(DrawOnBlue(0, true)), 20);
    EXPECT_EQ(ShadowPixels(DrawOnBlue(0, true, AlphaColor(0))), 0);
    Settings.fps30 = 1;
    drawFrame = 0;
    const ImagePixels undrawn = DrawOnBlue(1, true);
    EXPECT_EQ(ShadowPixels(undrawn), 0);
    EXPECT_TRUE(FullyWhite(undrawn).empty());
}

}  // namespace
