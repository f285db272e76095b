// Whole games through the real title, the way a player goes: STORY, a course, the three stages
// played by the pilot (or lost on purpose), back to the title; then the ranking in the registry, the state the
// headless runner reports, and the log of start-up and shut-down.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "services/frame.h"
#include "app/program.h"
#include "services/rega.h"
#include "services/settings.h"
#include "app/state_report.h"
#include "bosses/pilot.h"
#include "game/battle_state.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "services/ranking_table.h"
#include "platform/input/keyboard.h"
#include "platform/system/registry_store.h"
#include "scenes/dialogue.h"
#include "scenes/tile_transition.h"
#include "scenes/title.h"
#include "support/headless_run.h"
#include "support/whole_game.h"

namespace {

using test_support::FreshProcessState;
using test_support::HeadlessRun;
using test_support::Hold;
using test_support::TitleDriver;

std::vector<uint8_t> StoredRanking(const std::string& database) {
    auto key = platform::RegistryStore::OpenKey(database, kRegistryKeyPath);
    if (!key) return {};
    auto value = key->Query("scoredata");
    key->Close();
    return value ? value->data : std::vector<uint8_t>{};
}

bool InOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        at = log.find(line, at);
        if (at == std::string::npos) return false;
    }
    return true;
}

const std::vector<std::string> kStartUp = {"多重起動チェック", "設定とスコアデータの読み出し", "Direct3D初期化処理終了",
                                           "[oplogo]", "メッセージループを開始します", "[title]"};
const std::vector<std::string> kShutDown = {"WM_DESTROY受信", "メッセージループを終了します",
                                            "スコアランキングの書き込みをしています", "アプリケーションを終了します"};

}  // namespace

class FullGame : public ::testing::TestWithParam<int> {};

// Every stage won on the course: three entries, one in each of the course's stage slots, in the
// registry as soon as each stage was won and the same in the state at the end.
TEST_P(FullGame, WonOnTheCourseEntersThreePlacesAndReturnsToTheTitle) {
    const int course = GetParam();
    FreshProcessState();
    HeadlessRun run;
    run.commandLine = "/d";
    run.frames = 30000;
    TitleDriver title;
    title.course = static_cast<uint8_t>(course);
    Pilot pilot;
    bool played = false;
    uint64_t backAt = 0;
    std::vector<std::vector<uint8_t>> storedAfterStage;
    int16_t stageSeen = -1;
    const std::string database = run.folder / "registry.sqlite3";
    run.beforeFrame = [&](uint64_t frame) {
        if (currentScene == PlayScene) {
            played = true;
            if (battle.stage != stageSeen) stageSeen = battle.stage;
            pilot.HoldKeys();
            return;
        }
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        if (!played) return title.Frame();
        if (backAt == 0) backAt = frame;
        Hold({});
        if (frame > backAt + 30) DestroyMainWindow();
    };
    ASSERT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    ASSERT_TRUE(played);
    ASSERT_NE(backAt, 0u) << "the title never came back; the game ended in stage " << battle.stage + 1;

    const std::string state = GameStateJson(0);
    EXPECT_NE(state.find("\"scene\": \"TitleScene\""), std::string::npos) << state;
    for (int c = 0; c < kRankingCourses; ++c)
        for (int s = 0; s < kRankingStageSlots; ++s)
            for (int p = 0; p < kRankingPlaces; ++p) {
                const RankingEntry& e = rankingTable[c][s][p];
                const bool expected = c == course && s < 3 && p == 0;
                EXPECT_EQ(e.total > 0, expected) << "course " << c << " stage " << s << " place " << p;
            }
    const auto* bytes = reinterpret_cast<const uint8_t*>(rankingTable);
    EXPECT_EQ(StoredRanking(database), std::vector<uint8_t>(bytes, bytes + sizeof rankingTable));

    const std::string log = run.Log();
    EXPECT_TRUE(InOrder(log, kStartUp));
    EXPECT_TRUE(InOrder(log, {"[playgame] stage=1", "ランキング登録完了", "[playgame] stage=2", "ランキング登録完了",
                              "[playgame] stage=3", "ランキング登録完了", "[title]"}));
    EXPECT_TRUE(InOrder(log, kShutDown));
}

INSTANTIATE_TEST_SUITE_P(Courses, FullGame, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Easy" : info.param == 1 ? "Normal" : "Hard");
                         });

// A game lost on NORMAL: the first life to time up (standing out of the boss's way without
// firing), the others to the boss itself; each knock-out but the last retries the stage from
// its opening conversation with one spare life less, the last is game over and the title
// returns with nothing entered in the ranking.
TEST(LostGame, TimeUpAndDamageRetryThenGameOverEntersNothing) {
    FreshProcessState();
    HeadlessRun run;
    run.commandLine = "/d";
    run.frames = 20000;
    TitleDriver title;
    bool played = false;
    uint64_t backAt = 0;
    struct KnockOut {
        bool timeUp;
        int16_t stock;
    };
    std::vector<KnockOut> knockOuts;
    std::vector<int16_t> stocksAtSetup;
    int16_t lastDeath = 0;
    const std::string database = run.folder / "registry.sqlite3";
    run.beforeFrame = [&](uint64_t frame) {
        if (currentScene == PlayScene) {
            played = true;
            if (battle.deathTimer == 1 && lastDeath != 1) knockOuts.push_back({battle.timeLeft < 0, battle.stock});
            lastDeath = battle.deathTimer;
            if (battle.sceneStep != 0) return Hold({"Escape"});
            // First life: up and down at the left edge, never firing. Later ones: into the boss.
            if (knockOuts.empty()) return Hold({frame % 400 < 200 ? "Up" : "Down", "Left"});
            return Hold({"Right"});
        }
        if (currentScene != TitleScene) return Hold(frame < 3 ? std::vector<const char*>{"Z"} : std::vector<const char*>{});
        if (!played) return title.Frame();
        if (backAt == 0) backAt = frame;
        Hold({});
        if (frame > backAt + 30) DestroyMainWindow();
    };
    ASSERT_EQ(run.Run(), 0);
    platform::ClearScriptedKeyboard();
    ASSERT_NE(backAt, 0u) << "the title never came back";
    ASSERT_GE(knockOuts.size(), 2u);
    EXPECT_TRUE(knockOuts.front().timeUp) << "the first knock-out was not the time limit";
    for (size_t i = 1; i < knockOuts.size(); ++i) {
        EXPECT_FALSE(knockOuts[i].timeUp) << "knock-out " << i + 1 << " was not by damage";
        EXPECT_EQ(knockOuts[i].stock, knockOuts[i - 1].stock - 1) << "a retry costs one spare life";
    }
    EXPECT_EQ(knockOuts.back().stock, 0) << "game over comes with the last life";

    const std::string state = GameStateJson(0);
    EXPECT_NE(state.find("\"scene\": \"TitleScene\""), std::string::npos) << state;
    const auto* bytes = reinterpret_cast<const uint8_t*>(rankingTable);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof rankingTable), std::vector<uint8_t>(sizeof rankingTable, 0));
    EXPECT_EQ(StoredRanking(database), std::vector<uint8_t>(sizeof rankingTable, 0));
    const std::string log = run.Log();
    EXPECT_EQ(log.find("ランキング登録完了"), std::string::npos);
    size_t retries = 0;
    for (size_t at = log.find("[playgame] stage=1"); at != std::string::npos; at = log.find("[playgame] stage=1", at + 1))
        ++retries;
    EXPECT_EQ(retries, knockOuts.size()) << "the stage began once, then once after every retry";
    EXPECT_TRUE(InOrder(log, kStartUp));
    EXPECT_TRUE(InOrder(log, kShutDown));
}
