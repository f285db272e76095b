#pragma once
#include <cstdint>

#include "graphics/pictures.h"

// The four fixed pools of the battle. Every pool is scanned linearly, and a full pool drops the
// new entry silently (the spawn answers -1).

inline constexpr int kPlayerShotCount = 30;
inline constexpr int kEnemyBulletCount = 120;
inline constexpr int kExplosionCount = 30;
inline constexpr int kCounterShotCount = 480;

inline constexpr int16_t kShotFlying = PIC_SHOT_DEVOROZ1_01;  // state of a flying shot
inline constexpr int16_t kShotSparkFirst = PIC_HIT_01;        // 75..78: hit spark showing that picture
inline constexpr int16_t kShotSparkLast = PIC_HIT_04;

struct PlayerShot {
    double x, y;
    double speed;
    double angle;
    int16_t state;  // 0 free, 85 flying, 75..78 spark
};

struct EnemyBullet {
    double x, y;
    double speed;
    double angle;
    int16_t picture;  // first of a pair of pictures; 0 = free
    uint8_t kind;     // 0 shots pass through, 1 breakable, any other value absorbs shots
};

struct Explosion {
    double x, y;
    int16_t picture;  // first picture of the sequence; 0 = free
    int16_t frame;    // 0..9
};

struct CounterShot {
    double x, y;
    double speed;
    double angle;
    int16_t picture;  // 0 = free
    int16_t age;
};

extern PlayerShot playerShots[kPlayerShotCount];
extern EnemyBullet enemyBullets[kEnemyBulletCount];
extern Explosion explosions[kExplosionCount];
extern CounterShot counterShots[kCounterShotCount];

void ClearPools();

int SpawnPlayerShot(double x, double y, double speed, double angle);
int SpawnEnemyBullet(double x, double y, double speed, double angle, int16_t picture, uint8_t kind);
int SpawnExplosion(int16_t picture, double x, double y);
int SpawnCounterShot(double x, double y, double speed, double angle);
// Every bullet breaks into eight fragments and is removed; no sound, no score.
void BurstAllEnemyBullets();

// World update (not while paused).
void MovePlayerShots();
void UpdateEnemyBullets();

// Drawing part of the frame; the effects animate here, also while paused.
void DrawPlayerShots();
void DrawEnemyBullets();
void DrawExplosions();
void DrawCounterShots();

// A shot that hit becomes a spark, shifted vertically by this much.
int ShotSparkShift();
