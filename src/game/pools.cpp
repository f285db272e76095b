/*
 * Keeps the battle's four fixed pools of player shots, enemy bullets, explosions and counter-shot
 * fragments in the global arrays. Each spawn takes the first free slot. A slot is free when its
 * state or picture is 0, which is why ClearPools zeroes everything. MovePlayerShots and
 * UpdateEnemyBullets move entries and resolve hits against the boss, the player and each other.
 * The Draw functions also advance animations and free finished entries, so sparks, explosions and
 * fragments move only when drawn.
 */
#include "game/pools.h"

#include <cmath>
#include <numbers>

#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/game_rand.h"
#include "game/sprite.h"
#include "sound/sound.h"

PlayerShot playerShots[kPlayerShotCount];
EnemyBullet enemyBullets[kEnemyBulletCount];
Explosion explosions[kExplosionCount];
CounterShot counterShots[kCounterShotCount];

namespace {

constexpr double kFragmentSpeed = 6.0;
constexpr int kFragmentsPerBullet = 8;
constexpr int kLastExplosionFrame = 9;
constexpr int kFragmentLife = 29;


// A picture of size 0 (not loaded) must not divide by zero.
int RandBelow(int n) {
    // GameRand is drawn even when n is 0, so a missing picture does not change how many random
    // numbers are used.
    int r = GameRand();
    return n > 0 ? r % n : 0;
}

// Picks one of 32 directions, 11.25 degrees apart.
double FragmentAngle() { return (GameRand() % 32) * std::numbers::pi / 16; }

}  // namespace

// This is half the height difference between the spark and shot pictures, so a spark placed at the
// shot's y can be moved to share its vertical centre.
int ShotSparkShift() { return (H(PIC_HIT_01) - H(PIC_SHOT_DEVOROZ1_01)) / 2; }

void ClearPools() {
    for (auto& s : playerShots) s = {};
    for (auto& b : enemyBullets) b = {};
    for (auto& e : explosions) e = {};
    for (auto& c : counterShots) c = {};
}

int SpawnPlayerShot(double x, double y, double speed, double angle) {
    for (int i = 0; i < kPlayerShotCount; ++i) {
        if (playerShots[i].state != 0) continue;
        // The sound plays only when a slot is found; a full pool fires silently.
        PlayEffect(WAV_NORMALSHOT);
        playerShots[i] = {x, y, speed, angle, kShotFlying};
        return i;
    }
    return -1;
}

int SpawnEnemyBullet(double x, double y, double speed, double angle, int16_t picture, uint8_t kind) {
    if (picture == 0) return -1;  // would look like a free entry
    for (int i = 0; i < kEnemyBulletCount; ++i) {
        if (enemyBullets[i].picture != 0) continue;
        enemyBullets[i] = {x, y, speed, angle, picture, kind};
        return i;
    }
    return -1;
}

int SpawnExplosion(int16_t picture, double x, double y) {
    // The sound plays even when the pool is full and nothing spawns.
    PlayEffect(WAV_CHARGESHOT_COUNTERHIT);
    for (int i = 0; i < kExplosionCount; ++i) {
        if (explosions[i].picture != 0) continue;
        // The picture argument only gives the size. The blast centre is a random point in the
        // middle half of that box, and the stored picture is always PIC_BIGBAKU1. For a 64-wide
        // picture: x + 16 + 0..31 − W(PIC_BIGBAKU1)/2.
        const double ex = x + W(picture) / 4 + RandBelow(W(picture) / 2) - W(PIC_BIGBAKU1) / 2;
        const double ey = y + H(picture) / 4 + RandBelow(H(picture) / 2) - H(PIC_BIGBAKU1) / 2;
        explosions[i] = {ex, ey, PIC_BIGBAKU1, 0};
        return i;
    }
    return -1;
}

int SpawnCounterShot(double x, double y, double speed, double angle) {
    for (int i = 0; i < kCounterShotCount; ++i) {
        if (counterShots[i].picture != 0) continue;
        counterShots[i] = {x, y, speed, angle, PIC_COUNTERSHOT_1_01, 0};
        return i;
    }
    return -1;
}

void BurstAllEnemyBullets() {
    for (auto& b : enemyBullets) {
        if (b.picture == 0) continue;
        const double cx = b.x + W(b.picture) / 2;
        const double cy = b.y + H(b.picture) / 2;
        // Eight fragments per bullet means the 480-entry fragment pool holds the fragments of 60
        // bullets; after that, fragments are dropped.
        for (int k = 0; k < kFragmentsPerBullet; ++k) SpawnCounterShot(cx, cy, kFragmentSpeed, FragmentAngle());
        b.picture = 0;
    }
}

void MovePlayerShots() {
    for (int i = 0; i < kPlayerShotCount; ++i) {
        PlayerShot& s = playerShots[i];
        if (s.state != kShotFlying) continue;
        // x is moved and checked first, so a shot leaving the right edge is freed before y
        // changes.
        s.x += std::cos(s.angle) * s.speed;
        if (s.x > kScreenWidth) {
            s.state = 0;
            continue;
        }
        s.y += std::sin(s.angle) * s.speed;
        // There are no boss hits once time has run out, once the player has taken 100 damage, or
        // when no handler is set.
        if (battle.timeLeft < 0 || battle.damage >= 100 || bossHandlers.shotHit == nullptr) continue;
        const int result = bossHandlers.shotHit(i);
        if (result == 2) {
            AddScore(10);
            PlayEffect(WAV_NORMALSHOT_COUNTERHIT);
        } else if (result == 1) {
            PlayEffect(WAV_SHOT_HIT);
        }
        // Result 2 scores 10 and result 1 only sounds. Both turn the shot into a spark raised by
        // ShotSparkShift; any other result leaves the shot flying.
        if (result == 1 || result == 2) {
            s.state = kShotSparkFirst;
            s.y -= ShotSparkShift();
        }
    }
}

void UpdateEnemyBullets() {
    const int pw = W(PIC_DEVOROZ_DEFAULT_01);
    const int ph = H(PIC_DEVOROZ_DEFAULT_01);
    const int sw = W(PIC_SHOT_DEVOROZ1_01);
    const int sh = H(PIC_SHOT_DEVOROZ1_01);
    for (auto& b : enemyBullets) {
        if (b.picture == 0) continue;
        const int p = b.picture;
        b.x += std::cos(b.angle) * b.speed;
        // This check uses the new x with the old y. A bullet is freed past the right or bottom
        // edge, or once it has moved wholly past the left or top edge.
        if (b.x > kScreenWidth || b.x < -W(p) || b.y > kScreenHeight || b.y < -H(p)) {
            b.picture = 0;
            continue;
        }
        b.y += std::sin(b.angle) * b.speed;
        const double cx = b.x + W(p) / 2;
        const double cy = b.y + H(p) / 2;

        if (battle.invulnTimer == 0 && battle.damage < 100 && battle.readyTimer <= 0) {
            const double dx = double(battle.playerX + pw / 2) - cx;
            const double dy = double(battle.playerY + ph / 2) - cy;
            // A hit is when the centres are closer than half the bullet height plus 6. A hit adds
            // 10 damage and 120 frames of invulnerability. The bullet is not removed.
            const double r = H(p) / 2 + 6;
            if (dx * dx + dy * dy < r * r) {
                battle.damage += 10;
                battle.invulnTimer = 120;
                PlayEffect(WAV_DAMAGE);
            }
        }

        // A kind 0 bullet never meets shots. Kind 1 breaks and scores 5; any other nonzero kind
        // stays and still stops the shot.
        if (b.kind == 0) continue;
        const double r = sh / 2 + H(p) / 2;
        for (auto& s : playerShots) {
            if (s.state != kShotFlying) continue;
            const double dx = (s.x + sw) - cx;
            const double dy = (s.y + sh) - cy;
            if (dx * dx + dy * dy >= r * r) continue;
            if (b.kind == 1) {
                for (int k = 0; k < kFragmentsPerBullet; ++k) SpawnCounterShot(cx, cy, kFragmentSpeed, FragmentAngle());
                AddScore(5);
                b.picture = 0;
            }
            s.state = kShotSparkFirst;
            // The spark jumps up or down at random. Only the first shot in range is handled per
            // bullet per update.
            s.y += (GameRand() % 2 == 0) ? -ShotSparkShift() : ShotSparkShift();
            PlayEffect(WAV_SHOT_HIT);
            break;
        }
    }
}

void DrawPlayerShots() {
    for (auto& s : playerShots) {
        if (s.state == kShotFlying) {
            const PictureId pic = (battle.frameCounter / 2) % 2 == 0 ? PIC_SHOT_DEVOROZ1_01 : PIC_SHOT_DEVOROZ1_02;
            SpriteRotated(pic, -s.angle, s.x, s.y);
        } else if (s.state >= kShotSparkFirst && s.state <= kShotSparkLast) {
            // The state itself is the spark picture. It drifts 4 pixels right per draw and steps
            // to the next picture on even frames, so it is freed after PIC_HIT_04.
            Sprite(s.state, s.x, s.y);
            s.x += 4;
            if (battle.frameCounter % 2 == 0 && ++s.state > kShotSparkLast) s.state = 0;
        }
    }
}

void DrawEnemyBullets() {
    for (const auto& b : enemyBullets) {
        if (b.picture == 0) continue;
        SpriteRotated(PictureId(b.picture + (battle.frameCounter / 2) % 2), -b.angle, b.x, b.y);
    }
}

void DrawExplosions() {
    for (auto& e : explosions) {
        if (e.picture == 0) continue;
        Sprite(PictureId(e.picture + e.frame), e.x, e.y);
        // Each of the 10 frames lasts until the next frame count divisible by 5, about 50 frames
        // in all, before the slot frees.
        if (battle.frameCounter % 5 == 0 && ++e.frame > kLastExplosionFrame) e.picture = 0;
    }
}

void DrawCounterShots() {
    for (auto& c : counterShots) {
        if (c.picture == 0) continue;
        c.x += std::cos(c.angle) * c.speed;
        c.y += std::sin(c.angle) * c.speed;
        // Ages 0–9, 10–19 and 20–29 show the three pictures; the fragment frees when age reaches
        // 30.
        Sprite(PictureId(c.picture + (c.age / 10) % 3), c.x, c.y);
        if (++c.age > kFragmentLife) c.picture = 0;
    }
}
