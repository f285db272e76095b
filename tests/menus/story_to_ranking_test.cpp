#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/frame.h"
#include "app/program.h"
#include "services/rega.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "services/ranking_table.h"
#include "platform/system/clock.h"
#include "platform/input/keyboard.h"
#include "scenes/ranking_scene.h"
#include "scenes/title.h"
#include "support/headless_run.h"
#include "support/sized_picture_pack.h"

namespace {

void Hold(std::vector<const char*> names) {
    std::vector<int> codes;
    for (const char* name : names) codes.push_back(platform::ScancodeFromKeyName(name));
    platform::SetScriptedKeyboard(codes, true);
}

// The whole program, headless, driven by what is on screen: STORY on NORMAL, stage 1 won with the
// shot button pressed on every other frame, back to the title through the pause menu of the next
// stage (or the end of the run), RANKING, and stage 1 started from there.
TEST(StoryToRanking, AWonStageCanBeStartedFromTheRanking) {
    test_support::TempFolder folder;
    const std::string pack = folder / "kvdata01_trial.dat";
    if (std::filesystem::exists("kvdata01_trial.dat")) {
        std::filesystem::create_symlink(std::filesystem::absolute("kvdata01_trial.dat"), pack);
    } else {
        ASSERT_TRUE(test_support::WriteSizedPicturePack(
            pack, (std::filesystem::path(__FILE__).parent_path() / "../support/content_picture_sizes.txt").string()));
    }
    setenv("KESTOVAR_REGISTRY", (folder / "registry.sqlite3").c_str(), 1);
    {
        REGA reg;
        ASSERT_TRUE(reg.OpenKey());
        reg.WriteIntegerA("noOpeningDialog", 1);
        reg.CloseKey();
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    std::vector<std::string> visits;  // scenes in the order they became current
    SceneProc last = nullptr;
    bool tap = false;
    bool won = false, done = false;
    int selectable = -1;
    PlayStartRecord secondGame{};
    int games = 0;

    ProgramOptions options;
    options.programFile = folder / "kestovar";
    options.headless = true;
    options.clock = platform::Clock::Virtual();
    options.instanceDir = folder.path();
    options.beforeFrame = [&](uint64_t) {
        if (currentScene != last) {
            last = currentScene;
            if (currentScene == TitleScene) visits.push_back("title");
            if (currentScene == RankingScene) visits.push_back("ranking");
            if (currentScene == PlayScene) {
                visits.push_back("play");
                if (++games == 2) {
                    secondGame = {int16_t(battle.demoFrame == -1 ? 1 : 99), battle.course, battle.stage};
                    done = true;
                }
            }
        }
        tap = !tap;
        // A key pressed on every other frame: each press acts once.
        auto Tap = [&](const char* key) { tap ? Hold({key}) : Hold({}); };
        if (currentScene == TitleScene) {
            const TitleState& t = titleState;
            const bool ready = t.alpha == 255 && !t.leaving;
            if (!ready || (t.menuState != kTitleMain && t.menuState != kTitleCourses)) return Hold({});
            if (!won) return Tap("Z");  // STORY, then NORMAL
            if (t.menuState == kTitleMain && t.menuItem != kTitleRanking)
                return Tap(t.menuItem < kTitleRanking ? "Down" : "Up");
            return Tap("Z");
        }
        if (currentScene == RankingScene) {
            selectable = rankingSceneState.selectableStages;
            return Tap("Z");
        }
        if (currentScene != PlayScene || done) return Hold({});
        won = won || rankingTable[1][0][0].total != 0;
        if (!won) return Tap("Z");
        // Stage 1 is won: leave through the pause menu as soon as a fight allows it.
        if (battle.pauseStep == 30) return Tap(battle.pauseCursor == 1 ? "Up" : "Z");
        if (battle.pauseStep > 0) return Hold({});
        if (FightRunning() && battle.readyTimer < 1) return Hold({"Escape"});
        Hold({"Left_Ctrl"});  // races through the conversations
    };
    options.afterFrame = [&](uint64_t frame) { return !done && frame < 30000; };
    RunProgram(std::move(options));
    platform::ClearScriptedKeyboard();
    ASSERT_EQ(chdir(cwd), 0);

    ASSERT_TRUE(done) << "visits: " << ::testing::PrintToString(visits);
    EXPECT_GT(rankingTable[1][0][0].total, 0u);
    // Stage 1 at least (later stages too when the run won them on its way back to the title).
    EXPECT_GE(selectable, 1);
    EXPECT_EQ(selectable, CountSelectableStages(1));
    EXPECT_EQ(visits.front(), "title");
    EXPECT_EQ(visits[1], "play");
    EXPECT_EQ(std::vector<std::string>(visits.end() - 3, visits.end()),
              (std::vector<std::string>{"title", "ranking", "play"}));
    EXPECT_EQ(secondGame.mode, 1);
    EXPECT_EQ(secondGame.course, 1);
    EXPECT_EQ(secondGame.stage, 0);
}

}  // namespace
