// Stage 1 boss (main memory): rides a sine wave that follows the player's height, warns, then
// sprays a fan of 31 shot-absorbing bullets to the left.
#include <cmath>
#include <numbers>

#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/game_rand.h"
#include "game/pools.h"
#include "game/sprite.h"

namespace {

// x stays where the arrival left it. y is recomputed every frame as a sine around baseY, and baseY
// creeps toward the player's height. bossTimer is 0 while the boss slides in, then counts the
// attack cycle.
struct Boss1State {
    double x;
    double y;
    double baseY;
    double phase;
    int16_t bossTimer;
    int16_t life;
    int16_t maxLife;
    int16_t deathCounter;
};

Boss1State boss1;

constexpr int16_t kLife = 120;
constexpr int16_t kArrivalLine = 8;  // Devoroz sights the boss on this opening line
constexpr double kPhaseStep = std::numbers::pi / 60;
constexpr double kWaveHeight = 60.0;
constexpr int16_t kWarnFrom = 200;
constexpr int16_t kFireFrom = 300;
constexpr int16_t kCycleEnd = 360;
constexpr double kBulletSpeed = 4.0;


void Update() {
    Boss1State& b = boss1;
    if (b.life <= 0) return;
    const int16_t step = battle.sceneStep;
    // Arrival runs in the fight (step 0) or once the opening talk reaches its line. A bossTimer of
    // 0 means "not yet arrived"; setting it to 1 starts the cycle and ends the slide.
    if ((step == 0 || step >= kArrivalLine) && b.bossTimer == 0) {
        if (StepBossArrival(b.x)) b.bossTimer = 1;
    }
    // Nothing moves or fires during the talk or before arrival.
    if (step != 0 || b.bossTimer <= 0) return;
    b.phase += kPhaseStep;
    // A step of pi/60 makes one full wave every 120 frames, and wrapping keeps phase within one
    // turn.
    if (b.phase > 2 * std::numbers::pi) b.phase -= 2 * std::numbers::pi;
    // baseY follows the player by at most one pixel per frame, so the wave trails her height.
    if (b.baseY < battle.playerY) b.baseY += 1.0;
    if (battle.playerY < b.baseY) b.baseY -= 1.0;
    ++b.bossTimer;
    b.y = std::sin(b.phase) * kWaveHeight + b.baseY;
    if (b.bossTimer >= kFireFrom && b.bossTimer % 2 == 0) {
        // GameRand() % 25 picks one of 25 steps of pi/50 added to 3pi/4. The angle therefore lies
        // between 135 and 221.4 degrees, a fan opening to the left.
        const double angle = 3 * std::numbers::pi / 4 + (GameRand() % 25) * std::numbers::pi / 50;
        SpawnEnemyBullet(b.x + 13.0, b.y + 75.0, kBulletSpeed, angle, PIC_SHOT_BOSS1_3_01, 2);
        // The reset goes to 1, not 0, because a bossTimer of 0 would send the boss back into the
        // arrival branch.
        if (b.bossTimer >= kCycleEnd) b.bossTimer = 1;
    }
}

void Draw() {
    Boss1State& b = boss1;
    if (b.life > 0) {
        // frameCounter runs 0..359, so `frame` goes 0, 1, 2, 3 every 15 frames. Mapping 3 to 1
        // turns this into the ping-pong 0, 1, 2, 1 over the A, B and C pictures of the row.
        int frame = (battle.frameCounter / 15) % 4;
        if (frame == 3) frame = 1;
        PictureId row = PIX_BOSS1_1A;
        // The row shows the phase of the cycle: 1..200 is calm, 201..299 is the warning, and 300
        // up is firing.
        if (b.bossTimer >= kFireFrom) {
            row = PIX_BOSS1_3A;
        } else if (b.bossTimer > kWarnFrom) {
            row = PIX_BOSS1_2A;
        }
        Sprite(PictureId(row + frame), b.x, b.y);
        return;
    }
    RunDeathSequence(PIX_BOSS1_1A, b.x, b.y, b.deathCounter);
}

int ShotHit(int index) {
    Boss1State& b = boss1;
    if (b.life <= 0) return 0;
    const PlayerShot& s = playerShots[index];
    // The overlap test measures from the shot picture's far corner to the point at half the boss's
    // width and a third of its height.
    const double dx = (s.x + W(PIC_SHOT_DEVOROZ1_01)) - (b.x + W(PIX_BOSS1_1A) / 2);
    const double dy = (s.y + H(PIC_SHOT_DEVOROZ1_01)) - (b.y + H(PIX_BOSS1_1A) / 3);
    const double r = W(PIC_SHOT_DEVOROZ1_01) / 2 + W(PIX_BOSS1_1A) / 3;
    if (dx * dx + dy * dy >= r * r) return 0;
    // The shot that takes the last point bursts every enemy bullet on screen. Later shots score
    // nothing, because life <= 0 returns 0 above.
    if (--b.life == 0) BurstAllEnemyBullets();
    return 2;
}

bool TouchPlayer() {
    const Boss1State& b = boss1;
    if (b.life <= 0) return false;
    const double dx = double(battle.playerX + W(PIC_DEVOROZ_DEFAULT_01) / 2) - (b.x + W(PIX_BOSS1_1A) / 2);
    const double dy = double(battle.playerY + H(PIC_DEVOROZ_DEFAULT_01)) - (b.y + H(PIX_BOSS1_1A) / 3);
    const double r = W(PIX_BOSS1_1A) / 3 + 6.0;
    return dx * dx + dy * dy < r * r;
}

double LifePercent() { return double(boss1.life) / boss1.maxLife * 100; }

constexpr PictureId kPictures[] = {
    PIC_BG04,     PIC_BG_BLACK_GRADATION02, PIX_BOSS1_1A, PIX_BOSS1_1B, PIX_BOSS1_1C, PIX_BOSS1_2A,
    PIX_BOSS1_2B, PIX_BOSS1_2C,             PIX_BOSS1_3A, PIX_BOSS1_3B, PIX_BOSS1_3C,
};

}  // namespace

// The list receives 11 picture ids and then -1, so it needs room for 12 entries.
void InstallBoss1(PictureId* list) {
    for (PictureId id : kPictures) *list++ = id;
    *list = -1;
    // Each install puts the boss back at the right edge with full life and bossTimer 0, so it
    // slides in again at every stage setup.
    boss1 = {kBossStartX, kBossStartY, kBossStartY, 0.0, 0, kLife, kLife, 0};
    bossHandlers = {Draw, Update, ShotHit, TouchPlayer, LifePercent};
}
