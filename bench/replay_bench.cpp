// Replays: how fast a whole game's replay plays headless against real time, and how large the
// file of a stage is against the length of its battle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../tests/bosses/pilot.h"
#include "app/program.h"
#include "bench_folder.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/replay.h"
#include "game/replay_file.h"
#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "scenes/title.h"
#include "services/frame.h"

namespace {

namespace fs = std::filesystem;

void Hold(std::vector<const char*> names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

std::string MakeProgramFolder() {
    char pattern[] = "/tmp/kestovar-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    setenv("KESTOVAR_REGISTRY", (folder + "/registry.sqlite3").c_str(), 1);
    for (const char* name : {"kvdata01_trial.dat", "kvdata02.dat", "kvdata03.m", "kvdata03.mx", "kvdata04.m",
                             "kvdata04.mx", "kvdata05.m", "kvdata05.mx", "kvdata06.m", "kvdata06.mx"})
        if (fs::exists(benchStartFolder + "/" + name)) fs::create_symlink(benchStartFolder + "/" + name, folder + "/" + name);
    return folder;
}

void Run(const std::string& folder, const std::string& replayFile, const std::function<bool(uint64_t)>& frame) {
    ProgramOptions options;
    options.programFile = folder + "/kestovar";
    options.headless = true;
    options.clock = platform::Clock::Virtual();
    options.instanceDir = folder;
    options.replayFile = replayFile;
    options.drawNothing = !replayFile.empty();  // as kestovar-headless --replay plays
    knockOutStandStill = [](uint32_t) {};
    bool goOn = true;
    options.beforeFrame = [&](uint64_t n) { goOn = frame(n); };
    options.afterFrame = [&](uint64_t) { return goOn && !(replayFile.size() && replayReport.finished); };
    RunProgram(std::move(options));
    platform::ClearScriptedKeyboard();
    ReturnToStartFolder();
}

// Presses through the title into STORY on NORMAL, then lets `play` hold the keys in battle until
// the title comes back, `play` answers false or `limit` frames pass.
void PlayFromTitle(const std::string& folder, uint64_t limit, const std::function<bool(uint64_t)>& play) {
    bool played = false;
    bool released = true;
    Run(folder, "", [&](uint64_t frame) {
        if (frame > limit) return false;
        if (currentScene == PlayScene) {
            played = true;
            return play(frame);
        }
        if (currentScene != TitleScene) {
            Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
            return true;
        }
        if (played) return false;
        const TitleState& t = titleState;
        const bool ready = t.alpha == 255 && !t.leaving && (t.menuState == kTitleMain || t.menuState == kTitleCourses);
        if (!ready || !released) {
            Hold({});
            released = true;
        } else {
            released = false;
            if (t.menuState == kTitleMain) Hold({t.menuItem == kTitleStory ? "Z" : "Up"});
            else Hold({t.courseItem == kCourseNormal ? "Z" : t.courseItem < kCourseNormal ? "Down" : "Up"});
        }
        return true;
    });
}

std::vector<std::string> Recordings(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder + "/replays/latest", ec)) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A whole game on NORMAL won by the tests' pilot, played back file after file, each in a fresh
// start of the program as `kestovar-headless --replay` does.
void BM_WholeGameReplayHeadless(benchmark::State& state) {
    const std::string folder = MakeProgramFolder();
    Pilot pilot;
    PlayFromTitle(folder, 40000, [&](uint64_t) {
        pilot.HoldKeys();
        return true;
    });
    const std::vector<std::string> files = Recordings(folder);
    uint64_t frames = 0;
    for (const std::string& f : files) {
        ReplayFileData data;
        if (ReadReplayFile(f, data) == ReplayError::Ok) frames += data.header.frames;
    }
    if (files.size() < 3) state.SkipWithError("the pilot did not finish the game");
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        for (const std::string& f : files) Run(folder, f, [](uint64_t) { return true; });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    }
    // Against the wall clock, and against the processor time it took (what a busy machine
    // changes least).
    const double gameSeconds = double(frames) / 60 * double(state.iterations());
    state.counters["game_seconds"] = double(frames) / 60;
    state.counters["x_realtime"] = gameSeconds / seconds;
    state.counters["x_realtime_cpu"] = gameSeconds / cpuSeconds;
    fs::remove_all(folder);
}
BENCHMARK(BM_WholeGameReplayHeadless)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Stage 1 lost on time: the player keeps to the left edge going up and down (out of the boss's
// way, never firing), and flicks Left at random every 3 to 12 frames, so that her input changes
// about ten times a second for the whole 60 seconds. The figures: the file's size and the
// battle's length in seconds.
void BM_SixtySecondBattleReplaySize(benchmark::State& state) {
    const std::string folder = MakeProgramFolder();
    uint32_t seed = 12345;
    bool flick = false;
    uint64_t changeAt = 0;
    uint32_t fightFrames = 0;
    for (auto _ : state) {
        PlayFromTitle(folder, 20000, [&](uint64_t frame) {
            const BattleState& b = battle;
            // Until the first stage's first recording is written.
            if (!Recordings(folder).empty()) return false;
            if (b.sceneStep != 0) {
                Hold({"Escape"});
                return true;
            }
            if (FightRunning() && b.readyTimer < 1) ++fightFrames;
            if (frame >= changeAt) {
                seed = seed * 1103515245u + 12345u;
                flick = !flick;
                changeAt = frame + 3 + (seed >> 16) % 10;
            }
            const char* upDown = frame % 400 < 200 ? "Up" : "Down";
            if (flick || b.playerX > 8) Hold({upDown, "Left"});
            else Hold({upDown});
            return true;
        });
    }
    const std::vector<std::string> files = Recordings(folder);
    std::error_code ec;
    state.counters["bytes"] = files.empty() ? 0 : double(fs::file_size(files.front(), ec));
    state.counters["battle_seconds"] = double(fightFrames) / 60 / double(state.iterations());
    if (files.empty()) state.SkipWithError("no recording");
    fs::remove_all(folder);
}
BENCHMARK(BM_SixtySecondBattleReplaySize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
