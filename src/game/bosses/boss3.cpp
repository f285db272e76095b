// Stand-in for the stage 3 boss until it is built: it stands at its arrival place and falls as
// soon as the fight begins, so that the run goes on through every stage.
#include "game/battle_state.h"
#include "game/bosses/boss_framework.h"
#include "game/pools.h"
#include "game/sprite.h"

namespace {

struct StandInState {
    double x;
    double y;
    int16_t life;
    int16_t deathCounter;
};

StandInState standIn;

void Update() {
    if (standIn.life > 0 && battle.sceneStep == 0) {
        standIn.life = 0;
        BurstAllEnemyBullets();
    }
}

void Draw() {
    if (standIn.life > 0) {
        Sprite(PIX_BOSS3A, standIn.x, standIn.y);
        return;
    }
    RunDeathSequence(PIX_BOSS3A, standIn.x, standIn.y, standIn.deathCounter);
}

double LifePercent() { return standIn.life > 0 ? 100.0 : 0.0; }

}  // namespace

void InstallBoss3(PictureId* list) {
    *list++ = PIC_BG05;
    *list++ = PIC_BG_BLACK_GRADATION02;
    *list++ = PIX_BOSS3A;
    *list = -1;
    standIn = {424.0, 240.0, 1, 0};
    bossHandlers = {Draw, Update, nullptr, nullptr, LifePercent};
}
