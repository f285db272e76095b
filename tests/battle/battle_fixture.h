/*
 * Shared gtest fixtures for the battle tests. BattleTest puts the global battle state, results,
 * pools, boss handlers, random seed, ranking table, dialogue and transition tiles back to a known
 * start before each test. It swaps the ranking save hook for a counter and the knockout hook for a
 * no-op, and points the global spriteLog at a fresh log that Drawn filters. PlaySceneTest adds one
 * hidden window for the whole suite, default settings per test and a scripted keyboard that Hold
 * replaces. Start enters PlayScene, and Frame, Frames and RunUntil then step whatever scene
 * currentScene holds.
 */
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "services/frame.h"
#include "services/settings.h"
#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/game_rand.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/pools.h"
#include "services/ranking_table.h"
#include "game/results.h"
#include "game/sprite.h"
#include "graphics/picture_sets.h"
#include "input/input.h"
#include "platform/input/keyboard.h"
#include "platform/video/window.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "scenes/title.h"

// Picture sizes as the content makes them, so the hit tests meet the sizes they were made for.
inline void SetBattlePictureSizes() {
    // Every picture first gets 16x16, so pictures not named below still have a nonzero size; the
    // ranges that follow overwrite their entries.
    for (int i = 0; i < NUMSURFACES; ++i) {
        pictureWidth[i] = 16;
        pictureHeight[i] = 16;
    }
    // Sets an inclusive range, first to last, so each pair relies on the ids between them being
    // contiguous in the PictureId enumeration.
    auto size = [](int first, int last, int w, int h) {
        for (int i = first; i <= last; ++i) {
            pictureWidth[i] = int16_t(w);
            pictureHeight[i] = int16_t(h);
        }
    };
    size(PIC_DEVOROZ_DEFAULT_01, PIC_DEVOROZ_RIGHTSKART_03, 96, 64);
    size(PIC_DEVOROZ_HEAD_01, PIC_DEVOROZ_WING, 96, 64);
    size(PIC_SHOT_DEVOROZ1_01, PIC_SHOT_DEVOROZ1_02, 32, 8);
    size(PIC_HIT_01, PIC_HIT_04, 32, 16);
    size(PIC_COUNTERSHOT_1_01, PIC_COUNTERSHOT_1_03, 12, 12);
    size(PIC_SHOT_BOSS1_1_01, PIC_SHOT_BOSS1_3_02, 16, 16);
    size(PIX_BOSS1_1A, PIX_BOSS1_3C, 192, 192);
    size(PIC_BIGBAKU1, PIC_BIGBAKUA, 64, 64);
    size(PIC_BOSS_DEATH_BAKUHA, PIC_BOSS_DEATH_BAKUHA, 32, 32);
    size(PIC_METER_POWER, PIC_METER_POWER, 153, 153);
    size(PIC_METER_POWER_BOSS, PIC_METER_POWER_BOSS, 153, 153);
    size(PIC_BATTLEEND_MOZI_BIG0, PIC_BATTLEEND_MOZI_BIG9, 20, 28);
    size(PIC_BATTLEEND_MOZI_SMALL0, PIC_BATTLEEND_MOZI_SMALLPLUS, 8, 10);
    size(PIC_BATTLEEND_MOZI_COMMA, PIC_BATTLEEND_MOZI_COMMA, 8, 10);
    size(PIC_BATTLEEND_MOZI_TIMEBONUS, PIC_BATTLEEND_MOZI_TIMEBONUS, 120, 10);
    size(PIC_LOADING_MOZI, PIC_LOADING_MOZI, 160, 24);
    size(PIC_MOZI_READY, PIC_MOZI_READY, 200, 60);
    size(PIC_MOZI_FIGHT, PIC_MOZI_FIGHT, 200, 60);
    size(PIC_PAUSEBACK, PIC_PAUSEBACK, 320, 240);
    size(PIC_JINBUTU_KM_1, PIC_JINBUTU_KM_5, 220, 360);
    size(PIC_METER_POWER_BOSSSTOCK, PIC_METER_POWER_BOSSSTOCK, 12, 12);
}

// The battle state, pools, boss and ranking back to a known start; the sprite calls recorded.
class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetBattlePictureSizes();
        // Value-initialising zeroes every field; the three set after it are the non-zero starting
        // values the tests count on (the dialogue prompt test changes demoFrame from this -1 to 5
        // to get a different prompt).
        battle = {};
        battle.demoFrame = -1;
        battle.stock = 3;
        battle.timeLeft = 3600;
        battleResults = {0, 0, 0, 0, 0, -1};
        ClearPools();
        ClearBossHandlers();
        // Reseeding makes every GameRand draw in a test repeatable; the shuffle, angle and
        // navigator tests reseed with the same constant to recompute what they expect.
        SeedGameRand(kStageRandSeed);
        // Fills the whole multi-dimensional table through a pointer to its first element; the
        // count is the table's byte size divided by one entry's size.
        std::fill(&rankingTable[0][0][0], &rankingTable[0][0][0] + sizeof(rankingTable) / sizeof(RankingEntry),
                  RankingEntry{});
        ResetDialogueState();
        for (auto& t : transitionTiles) t = {};
        saves = 0;
        // saves is static, so the captureless lambda can count calls to the save hook; tests read
        // it to see whether a ranking was written.
        saveRankingTable = [] { ++saves; };
        knockOutStandStill = [](uint32_t) {};
        log = std::make_unique<SpriteLog>();
        // The fixture owns the log and spriteLog only borrows it, which is why TearDown nulls the
        // global before the unique_ptr is destroyed with the fixture.
        spriteLog = log.get();
    }
    void TearDown() override { spriteLog = nullptr; }

    // The records of one picture in the log, in drawing order.
    std::vector<SpriteRecord> Drawn(PictureId id) const {
        std::vector<SpriteRecord> out;
        // Only the first log->count records are valid; they are copied into the vector, so the
        // result stays usable after the log is cleared.
        for (int i = 0; i < log->count; ++i) {
            if (log->records[i].id == id) out.push_back(log->records[i]);
        }
        return out;
    }

    static inline int saves = 0;
    std::unique_ptr<SpriteLog> log;
};

// Runs the real play scene on a hidden window with a scripted keyboard.
class PlaySceneTest : public BattleTest {
protected:
    static void SetUpTestSuite() {
        // The final 0 keeps a driver the environment already sets; the dummy driver needs no
        // display.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = platform::Window::Create("battle test", 640, 480, true, true);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        window.reset();
        SDL_Quit();
    }
    void SetUp() override {
        BattleTest::SetUp();
        // Settings are saved and reset to defaults for each test and restored in TearDown, so one
        // test's changes never reach the next.
        savedSettings = Settings;
        Settings = SettingsRecord{};
        Settings.NoDirectInput = 1;  // keys are read at the query, so the script is seen at once
        // InitInput needs the suite's window, so this must follow SetUpTestSuite; Hold({}) then
        // starts every test with no key held.
        InitInput(*window);
        Hold({});
    }
    void TearDown() override {
        // Tear-down runs in reverse of SetUp: input released, keyboard script cleared, settings
        // restored, then the base fixture.
        ReleaseInput();
        platform::ClearScriptedKeyboard();
        Settings = savedSettings;
        BattleTest::TearDown();
    }

    static void Hold(std::initializer_list<const char*> names) {
        // The whole held set is replaced, not added to: Hold({"Z"}) followed by Hold({}) releases
        // Z.
        std::vector<int> codes;
        for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
        platform::SetScriptedKeyboard(codes, true);
    }

    void Start(int16_t mode = 1, int16_t course = 1, int16_t stage = 0) {
        PlayStartRecord record{mode, course, stage};
        // The start record goes in as an intptr_t pointing at this stack frame, so it lives only
        // until Start returns.
        PlayScene(*window, reinterpret_cast<intptr_t>(&record));
    }
    void Frame() {
        // Clearing first leaves only this frame's draws in the log afterwards.
        log->Clear();
        // Calls whatever currentScene holds with 0, so once the play scene hands over, Frame runs
        // the new scene.
        currentScene(*window, 0);
    }
    void Frames(int n) {
        // Stops early when the play scene has handed over, so no frames run in another scene.
        for (int i = 0; i < n && currentScene == PlayScene; ++i) Frame();
    }
    // Runs frames until the condition holds (at most `limit`); answers whether it did.
    template <typename F>
    bool RunUntil(F condition, int limit = 5000) {
        // The condition is tested before each frame and once more after the last, so at most limit
        // frames run; e.g. a condition true after 3 frames runs 3 and answers true, and a scene
        // change first answers false.
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            if (currentScene != PlayScene) return false;
            Frame();
        }
        return condition();
    }

    // One window for the whole suite: created in SetUpTestSuite and reset before SDL_Quit.
    static inline std::unique_ptr<platform::Window> window;
    SettingsRecord savedSettings;
};
