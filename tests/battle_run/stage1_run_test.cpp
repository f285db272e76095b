// Stage 1 played through the real frame loop, headless: the play scene entered the way the
// title's course select enters it, a scripted keyboard, the ranking read back from the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/frame.h"
#include "app/program.h"
#include "services/rega.h"
#include "services/settings.h"
#include "graphics/display.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "services/ranking_table.h"
#include "graphics/pictures.h"
#include "platform/input/keyboard.h"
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
    std::vector<uint64_t> pictures;

    void BeforeFrame(uint64_t frame) {
        if (frame == enterAt) {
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
        if (battle.stage == 1 && stageAfter < 0) {
            stageAfter = battle.stage;
            DestroyMainWindow();  // stage 2 has begun: enough
        }
        // Ctrl races through every conversation; in the fight she stands still and taps the shot
        // button, and the boss's wave, centred on her height, sweeps through her line of fire.
        if (battle.sceneStep != 0) {
            Hold({"Left_Ctrl"});
        } else {
            Hold(frame % 2 == 0 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        }
        digest.push_back(uint64_t(battle.sceneStep) << 48 ^ uint64_t(battle.playerY) << 32 ^ battle.score);
    }
};

const VictoryScript& RunVictory() {
    // What a fresh process starts with: the title has not covered the screen, nobody blinked.
    for (auto& t : transitionTiles) t = {};
    battle = {};  // the background scroll is kept from stage to stage
    headBlinkCounter = 0;
    ResetDialogueState();
    static VictoryScript script;
    script = VictoryScript{};
    HeadlessRun run;
    run.frames = 3000;
    run.beforeFrame = [](uint64_t frame) {
        if (pDevice) pDevice->SetCaptureFrames(frame % 16 == 0);
        script.BeforeFrame(frame);
    };
    // Every 16th presented picture, hashed.
    run.afterPresent = [](uint64_t frame) {
        platform::ImagePixels image;
        if (frame % 16 != 1 || !pDevice || !pDevice->ReadPresentedFrame(image)) return;
        uint64_t h = 1469598103934665603ull;
        for (uint32_t pixel : image.argb) h = (h ^ pixel) * 1099511628211ull;
        script.pictures.push_back(h);
    };
    EXPECT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    return script;
}

TEST(Stage1Run, VictoryAddsTheTotalSavesThePlaceAtOnceAndMovesOn) {
    const VictoryScript& run = RunVictory();
    ASSERT_TRUE(run.resultsSeen);
    EXPECT_GE(run.totalAtResults, 1000u);
    EXPECT_EQ(run.scoreAtResults, 1200 + run.totalAtResults) << "120 hits of 10, then the battle total";
    EXPECT_EQ(run.savedPlace0.total, run.totalAtResults) << "in the registry right after the results step";
    EXPECT_EQ(run.stageAfter, 1);
}

TEST(Stage1Run, SameScriptSameFrames) {
    const VictoryScript first = RunVictory();
    const VictoryScript& second = RunVictory();
    EXPECT_GT(first.digest.size(), 500u);
    EXPECT_EQ(first.digest, second.digest);
    EXPECT_GT(first.pictures.size(), 30u);
    EXPECT_EQ(first.pictures, second.pictures);
}

}  // namespace
