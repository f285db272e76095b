// Stage 2 boss (hard disk): bounces off the four screen edges like a ball, speeds up when it is
// nearly destroyed, and every 210 frames sprays 31 breakable bullets in random directions.
#include "game/bosses/boss2.h"

#include <numbers>

#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/game_rand.h"
#include "game/pools.h"
#include "game/sprite.h"

// Defined outside the anonymous namespace so that the tests can reach it through boss2.h.
Boss2State boss2;

namespace {

constexpr int16_t kLife = 200;
constexpr int16_t kArrivalLine = 4;  // "ほら、来たわよ。"
constexpr double kSpeed = 4.0;
constexpr double kFastSpeed = 7.0;
constexpr int16_t kFastBelowLife = 20;
constexpr int16_t kFireAbove = 180;
constexpr int16_t kCycleEnd = 210;
constexpr int16_t kQuickAnimAbove = 150;
constexpr int16_t kLastAnimFrame = 7;
constexpr double kBulletSpeed = 8.0;
constexpr int kBulletDirections = 50;
constexpr uint8_t kBreakable = 1;


void Update() {
    Boss2State& b = boss2;
    if (b.life <= 0) return;
    const int16_t step = battle.sceneStep;
    if ((step == 0 || step >= kArrivalLine) && b.bossTimer == 0) {
        if (StepBossArrival(b.x)) b.bossTimer = 1;
    }
    if (step != 0 || b.bossTimer <= 0) return;

    // Below 20 of its 200 points of life, the boss moves 7 pixels per frame on each axis instead
    // of 4.
    const double v = b.life >= kFastBelowLife ? kSpeed : kFastSpeed;
    // The direction turns after the step that crossed the edge, so the boss may stand one step
    // beyond it for a frame.
    if (b.dirX == 1) {
        b.x += v;
        if (b.x > kScreenWidth - W(PIX_BOSS2A)) b.dirX = 0;
    } else {
        b.x -= v;
        if (b.x <= 0) b.dirX = 1;
    }
    if (b.dirY == 1) {
        b.y += v;
        if (b.y > kScreenHeight - H(PIX_BOSS2A)) b.dirY = 0;
    } else {
        b.y -= v;
        if (b.y <= 0) b.dirY = 1;
    }

    ++b.bossTimer;
    // bossTimer is raised before this test. Bullets come on each frame from 181 to 211, which is
    // 31 bullets, and the reset to 1 makes the cycle 210 frames long.
    if (b.bossTimer > kFireAbove) {
        // GameRand() % 50 picks one of 50 directions spaced 7.2 degrees apart over the full
        // circle. Each bullet leaves from the boss's centre.
        const double angle = (GameRand() % kBulletDirections) * 2 * std::numbers::pi / kBulletDirections;
        SpawnEnemyBullet(b.x + W(PIX_BOSS2A) / 2, b.y + H(PIX_BOSS2A) / 2, kBulletSpeed, angle, PIC_SHOT_BOSS1_1_01,
                         kBreakable);
        // The reset goes to 1, not 0, because 0 would restart the arrival.
        if (b.bossTimer > kCycleEnd) b.bossTimer = 1;
    }
}

void Draw() {
    Boss2State& b = boss2;
    if (b.life > 0) {
        // The animation runs on undrawn frames too, and quickens before a burst.
        const int n = b.bossTimer <= kQuickAnimAbove ? 6 : 3;
        // The test holds on n consecutive frames out of every n × n. With n = 6, animFrame
        // advances on frameCounter 0..5 and stays put for the next 30 frames. With n = 3, it
        // advances on 3 frames of every 9.
        if ((battle.frameCounter / n) % n == 0) ++b.animFrame;
        // The wrap keeps animFrame within the eight pictures PIX_BOSS2A..PIX_BOSS2H. Those
        // pictures must follow one another in id order for the sum on the next line to work.
        if (b.animFrame > kLastAnimFrame) b.animFrame = 0;
        Sprite(PictureId(PIX_BOSS2A + b.animFrame), b.x, b.y);
        return;
    }
    RunDeathSequence(PIX_BOSS2A, b.x, b.y, b.deathCounter);
}

int ShotHit(int index) {
    Boss2State& b = boss2;
    if (b.life <= 0) return 0;
    const PlayerShot& s = playerShots[index];
    // Both points are centres. The radius, half the boss's width plus a whole shot width, makes
    // the boss's hit area wider than its picture.
    const double dx = (s.x + W(PIC_SHOT_DEVOROZ1_01) / 2) - (b.x + W(PIX_BOSS2A) / 2);
    const double dy = (s.y + H(PIC_SHOT_DEVOROZ1_01) / 2) - (b.y + H(PIX_BOSS2A) / 2);
    const double r = W(PIX_BOSS2A) / 2 + W(PIC_SHOT_DEVOROZ1_01);
    if (dx * dx + dy * dy >= r * r) return 0;
    // The shot that empties the life meter bursts every enemy bullet. Once life is 0, later shots
    // return 0.
    if (--b.life == 0) BurstAllEnemyBullets();
    return 2;
}

bool TouchPlayer() {
    const Boss2State& b = boss2;
    if (b.life <= 0) return false;
    const double dx = double(battle.playerX + W(PIC_DEVOROZ_DEFAULT_01) / 2) - (b.x + W(PIX_BOSS2A) / 2);
    const double dy = double(battle.playerY + H(PIC_DEVOROZ_DEFAULT_01) / 2) - (b.y + H(PIX_BOSS2A) / 2);
    const double r = W(PIX_BOSS2A) / 2 + 6.0;
    return dx * dx + dy * dy < r * r;
}

double LifePercent() { return double(boss2.life) / boss2.maxLife * 100; }

constexpr PictureId kPictures[] = {
    PIC_BG03,   PIC_BG_BLACK_GRADATION01, PIX_BOSS2A, PIX_BOSS2B, PIX_BOSS2C,
    PIX_BOSS2D, PIX_BOSS2E,               PIX_BOSS2F, PIX_BOSS2G, PIX_BOSS2H,
};

}  // namespace

// The list receives 10 picture ids and then -1, so it needs room for 11 entries.
void InstallBoss2(PictureId* list) {
    for (PictureId id : kPictures) *list++ = id;
    *list = -1;
    // The fields, in order: x and y at the start point, dirX 0 (moving left), dirY 0 (moving up),
    // bossTimer 0 (arriving), full life and maxLife, no death progress, animation frame 0.
    boss2 = {kBossStartX, kBossStartY, 0, 0, 0, kLife, kLife, 0, 0};
    bossHandlers = {Draw, Update, ShotHit, TouchPlayer, LifePercent};
}
