#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/frame_pacer.h"
#include "support/simulated_display.h"

using test_support::RunOnSimulatedDisplay;

namespace {
constexpr uint64_t kFrames = 6000;
constexpr double kTimerRate = 1000.0 / FramePacer::kFrameMs;
}  // namespace

struct DisplayCase {
    double hz;
    bool vsync;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.hz << " Hz" << (c.vsync ? ", vsync" : ", never waiting"); }

// One 6,000-frame run per display, each its own test so that they run side by side.
class FramePacingOn : public testing::TestWithParam<DisplayCase> {};

TEST_P(FramePacingOn, ShowsEveryGameFrameAtTheRightRate) {
    const DisplayCase c = GetParam();
    auto f = RunOnSimulatedDisplay(c.hz, c.vsync, kFrames);
    EXPECT_EQ(f.framesPresented, kFrames);
    if (c.vsync && c.hz >= 59 && c.hz <= 61) {
        // One game frame per refresh: none shown twice, none skipped after the first second.
        EXPECT_GT(f.retraces, kFrames - 100);
        EXPECT_EQ(f.framesShownTwice, 0u);
        EXPECT_EQ(f.framesNeverShown, 0u);
        EXPECT_NEAR(f.gameFramesPerSecond, c.hz, c.hz * 0.001);
    } else {
        // The 17 ms timer, never faster.
        EXPECT_NEAR(f.gameFramesPerSecond, kTimerRate, kTimerRate * 0.01);
        EXPECT_LE(f.gameFramesPerSecond, kTimerRate + 1e-9);
        // Presents on a faster display's retrace never replace a frame before it was shown.
        if (c.vsync) {
            EXPECT_EQ(f.framesNeverShown, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, FramePacingOn,
                         testing::Values(DisplayCase{60, true}, DisplayCase{59.94, true}, DisplayCase{75, true},
                                         DisplayCase{144, true}, DisplayCase{60, false}),
                         [](const testing::TestParamInfo<DisplayCase>& info) {
                             std::string name = std::to_string(static_cast<int>(info.param.hz * 100)) + "centiHz";
                             return name + (info.param.vsync ? "Vsync" : "NeverWaiting");
                         });

// Half rate presents every other frame, so the present cannot pace it even at 60 Hz.
TEST(FramePacing, HalfRateKeepsTheTimerAtSixtyHertz) {
    auto clock = platform::Clock::Virtual();
    FramePacer pacer(*clock);
    pacer.SetDisplay(true, 60);
    EXPECT_TRUE(pacer.PresentPaced(true));
    EXPECT_FALSE(pacer.PresentPaced(false));
    pacer.SetDisplay(false, 60);
    EXPECT_FALSE(pacer.PresentPaced(true));
    pacer.SetDisplay(true, 0);  // refresh unknown
    EXPECT_FALSE(pacer.PresentPaced(true));
}

// Vsync that the driver accepts but does not honour: after a few presents that came back at
// once the timer takes over, and frames never come faster than the display refreshes meanwhile.
TEST(FramePacing, PresentsThatDoNotWaitHandPacingToTheTimer) {
    auto clock = platform::Clock::Virtual();
    FramePacer pacer(*clock);
    pacer.SetDisplay(true, 60);
    uint32_t last = 0;
    int frames = 0;
    while (clock->NowMs() < 1000) {
        uint32_t now = clock->NowMs();
        if (!pacer.FrameDue(now, last, true, false)) continue;
        pacer.FrameStarting();
        last = now;
        ++frames;
    }
    EXPECT_FALSE(pacer.PresentPaced(true));
    EXPECT_LE(frames, 60);
    EXPECT_GE(frames, 55);
}
