// Whole battles on the real play scene, played through the keyboard by a small pilot that
// reads where the boss is: the talks are raced through with Escape, the fight is a stream of
// tapped shots aimed by moving up and down.
#include <algorithm>
#include <cstdio>
#include <string>

#include "boss_fixture.h"
#include "game/bosses/boss2.h"
#include "game/bosses/boss3.h"

namespace {

struct Aim {
    double x, y;  // the centre to put the shots through
    bool found;
};

class ScriptedWin : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        for (int i = PIX_BOSS2A; i <= PIX_BOSS2H; ++i) pictureWidth[i] = pictureHeight[i] = 112;
        for (int i = PIX_BOSS3A; i <= PIX_BOSS3C; ++i) pictureWidth[i] = pictureHeight[i] = 80;
    }

    // Stage 1: the boss's picture as drawn last frame; its hit centre is (x + W/2, y + H/3).
    Aim Boss1Aim() const {
        for (int i = 0; i < log->count; ++i) {
            const SpriteRecord& r = log->records[i];
            if (r.id >= PIX_BOSS1_1A && r.id <= PIX_BOSS1_3C && r.argb == 0xFFFFFFFFu)
                return {r.x + pictureWidth[PIX_BOSS1_1A] / 2.0, r.y + pictureHeight[PIX_BOSS1_1A] / 3.0, true};
        }
        return {0, 0, false};
    }
    static Aim Boss2Aim() { return {boss2.x + 56, boss2.y + 56, boss2.life > 0}; }
    // Stage 3: wear the units down evenly, then finish them one after the other, so that the
    // first to fall has no time to come back.
    Aim Boss3Aim() const {
        if (onlyUnit >= 0) return {boss3.x[onlyUnit] + 40, boss3.y[onlyUnit] + 40, boss3.life[onlyUnit] > 0};
        int best = -1;
        const bool finishing = std::max({boss3.life[0], boss3.life[1], boss3.life[2]}) <= 6;
        for (int u = 0; u < 3; ++u) {
            if (boss3.life[u] <= 0) continue;
            if (best < 0 || (finishing ? boss3.life[u] < boss3.life[best] : boss3.life[u] > boss3.life[best]))
                best = u;
        }
        if (best < 0) return {0, 0, false};
        return {boss3.x[best] + 40, boss3.y[best] + 40, true};
    }

    Aim CurrentAim() const {
        switch (battle.stage) {
            case 0: return Boss1Aim();
            case 1: return Boss2Aim();
            default: return Boss3Aim();
        }
    }

    // The direction away from the nearest living part that is about to touch the player.
    bool Threat(double& awayX, double& awayY) const {
        struct Body {
            double x, y, r;
        };
        Body bodies[3];
        int n = 0;
        const double px = battle.playerX + 48;
        double py = battle.playerY + 32;
        if (battle.stage == 0) {
            const Aim a = Boss1Aim();
            if (a.found) bodies[n++] = {a.x, a.y, 70};
            py = battle.playerY + 64;  // the stage 1 boss meets the player's feet
        } else if (battle.stage == 1) {
            if (boss2.life > 0) bodies[n++] = {boss2.x + 56, boss2.y + 56, 62};
        } else {
            for (int u = 0; u < 3; ++u)
                if (boss3.life[u] > 0) bodies[n++] = {boss3.x[u] + 40, boss3.y[u] + 40, 46};
        }
        for (int i = 0; i < n; ++i) {
            const double dx = px - bodies[i].x;
            const double dy = py - bodies[i].y;
            const double margin = bodies[i].r + 60;
            if (dx * dx + dy * dy >= margin * margin) continue;
            // Away along the axis with room; toward the middle when pressed against an edge.
            awayY = dy != 0 ? dy : 1;
            if (battle.playerY <= 8) awayY = 1;
            if (battle.playerY >= 476 - 64 - 8) awayY = -1;
            awayX = dx != 0 ? dx : -1;
            if (battle.playerX <= 8) awayX = 0;
            if (battle.playerX >= 636 - 96 - 8) awayX = -1;
            return true;
        }
        return false;
    }

    // One frame of the pilot: the keys it holds, then the frame.
    void PilotFrame() {
        std::vector<const char*> keys;
        const int16_t step = battle.sceneStep;
        if (step >= 1 && step < 20000) {
            keys.push_back("Escape");  // race through the talk and the results
        } else if (step <= 0 && battle.damage < 100 && battle.pauseStep == 0) {
            const Aim aim = CurrentAim();
            double awayX = 0, awayY = 0;
            if (Threat(awayX, awayY)) {
                // Too close to a living part: step away from it first.
                if (awayY < 0) keys.push_back("Up");
                if (awayY > 0) keys.push_back("Down");
                if (awayX < 0) keys.push_back("Left");
                if (awayX > 0) keys.push_back("Right");
            } else if (aim.found) {
                // A straight shot's centre flies 33 pixels below the player's top edge (stage 1
                // tests the shot's lower front corner, 37 below).
                const double wantY = aim.y - (battle.stage == 0 ? 37 : 33);
                const double wantX = std::clamp(aim.x - 260.0, 4.0, 300.0);
                if (battle.playerY > wantY + 2) keys.push_back("Up");
                if (battle.playerY < wantY - 2) keys.push_back("Down");
                if (battle.playerX > wantX + 4) keys.push_back("Left");
                if (battle.playerX < wantX - 4) keys.push_back("Right");
            }
            if (aim.found && tap++ % 2 == 0) keys.push_back("Z");
        }
        std::vector<int> codes;
        for (const char* name : keys) codes.push_back(platform::ScancodeFromKeyName(name));
        platform::SetScriptedKeyboard(codes, true);
        Frame();
    }

    // Plays until the stage is left (the next stage set up, or another scene); answers the
    // frames it took. Records knock-outs.
    int PlayStage(int limit = 20000) {
        const int16_t stage = battle.stage;
        int frames = 0;
        while (frames < limit && currentScene == PlayScene && battle.stage == stage) {
            if (battle.damage >= 100) knockedOut = true;
            if (battle.sceneStep == -1) noticeFrames++;
            minTimeLeft = std::min<int>(minTimeLeft, battle.timeLeft);
            PilotFrame();
            ++frames;
        }
        return frames;
    }

    int onlyUnit = -1;  // stage 3: shoot at this unit alone, and hold fire once it is down
    unsigned tap = 0;
    bool knockedOut = false;
    int noticeFrames = 0;
    int minTimeLeft = 3600;
};

TEST_F(ScriptedWin, Stage2) {
    Start(1, 1, 1);
    const int frames = PlayStage();
    std::printf("stage 2: %d frames, time left %d, damage %.0f, score %u\n", frames, minTimeLeft, battle.damage,
                battle.score);
    EXPECT_FALSE(knockedOut);
    EXPECT_EQ(battle.stage, 2) << "the run goes on to stage 3";
    EXPECT_EQ(saves, 1);
    EXPECT_GT(rankingTable[1][1][0].total, 0u);
    EXPECT_EQ(boss2.life, 0);
}

TEST_F(ScriptedWin, Stage3) {
    Start(1, 1, 2);
    const int frames = PlayStage();
    std::printf("stage 3: %d frames, time left %d, damage %.0f, notice frames %d, score %u\n", frames, minTimeLeft,
                battle.damage, noticeFrames, battle.score);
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
    onlyUnit = 0;
    int frames = 0;
    while (battle.sceneStep != -1 && frames < 3000) {
        PilotFrame();
        ++frames;
    }
    ASSERT_EQ(battle.sceneStep, -1);
    EXPECT_EQ(boss3.life[0], 40);
    EXPECT_DOUBLE_EQ(BossLifePercent(), (40.0 + boss3.life[1] + boss3.life[2]) / 120 * 100);
    bool noticeShown = false;
    for (int i = 0; i < log->count; ++i) {
        const std::string* text = log->records[i].text;
        noticeShown = noticeShown || (text && text->find("復活してしまったですミュウ") != std::string::npos);
    }
    EXPECT_TRUE(noticeShown);

    // The player keeps moving and the clock keeps running under the notice.
    const int32_t y = battle.playerY;
    const int16_t time = battle.timeLeft;
    Hold({battle.playerY > 240 ? "Up" : "Down"});
    int noticeFrames = 1;
    while (battle.sceneStep == -1 && noticeFrames < 500) {
        Frame();
        noticeFrames += battle.sceneStep == -1;
    }
    EXPECT_EQ(noticeFrames, 119);
    EXPECT_EQ(battle.sceneStep, 0);
    EXPECT_NE(battle.playerY, y);
    EXPECT_EQ(battle.timeLeft, time - 119);
    EXPECT_EQ(currentScene, PlayScene);
}

}  // namespace
