// Whole-screen frame costs of the scenes the player looks at longest (the title, the results
// board) and the cost of loading the play set, each in the real program, headless.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "services/frame.h"
#include "app/program.h"
#include "bench_folder.h"
#include "services/settings.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "graphics/data_pack.h"
#include "graphics/display.h"
#include "graphics/picture_sets.h"
#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "renderer_name.h"
#include "scenes/title.h"

namespace {

PlayStartRecord benchStart{1, 1, 0};

void EnterBattle(platform::Window& window, intptr_t) { PlayScene(window, reinterpret_cast<intptr_t>(&benchStart)); }

void Hold(std::vector<const char*> names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

// Runs the program headless in a fresh folder with the built data files; `frame` is called before
// every frame and answers whether the run goes on.
void RunHeadless(const std::function<bool(uint64_t)>& frame) {
    char pattern[] = "/tmp/kestovar-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    UseBenchSettings(folder);
    // The program moves into its own folder: the data files are looked for where we started.
    for (const char* name : {"kvdata01_trial.dat", "kvdata02.dat", "kvdata03.m", "kvdata03.mx", "kvdata04.m",
                             "kvdata04.mx"})
        if (std::filesystem::exists(benchStartFolder + "/" + name))
            std::filesystem::create_symlink(benchStartFolder + "/" + name, folder + "/" + name);
    ProgramOptions options;
    options.programFile = folder + "/kestovar";
    options.headless = true;
    options.clock = platform::Clock::Virtual();
    options.instanceDir = folder;
    knockOutStandStill = [](uint32_t) {};
    bool goOn = true;
    options.beforeFrame = [&](uint64_t n) { goOn = frame(n); };
    options.afterFrame = [&](uint64_t) { return goOn; };
    RunProgram(std::move(options));
    platform::ClearScriptedKeyboard();
    ReturnToStartFolder();
    std::filesystem::remove_all(folder);
}

// One whole frame of the running scene: begin, clear, the scene, end, present.
void MeasureFrames(benchmark::State& state) {
    for (auto _ : state) {
        pDevice->BeginScene();
        pSprite->Begin();
        pDevice->Clear(0xFF000000u);
        currentScene(*mainWindow, 0);
        pSprite->End();
        pDevice->EndScene();
        pDevice->Present();
    }
    state.SetLabel(RendererName());
}

// The title menu, faded in, waiting for the player (the demonstration kept from starting).
void BM_TitleFrame(benchmark::State& state) {
    RunHeadless([&](uint64_t frame) {
        Settings.demowait = 1000000;
        Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        if (frame < 200) return true;
        if (currentScene != TitleScene) {
            state.SkipWithError("the title did not come up");
            return false;
        }
        MeasureFrames(state);
        return false;
    });
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

// The closing conversation of a won stage 1 with the results board on screen, its figures counted
// up: won by the same play as the stage test (Ctrl through the talk, shots from a standing place).
void BM_ResultsBoardFrame(benchmark::State& state) {
    uint64_t shownSince = 0;
    RunHeadless([&](uint64_t frame) {
        if (frame == 1) currentScene = EnterBattle;
        if (frame < 2 || frame > 6000) {
            if (frame > 6000) state.SkipWithError("stage 1 was not won");
            return frame <= 6000;
        }
        if (!battle.resultsDone) {
            if (battle.sceneStep != 0) Hold({"Left_Ctrl"});
            else Hold(frame % 2 == 0 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
            return true;
        }
        // The board counts its figures up first; it is measured once it stands still.
        Hold({});
        if (shownSince == 0) shownSince = frame;
        if (frame < shownSince + 240) return true;
        MeasureFrames(state);
        return false;
    });
}
BENCHMARK(BM_ResultsBoardFrame)->Unit(benchmark::kMicrosecond);

// Loading the play set of stage 1 (its fixed part and the boss's pictures) from the picture pack
// into textures, without the loading screen.
void BM_LoadPlaySet(benchmark::State& state) {
    RunHeadless([&](uint64_t frame) {
        if (frame == 1) currentScene = EnterBattle;
        if (frame < 3) return true;
        for (auto _ : state) {
            ClearAllPictures();
            LoadPictureSet(playPictureSet, false);
        }
        return false;
    });
}
BENCHMARK(BM_LoadPlaySet)->Unit(benchmark::kMillisecond);

// The floor of the line above: the same images, already in memory, through their decoders alone.
void BM_DecodePlaySetFromMemory(benchmark::State& state) {
    RunHeadless([&](uint64_t frame) {
        if (frame == 1) currentScene = EnterBattle;
        if (frame < 3) return true;
        std::vector<std::pair<std::unique_ptr<uint8_t[]>, uint32_t>> files;
        for (int i = 0; i < kPlayPictureSetCapacity && playPictureSet[i] != -1; ++i) {
            std::unique_ptr<uint8_t[]> data;
            uint32_t size = 0;
            if (ReadPackEntry(kPicturePackFile, surfaces[playPictureSet[i]], data, size) == 1)
                files.emplace_back(std::move(data), size);
        }
        if (files.empty()) state.SkipWithError("no picture of the play set in the pack");
        for (auto _ : state) {
            for (const auto& [data, size] : files) {
                SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(data.get(), static_cast<int>(size)), 1);
                benchmark::DoNotOptimize(image);
                SDL_FreeSurface(image);
            }
        }
        return false;
    });
}
BENCHMARK(BM_DecodePlaySetFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace
