// Stage 3 boss (video card): three units that bounce, ride a wave and creep toward the player,
// each turning its face to her and firing lines of three breakable bullets. A fallen unit comes
// back while a partner lives, so all three must go down together.
#include "game/bosses/boss3.h"

#include <cmath>
#include <numbers>

#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/pools.h"
#include "game/sprite.h"

// Defined outside the anonymous namespace so that the tests can set it through boss3.h.
Boss3State boss3;

namespace {

constexpr int16_t kUnitLife = 40;
// maxLife is the whole meter of 120, so each unit's 40 is a third of it. A revived unit comes back
// with exactly its starting 40.
constexpr int16_t kTotalLife = 3 * kUnitLife;
constexpr int16_t kArrivalLine = 4;  // "でた。卵じゃないから目玉焼きは焼けないけど。"
constexpr int16_t kSpreadLine = 9;   // "うわ、増えた！"
// The three arrivals land together and bring the counter to 3. The spread then raises it on each
// frame until it passes 10. That is 8 frames, moving units 0 and 2 apart by 48 pixels each.
constexpr int16_t kSpreadEnd = 10;   // the counter runs 3..10 while the units spread
constexpr double kSpreadSpeed = 6.0;
constexpr double kSpeed = 4.0;
constexpr double kPhaseStep = std::numbers::pi / 30;
constexpr double kWaveHeight = 60.0;
constexpr int16_t kFireAt = 200;
constexpr int16_t kCycleStart = 11;
constexpr double kBulletSpeeds[] = {5.0, 4.0, 3.0};
constexpr uint8_t kBreakable = 1;
constexpr int16_t kReviveAfter = 600;
constexpr int16_t kWarnAfter = 480;
constexpr int16_t kNoticeFrames = 120;
constexpr int16_t kNoticeStep = -1;
constexpr int16_t kClosingStep = 10000;
constexpr int16_t kDeathEnd = 60;
constexpr int16_t kClosingAfterCounter = 50;  // the last unit's 26th explosion
constexpr int16_t kHurtBelow = 20;
constexpr int16_t kBadlyHurtBelow = 10;


// Each unit is alive while it keeps a point of life. Life does not go below 0, because shots skip
// dead units.
bool Alive(int i) { return boss3.life[i] > 0; }

bool AnyAlive() { return Alive(0) || Alive(1) || Alive(2); }

double CentreX(int i) { return boss3.x[i] + W(PIX_BOSS3A) / 2; }
double CentreY(int i) { return boss3.y[i] + H(PIX_BOSS3A) / 2; }

double AngleToPlayer(int i) {
    const double px = battle.playerX + W(PIC_DEVOROZ_DEFAULT_01) / 2;
    const double py = battle.playerY + H(PIC_DEVOROZ_DEFAULT_01) / 2;
    return std::atan2(py - CentreY(i), px - CentreX(i));
}

// A fallen unit counts its time only while a partner lives, and comes back where it fell.
void CountRevival(int i) {
    Boss3State& b = boss3;
    bool partnerAlive = false;
    // The partner search looks at the two other units only.
    for (int j = 0; j < kBoss3Units; ++j) partnerAlive = partnerAlive || (j != i && Alive(j));
    if (!partnerAlive) return;
    // The unit returns on its 601st counted frame. Any frame with no partner alive does not count.
    if (++b.reviveTimer[i] <= kReviveAfter) return;
    // maxLife / 3 is 40, the unit's full starting life. Its x and y are untouched, so it reappears
    // where it fell.
    b.life[i] = b.maxLife / 3;
    b.reviveTimer[i] = 0;
    // Clearing deathCounter lets the fade and explosions run again if the unit falls a second
    // time.
    b.deathCounter[i] = 0;
    // A second revival while the notice is up does not restart it.
    if (b.noticeTimer == 0 && battle.sceneStep == 0) {
        battle.sceneStep = kNoticeStep;
        b.noticeTimer = kNoticeFrames;
    }
}

void MoveBouncer() {
    Boss3State& b = boss3;
    // Unit 0 bounces off the four screen edges at 4 pixels per frame on each axis. Like boss 2, it
    // can stand one step past an edge for a frame.
    if (b.dirX0 == 1) {
        b.x[0] += kSpeed;
        if (b.x[0] > kScreenWidth - W(PIX_BOSS3A)) b.dirX0 = 0;
    } else {
        b.x[0] -= kSpeed;
        if (b.x[0] <= 0) b.dirX0 = 1;
    }
    if (b.dirY0 == 1) {
        b.y[0] += kSpeed;
        if (b.y[0] > kScreenHeight - H(PIX_BOSS3A)) b.dirY0 = 0;
    } else {
        b.y[0] -= kSpeed;
        if (b.y[0] <= 0) b.dirY0 = 1;
    }
}

void MoveSlider() {
    Boss3State& b = boss3;
    // Unit 1 rides a wave of height 60 around baseY, which stays at the start height. One full
    // wave takes 60 frames. It also sweeps left and right at 4 pixels per frame.
    b.y[1] = std::sin(b.phase) * kWaveHeight + b.baseY;
    b.phase += kPhaseStep;
    if (b.phase > 2 * std::numbers::pi) b.phase -= 2 * std::numbers::pi;
    if (b.dirX1 == 0) {
        b.x[1] -= kSpeed;
        if (b.x[1] <= 0) b.dirX1 = 1;
    } else {
        b.x[1] += kSpeed;
        if (b.x[1] >= kScreenWidth - W(PIX_BOSS3A)) b.dirX1 = 0;
    }
}

void MoveCreeper() {
    // The unit steps one pixel along the unit vector toward the player's centre on every frame.
    const double a = AngleToPlayer(2);
    boss3.x[2] += std::cos(a);
    boss3.y[2] += std::sin(a);
}

void Update() {
    Boss3State& b = boss3;
    const int16_t step = battle.sceneStep;
    // At step -1 the arrival can run as well, but by then bossTimer is no longer 0.
    if ((step <= 0 || step >= kArrivalLine) && b.bossTimer == 0) {
        // All three travel together, so the counter reaches 3 on the frame they arrive.
        for (int i = 0; i < kBoss3Units; ++i) {
            if (StepBossArrival(b.x[i])) ++b.bossTimer;
        }
    }
    if ((step <= 0 || step >= kSpreadLine) && b.bossTimer >= 1 && b.bossTimer <= kSpreadEnd) {
        ++b.bossTimer;
        b.y[0] -= kSpreadSpeed;
        b.y[2] += kSpreadSpeed;
    }
    // Talk freezes the attack. The units move only at steps 0 and -1, and only after the spread is
    // over.
    if (battle.sceneStep > 0 || b.bossTimer <= kSpreadEnd) return;

    // Each living unit moves. Each fallen one instead counts toward its return, which only happens
    // while a partner is alive.
    if (Alive(0)) {
        MoveBouncer();
    } else {
        CountRevival(0);
    }
    if (Alive(1)) {
        MoveSlider();
    } else {
        CountRevival(1);
    }
    if (Alive(2)) {
        MoveCreeper();
    } else {
        CountRevival(2);
    }

    // The counter goes from 11 up to 200, so volleys come every 189 frames. Each living unit fires
    // three bullets along the same line at speeds 5, 4 and 3, and they draw apart into a short
    // row.
    if (++b.bossTimer >= kFireAt) {
        for (int i = 0; i < kBoss3Units; ++i) {
            if (!Alive(i)) continue;
            const double a = AngleToPlayer(i);
            for (double speed : kBulletSpeeds)
                SpawnEnemyBullet(CentreX(i), CentreY(i), speed, a, PIC_SHOT_BOSS1_1_01, kBreakable);
        }
        b.bossTimer = kCycleStart;
    }

    // The notice ends after 120 frames. It hands the step back to 0 only if nothing else has moved
    // it off -1 in the meantime, such as the closing step.
    if (b.noticeTimer > 0 && --b.noticeTimer == 0 && battle.sceneStep == kNoticeStep) battle.sceneStep = 0;
}

// The picture follows the unit's own life: below 10 it shows C, below 20 it shows B, otherwise A.
// A revived unit at 40 shows A again.
PictureId DamagePicture(int16_t life) {
    if (life < kBadlyHurtBelow) return PIX_BOSS3C;
    if (life < kHurtBelow) return PIX_BOSS3B;
    return PIX_BOSS3A;
}

// The unit's front faces left in its picture, so turning it by pi - a points it at the player.
void DrawFacingPlayer(int i, PictureId picture) {
    SpriteRotated(picture, std::numbers::pi - AngleToPlayer(i), boss3.x[i], boss3.y[i]);
}

void Draw() {
    Boss3State& b = boss3;
    for (int i = 0; i < kBoss3Units; ++i) {
        if (Alive(i)) {
            DrawFacingPlayer(i, DamagePicture(b.life[i]));
        } else if (b.deathCounter[i] < kDeathEnd) {
            // Each point of deathCounter takes 4 off the colour's top byte, which is the alpha.
            // Every fourth frame adds an explosion and 2 points, so the fade lasts 30 explosions
            // over 120 frames and ends at 60.
            Sprite(PIX_BOSS3A, b.x[i], b.y[i], kOpaque - uint32_t(b.deathCounter[i]) * 0x04000000u);
            if (battle.frameCounter % 4 == 0) {
                SpawnExplosion(PIX_BOSS3A, b.x[i], b.y[i]);
                b.deathCounter[i] += 2;
            }
        }
        // The fallen unit flickers in for the last 120 frames before it returns.
        if (b.reviveTimer[i] > kWarnAfter && AnyAlive() && (battle.frameCounter / 2) % 2 == 0)
            DrawFacingPlayer(i, PIX_BOSS3A);
    }
    // Once all units are down, no timer can run, because every revival needs a living partner.
    if (battle.sceneStep >= kClosingStep || AnyAlive()) return;
    for (int i = 0; i < kBoss3Units; ++i) {
        // Every unit's counter must pass 50, so the last unit to fall decides. The closing starts
        // after that unit's 26th explosion.
        if (b.deathCounter[i] <= kClosingAfterCounter) return;
    }
    battle.sceneStep = kClosingStep;
}

int ShotHit(int index) {
    Boss3State& b = boss3;
    const PlayerShot& s = playerShots[index];
    const double sx = s.x + W(PIC_SHOT_DEVOROZ1_01) / 2;
    const double sy = s.y + H(PIC_SHOT_DEVOROZ1_01) / 2;
    const double r = W(PIX_BOSS3A) / 2 + W(PIC_SHOT_DEVOROZ1_01);
    // A shot damages at most one unit, the first in index order whose circle it touches.
    for (int u = 0; u < kBoss3Units; ++u) {
        if (!Alive(u)) continue;
        const double dx = sx - CentreX(u);
        const double dy = sy - CentreY(u);
        if (dx * dx + dy * dy >= r * r) continue;
        --b.life[u];
        // The bullets burst only when this hit took the last point of life left among the three
        // units.
        if (!AnyAlive()) BurstAllEnemyBullets();
        return 2;
    }
    return 0;
}

bool TouchPlayer() {
    const double px = battle.playerX + W(PIC_DEVOROZ_DEFAULT_01) / 2;
    const double py = battle.playerY + H(PIC_DEVOROZ_DEFAULT_01) / 2;
    const double r = W(PIX_BOSS3A) / 2 + 6.0;
    for (int u = 0; u < kBoss3Units; ++u) {
        if (!Alive(u)) continue;
        const double dx = px - CentreX(u);
        const double dy = py - CentreY(u);
        if (dx * dx + dy * dy < r * r) return true;
    }
    return false;
}

double LifePercent() {
    const Boss3State& b = boss3;
    // The meter adds the three lives over 120. A revival therefore raises the boss meter by a
    // third.
    return double(b.life[0] + b.life[1] + b.life[2]) / b.maxLife * 100;
}

constexpr PictureId kPictures[] = {PIC_BG05, PIC_BG_BLACK_GRADATION02, PIX_BOSS3A, PIX_BOSS3B, PIX_BOSS3C};

}  // namespace

void InstallBoss3(PictureId* list) {
    for (PictureId id : kPictures) *list++ = id;
    *list = -1;
    // Zeroing first leaves the directions at 0 (left and up) and clears phase, bossTimer, every
    // death counter, every revival timer and noticeTimer.
    boss3 = {};
    Boss3State& b = boss3;
    // All three units start stacked at the same point, so their arrivals finish on the same frame.
    for (int i = 0; i < kBoss3Units; ++i) {
        b.x[i] = kBossStartX;
        b.y[i] = kBossStartY;
        b.life[i] = kUnitLife;
    }
    b.baseY = kBossStartY;
    b.maxLife = kTotalLife;
    bossHandlers = {Draw, Update, ShotHit, TouchPlayer, LifePercent};
}
