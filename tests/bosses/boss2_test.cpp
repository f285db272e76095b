/*
 * Tests the boss installed by InstallStageBoss(1, …): the picture list it writes, its slide-in
 * while the conversation runs, its bouncing movement and faster pace at low life, its timed bursts
 * of breakable bullets, its animation speed, its shot and touch radii, and its death sequence. The
 * Boss2 fixture sets position, timer and life directly through Place. Tests drive the boss through
 * the bossHandlers callbacks or BossFrame and read the boss2 globals, the bullet and explosion
 * pools and the sprite log back.
 */
#include "boss_fixture.h"
#include "game/bosses/boss2.h"

namespace {

class Boss2 : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        InstallStageBoss(1, list);
    }
    // The boss fighting at (x, y), moving up-left.
    void Place(double x, double y, int16_t timer = 5, int16_t life = 200) {
        boss2.x = x;
        boss2.y = y;
        boss2.bossTimer = timer;
        boss2.life = life;
    }
};

// The list ends with a -1 entry. The boss starts at (640, 240) with 200 life, so BossLifePercent
// is life / 200 × 100, and 150 life gives 75.
TEST_F(Boss2, InstallerWritesTheStagePicturesAndAFreshBoss) {
    const PictureId expected[] = {PIC_BG03,   PIC_BG_BLACK_GRADATION01, PIX_BOSS2A, PIX_BOSS2B,
                                  PIX_BOSS2C, PIX_BOSS2D,               PIX_BOSS2E, PIX_BOSS2F,
                                  PIX_BOSS2G, PIX_BOSS2H,               -1};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(list[i], expected[i]) << i;
    EXPECT_DOUBLE_EQ(boss2.x, 640.0);
    EXPECT_DOUBLE_EQ(boss2.y, 240.0);
    EXPECT_EQ(boss2.life, 200);
    EXPECT_DOUBLE_EQ(BossLifePercent(), 100.0);
    boss2.life = 150;
    EXPECT_DOUBLE_EQ(BossLifePercent(), 75.0);
    ASSERT_NE(bossHandlers.draw, nullptr);
    ASSERT_NE(bossHandlers.update, nullptr);
    ASSERT_NE(bossHandlers.shotHit, nullptr);
    ASSERT_NE(bossHandlers.touchPlayer, nullptr);
}

// At scene step 3 the boss does not move. From step 4 it slides 6 pixels per update: after 35
// updates bossTimer is still 0, and the 36th update reaches x 640 - 216 = 424 and starts the timer
// at 1. During step 5 position and timer are frozen and no bullets fire, but the animation still
// advances.
TEST_F(Boss2, SlidesInFromLine4AndWaitsQuietlyWhileTheTalkGoesOn) {
    battle.sceneStep = 3;
    bossHandlers.update();
    EXPECT_DOUBLE_EQ(boss2.x, 640.0);
    battle.sceneStep = 4;
    for (int i = 0; i < 35; ++i) bossHandlers.update();
    EXPECT_EQ(boss2.bossTimer, 0);
    bossHandlers.update();
    EXPECT_DOUBLE_EQ(boss2.x, 424.0);
    EXPECT_EQ(boss2.bossTimer, 1);

    // Still talking: no bounce and no burst, even when the counter stands in the firing range;
    // the animation keeps running.
    battle.sceneStep = 5;
    boss2.bossTimer = 190;
    for (int i = 0; i < 36; ++i) BossFrame();
    EXPECT_DOUBLE_EQ(boss2.x, 424.0);
    EXPECT_DOUBLE_EQ(boss2.y, 240.0);
    EXPECT_EQ(boss2.bossTimer, 190);
    EXPECT_EQ(Bullets(), 0);
    EXPECT_NE(boss2.animFrame, 0);
}

// Without a conversation, the 36th update both arrives at 424 and takes the first 4-pixel up-left
// step, to (420, 236), with bossTimer 2.
TEST_F(Boss2, SkippedTalkArrivesAndBouncesOnTheSameFrame) {
    battle.sceneStep = 0;
    for (int i = 0; i < 36; ++i) bossHandlers.update();
    EXPECT_DOUBLE_EQ(boss2.x, 420.0);
    EXPECT_DOUBLE_EQ(boss2.y, 236.0);
    EXPECT_EQ(boss2.bossTimer, 2);
}

TEST_F(Boss2, BouncesOffTheEdgesAfterCrossingThemAndRacesBelow20Life) {
    struct Case {
        double x, y;
        uint8_t dirX, dirY;
        int16_t life;
        double newX, newY;
        uint8_t newDirX, newDirY;
    };
    // The boss is 112 square: it turns once its left or top edge is at or below 0, or its left
    // edge passes 528 or its top edge passes 368.
    const Case cases[] = {
        {300, 200, 0, 0, 20, 296, 196, 0, 0},   // 20 life: still 4 per frame
        {300, 200, 0, 0, 19, 293, 193, 0, 0},   // 19 life: 7 per frame on both axes
        {300, 200, 1, 1, 1, 307, 207, 1, 1},
        {4, 4, 0, 0, 200, 0, 0, 1, 1},          // reaching 0 turns
        {8, 8, 0, 0, 200, 4, 4, 0, 0},
        {5, 5, 0, 0, 19, -2, -2, 1, 1},         // one step beyond the edge for a frame
        {524, 364, 1, 1, 200, 528, 368, 1, 1},  // touching the far edges does not turn
        {528, 368, 1, 1, 200, 532, 372, 0, 0},
        {526, 366, 1, 1, 10, 533, 373, 0, 0},
    };
    // A direction flag of 0 moves that axis negative and 1 moves it positive. The step is 4 at 20
    // life or more and 7 below that. The edge test is made after the move, so from (5, 5) at 19
    // life the boss stands at (-2, -2) for one frame before turning.
    battle.sceneStep = 0;
    for (const Case& c : cases) {
        Place(c.x, c.y, 5, c.life);
        boss2.dirX = c.dirX;
        boss2.dirY = c.dirY;
        bossHandlers.update();
        EXPECT_DOUBLE_EQ(boss2.x, c.newX) << c.x << "," << c.y << " life " << c.life;
        EXPECT_DOUBLE_EQ(boss2.y, c.newY) << c.x << "," << c.y << " life " << c.life;
        EXPECT_EQ(boss2.dirX, c.newDirX) << c.x << "," << c.y;
        EXPECT_EQ(boss2.dirY, c.newDirY) << c.x << "," << c.y;
    }
}

// Starting from bossTimer 1, the boss fires one bullet per update on frames 180–210 and again on
// 390–420, so it fires 62 in 420 frames at either life. Each bullet starts at the boss's centre
// after that frame's move, with speed 8 and kind 1. Its angle is (GameRand() % 50) × 2π/50, drawn
// in firing order.
TEST_F(Boss2, Fires31BreakableBulletsPer210FramesAtAnySpeed) {
    battle.sceneStep = 0;
    for (int16_t life : {int16_t(200), int16_t(19)}) {
        ClearPools();
        SeedGameRand(kStageRandSeed);
        Place(200, 150, 1, life);
        std::vector<int> firingFrames;
        for (int frame = 1; frame <= 420; ++frame) {
            const int before = Bullets();
            bossHandlers.update();
            if (Bullets() == before) continue;
            ASSERT_EQ(Bullets(), before + 1);
            firingFrames.push_back(frame);
            const EnemyBullet& b = enemyBullets[before];
            EXPECT_DOUBLE_EQ(b.x, boss2.x + 56);
            EXPECT_DOUBLE_EQ(b.y, boss2.y + 56);
            EXPECT_EQ(b.speed, 8.0);
            EXPECT_EQ(b.picture, PIC_SHOT_BOSS1_1_01);
            EXPECT_EQ(b.kind, 1);
        }
        ASSERT_EQ(firingFrames.size(), 62u) << "life " << life;
        EXPECT_EQ(firingFrames[0], 180);   // counter 181
        EXPECT_EQ(firingFrames[30], 210);  // counter 211, back to 1
        EXPECT_EQ(firingFrames[31], 390);
        EXPECT_EQ(firingFrames[61], 420);
        EXPECT_EQ(boss2.bossTimer, 1);
        SeedGameRand(kStageRandSeed);
        for (int i = 0; i < 62; ++i)
            EXPECT_NEAR(enemyBullets[i].angle, (GameRand() % 50) * 2 * std::numbers::pi / 50, 1e-12) << i;
    }
}

TEST_F(Boss2, AnimationQuickensBeforeABurstAndRunsOnUndrawnFrames) {
    auto shown = [this](int16_t timer, int16_t anim, int frames) {
        boss2.bossTimer = timer;
        boss2.animFrame = anim;
        std::vector<int> letters;
        for (int fc = 0; fc < frames; ++fc) {
            battle.frameCounter = int16_t(fc);
            log->Clear();
            bossHandlers.draw();
            EXPECT_EQ(log->count, 1);
            letters.push_back(log->records[0].id - PIX_BOSS2A);
        }
        return letters;
    };
    Place(200, 150);
    // Counter up to 150: six frames out of 36.
    std::vector<int> slow(36, 6);
    for (int i = 0; i < 6; ++i) slow[i] = i + 1;
    // With the counter at 150 or below, the frame advances on frameCounter 0–5 and then holds for
    // the rest of the 36.
    EXPECT_EQ(shown(150, 0, 36), slow);
    // Above 150: three frames out of nine, wrapping from H back to A.
    EXPECT_EQ(shown(151, 5, 12), (std::vector<int>{6, 7, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
    // The single sprite sits at the boss position, opaque white and unrotated.
    EXPECT_EQ(log->records[0].x, 200);
    EXPECT_EQ(log->records[0].y, 150);
    EXPECT_EQ(log->records[0].argb, 0xFFFFFFFFu);
    EXPECT_EQ(log->records[0].rotation, 0.0f);

    // On undrawn frames nothing is logged, but animFrame still advances six times over
    // frameCounter 0–5.
    UndrawnFrames();
    boss2.animFrame = 0;
    boss2.bossTimer = 100;
    log->Clear();
    for (int fc = 0; fc < 6; ++fc) {
        battle.frameCounter = int16_t(fc);
        bossHandlers.draw();
    }
    EXPECT_EQ(log->count, 0);
    EXPECT_EQ(boss2.animFrame, 6);
}

TEST_F(Boss2, ShotsHitWithinTheRadiusAroundTheCentres) {
    struct Case {
        double dx, dy;
        bool hit;
    };
    // Boss centre (356, 256); r = 56 + 32 = 88, strictly inside.
    const Case cases[] = {
        {87, 0, true}, {88, 0, false}, {-87, 0, true}, {0, -88, false}, {62, 62, true}, {63, 62, false},
    };
    battle.sceneStep = 0;
    for (const Case& c : cases) {
        Place(300, 200);
        ShotCentredAt(3, 356 + c.dx, 256 + c.dy);
        EXPECT_EQ(bossHandlers.shotHit(3), c.hit ? 2 : 0) << c.dx << "," << c.dy;
        EXPECT_EQ(boss2.life, c.hit ? 199 : 200) << c.dx << "," << c.dy;
    }
}

TEST_F(Boss2, TouchIsTestedBetweenTheCentres) {
    Place(300, 200);
    // Boss centre (356, 256), r = 62; the player's centre is (x + 48, y + 32).
    battle.playerX = 356 - 48 - 61;
    battle.playerY = 256 - 32;
    EXPECT_TRUE(bossHandlers.touchPlayer());
    battle.playerX = 356 - 48 - 62;
    EXPECT_FALSE(bossHandlers.touchPlayer());
    battle.playerX = 356 - 48;
    battle.playerY = 256 - 32 + 61;
    EXPECT_TRUE(bossHandlers.touchPlayer());
}

// The hit on the last life point returns 2 and bursts all five breakable bullets into 8 fragments
// each, 40 in all. From then on the dead boss ignores shots and touch. After a first frame drawn
// in opaque white, sceneStep reaches 10000 on the 60th frame with 15 explosions. By then x has
// moved 15 to the left, while y is unchanged.
TEST_F(Boss2, LastPointBurstsTheBulletsAndTheDeathStartsTheClosingOnThe15thExplosion) {
    battle.sceneStep = 0;
    Place(300, 200, 5, 1);
    battle.playerX = 356 - 48;
    battle.playerY = 256 - 32;
    for (int i = 0; i < 5; ++i) SpawnEnemyBullet(100 + 20 * i, 100, 8, 0, PIC_SHOT_BOSS1_1_01, 1);
    ShotCentredAt(0, 356, 256);
    EXPECT_EQ(bossHandlers.shotHit(0), 2);
    EXPECT_EQ(Bullets(), 0);
    int fragments = 0;
    for (const auto& c : counterShots) fragments += c.picture != 0;
    EXPECT_EQ(fragments, 40);
    EXPECT_DOUBLE_EQ(BossLifePercent(), 0.0);
    EXPECT_EQ(bossHandlers.shotHit(0), 0);
    EXPECT_FALSE(bossHandlers.touchPlayer());

    battle.frameCounter = 1;
    int frames = 0;
    bool fadedFirst = false;
    while (battle.sceneStep != 10000 && frames < 200) {
        log->Clear();
        BossFrame();
        if (frames == 0) {
            const auto drawn = Drawn(PIX_BOSS2A);
            fadedFirst = drawn.size() == 1 && drawn[0].argb == 0xFFFFFFFFu;
        }
        ++frames;
    }
    EXPECT_TRUE(fadedFirst);
    EXPECT_EQ(frames, 60);  // the 15th explosion on the 60th frame after a death at counter 1
    EXPECT_EQ(Explosions(), 15);
    EXPECT_DOUBLE_EQ(boss2.x, 300 - 15);
    EXPECT_DOUBLE_EQ(boss2.y, 200);  // dead, it no longer moves
    EXPECT_EQ(Bullets(), 0);
}

}  // namespace
