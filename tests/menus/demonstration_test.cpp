#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "services/frame.h"
#include "services/rega.h"
#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/demo_input_table.h"
#include "game/play_scene.h"
#include "game/player.h"
#include "game/pools.h"
#include "scenes/title.h"
#include "support/headless_run.h"
#include "support/sized_picture_pack.h"

namespace {

TEST(DemoInputTable, HasTheShapeOfARecordedPlay) {
    for (int i = 0; i < 294; ++i) ASSERT_EQ(DemoInputTable[i], 0) << i;
    int seen = 0;
    for (int i = 0; i < kDemoInputTableSize; ++i) {
        const uint8_t bits = DemoInputTable[i];
        ASSERT_LE(bits, 21) << i;
        ASSERT_FALSE((bits & kDemoUp) && (bits & kDemoDown)) << i;
        ASSERT_FALSE((bits & kDemoLeft) && (bits & kDemoRight)) << i;
        seen |= bits;
    }
    EXPECT_EQ(seen, kDemoShot | kDemoUp | kDemoDown | kDemoLeft | kDemoRight);
}

// The whole program from start-up: the title waits, the demonstration plays stage 1 with the
// table and hands back to the title on its 5198th frame. The battle's hit tests use picture
// sizes, so a build without the picture pack gets a stand-in of the content's sizes.
TEST(Demonstration, PlaysStageOneWellAndReturnsToTheTitle) {
    test_support::HeadlessRun run;
    if (!std::filesystem::exists("kvdata01_trial.dat")) {
        ASSERT_TRUE(test_support::WriteSizedPicturePack(run.folder / "kvdata01_trial.dat",
                                                        (std::filesystem::path(__FILE__).parent_path() /
                                                         "../support/content_picture_sizes.txt")
                                                            .string()));
    }
    setenv("KESTOVAR_REGISTRY", (run.folder / "registry.sqlite3").c_str(), 1);
    {
        REGA reg;
        ASSERT_TRUE(reg.OpenKey());
        reg.WriteIntegerA("demowait", 1);
        reg.WriteIntegerA("noOpeningDialog", 1);
        reg.CloseKey();
    }

    int playFrames = 0, knockOuts = 0, volleys = 0, titleAfter = -1;
    double lowestLife = 100, mostDamage = 0;
    int16_t lastStep = 1;
    std::set<std::pair<int, int>> places;
    bool wasPlaying = false;
    run.frames = 5800;  // the title's minute of waiting is cut to one second
    run.commandLine = "/d";
    run.beforeFrame = [&](uint64_t) {
        if (titleAfter >= 0) return;
        if (currentScene == PlayScene) {
            ++playFrames;
            if (battle.deathTimer == 1) ++knockOuts;
            if (battle.shotCooldown == kVolleyCooldown - 1) ++volleys;
            if (battle.sceneStep <= 0) places.insert({battle.playerX, battle.playerY});
            lowestLife = std::min(lowestLife, BossLifePercent());
            mostDamage = std::max(mostDamage, battle.damage);
            lastStep = battle.sceneStep;
            wasPlaying = true;
        } else if (wasPlaying && titleAfter < 0 && currentScene == TitleScene) {
            titleAfter = playFrames;
        }
    };
    run.Run();
    // The entry frame ran the table's frame 0 inside the title's frame; then 5197 more, and the
    // frame that finds the table at its end hands over.
    EXPECT_EQ(titleAfter, kDemoInputTableSize);
    EXPECT_EQ(knockOuts, 0);
    EXPECT_LT(mostDamage, 100);
    EXPECT_EQ(lowestLife, 0) << "the boss falls";
    EXPECT_GE(volleys, 40);
    EXPECT_GE(places.size(), 200u) << "she moves about";
    EXPECT_EQ(lastStep, 10002) << "the results board is the last thing shown";
    const std::string log = run.Log();
    EXPECT_NE(log.find("デモンストレーションを開始します"), std::string::npos);
}

}  // namespace
