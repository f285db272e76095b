/*
 * Tests the fixed-size pools of player shots, enemy bullets, counter shots and explosions. It
 * covers spawning into the next free slot, dropping spawns when a pool is full, leaving the
 * screen, hits on the player, and how bullets of each kind react to player shots. It also checks
 * the animation that frees effects. A slot is free when its picture, or for player shots its
 * state, is 0. Several tests save gameRandState and replay GameRand to predict the code's random
 * choices, so they depend on the order in which that code draws numbers.
 */
#include <cmath>
#include <numbers>

#include "battle_fixture.h"

namespace {

using Pools = BattleTest;

// Counts the occupied slots, meaning those with a nonzero picture; the overload below does the
// same for counter shots.
int Used(const EnemyBullet (&pool)[kEnemyBulletCount]) {
    int n = 0;
    for (const auto& b : pool) n += b.picture != 0;
    return n;
}
int Used(const CounterShot (&pool)[kCounterShotCount]) {
    int n = 0;
    for (const auto& c : pool) n += c.picture != 0;
    return n;
}

// Each spawn returns the slot it filled, counting up from 0, and returns -1 once the pool is full.
// A dropped explosion leaves gameRandState unchanged, so the free-slot check must come before any
// random draw.
TEST_F(Pools, FullPoolsDropNewEntriesSilently) {
    for (int i = 0; i < kPlayerShotCount; ++i) EXPECT_EQ(SpawnPlayerShot(0, 0, 16, 0), i);
    EXPECT_EQ(SpawnPlayerShot(0, 0, 16, 0), -1);
    for (int i = 0; i < kEnemyBulletCount; ++i) EXPECT_EQ(SpawnEnemyBullet(300, 200, 1, 0, PIC_SHOT_BOSS1_3_01, 2), i);
    EXPECT_EQ(SpawnEnemyBullet(300, 200, 1, 0, PIC_SHOT_BOSS1_3_01, 2), -1);
    for (int i = 0; i < kExplosionCount; ++i) EXPECT_EQ(SpawnExplosion(PIX_BOSS1_1A, 0, 0), i);
    const uint32_t randBefore = gameRandState;
    EXPECT_EQ(SpawnExplosion(PIX_BOSS1_1A, 0, 0), -1);
    EXPECT_EQ(gameRandState, randBefore) << "a dropped explosion draws no random numbers";
}

// Bursting a full bullet pool frees every bullet, and the counter-shot pool ends completely full,
// so any fragments that find no free slot are lost. Fragment 0 starts at the bullet's centre, x
// 300 + 8 = 308.
TEST_F(Pools, BurstOfAFullBulletPoolMakesTheFirst480Fragments) {
    for (int i = 0; i < kEnemyBulletCount; ++i) SpawnEnemyBullet(300, 200, 1, 0, PIC_SHOT_BOSS1_3_01, 2);
    BurstAllEnemyBullets();
    EXPECT_EQ(Used(enemyBullets), 0);
    EXPECT_EQ(Used(counterShots), kCounterShotCount);
    EXPECT_DOUBLE_EQ(counterShots[0].x, 308);  // bullet centre
    EXPECT_DOUBLE_EQ(counterShots[0].speed, 6.0);
}

// Seeding 7 twice lets the test replay the two draws SpawnExplosion makes: x first, then y, each
// taken modulo 96. From (100, 200), x becomes 100 + 48 + rx - 32.
TEST_F(Pools, ExplosionCentresOnTheMiddleHalfXDrawnFirst) {
    SeedGameRand(7);
    const int rx = GameRand() % 96;
    const int ry = GameRand() % 96;
    SeedGameRand(7);
    SpawnExplosion(PIX_BOSS1_1A, 100, 200);
    EXPECT_DOUBLE_EQ(explosions[0].x, 100 + 48 + rx - 32);
    EXPECT_DOUBLE_EQ(explosions[0].y, 200 + 48 + ry - 32);
    EXPECT_EQ(explosions[0].picture, PIC_BIGBAKU1);
}

TEST_F(Pools, BulletLeavesByNewXOrOldY) {
    struct Case {
        double x, y, angle;
        bool freed;
    };
    const Case cases[] = {
        {637, 100, 0, true},                           // x passes 640 after the move
        {636, 100, 0, false},                          // exactly 640 stays
        {-13, 100, std::numbers::pi, true},            // x below -W
        {100, 481, 0, true},                           // old y below the screen
        {100, -17, 0, true},                           // old y above -H
        {100, 478, std::numbers::pi / 2, false},       // y moves out, but the old y decides
        {-12, 100, std::numbers::pi, false},           // exactly -W stays
    };
    // With speed 4 and angle 0, x 637 moves to 641, which is past 640, so the bullet is freed; x
    // 636 moves to exactly 640 and stays. The y bound is checked on the position before the move.
    for (const Case& c : cases) {
        ClearPools();
        SpawnEnemyBullet(c.x, c.y, 4, c.angle, PIC_SHOT_BOSS1_3_01, 0);
        // Keeping the player invulnerable stops a hit from interfering with the leave-the-screen
        // check.
        battle.invulnTimer = 1;
        UpdateEnemyBullets();
        EXPECT_EQ(enemyBullets[0].picture == 0, c.freed) << c.x << "," << c.y;
    }
}

TEST_F(Pools, BulletHitsThePlayerOnlyWhenSheCanBeHit) {
    battle.playerX = 100;
    battle.playerY = 100;
    // Player centre (148, 132); a bullet centred there.
    struct Case {
        int16_t invuln, ready;
        double damage;
        bool hit;
    };
    // A hit needs both invulnTimer and readyTimer to be nonpositive; a readyTimer of -5 still
    // allows it. A hit adds 10 damage, so 90 becomes 100, and sets invulnTimer to 120.
    const Case cases[] = {{0, 0, 0, true}, {1, 0, 0, false}, {0, 1, 0, false}, {0, -5, 90, true}};
    for (const Case& c : cases) {
        ClearPools();
        battle.invulnTimer = c.invuln;
        battle.readyTimer = c.ready;
        battle.damage = c.damage;
        // A bullet at (140, 124) with speed 0 stays centred on the player's centre (148, 132).
        SpawnEnemyBullet(140, 124, 0, 0, PIC_SHOT_BOSS1_3_01, 0);
        UpdateEnemyBullets();
        EXPECT_EQ(battle.damage, c.damage + (c.hit ? 10 : 0));
        EXPECT_EQ(battle.invulnTimer, c.hit ? 120 : c.invuln);
        EXPECT_NE(enemyBullets[0].picture, 0) << "the bullet flies on";
    }
}

TEST_F(Pools, HitRadiusIsStrict) {
    battle.playerX = 100;
    battle.playerY = 100;
    // r = 16/2 + 6 = 14: a bullet centre 14 pixels right of the player's centre misses, 13 hits.
    for (int offset : {14, 13}) {
        ClearPools();
        battle.damage = 0;
        battle.invulnTimer = 0;
        // Subtracting 8 turns the wanted centre into the bullet's left edge, putting the centre at
        // 148 + offset.
        SpawnEnemyBullet(148 + offset - 8, 124, 0, 0, PIC_SHOT_BOSS1_3_01, 0);
        UpdateEnemyBullets();
        EXPECT_EQ(battle.damage, offset == 13 ? 10 : 0) << offset;
    }
}

// A kind-2 bullet turns one overlapping shot per frame into a spark, taking the lower slot first.
// It stays alive itself and scores nothing; the second shot is caught on the next update.
TEST_F(Pools, AbsorbingBulletSwallowsOneShotPerFrame) {
    battle.invulnTimer = 1;
    SpawnEnemyBullet(300, 200, 0, 0, PIC_SHOT_BOSS1_3_01, 2);
    // Shot front lower corner (x + 32, y + 8) on the bullet's centre (308, 208).
    SpawnPlayerShot(276, 200, 16, 0);
    SpawnPlayerShot(276, 200, 16, 0);
    UpdateEnemyBullets();
    EXPECT_EQ(playerShots[0].state, kShotSparkFirst);
    EXPECT_EQ(std::fabs(playerShots[0].y - 200), 4.0);  // (16 - 8) / 2 up or down
    EXPECT_EQ(playerShots[1].state, kShotFlying);
    EXPECT_NE(enemyBullets[0].picture, 0);
    UpdateEnemyBullets();
    EXPECT_EQ(playerShots[1].state, kShotSparkFirst);
    EXPECT_EQ(battle.score, 0u);
}

// A kind-1 bullet is freed by a shot and gives 5 points, clamped to kScoreCap (here cap - 2 + 5
// ends at the cap). It draws eight fragment angles, GameRand() % 32 × π/16, and then one more
// number: an even value sends the spark 4 pixels up, to y 196, and an odd one sends it down, to
// 204.
TEST_F(Pools, BreakableBulletBurstsForFivePointsAndSparkShiftFollowsRand) {
    battle.invulnTimer = 1;
    battle.score = kScoreCap - 2;
    SpawnEnemyBullet(300, 200, 0, 0, PIC_SHOT_BOSS1_3_01, 1);
    SpawnPlayerShot(276, 200, 16, 0);
    // Eight fragment angles first, then the spark's side.
    const uint32_t seed = gameRandState;
    int angles[8];
    for (int& a : angles) a = GameRand() % 32;
    const bool up = GameRand() % 2 == 0;
    gameRandState = seed;
    UpdateEnemyBullets();
    EXPECT_EQ(enemyBullets[0].picture, 0);
    EXPECT_EQ(battle.score, kScoreCap);
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(counterShots[k].angle, angles[k] * std::numbers::pi / 16);
    EXPECT_EQ(playerShots[0].y, up ? 196 : 204);
}

// A kind-0 bullet leaves the shot flying.
TEST_F(Pools, ShotPassesThroughPlainBullets) {
    battle.invulnTimer = 1;
    SpawnEnemyBullet(300, 200, 0, 0, PIC_SHOT_BOSS1_3_01, 0);
    SpawnPlayerShot(276, 200, 16, 0);
    UpdateEnemyBullets();
    EXPECT_EQ(playerShots[0].state, kShotFlying);
}

// A shot at 624 moving 16 reaches exactly 640 and is still flying; it is freed only on the
// following move.
TEST_F(Pools, ShotAt640FliesOneMoreFrame) {
    SpawnPlayerShot(624, 100, 16, 0);
    MovePlayerShots();
    EXPECT_EQ(playerShots[0].state, kShotFlying);
    EXPECT_EQ(playerShots[0].x, 640);
    MovePlayerShots();
    EXPECT_EQ(playerShots[0].state, 0);
}

// A spark started from kShotSparkFirst lasts 8 draws and ends 32 pixels right of its start. A
// counter shot moving 6 lives 30 draws, ending at x 30 × 6 = 180, with 10 of those draws using
// PIC_COUNTERSHOT_1_03. An explosion lasts 50 draws, 5 of which use PIC_BIGBAKUA.
TEST_F(Pools, EffectsAnimateAndExpire) {
    SpawnPlayerShot(100, 100, 16, 0);
    playerShots[0].state = kShotSparkFirst;
    int frames = 0;
    for (battle.frameCounter = 1; playerShots[0].state != 0; ++battle.frameCounter) {
        DrawPlayerShots();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(playerShots[0].x, 132);

    SpawnCounterShot(0, 0, 6, 0);
    for (int i = 0; i < 30; ++i) {
        EXPECT_NE(counterShots[0].picture, 0);
        DrawCounterShots();
    }
    EXPECT_EQ(counterShots[0].picture, 0);
    EXPECT_DOUBLE_EQ(counterShots[0].x, 180);
    const auto frags = Drawn(PIC_COUNTERSHOT_1_03);
    EXPECT_EQ(frags.size(), 10u);

    SpawnExplosion(PIX_BOSS1_1A, 0, 0);
    frames = 0;
    for (battle.frameCounter = 1; explosions[0].picture != 0; ++battle.frameCounter) {
        DrawExplosions();
        ++frames;
    }
    EXPECT_EQ(Drawn(PIC_BIGBAKUA).size(), 5u);
    EXPECT_EQ(frames, 50);
}

}  // namespace
