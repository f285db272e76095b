#pragma once
#include <cstdint>

// The stage 2 boss's state block. Open to the tests, which set it up directly.
struct Boss2State {
    double x;
    double y;
    uint8_t dirX;  // 0 moving left, 1 moving right
    uint8_t dirY;  // 0 moving up, 1 moving down
    int16_t bossTimer;  // 0 while arriving, then the attack cycle 1..211
    int16_t life;
    int16_t maxLife;
    int16_t deathCounter;
    int16_t animFrame;  // 0..7, PIX_BOSS2A..PIX_BOSS2H
};

extern Boss2State boss2;
