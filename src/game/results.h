#pragma once
#include <cstdint>

// Once per won battle: the bonuses, the score and (outside the demonstration) the ranking entry.
void ComputeBattleResults();

// Enters a battle total into the top five of (current course, stage) and saves the table at
// once. Answers the place 0..4, or -1 when it did not make the top five (nothing is written).
int32_t RegisterRanking(int16_t stage, uint32_t total, int16_t seconds, int16_t life);

// The results board of the closing conversation.
void DrawResultsBoard();

// The five places of one slot; `hiddenPlace` is left out of this frame (blinking), mode 1 uses
// the compact rows of the results board.
void DrawRankingTable(int mode, int course, int stage, int hiddenPlace, int x, int y, int alpha);

// Where the ranking goes when saved; replaceable by tests.
extern void (*saveRankingTable)();
