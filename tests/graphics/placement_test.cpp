#include <gtest/gtest.h>

#include "platform/video/placement.h"

using platform::PlacePicture;
using platform::ScalingMode;

// Whatever size the renderer really draws to, the whole picture is shown, centred on black.
TEST(Placement, WholePictureCentredInEveryOutputSize) {
    struct Case {
        int w, h;
        ScalingMode mode;
        double scale;
        int x, y, dw, dh;
        bool smooth;
    } cases[] = {
        {640, 480, ScalingMode::WholeFactor, 1, 0, 0, 640, 480, false},
        {640, 480, ScalingMode::Fill, 1, 0, 0, 640, 480, false},
        {800, 600, ScalingMode::WholeFactor, 1, 80, 60, 640, 480, false},
        {800, 600, ScalingMode::Fill, 1.25, 0, 0, 800, 600, true},
        {1280, 1024, ScalingMode::WholeFactor, 2, 0, 32, 1280, 960, false},
        {1280, 1024, ScalingMode::Fill, 2, 0, 32, 1280, 960, false},
        {1920, 1080, ScalingMode::WholeFactor, 2, 320, 60, 1280, 960, false},
        {1920, 1080, ScalingMode::Fill, 2.25, 240, 0, 1440, 1080, true},
        {2560, 1600, ScalingMode::WholeFactor, 3, 320, 80, 1920, 1440, false},
        {2560, 1600, ScalingMode::Fill, 1600.0 / 480, 213, 0, 2133, 1600, true},
        {3840, 2160, ScalingMode::WholeFactor, 4, 640, 120, 2560, 1920, false},
        {3840, 2160, ScalingMode::Fill, 4.5, 480, 0, 2880, 2160, true},
        // A window narrower than the picture: shrunk to fit in both modes, never cropped.
        {500, 480, ScalingMode::WholeFactor, 500.0 / 640, 0, 52, 500, 375, true},
        {500, 480, ScalingMode::Fill, 500.0 / 640, 0, 52, 500, 375, true},
        // Nothing reported (minimised): the picture's own size.
        {0, 0, ScalingMode::WholeFactor, 1, 0, 0, 640, 480, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.mode == ScalingMode::Fill ? " fill" : " whole"));
        platform::Placement p = PlacePicture(c.w, c.h, c.mode);
        EXPECT_NEAR(p.scale, c.scale, 1e-9);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.width, c.dw);
        EXPECT_EQ(p.height, c.dh);
        EXPECT_EQ(p.smooth(), c.smooth);
    }
}

TEST(Placement, FirstWindowIsTheLargestWholeMultipleThatFitsAndTheStoredSizeIsClamped) {
    struct Case {
        platform::Size stored, area, expected;
    } cases[] = {
        {{0, 0}, {1024, 740}, {640, 480}},     // small screen: 1x
        {{0, 0}, {800, 560}, {640, 480}},
        {{0, 0}, {1920, 1050}, {1280, 960}},   // full HD with a panel: 2x
        {{0, 0}, {2560, 1400}, {1280, 960}},     // 1440p: 2x (3x would not fit the height)
        {{0, 0}, {3840, 2100}, {2560, 1920}},  // 4K: 4x
        {{0, 0}, {0, 0}, {640, 480}},          // area unknown
        {{0, 0}, {500, 400}, {640, 480}},      // smaller than the picture: 1x all the same
        {{1000, 700}, {1920, 1050}, {1000, 700}},
        {{4000, 3000}, {1920, 1050}, {1920, 1002}},  // a size from a larger screen is clamped
        {{1000, 700}, {0, 0}, {1000, 700}},
        {{10, 10}, {1920, 1050}, {160, 160}},
    };
    for (const Case& c : cases) {
        platform::Size s = platform::WindowedSize(c.stored, c.area);
        EXPECT_EQ(s.width, c.expected.width) << c.stored.width << "x" << c.stored.height << " in " << c.area.width;
        EXPECT_EQ(s.height, c.expected.height) << c.stored.width << "x" << c.stored.height << " in " << c.area.width;
    }
}
