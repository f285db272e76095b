#pragma once
#include <cstdint>

// The battle's random generator: the classic linear congruential one, reseeded at every stage
// start so that a stage repeats exactly for the same inputs. Bosses, effects and the tile
// shuffle all draw from it.
inline constexpr uint32_t kStageRandSeed = 1192296;

extern uint32_t gameRandState;

inline void SeedGameRand(uint32_t seed) { gameRandState = seed; }

// 0..32767
inline int GameRand() {
    gameRandState = gameRandState * 214013u + 2531011u;
    return int((gameRandState >> 16) & 0x7FFF);
}
