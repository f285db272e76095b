/*
 * Defines the ranking table; as a global it starts zero-filled, every place empty.
 */
#include "services/ranking_table.h"

RankingEntry rankingTable[kRankingCourses][kRankingStageSlots][kRankingPlaces];
