// Cost of the frame loop's own work in the software renderer, and of start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/program.h"
#include "bench_folder.h"
#include "graphics/display.h"
#include "platform/system/clock.h"
#include "renderer_name.h"

namespace {

ProgramOptions HeadlessOptions(const std::string& folder) {
    ProgramOptions options;
    options.programFile = folder + "/kestovar";
    options.headless = true;
    options.clock = platform::Clock::Virtual();
    options.instanceDir = folder;
    return options;
}

std::string BenchFolder() {
    char pattern[] = "/tmp/kestovar-bench-XXXXXX";
    std::string folder = mkdtemp(pattern);
    UseBenchSettings(folder);
    // Use the built data files when they are there; the program moves into its own folder, so
    // the folder we started in is remembered once.
    for (const char* name : {"kvdata01_trial.dat", "kvdata02.dat"})
        if (std::filesystem::exists(benchStartFolder + "/" + name))
            std::filesystem::create_symlink(benchStartFolder + "/" + name, folder + "/" + name);
    return folder;
}

// One empty frame: begin, clear, end and present of the 640 x 480 picture.
void BM_EmptyFrameSoftwareRenderer(benchmark::State& state) {
    std::string folder = BenchFolder();
    ProgramOptions options = HeadlessOptions(folder);
    bool measured = false;
    options.beforeFrame = [&](uint64_t frame) {
        if (frame != 1 || measured) return;
        measured = true;
        for (auto _ : state) {
            pDevice->BeginScene();
            pDevice->Clear(0xFF000000u);
            pDevice->EndScene();
            pDevice->Present();
        }
        state.SetLabel(RendererName());
    };
    options.afterFrame = [](uint64_t frame) { return frame < 2; };
    RunProgram(std::move(options));
    ReturnToStartFolder();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EmptyFrameSoftwareRenderer)->Unit(benchmark::kMicrosecond);

// From the start of the program to the first presented frame (the launcher switched off: it waits
// for the player, so its time is theirs, not start-up's).
void BM_StartUpToFirstFrame(benchmark::State& state) {
    std::string folder = BenchFolder();
    for (auto _ : state) {
        ProgramOptions options = HeadlessOptions(folder);
        auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        options.afterPresent = [&](uint64_t) {
            if (seconds == 0)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        options.afterFrame = [](uint64_t) { return false; };
        RunProgram(std::move(options));
        state.SetIterationTime(seconds);
    }
    ReturnToStartFolder();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
