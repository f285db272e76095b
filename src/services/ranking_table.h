#pragma once
#include <cstdint>

struct RankingEntry {
    uint32_t total;
    int16_t seconds;
    int16_t life;
};

inline constexpr int kRankingCourses = 3;
inline constexpr int kRankingStageSlots = 9;
inline constexpr int kRankingPlaces = 5;

// Top five per course and stage; stored whole in the registry as "scoredata" (1080 bytes,
// little-endian on every machine we build for).
extern RankingEntry rankingTable[kRankingCourses][kRankingStageSlots][kRankingPlaces];
static_assert(sizeof(RankingEntry) == 8);
static_assert(sizeof(rankingTable) == 1080);
