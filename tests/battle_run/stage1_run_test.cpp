// Stage 1 played through the real frame loop, headless: the play scene entered the way the
// title's course select enters it, a scripted keyboard, the ranking read back from the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/rega.h"
#include "app/settings.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/ranking_table.h"
#include "graphics/pictures.h"
#include "platform/keyboard.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "support/headless_run.h"

namespace {

using test_support::HeadlessRun;

PlayStartRecord startRecord{1, 1, 0};

// Stands in for the title's course select: enters the play scene from inside a frame.
void CourseSelect(platform::Window& window, intptr_t) {
    PlayScene(window, reinterpret_cast<intptr_t>(&startRecord));
}

// Without the picture pack every picture is 0 x 0 and nothing can be hit; give the battle's
// pictures their made sizes then.
void SizesWhenNoPack() {
    if (pictureWidth[PIX_BOSS1_1A] != 0) return;
    auto size = [](int first, int last, int w, int h) {
        for (int i = first; i <= last; ++i) {
            pictureWidth[i] = int16_t(w);
            pictureHeight[i] = int16_t(h);
        }
    };
    size(PIC_DEVOROZ_DEFAULT_01, PIC_DEVOROZ_RIGHTSKART_03, 96, 64);
    size(PIC_SHOT_DEVOROZ1_01, PIC_SHOT_DEVOROZ1_02, 32, 8);
    size(PIC_HIT_01, PIC_HIT_04, 32, 16);
    size(PIC_SHOT_BOSS1_3_01, PIC_SHOT_BOSS1_3_02, 16, 16);
    size(PIX_BOSS1_1A, PIX_BOSS1_3C, 192, 192);
    size(PIC_BIGBAKU1, PIC_BIGBAKU1, 64, 64);
}

void Hold(std::vector<const char*> names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

// The script of a stage 1 victory, decided frame by frame from what the scene shows.
struct VictoryScript {
    uint64_t enterAt = 10;
    bool entered = false;
    bool resultsSeen = false;
    RankingEntry savedPlace0{};
    uint32_t scoreAtResults = 0;
    uint32_t totalAtResults = 0;
    int16_t stageAfter = -1;
    std::vector<uint64_t> digest;

    void BeforeFrame(uint64_t frame) {
        if (frame == enterAt) {
            SizesWhenNoPack();
            currentScene = CourseSelect;
            entered = true;
            Hold({});
            return;
        }
        if (!entered || currentScene != PlayScene) return;
        if (battle.resultsDone && !resultsSeen) {
            resultsSeen = true;
            scoreAtResults = battle.score;
            totalAtResults = battleResults.battleTotal;
            RankingEntry stored[3][9][5] = {};
            REGA reg;
            if (reg.OpenKey()) {
                reg.ReadStringA("scoredata", stored, sizeof stored);
                reg.CloseKey();
            }
            savedPlace0 = stored[1][0][0];
        }
        if (battle.stage == 1 && stageAfter < 0) stageAfter = battle.stage;
        // Ctrl races through every conversation; in the fight the shot button is tapped.
        if (battle.sceneStep != 0) {
            Hold({"Left_Ctrl"});
        } else {
            Hold(frame % 2 == 0 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        }
        digest.push_back(uint64_t(battle.sceneStep) << 48 ^ uint64_t(battle.playerY) << 32 ^ battle.score);
    }
};

VictoryScript RunVictory() {
    // What a fresh process starts with: the title has not covered the screen, nobody blinked.
    for (auto& t : transitionTiles) t = {};
    headBlinkCounter = 0;
    ResetDialogueState();
    VictoryScript script;
    HeadlessRun run;
    run.frames = 1400;
    run.beforeFrame = [&script](uint64_t frame) { script.BeforeFrame(frame); };
    EXPECT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    return script;
}

TEST(Stage1Run, VictoryAddsTheTotalSavesThePlaceAtOnceAndMovesOn) {
    const VictoryScript run = RunVictory();
    ASSERT_TRUE(run.resultsSeen);
    EXPECT_GE(run.totalAtResults, 1000u);
    EXPECT_EQ(run.scoreAtResults, 1200 + run.totalAtResults) << "120 hits of 10, then the battle total";
    EXPECT_EQ(run.savedPlace0.total, run.totalAtResults) << "in the registry right after the results step";
    EXPECT_EQ(run.stageAfter, 1);
}

TEST(Stage1Run, SameScriptSameFrames) {
    const VictoryScript first = RunVictory();
    const VictoryScript second = RunVictory();
    EXPECT_EQ(first.digest, second.digest);
}

}  // namespace
