// Whole battles on the real play scene, played through the keyboard by the pilot.
#include <cstdio>
#include <string>

#include "boss_fixture.h"
#include "pilot.h"

namespace {

class ScriptedWin : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        // Same sizes as BossTest, since this fixture derives from PlaySceneTest instead. The
        // bosses' hit reach and the pilot's aiming both depend on these sizes.
        for (int i = PIX_BOSS2A; i <= PIX_BOSS2H; ++i) pictureWidth[i] = pictureHeight[i] = 112;
        for (int i = PIX_BOSS3A; i <= PIX_BOSS3C; ++i) pictureWidth[i] = pictureHeight[i] = 80;
    }

    // Plays until the stage is left (the next stage set up, or another scene); answers the
    // frames it took.
    int PlayStage(int limit = 20000) {
        const int16_t stage = battle.stage;
        int frames = 0;
        // The loop stops when the stage number changes, the scene changes, or the frame limit runs
        // out.
        while (frames < limit && currentScene == PlayScene && battle.stage == stage) {
            // Recorded before each frame, so damage reaching 100 on any frame counts, even if play
            // goes on.
            if (battle.damage >= 100) knockedOut = true;
            minTimeLeft = std::min<int>(minTimeLeft, battle.timeLeft);
            pilot.HoldKeys();
            Frame();
            ++frames;
        }
        return frames;
    }

    Pilot pilot;
    bool knockedOut = false;
    int minTimeLeft = 3600;
};

TEST_F(ScriptedWin, Stage2) {
    Start(1, 1, 1);
    const int frames = PlayStage();
    std::printf("stage 2: %d frames, time left %d, damage %.0f, score %u\n", frames, minTimeLeft, battle.damage,
                battle.score);
    EXPECT_FALSE(knockedOut);
    // Winning stage index 1 moves the run to stage index 2 without leaving the play scene.
    EXPECT_EQ(battle.stage, 2) << "the run goes on to stage 3";
    EXPECT_EQ(saves, 1);
    EXPECT_GT(rankingTable[1][1][0].total, 0u);
    EXPECT_EQ(boss2.life, 0);
}

TEST_F(ScriptedWin, Stage3) {
    Start(1, 1, 2);
    const int frames = PlayStage();
    std::printf("stage 3: %d frames, time left %d, damage %.0f, score %u\n", frames, minTimeLeft, battle.damage,
                battle.score);
    EXPECT_FALSE(knockedOut);
    EXPECT_EQ(currentScene, TitleScene) << "the last stage returns to the title";
    EXPECT_EQ(saves, 1);
    EXPECT_GT(rankingTable[1][2][0].total, 0u);
    for (int u = 0; u < 3; ++u) EXPECT_EQ(boss3.life[u], 0);
}

TEST_F(ScriptedWin, WholeGameFromStage1BackToTheTitle) {
    Start(1, 0, 0);
    for (int stage = 0; stage < 3 && currentScene == PlayScene; ++stage) {
        const int frames = PlayStage();
        std::printf("stage %d: %d frames, score %u\n", stage + 1, frames, battle.score);
    }
    EXPECT_FALSE(knockedOut);
    EXPECT_EQ(currentScene, TitleScene);
    EXPECT_EQ(saves, 3);
    for (int stage = 0; stage < 3; ++stage) EXPECT_GT(rankingTable[0][stage][0].total, 0u) << stage;
}

TEST_F(ScriptedWin, Stage3RevivalNoticeRunsWhileTheFightGoesOn) {
    Start(1, 1, 2);
    // Firing only at unit 0 brings it down first while the others live, so it can revive and start
    // the notice.
    pilot.onlyUnit = 0;
    int frames = 0;
    while (battle.sceneStep != -1 && frames < 3000) {
        pilot.HoldKeys();
        Frame();
        ++frames;
    }
    ASSERT_EQ(battle.sceneStep, -1);
    EXPECT_EQ(boss3.life[0], 40);
    EXPECT_DOUBLE_EQ(BossLifePercent(), (40.0 + boss3.life[1] + boss3.life[2]) / 120 * 100);
    bool noticeShown = false;
    for (int i = 0; i < log->count; ++i) {
        const std::string* text = log->records[i].text;
        // Searches this frame's drawn text for the revival notice line.
        noticeShown = noticeShown || (text && text->find("復活してしまったですミュウ") != std::string::npos);
    }
    EXPECT_TRUE(noticeShown);

    // The player keeps moving and the clock keeps running under the notice.
    const int32_t y = battle.playerY;
    const int16_t time = battle.timeLeft;
    // Moves toward the middle, so an edge cannot stop the player.
    Hold({battle.playerY > 240 ? "Up" : "Down"});
    // Starts at 1 to count the frame on which the notice began.
    int noticeFrames = 1;
    while (battle.sceneStep == -1 && noticeFrames < 500) {
        Frame();
        noticeFrames += battle.sceneStep == -1;
    }
    EXPECT_EQ(noticeFrames, 119);
    EXPECT_EQ(battle.sceneStep, 0);
    EXPECT_NE(battle.playerY, y);
    // The clock loses one a frame while the notice is shown.
    EXPECT_EQ(battle.timeLeft, time - 119);
    EXPECT_EQ(currentScene, PlayScene);
}

}  // namespace
