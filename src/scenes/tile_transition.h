#pragma once
#include <cstdint>

// The mosaic that covers and uncovers the screen between scenes and stages.
inline constexpr int16_t kTileCover = 1;
inline constexpr int16_t kTileUncover = 2;

struct TransitionTile {
    int16_t column;
    int16_t row;
    int16_t level;
};
inline constexpr int kTileCount = 300;
extern TransitionTile transitionTiles[kTileCount];

// start 1 prepares a cover (answers 0, draws nothing); start 0 runs one frame of `type` and
// answers 2 on the frame the screen is fully covered or uncovered, else 0.
int16_t TileTransition(int16_t type, int16_t start);
// The state a finished cover leaves, at once and without drawing (a replay's start).
void CoverAtOnce();
