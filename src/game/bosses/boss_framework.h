#pragma once
#include <cstdint>

#include "graphics/pictures.h"

// The five slots through which the play scene drives the stage's boss. An empty slot is never
// called; an empty `lifePercent` reads as 0.
struct BossHandlers {
    void (*draw)();
    void (*update)();
    int (*shotHit)(int shotIndex);  // 0 no hit, 1 hit without damage, 2 one point of life taken
    bool (*touchPlayer)();
    double (*lifePercent)();
};

extern BossHandlers bossHandlers;

// Installers: write the stage's pictures at `list` (background, overlay, then the boss's own,
// closed by -1), reset the boss's state and fill the slots.
void InstallBoss1(PictureId* list);
void InstallBoss2(PictureId* list);
void InstallBoss3(PictureId* list);

void ClearBossHandlers();
// Empties the slots and runs the installer of the stage (none for other stage numbers).
void InstallStageBoss(int stage, PictureId* list);
double BossLifePercent();

// Shared by the bosses.
inline constexpr double kBossArrivalX = 640.0 * 2 / 3;
inline constexpr double kBossArrivalSpeed = 6.0;

// One frame of a boss sliding in from the right; true once it has reached its place.
inline bool StepBossArrival(double& x) {
    x -= kBossArrivalSpeed;
    return x <= kBossArrivalX;
}
inline constexpr double kBossStartX = 640.0;
inline constexpr double kBossStartY = 240.0;

// One frame of the death sequence of a boss drawn with `picture` at (x, y). Fades the boss out,
// spawns an explosion every fourth frame (moving the boss one pixel left each time) and starts
// the closing sequence on the 15th explosion. Answers true when that happened this frame (the
// caller returns at once).
bool RunDeathSequence(PictureId picture, double& x, double y, int16_t& deathCounter);
