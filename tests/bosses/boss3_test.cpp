/*
 * Drives the stage 3 boss, three units sharing the boss3 block, through the handler slots that
 * InstallStageBoss(2, list) fills: update, draw, shotHit and touchPlayer. Each test sets
 * battle.sceneStep, unit fields and counters by hand, calls the handlers a counted number of
 * times, and checks positions, timers, bullets, sprites and the life meter against worked numbers.
 * SetUp installs a fresh boss before every test. Fighting jumps straight to the spread-out
 * fighting layout, so most tests start mid-fight without replaying the opening.
 */
#include "boss_fixture.h"
#include "game/bosses/boss3.h"

namespace {

constexpr double kPi = std::numbers::pi;

class Boss3 : public BossTest {
protected:
    void SetUp() override {
        BossTest::SetUp();
        // Because every test starts here, a test that never calls Fighting finds the three units
        // stacked at the install position (640, 240).
        InstallStageBoss(2, list);
    }
    // Spread out and fighting, as after the eighth spreading frame of a talked-through opening.
    void Fighting() {
        for (int i = 0; i < 3; ++i) boss3.x[i] = 424;
        boss3.y[0] = 192;
        boss3.y[1] = 240;
        boss3.y[2] = 288;
        // 11 is the timer the opening leaves behind: 3 on arrival plus one for each of the eight
        // spreading frames.
        boss3.bossTimer = 11;
        // Step 0 lets the units fight; positive steps such as 10 keep them still.
        battle.sceneStep = 0;
    }
    // The player with her centre (x + 48, y + 32) at (cx, cy).
    static void PlayerCentredAt(int cx, int cy) {
        // PlayerCentredAt(164, 728), for example, gives playerX 116 and playerY 696.
        battle.playerX = cx - 48;
        battle.playerY = cy - 32;
    }
    static double AngleToPlayer(int unit) {
        // Measured from the unit's centre (half of its 80-pixel picture) to the player's centre,
        // with y growing downward, so a player straight below gives pi/2 and one straight left
        // gives pi.
        return std::atan2(battle.playerY + 32 - (boss3.y[unit] + 40), battle.playerX + 48 - (boss3.x[unit] + 40));
    }
    // One damaging shot at the centre of `unit`.
    static int ShootAt(int unit) {
        ShotCentredAt(0, boss3.x[unit] + 40, boss3.y[unit] + 40);
        // shotHit answers 2 when the shot damages a unit and 0 when nothing living is in reach.
        return bossHandlers.shotHit(0);
    }
    // Each hit takes one point, so a full unit needs 40 shots; the ASSERT leaves the loop at the
    // first miss instead of spinning forever.
    static void KillWithShots(int unit) {
        while (boss3.life[unit] > 0) ASSERT_EQ(ShootAt(unit), 2);
    }
};

TEST_F(Boss3, InstallerWritesTheStagePicturesAndClearsTheWholeBlock) {
    // These fields are dirtied first so that the second install must reset them rather than keep
    // them.
    boss3.reviveTimer[1] = 300;
    boss3.noticeTimer = 50;
    boss3.deathCounter[2] = 60;
    boss3.dirX1 = 1;
    InstallStageBoss(2, list);
    const PictureId expected[] = {PIC_BG05, PIC_BG_BLACK_GRADATION02, PIX_BOSS3A, PIX_BOSS3B, PIX_BOSS3C, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i], expected[i]) << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(boss3.x[i], 640.0);
        EXPECT_DOUBLE_EQ(boss3.y[i], 240.0);
        EXPECT_EQ(boss3.life[i], 40);
        EXPECT_EQ(boss3.deathCounter[i], 0);
        EXPECT_EQ(boss3.reviveTimer[i], 0);
    }
    // 120 is three units of 40 each, and the meter reads full while all three are full.
    EXPECT_EQ(boss3.maxLife, 120);
    EXPECT_DOUBLE_EQ(boss3.baseY, 240.0);
    EXPECT_DOUBLE_EQ(boss3.phase, 0.0);
    EXPECT_EQ(boss3.dirX1, 0);
    EXPECT_EQ(boss3.noticeTimer, 0);
    EXPECT_EQ(boss3.bossTimer, 0);
    EXPECT_DOUBLE_EQ(BossLifePercent(), 100.0);
}

TEST_F(Boss3, ArriveStackedFromLine4AndSpreadOnLine9) {
    battle.sceneStep = 3;
    bossHandlers.update();
    EXPECT_DOUBLE_EQ(boss3.x[0], 640.0);
    battle.sceneStep = 4;
    // 640 - 424 = 216 pixels at 6 a frame takes exactly 36 frames, and the timer then stands at 3.
    for (int i = 0; i < 36; ++i) bossHandlers.update();
    EXPECT_EQ(boss3.bossTimer, 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(boss3.x[i], 424.0);
    battle.sceneStep = 8;
    for (int i = 0; i < 50; ++i) bossHandlers.update();
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(boss3.y[i], 240.0) << "still one on top of the other";
    EXPECT_EQ(boss3.bossTimer, 3);
    battle.sceneStep = 9;
    // Units 0 and 2 move 6 pixels a frame in opposite directions, so 8 frames open the 48-pixel
    // gaps, and the timer gains one a frame: 3 + 8 = 11.
    for (int i = 0; i < 8; ++i) bossHandlers.update();
    EXPECT_DOUBLE_EQ(boss3.y[0], 192.0);
    EXPECT_DOUBLE_EQ(boss3.y[1], 240.0);
    EXPECT_DOUBLE_EQ(boss3.y[2], 288.0);
    EXPECT_EQ(boss3.bossTimer, 11);
    battle.sceneStep = 10;
    for (int i = 0; i < 50; ++i) bossHandlers.update();
    EXPECT_DOUBLE_EQ(boss3.x[0], 424.0) << "no fighting while the talk goes on";
    EXPECT_DOUBLE_EQ(boss3.y[0], 192.0);
    EXPECT_EQ(boss3.bossTimer, 11);
    EXPECT_EQ(Bullets(), 0);
}

TEST_F(Boss3, SpreadingStartsOnArrivalOnceLine9OrTheFightIsReached) {
    struct Case {
        int16_t step;
        int16_t timer;  // after the 36th frame
        double y0;
    };
    // Steps 4 and 8 only arrive. From step 9 on, and in the fight steps 0 and -1, the 36th frame
    // also spreads once, giving timer 4 and y 240 - 6 = 234.
    const Case cases[] = {
        {3, 0, 240}, {4, 3, 240}, {8, 3, 240}, {9, 4, 234}, {10, 4, 234}, {0, 4, 234}, {-1, 4, 234},
    };
    for (const Case& c : cases) {
        InstallStageBoss(2, list);
        battle.sceneStep = c.step;
        for (int i = 0; i < 36; ++i) bossHandlers.update();
        EXPECT_EQ(boss3.bossTimer, c.timer) << "line " << c.step;
        EXPECT_DOUBLE_EQ(boss3.y[0], c.y0) << "line " << c.step;
        // Unit 2 mirrors unit 0 about y 240, so 234 above pairs with 246 below.
        EXPECT_DOUBLE_EQ(boss3.y[2], 480 - c.y0) << "line " << c.step;
    }
    // A skipped talk: the eighth spreading frame is already a fighting frame.
    InstallStageBoss(2, list);
    battle.sceneStep = 0;
    // Frames 1 to 36 give timer 4 and y0 234; frames 37 to 42 give timer 10 and y0 198. Frame 43
    // completes the spread to 192 and also moves unit 0 by 4 on each axis to (420, 188) and unit 1
    // by 4 to the left, so the timer ends at 12.
    for (int i = 0; i < 43; ++i) bossHandlers.update();
    EXPECT_EQ(boss3.bossTimer, 12);
    EXPECT_DOUBLE_EQ(boss3.x[0], 420.0);
    EXPECT_DOUBLE_EQ(boss3.y[0], 188.0);
    EXPECT_DOUBLE_EQ(boss3.x[1], 420.0);
}

TEST_F(Boss3, UnitZeroBouncesOffTheEdgesAfterCrossingThem) {
    struct Case {
        double x, y;
        uint8_t dirX, dirY;
        double newX, newY;
        uint8_t newDirX, newDirY;
    };
    // Units are 80 square: far edges at 560 and 400.
    const Case cases[] = {
        {300, 200, 0, 0, 296, 196, 0, 0},
        {4, 4, 0, 0, 0, 0, 1, 1},
        {2, 3, 0, 0, -2, -1, 1, 1},
        {556, 396, 1, 1, 560, 400, 1, 1},
        {560, 400, 1, 1, 564, 404, 0, 0},
    };
    // Each case is one frame. Unit 0 steps 4 along each axis, toward smaller values for direction
    // 0 and larger for 1, then turns if it has reached 0 or less, or passed 560 or 400. Landing
    // exactly on 560 and 400 does not turn it.
    for (const Case& c : cases) {
        Fighting();
        boss3.x[0] = c.x;
        boss3.y[0] = c.y;
        boss3.dirX0 = c.dirX;
        boss3.dirY0 = c.dirY;
        bossHandlers.update();
        EXPECT_DOUBLE_EQ(boss3.x[0], c.newX) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(boss3.y[0], c.newY) << c.x << "," << c.y;
        EXPECT_EQ(boss3.dirX0, c.newDirX) << c.x << "," << c.y;
        EXPECT_EQ(boss3.dirY0, c.newDirY) << c.x << "," << c.y;
    }
}

TEST_F(Boss3, UnitOneRidesTheWaveAndTurnsOnReachingEitherEdge) {
    Fighting();
    std::vector<double> ys;
    for (int i = 0; i < 16; ++i) {
        bossHandlers.update();
        ys.push_back(boss3.y[1]);
    }
    EXPECT_DOUBLE_EQ(ys[0], 240.0);  // the phase before the step
    // The phase advances pi/30 a frame and y is set before the step, so ys[15] comes from phase
    // pi/2, the wave's lowest point, 60 below baseY.
    EXPECT_NEAR(ys[15], 300.0, 1e-9);
    EXPECT_DOUBLE_EQ(boss3.x[1], 424 - 16 * 4);

    struct Case {
        double x;
        uint8_t dir;
        double newX;
        uint8_t newDir;
    };
    // Unlike unit 0, unit 1 turns on reaching 0 or 560 exactly.
    const Case cases[] = {{8, 0, 4, 0}, {4, 0, 0, 1}, {552, 1, 556, 1}, {556, 1, 560, 0}};
    for (const Case& c : cases) {
        Fighting();
        boss3.x[1] = c.x;
        boss3.dirX1 = c.dir;
        bossHandlers.update();
        EXPECT_DOUBLE_EQ(boss3.x[1], c.newX) << c.x;
        EXPECT_EQ(boss3.dirX1, c.newDir) << c.x;
    }

    Fighting();
    boss3.phase = 2 * kPi - 0.01;
    bossHandlers.update();
    // Once the phase passes 2pi it drops by 2pi: 2pi - 0.01 + pi/30 gives pi/30 - 0.01.
    EXPECT_NEAR(boss3.phase, kPi / 30 - 0.01, 1e-12);
}

TEST_F(Boss3, UnitTwoCreepsTowardThePlayerOnePixelPerFrame) {
    Fighting();
    // Unit 2's centre is (464, 328); the player 300 left and 400 below it.
    PlayerCentredAt(164, 728);
    bossHandlers.update();
    // The offset (-300, 400) is 500 long, so one pixel along it is (-0.6, 0.8).
    EXPECT_NEAR(boss3.x[2], 424 - 0.6, 1e-12);
    EXPECT_NEAR(boss3.y[2], 288 + 0.8, 1e-12);

    boss3.life[2] = 0;
    bossHandlers.update();
    EXPECT_NEAR(boss3.x[2], 424 - 0.6, 1e-12) << "a fallen unit stays where it fell";
}

TEST_F(Boss3, EveryLivingUnitFiresALineOfThreeEvery189Frames) {
    Fighting();
    PlayerCentredAt(100, 400);
    boss3.life[1] = 0;
    boss3.reviveTimer[1] = -10000;  // keep it down for the whole test
    std::vector<int> volleys;
    // From 11 the timer reaches 200 after 189 updates. That fires a volley and puts the timer back
    // to 11, which is why volleys land on frames 189 and 378.
    for (int frame = 1; frame <= 378; ++frame) {
        const int before = Bullets();
        bossHandlers.update();
        if (Bullets() == before) continue;
        volleys.push_back(frame);
        ASSERT_EQ(Bullets(), before + 6);
        EXPECT_EQ(boss3.bossTimer, 11);
        const int firers[] = {0, 2};
        for (int k = 0; k < 2; ++k) {
            const int u = firers[k];
            for (int j = 0; j < 3; ++j) {
                // The pool was empty at the start, so the volley fills consecutive slots, unit 0's
                // three before unit 2's.
                const EnemyBullet& b = enemyBullets[before + 3 * k + j];
                EXPECT_DOUBLE_EQ(b.x, boss3.x[u] + 40);
                EXPECT_DOUBLE_EQ(b.y, boss3.y[u] + 40);
                EXPECT_DOUBLE_EQ(b.angle, AngleToPlayer(u));
                // The three bullets share one angle and differ only in speed (5, 4 and 3), so they
                // spread out along a line as they fly.
                EXPECT_EQ(b.speed, 5.0 - j);
                EXPECT_EQ(b.picture, PIC_SHOT_BOSS1_1_01);
                EXPECT_EQ(b.kind, 1);
            }
        }
    }
    EXPECT_EQ(volleys, (std::vector<int>{189, 378}));
}

TEST_F(Boss3, AShotOverlappingSeveralUnitsHurtsOnlyTheLowestNumberedLivingOne) {
    // All three still stacked at (424, 240).
    for (int i = 0; i < 3; ++i) boss3.x[i] = 424;
    // All three overlap at the shot, but only unit 0 loses a point.
    EXPECT_EQ(ShootAt(0), 2);
    EXPECT_EQ(boss3.life[0], 39);
    EXPECT_EQ(boss3.life[1], 40);
    EXPECT_EQ(boss3.life[2], 40);
    SpawnEnemyBullet(100, 100, 0, 0, PIC_SHOT_BOSS1_1_01, 1);
    KillWithShots(0);
    // Killing unit 0 leaves the spawned bullet in place.
    EXPECT_EQ(Bullets(), 1) << "a unit's fall alone clears nothing";
    EXPECT_EQ(ShootAt(0), 2);
    EXPECT_EQ(boss3.life[1], 39);
    EXPECT_EQ(boss3.life[2], 40);
    // The meter adds up the units' lives: 0 + 39 + 40 = 79 of 120.
    EXPECT_NEAR(BossLifePercent(), 79.0 / 120 * 100, 1e-12);

    // Hit radius 40 + 32 around a unit's centre, strictly inside.
    InstallStageBoss(2, list);
    Fighting();
    // Unit 0's centre is (464, 232); an offset of 71 is inside the 72 reach and 72 is outside it.
    ShotCentredAt(0, 464 + 71, 232);
    EXPECT_EQ(bossHandlers.shotHit(0), 2);
    EXPECT_EQ(boss3.life[0], 39);
    ShotCentredAt(0, 464 + 72, 232);
    EXPECT_EQ(bossHandlers.shotHit(0), 0);
    // 48 pixels lower the same shot is in reach of unit 1 only.
    ShotCentredAt(0, 464 + 71, 280);
    EXPECT_EQ(bossHandlers.shotHit(0), 2);
    EXPECT_EQ(boss3.life[0], 39);
    EXPECT_EQ(boss3.life[1], 39);
}

TEST_F(Boss3, TouchingAnyLivingUnitCounts) {
    Fighting();
    // Touch reach is strict: 45 from the centre touches and 46 does not.
    PlayerCentredAt(464 + 45, 328);  // unit 2's centre, r = 46
    EXPECT_TRUE(bossHandlers.touchPlayer());
    PlayerCentredAt(464 + 46, 328);
    EXPECT_FALSE(bossHandlers.touchPlayer());
    PlayerCentredAt(464, 328);
    boss3.life[2] = 0;
    // A dead unit does not touch even with the player on its centre.
    EXPECT_FALSE(bossHandlers.touchPlayer());
    PlayerCentredAt(464, 232 + 45);  // unit 0's centre is (464, 232)
    EXPECT_TRUE(bossHandlers.touchPlayer());
}

TEST_F(Boss3, AFallenUnitRevivesAfter600FramesWithOneNoticeForTwoRevivals) {
    Fighting();
    PlayerCentredAt(100, 240);
    KillWithShots(0);
    // These calls are frames 1 to 30, so the loop below numbers its frames from 31.
    for (int i = 0; i < 30; ++i) BossFrame();
    KillWithShots(1);
    EXPECT_NEAR(BossLifePercent(), 100.0 / 3, 1e-9);
    const double x0 = boss3.x[0];
    const double y0 = boss3.y[0];

    int noticeStarts = 0;
    int firstBack = 0, secondBack = 0, noticeEnd = 0;
    int16_t lastStep = battle.sceneStep;
    for (int frame = 31; frame <= 800; ++frame) {
        BossFrame();
        // Counts the frames on which the notice (sceneStep -1) begins and records the frame on
        // which it gives way to step 0.
        if (battle.sceneStep == -1 && lastStep != -1) ++noticeStarts;
        if (battle.sceneStep == 0 && lastStep == -1) noticeEnd = frame;
        lastStep = battle.sceneStep;
        if (!firstBack && boss3.life[0] > 0) {
            firstBack = frame;
            EXPECT_EQ(boss3.life[0], 40);
            EXPECT_NEAR(BossLifePercent(), 200.0 / 3, 1e-9) << "the meter rises by a third";
            EXPECT_DOUBLE_EQ(boss3.x[0], x0) << "back where it fell";
            EXPECT_DOUBLE_EQ(boss3.y[0], y0);
            EXPECT_EQ(boss3.reviveTimer[0], 0);
            EXPECT_EQ(boss3.deathCounter[0], 0);
            EXPECT_EQ(boss3.noticeTimer, 119);
        }
        if (!secondBack && boss3.life[1] > 0) secondBack = frame;
    }
    // The revival countdown is 600 frames: unit 0 returns on frame 601 and unit 1, killed 30
    // frames later, on frame 631.
    EXPECT_EQ(firstBack, 601);  // dead since frame 1
    EXPECT_EQ(secondBack, 631);
    EXPECT_EQ(noticeStarts, 1) << "the second revival falls inside the first notice";
    // The notice counts down once a frame from 119 on frame 601 and ends on frame 720. Unit 1's
    // return on frame 631 does not restart it.
    EXPECT_EQ(noticeEnd, 601 + 119);
    EXPECT_DOUBLE_EQ(BossLifePercent(), 100.0);
}

TEST_F(Boss3, TheUnitsFightOnDuringTheNotice) {
    Fighting();
    PlayerCentredAt(100, 240);
    battle.sceneStep = -1;
    boss3.noticeTimer = 3;
    // 199 makes the first update fire: 9 bullets, three from each living unit.
    boss3.bossTimer = 199;
    bossHandlers.update();
    EXPECT_EQ(Bullets(), 9);
    EXPECT_DOUBLE_EQ(boss3.x[0], 420.0);
    EXPECT_EQ(battle.sceneStep, -1);
    // The notice counts 3, 2, 1, 0, so the third update ends it and returns the scene to step 0.
    bossHandlers.update();
    bossHandlers.update();
    EXPECT_EQ(battle.sceneStep, 0);
    EXPECT_EQ(boss3.noticeTimer, 0);
}

TEST_F(Boss3, TheThirdKillStopsAllRevivalCountingAndClosesOnTheLastUnits26thExplosion) {
    for (int16_t startCounter = 0; startCounter < 4; ++startCounter) {
        InstallStageBoss(2, list);
        ClearPools();
        Fighting();
        PlayerCentredAt(100, 240);
        boss3.life[0] = boss3.life[1] = 0;
        boss3.deathCounter[0] = boss3.deathCounter[1] = 60;
        // Unit 0 would come back on the next frame if revival counting went on.
        boss3.reviveTimer[0] = 600;  // one frame from coming back
        boss3.reviveTimer[1] = 500;
        boss3.life[2] = 1;
        SpawnEnemyBullet(100, 100, 0, 0, PIC_SHOT_BOSS1_1_01, 1);
        // Starting from counters 0 to 3 shows how the ending lines up with the frame counter.
        battle.frameCounter = startCounter;
        const double x2 = boss3.x[2];

        EXPECT_EQ(ShootAt(2), 2);
        EXPECT_EQ(Bullets(), 0) << "the last point bursts every bullet";
        EXPECT_DOUBLE_EQ(BossLifePercent(), 0.0);
        EXPECT_EQ(ShootAt(2), 0);
        int frames = 0;
        // The 300-frame limit stops the loop if the close never comes.
        while (battle.sceneStep != 10000 && frames < 300) {
            log->Clear();
            BossFrame();
            if (battle.sceneStep != 10000) ++frames;
            EXPECT_TRUE(Drawn(PIX_BOSS3A).size() <= 1) << "no revival flicker once all are down";
        }
        // The fade test below shows explosions on frames whose counter is a multiple of 4, each
        // adding 2 to the death counter. So 26 explosions (52 = 26 × 2) take (4 - start) % 4
        // frames to the first and 25 × 4 frames for the rest.
        EXPECT_EQ(frames, 100 + (4 - startCounter) % 4) << "death at counter " << startCounter;
        EXPECT_EQ(boss3.deathCounter[2], 52);
        EXPECT_EQ(boss3.reviveTimer[0], 600);
        EXPECT_EQ(boss3.reviveTimer[1], 500);
        EXPECT_DOUBLE_EQ(boss3.x[2], x2) << "a unit does not drift while it dies";
        for (int i = 0; i < 700; ++i) BossFrame();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(boss3.life[i], 0);
        EXPECT_EQ(battle.sceneStep, 10000);
    }
}

TEST_F(Boss3, UnitsFaceThePlayerAndShowTheirDamage) {
    struct Case {
        int16_t life;
        PictureId picture;
    };
    // A unit shows picture A from 20 life up, B from 10 to 19, and C below 10.
    const Case cases[] = {{40, PIX_BOSS3A}, {20, PIX_BOSS3A}, {19, PIX_BOSS3B},
                          {10, PIX_BOSS3B}, {9, PIX_BOSS3C},  {1, PIX_BOSS3C}};
    Fighting();
    PlayerCentredAt(100, 232);  // straight left of unit 0
    for (const Case& c : cases) {
        boss3.life[0] = c.life;
        log->Clear();
        bossHandlers.draw();
        // One sprite per living unit, in unit order, at its top-left corner, opaque and untinted.
        ASSERT_EQ(log->count, 3);
        EXPECT_EQ(log->records[0].id, c.picture) << c.life;
        EXPECT_FLOAT_EQ(log->records[0].x, 424);
        EXPECT_FLOAT_EQ(log->records[0].y, 192);
        EXPECT_EQ(log->records[0].argb, 0xFFFFFFFFu);
    }
    // Left of unit 0 it is not turned; unit 2, below-right of the player, turns by pi - a.
    EXPECT_NEAR(log->records[0].rotation, 0.0, 1e-6);
    // The rotation is pi minus the angle to the player: pi - pi = 0 for a player to the left, and
    // pi - pi/2 = pi/2 for one below.
    EXPECT_NEAR(log->records[2].rotation, kPi - AngleToPlayer(2), 1e-6);
    PlayerCentredAt(464, 600);  // straight below unit 0
    log->Clear();
    bossHandlers.draw();
    EXPECT_NEAR(log->records[0].rotation, kPi / 2, 1e-6);

    UndrawnFrames();
    log->Clear();
    // At half rate an undrawn frame draws none of the units.
    bossHandlers.draw();
    EXPECT_EQ(log->count, 0);
}

TEST_F(Boss3, AFallenUnitFadesWithItsExplosionsThenFlickersBeforeItReturns) {
    Fighting();
    PlayerCentredAt(100, 232);
    boss3.life[0] = 0;
    battle.frameCounter = 0;
    std::vector<uint32_t> alphas;
    for (int i = 0; i < 200; ++i) {
        log->Clear();
        bossHandlers.draw();
        for (const auto& r : Drawn(PIX_BOSS3A))
            if (r.x == 424 && r.y == 192) alphas.push_back(r.argb >> 24);
        // Wraps at 359 as BossFrame does.
        if (++battle.frameCounter > 359) battle.frameCounter = 0;
    }
    // Fallen on a frame with counter 0: the 30th explosion comes 116 frames later.
    ASSERT_EQ(alphas.size(), 117u);
    EXPECT_EQ(alphas[0], 255u);
    EXPECT_EQ(alphas[1], 255u - 8);
    EXPECT_EQ(alphas[116], 255u - 4 * 58);
    EXPECT_EQ(Explosions(), 30);
    EXPECT_EQ(boss3.deathCounter[0], 60);

    struct Case {
        int16_t reviveTimer;
        int16_t frameCounter;
        bool partnerAlive;
        bool flicker;
    };
    const Case cases[] = {
        {481, 0, true, true},  {481, 1, true, true},   {481, 2, true, false}, {481, 3, true, false},
        {600, 4, true, true},  {480, 0, true, false},  {481, 0, false, false},
    };
    // The flicker appears only while reviveTimer is above 480, on frames whose counter modulo 4 is
    // 0 or 1, and only while another unit is alive.
    for (const Case& c : cases) {
        boss3.reviveTimer[0] = c.reviveTimer;
        boss3.life[1] = boss3.life[2] = c.partnerAlive ? 40 : 0;
        boss3.deathCounter[1] = boss3.deathCounter[2] = 60;
        battle.frameCounter = c.frameCounter;
        log->Clear();
        bossHandlers.draw();
        const auto drawn = Drawn(PIX_BOSS3A);
        const SpriteRecord* flicker = nullptr;
        for (const auto& r : drawn)
            if (r.x == 424 && r.y == 192) flicker = &r;
        EXPECT_EQ(flicker != nullptr, c.flicker) << c.reviveTimer << " at " << c.frameCounter;
        if (flicker) {
            EXPECT_EQ(flicker->argb, 0xFFFFFFFFu);
            EXPECT_NEAR(flicker->rotation, 0.0, 1e-6) << "turned toward the player";
        }
    }
}

}  // namespace
