/*
 * Holds the one set of boss slots that the play scene calls and picks the stage's installer by
 * stage number. Stage numbers with no installer are left with empty slots. It also runs the death
 * fade that the stage 1 and 2 bosses draw after their life is gone. That fade ends by moving the
 * play scene to its closing step, 10000.
 */
#include "game/bosses/boss_framework.h"

#include "game/battle_state.h"
#include "game/pools.h"
#include "game/sprite.h"

BossHandlers bossHandlers;

namespace {
constexpr int16_t kDeathEnd = 60;
constexpr int16_t kClosingStartCounter = 30;  // the 15th explosion
constexpr int16_t kClosingStep = 10000;
}  // namespace

void ClearBossHandlers() { bossHandlers = {}; }

void InstallStageBoss(int stage, PictureId* list) {
    ClearBossHandlers();
    switch (stage) {
        case 0: InstallBoss1(list); break;
        case 1: InstallBoss2(list); break;
        case 2: InstallBoss3(list); break;
        default: break;
    }
}

double BossLifePercent() { return bossHandlers.lifePercent ? bossHandlers.lifePercent() : 0.0; }

bool RunDeathSequence(PictureId picture, double& x, double y, int16_t& deathCounter) {
    if (deathCounter >= kDeathEnd) return false;
    // Each counter point takes 4 off the top byte (alpha). Once the counter reaches 60 the boss is
    // no longer drawn.
    Sprite(picture, x, y, 0xFFFFFFFFu - uint32_t(deathCounter) * 0x04000000u);
    if (battle.frameCounter % 4 != 0) return false;
    SpawnExplosion(picture, x, y);
    x -= 1.0;
    deathCounter += 2;
    // The counter rises by 2 per explosion, so it reaches 30 on the 15th explosion, 60 frames into
    // the sequence.
    if (deathCounter == kClosingStartCounter) {
        battle.sceneStep = kClosingStep;
        return true;
    }
    return false;
}
