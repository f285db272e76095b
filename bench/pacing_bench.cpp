// Frame pacing: the real frame loop against simulated displays (the figures the pacing test
// checks), and how late the real clock wakes the loop for a frame.
#include <benchmark/benchmark.h>

#include "app/frame_pacer.h"
#include "bench_folder.h"
#include "platform/system/clock.h"
#include "support/simulated_display.h"

namespace {

void BM_PacingSimulatedDisplay(benchmark::State& state) {
    const double hz = static_cast<double>(state.range(0)) / 100.0;
    const bool vsync = state.range(1) != 0;
    test_support::PacingFigures f;
    for (auto _ : state) f = test_support::RunOnSimulatedDisplay(hz, vsync, 6000);
    ReturnToStartFolder();
    state.counters["game_fps"] = f.gameFramesPerSecond;
    state.counters["shown_twice"] = static_cast<double>(f.framesShownTwice);
    state.counters["never_shown"] = static_cast<double>(f.framesNeverShown);
    state.counters["presented"] = static_cast<double>(f.framesPresented);
}
BENCHMARK(BM_PacingSimulatedDisplay)
    ->Args({6000, 1})
    ->Args({5994, 1})
    ->Args({7500, 1})
    ->Args({14400, 1})
    ->Args({6000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The 17 ms timer on the real clock for 300 frames (about 5 s): how late each sleep ends.
void BM_WakeLateness(benchmark::State& state) {
    auto clock = platform::Clock::Real();
    FramePacer::Lateness late;
    for (auto _ : state) {
        FramePacer pacer(*clock);
        pacer.SetDisplay(false, 0);
        uint32_t last = clock->NowMs();
        for (int frames = 0; frames < 300;) {
            uint32_t now = clock->NowMs();
            if (!pacer.FrameDue(now, last, true, false)) continue;
            last = now;
            ++frames;
        }
        late = pacer.WakeLateness();
    }
    state.counters["median_us"] = late.medianUs;
    state.counters["p99_us"] = late.p99Us;
    state.counters["samples"] = late.samples;
}
BENCHMARK(BM_WakeLateness)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
