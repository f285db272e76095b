// Cost of one fight frame of stage 1 with every pool full, drawn by the software renderer, and of
// the same frame's game logic alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include "services/frame.h"
#include "app/program.h"
#include "bench_folder.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/pools.h"
#include "graphics/display.h"
#include "platform/system/clock.h"
#include "renderer_name.h"
#include "services/settings.h"

namespace {

PlayStartRecord benchStart{1, 1, 0};

void EnterBattle(platform::Window& window, intptr_t) {
    PlayScene(window, reinterpret_cast<intptr_t>(&benchStart));
}

struct Snapshot {
    BattleState battle;
    PlayerShot shots[kPlayerShotCount];
    EnemyBullet bullets[kEnemyBulletCount];
    Explosion explosions[kExplosionCount];
    CounterShot fragments[kCounterShotCount];
};

void FillPools() {
    for (int i = 0; i < kPlayerShotCount; ++i) {
        playerShots[i] = {100.0 + 15 * i, 50.0 + 12 * i, 16, 0, i % 3 == 0 ? int16_t(PIC_HIT_01) : kShotFlying};
    }
    for (int i = 0; i < kEnemyBulletCount; ++i) {
        enemyBullets[i] = {40.0 + 4 * i, 20.0 + 3.5 * i, 4, std::numbers::pi, PIC_SHOT_BOSS1_3_01, uint8_t(i % 3)};
    }
    for (int i = 0; i < kExplosionCount; ++i) explosions[i] = {300.0 + 3 * i, 100.0 + 8 * i, PIC_BIGBAKU1, 0};
    for (int i = 0; i < kCounterShotCount; ++i) {
        counterShots[i] = {320.0, 240.0, 0.01, i * std::numbers::pi / 240, PIC_COUNTERSHOT_1_01, 0};
    }
}

// Runs stage 1 up to the fight and measures its frame with every pool full, drawn and presented or,
// with `draw` false, its logic alone (the half-rate option's undrawn frame draws nothing).
void MeasureFullFight(benchmark::State& state, bool draw) {
    char pattern[] = "/tmp/kestovar-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    UseBenchSettings(folder);
    // The benchmark runs this function several times, and each run leaves the working folder in
    // its own (removed) program folder: the data files are looked for where we started.
    for (const char* name : {"kvdata01_trial.dat", "kvdata02.dat"}) {
        if (std::filesystem::exists(benchStartFolder + "/" + name)) {
            std::filesystem::create_symlink(benchStartFolder + "/" + name, folder + "/" + name);
        }
    }
    ProgramOptions options;
    options.programFile = folder + "/kestovar";
    options.headless = true;
    options.clock = platform::Clock::Virtual();
    options.instanceDir = folder;
    knockOutStandStill = [](uint32_t) {};

    static Snapshot snapshot;
    bool measured = false;
    options.beforeFrame = [&](uint64_t frame) {
        if (frame == 1) currentScene = EnterBattle;
        if (frame != 3 || measured) return;
        measured = true;
        // The fight after READY, the boss in place, the player safe.
        battle.sceneStep = 0;
        battle.readyTimer = -80;
        battle.fadeInLevel = 0;
        battle.invulnTimer = 30000;
        FillPools();
        snapshot = {battle, {}, {}, {}, {}};
        std::memcpy(snapshot.shots, playerShots, sizeof playerShots);
        std::memcpy(snapshot.bullets, enemyBullets, sizeof enemyBullets);
        std::memcpy(snapshot.explosions, explosions, sizeof explosions);
        std::memcpy(snapshot.fragments, counterShots, sizeof counterShots);
        const bool fps30 = Settings.fps30;
        const uint8_t drawn = drawFrame;
        if (!draw) {
            Settings.fps30 = true;
            drawFrame = 0;
        }
        for (auto _ : state) {
            battle = snapshot.battle;
            std::memcpy(playerShots, snapshot.shots, sizeof playerShots);
            std::memcpy(enemyBullets, snapshot.bullets, sizeof enemyBullets);
            std::memcpy(explosions, snapshot.explosions, sizeof explosions);
            std::memcpy(counterShots, snapshot.fragments, sizeof counterShots);
            if (!draw) {
                PlayScene(*mainWindow, 0);
                continue;
            }
            pDevice->BeginScene();
            pDevice->Clear(0xFF000000u);
            PlayScene(*mainWindow, 0);
            pDevice->EndScene();
            pDevice->Present();
        }
        Settings.fps30 = fps30;
        drawFrame = drawn;
        state.SetLabel(RendererName());
    };
    options.afterFrame = [](uint64_t frame) { return frame < 4; };
    RunProgram(std::move(options));
    ReturnToStartFolder();
    std::filesystem::remove_all(folder);
}
void BM_FightFrameFullPools(benchmark::State& state) { MeasureFullFight(state, true); }
BENCHMARK(BM_FightFrameFullPools)->Unit(benchmark::kMicrosecond);

void BM_FightLogicFullPools(benchmark::State& state) { MeasureFullFight(state, false); }
BENCHMARK(BM_FightLogicFullPools)->Unit(benchmark::kMicrosecond);

}  // namespace
