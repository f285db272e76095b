/*
 * Tests the stage-one boss through its installed handlers, without the play scene. SetUp installs
 * stage 0's boss into a picture list. Tests then call update, draw, shotHit and touchPlayer by
 * hand, setting battle.sceneStep, frameCounter and the player's place themselves. FightFrame does
 * one fight frame's boss work, and bullets are counted from enemyBullets. The firing test reseeds
 * GameRand to recompute the angles it expects.
 */
#include <numbers>

#include "battle_fixture.h"

namespace {

class Boss1 : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        InstallStageBoss(0, list);
    }
    // A fight frame's boss work: update, then draw.
    void FightFrame() {
        bossHandlers.update();
        bossHandlers.draw();
        // frameCounter runs 0 to 359 and wraps, 360 values in all, the same range the scene keeps.
        if (++battle.frameCounter > 359) battle.frameCounter = 0;
    }
    int Bullets() const {
        int n = 0;
        // A bullet slot counts as live when its picture is non-zero.
        for (const auto& b : enemyBullets) n += b.picture != 0;
        return n;
    }
    PictureId list[16];
};

TEST_F(Boss1, InstallerWritesTheStagePictures) {
    const PictureId expected[] = {PIC_BG04,     PIC_BG_BLACK_GRADATION02, PIX_BOSS1_1A, PIX_BOSS1_1B,
                                  PIX_BOSS1_1C, PIX_BOSS1_2A,             PIX_BOSS1_2B, PIX_BOSS1_2C,
                                  PIX_BOSS1_3A, PIX_BOSS1_3B,             PIX_BOSS1_3C, -1};
    // Eleven pictures and then the -1 that ends the list; only the first 12 of the 16 entries are
    // checked.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(list[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(BossLifePercent(), 100.0);
}

TEST_F(Boss1, SlidesInFromLine8AndStopsAt424) {
    battle.sceneStep = 7;
    bossHandlers.update();
    bossHandlers.draw();
    ASSERT_EQ(log->count, 1);
    EXPECT_EQ(log->records[0].x, 640);
    battle.sceneStep = 8;
    // 36 updates on step 8 and 10 more on step 9 carry the boss from x 640 to 424 and hold it
    // there.
    for (int i = 0; i < 36; ++i) bossHandlers.update();
    battle.sceneStep = 9;
    for (int i = 0; i < 10; ++i) bossHandlers.update();
    log->Clear();
    bossHandlers.draw();
    EXPECT_EQ(log->records[0].x, 424);
    EXPECT_EQ(Bullets(), 0);
}

TEST_F(Boss1, CycleFires31BulletsThatFollowTheSeed) {
    battle.playerY = 240;
    battle.invulnTimer = 1000;
    std::vector<double> angles;
    int frames = 0;
    while (angles.size() < 31 && frames < 2000) {
        const int before = Bullets();
        FightFrame();
        ++frames;
        // The new bullet is taken to be at index before, the live count before the frame;
        // UpdateEnemyBullets then moves all bullets as the scene would.
        if (Bullets() > before) angles.push_back(enemyBullets[before].angle);
        UpdateEnemyBullets();
    }
    // The counter is 2 on the 36th (arrival) frame, 300 on frame 334; the 31st shot is 60 frames later.
    EXPECT_EQ(frames, 334 + 60);
    SeedGameRand(kStageRandSeed);
    // Each angle is 3π/4 plus one of 25 steps of π/50, so angles lie from 3π/4 to 3π/4 + 24π/50,
    // drawn in the same order as after the reseed.
    for (double a : angles) EXPECT_DOUBLE_EQ(a, 3 * std::numbers::pi / 4 + (GameRand() % 25) * std::numbers::pi / 50);
    EXPECT_EQ(enemyBullets[0].kind, 2);
    EXPECT_EQ(enemyBullets[0].speed, 4.0);
}

TEST_F(Boss1, LastPointBurstsBulletsAndDeathStartsTheClosingOnThe15thExplosion) {
    battle.sceneStep = 0;
    for (int i = 0; i < 40; ++i) bossHandlers.update();
    SpawnEnemyBullet(300, 300, 0, 0, PIC_SHOT_BOSS1_3_01, 2);
    // A shot whose front lower corner sits on the hit centre (x + 96, y + 64).
    int hits = 0;
    for (int i = 0; i < 120; ++i) {
        // Placed afresh before each call at x 488, y 296: 32 left of and 8 above the hit centre
        // (520, 304).
        playerShots[0] = {424.0 + 96 - 32, 240.0 + 64 - 8, 16, 0, kShotFlying};
        hits += bossHandlers.shotHit(0) == 2;
        // The spawned bullet must survive every hit but the last; the 120th hit bursts it.
        if (i < 119) {
            EXPECT_EQ(Bullets(), 1);
        }
    }
    EXPECT_EQ(hits, 120);
    EXPECT_EQ(Bullets(), 0);
    EXPECT_EQ(bossHandlers.shotHit(0), 0);
    EXPECT_DOUBLE_EQ(BossLifePercent(), 0.0);
    EXPECT_FALSE(bossHandlers.touchPlayer());

    battle.frameCounter = 1;  // dying on a frame with frameCounter 1: the latest start
    int frames = 0;
    while (battle.sceneStep != 10000 && frames < 200) {
        FightFrame();
        ++frames;
    }
    // frames includes the frame that sets step 10000, so 59 frames come before it.
    EXPECT_EQ(frames - 1, 59);
    int used = 0;
    for (const auto& e : explosions) used += e.picture != 0;
    EXPECT_EQ(used, 15);
}

TEST_F(Boss1, TouchUsesThePlayersFeet) {
    battle.sceneStep = 0;
    for (int i = 0; i < 36; ++i) bossHandlers.update();
    // Boss hit centre (520, 304), r = 70; the player's point is (x + 48, y + 64).
    battle.playerX = 520 - 48 - 69;
    battle.playerY = 304 - 64;
    EXPECT_TRUE(bossHandlers.touchPlayer());
    battle.playerX = 520 - 48 - 70;
    EXPECT_FALSE(bossHandlers.touchPlayer());
}

}  // namespace
