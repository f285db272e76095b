// Stages 2 and 3 and the whole game played through the real frame loop, headless: the play
// scene entered the way the title's course select enters it, the pilot at the keyboard, the
// ranking read back from the registry the moment the title returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "services/frame.h"
#include "services/rega.h"
#include "bosses/pilot.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "services/ranking_table.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "scenes/title.h"
#include "support/headless_run.h"

namespace {

using test_support::HeadlessRun;

PlayStartRecord startRecord{1, 1, 1};

// Stands in for the title's course select: enters the play scene from inside a frame.
void CourseSelect(platform::Window& window, intptr_t) {
    PlayScene(window, reinterpret_cast<intptr_t>(&startRecord));
}

struct RunScript {
    uint64_t enterAt = 10;
    bool entered = false;
    bool knockedOut = false;
    bool titleReached = false;
    uint64_t titleFrame = 0;
    int16_t lastStage = -1;
    std::vector<uint64_t> stageFrames;  // the frame each stage began on
    RankingEntry stored[kRankingCourses][kRankingStageSlots][kRankingPlaces] = {};
    Pilot pilot;

    void ReadRanking() {
        REGA reg;
        if (reg.OpenKey()) {
            reg.ReadStringA("scoredata", stored, sizeof stored);
            reg.CloseKey();
        }
    }

    void BeforeFrame(uint64_t frame) {
        if (frame == enterAt) {
            currentScene = CourseSelect;
            entered = true;
            platform::SetScriptedKeyboard({}, true);
            return;
        }
        if (!entered || titleReached) return;
        if (battle.stage == 2 && lastStage == 1) ReadRanking();
        if (currentScene == TitleScene) {
            titleReached = true;
            titleFrame = frame;
            platform::SetScriptedKeyboard({}, true);
            ReadRanking();
            return;
        }
        if (currentScene != PlayScene) return;
        if (battle.damage >= 100) knockedOut = true;
        if (battle.stage != lastStage) stageFrames.push_back(frame);
        lastStage = battle.stage;
        pilot.HoldKeys();
    }
};

// The pilot aims by the made picture sizes; the stand-in pack of a build without the content
// would give every picture the same small square.
bool HavePicturePack() { return std::filesystem::exists("kvdata01_trial.dat"); }

RunScript Play(int16_t course, int16_t stage, uint64_t frames) {
    // What a fresh process starts with: no ranking, the title has not covered the screen,
    // nobody blinked.
    std::fill(&rankingTable[0][0][0], &rankingTable[0][0][0] + sizeof(rankingTable) / sizeof(RankingEntry),
              RankingEntry{});
    for (auto& t : transitionTiles) t = {};
    headBlinkCounter = 0;
    ResetDialogueState();
    startRecord = {1, course, stage};
    RunScript script;
    HeadlessRun run;
    run.frames = frames;
    run.beforeFrame = [&script](uint64_t frame) { script.BeforeFrame(frame); };
    EXPECT_EQ(run.Run(), 0);
    std::printf("stages began on frames");
    for (uint64_t f : script.stageFrames) std::printf(" %llu", static_cast<unsigned long long>(f));
    std::printf("; title on frame %llu\n", static_cast<unsigned long long>(script.titleFrame));
    platform::ClearScriptedKeyboard();
    return script;
}

TEST(BossesRun, Stage2WinGoesOnToStage3) {
    if (!HavePicturePack()) GTEST_SKIP() << "needs the picture pack in the build folder";
    // Long enough to win stage 2 (about 700 frames) and see stage 3 begin.
    const RunScript run = Play(1, 1, 1000);
    EXPECT_FALSE(run.knockedOut);
    EXPECT_EQ(run.lastStage, 2);
    EXPECT_GT(run.stored[1][1][0].total, 0u) << "saved at once, before the program ends";
}

TEST(BossesRun, Stage3WinReturnsToTheTitleWithItsPlaceSaved) {
    if (!HavePicturePack()) GTEST_SKIP() << "needs the picture pack in the build folder";
    const RunScript run = Play(1, 2, 1000);
    EXPECT_FALSE(run.knockedOut);
    ASSERT_TRUE(run.titleReached);
    EXPECT_GT(run.stored[1][2][0].total, 0u);
    EXPECT_EQ(run.stored[1][1][0].total, 0u);
}

TEST(BossesRun, WholeGameFromStage1ToTheTitleSavesThreePlaces) {
    if (!HavePicturePack()) GTEST_SKIP() << "needs the picture pack in the build folder";
    const RunScript run = Play(2, 0, 2600);
    EXPECT_FALSE(run.knockedOut);
    ASSERT_TRUE(run.titleReached);
    for (int stage = 0; stage < 3; ++stage) EXPECT_GT(run.stored[2][stage][0].total, 0u) << stage;
}

}  // namespace
