#pragma once
#include <cstdint>

inline constexpr int kBoss3Units = 3;

// The stage 3 boss's state block: three units sharing one life meter and one attack rhythm. Open
// to the tests, which set it up directly.
struct Boss3State {
    double x[kBoss3Units];
    double y[kBoss3Units];
    double phase;  // unit 1's wave angle
    double baseY;  // unit 1's wave centre line
    uint8_t dirX0, dirY0;  // unit 0: 0 left / up, 1 right / down
    uint8_t dirX1;         // unit 1's horizontal direction
    int16_t bossTimer;     // arrival count, spreading, then the attack cycle 11..199
    int16_t life[kBoss3Units];
    int16_t maxLife;  // the whole meter; a revived unit comes back with a third of it
    int16_t deathCounter[kBoss3Units];
    int16_t reviveTimer[kBoss3Units];  // frames dead while a partner lives
    int16_t noticeTimer;               // frames left of the revival notice
};

extern Boss3State boss3;
