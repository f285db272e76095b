#pragma once
// The real frame loop, headless, against a simulated display: a virtual clock, frames that cost
// some time, and presents that wait for the display's next retrace (or never wait). What the
// display shows at each retrace is worked out from the moments the frames were presented.
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/headless_run.h"

namespace test_support {

struct PacingFigures {
    double gameFramesPerSecond = 0;
    uint64_t retraces = 0;            // retraces counted (after the first second)
    uint64_t framesShownTwice = 0;    // retraces that showed the same game frame as the one before
    uint64_t framesNeverShown = 0;    // game frames presented but replaced before any retrace
    uint64_t framesPresented = 0;
};

inline PacingFigures RunOnSimulatedDisplay(double refreshHz, bool vsync, uint64_t frames) {
    HeadlessRun run;
    run.frames = frames;
    auto clock = platform::Clock::Virtual();
    platform::Clock* c = clock.get();
    run.clock = std::move(clock);
    const double periodUs = 1e6 / refreshHz;
    run.displayRefreshHz = refreshHz;
    run.displayVsync = vsync;
    if (vsync)
        run.presentWait = [c, periodUs] {
            double next = std::floor(static_cast<double>(c->NowUs()) / periodUs) + 1;
            c->SleepUntilUs(static_cast<uint64_t>(std::ceil(next * periodUs)), false);
        };
    // Frames cost between 0.5 and 3.5 ms, unevenly, as real ones do.
    std::vector<uint64_t> starts;
    starts.reserve(frames);
    run.beforeFrame = [&](uint64_t frame) {
        starts.push_back(c->NowUs());
        c->SleepUntilUs(c->NowUs() + 500 + (frame * 7919 % 7) * 500, false);
    };
    struct Shown {
        uint64_t frame;
        uint64_t retrace;  // the first retrace that shows it
    };
    std::vector<Shown> shown;
    shown.reserve(frames);
    run.afterPresent = [&](uint64_t frame) {
        double at = static_cast<double>(c->NowUs()) / periodUs;
        // A present on the retrace is shown from that retrace; one at any other moment from the next.
        uint64_t retrace = vsync ? static_cast<uint64_t>(std::llround(at)) : static_cast<uint64_t>(std::floor(at)) + 1;
        shown.push_back({frame, retrace});
    };
    run.Run();

    PacingFigures f;
    if (starts.size() < 2 || shown.empty()) return f;
    f.gameFramesPerSecond = (starts.size() - 1) * 1e6 / static_cast<double>(starts.back() - starts.front());
    f.framesPresented = shown.size();
    const uint64_t firstRetrace = static_cast<uint64_t>(std::ceil(1e6 / periodUs));
    // Frames replaced before being shown: the next one is shown from the same retrace.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        if (shown[i].retrace >= firstRetrace && shown[i + 1].retrace == shown[i].retrace) ++f.framesNeverShown;
    // Each retrace shows the latest frame shown from it or before.
    size_t at = 0;
    uint64_t previous = UINT64_MAX;
    for (uint64_t r = firstRetrace; r <= shown.back().retrace; ++r) {
        while (at + 1 < shown.size() && shown[at + 1].retrace <= r) ++at;
        if (shown[at].retrace > r) continue;
        if (shown[at].frame == previous) ++f.framesShownTwice;
        previous = shown[at].frame;
        ++f.retraces;
    }
    return f;
}

}  // namespace test_support
