/*
 * Draws a mosaic of 20 by 15 tiles of 32 pixels that covers the screen tile by tile in a shuffled
 * order, then uncovers it. Prepare shuffles the tiles and gives each a negative start level. Each
 * later frame of CoverFrame or UncoverFrame draws every tile by its level, moves the level up or
 * down, and answers 2 once all tiles are past the end. Uncovering starts from the levels the cover
 * left, and CoverAtOnce reaches the covered state without drawing.
 */
#include "scenes/tile_transition.h"

#include <utility>

#include "game/game_rand.h"
#include "game/sprite.h"

TransitionTile transitionTiles[kTileCount];

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr int kTileSize = 32;
constexpr int16_t kWaitStep = 8;
constexpr int16_t kGlowStep = 32;

enum class Flag { Done, Almost, NotYet };

void Prepare() {
    for (int k = 0; k < kTileCount; ++k) {
        // Lays the tiles out row by row: tile 25 is column 5 of row 1.
        transitionTiles[k] = {int16_t(k % kColumns), int16_t(k / kColumns), 0};
    }
    // Fisher–Yates shuffle on GameRand, so the order in which tiles light up is random.
    for (int i = 1; i < kTileCount; ++i) {
        const int j = GameRand() % (i + 1);
        std::swap(transitionTiles[i], transitionTiles[j]);
    }
    // Staggers the start: the first tile of the shuffled order waits at -300 and needs 38 steps of
    // 8 to pass 0, while the last, at -1, needs one.
    for (int k = 0; k < kTileCount; ++k) transitionTiles[k].level = int16_t(k - kTileCount);
}

void DrawTile(const TransitionTile& t, PictureId under, PictureId over, int alphaLevel) {
    const double x = t.column * kTileSize;
    const double y = t.row * kTileSize;
    if (under >= 0) Sprite(under, x, y);
    Sprite(over, x, y, alphaLevel < 0 ? kOpaque : AlphaColor(uint32_t(alphaLevel)));
}

// Draws a tile by its level: black under green, green under white, or white.
void DrawByLevel(const TransitionTile& t) {
    if (t.level <= 0) return;
    if (t.level <= 255) {
        DrawTile(t, PIC_CHANGEVIEW_BLACK, PIC_CHANGEVIEW_GREEN, t.level);
    } else if (t.level <= 512) {
        DrawTile(t, PIC_CHANGEVIEW_GREEN, PIC_CHANGEVIEW_WHITE, t.level % 256);
    } else {
        DrawTile(t, -1, PIC_CHANGEVIEW_WHITE, -1);
    }
}

int16_t CoverFrame(bool draw = true) {
    Flag flag = Flag::Done;
    for (auto& t : transitionTiles) {
        if (draw) DrawByLevel(t);
        if (t.level <= 0) {
            t.level += kWaitStep;
            flag = Flag::NotYet;
        } else if (t.level <= 512) {
            t.level += kGlowStep;
            flag = Flag::NotYet;
        } else if (t.level <= 544) {
            t.level += kGlowStep;
            if (flag == Flag::Done) flag = Flag::Almost;
        } else if (t.level <= 32767 - kGlowStep) {
            t.level += kGlowStep;  // tiles that turned white early keep counting up
        }
    }
    if (flag == Flag::Almost && draw) {
        Sprite(PIC_LOADING_MOZI, kColumns * kTileSize - pictureWidth[PIC_LOADING_MOZI],
               kRows * kTileSize - pictureHeight[PIC_LOADING_MOZI]);
    }
    // Done needs every tile above 544, a full step past white, so the loading text drawn while
    // Almost shows for at least one frame.
    return flag == Flag::Done ? 2 : 0;
}

int16_t UncoverFrame() {
    Flag flag = Flag::Done;
    for (auto& t : transitionTiles) {
        DrawByLevel(t);
        if (t.level >= 513) {
            t.level -= kGlowStep;
            flag = Flag::NotYet;
        } else if (t.level >= 1) {
            t.level -= kGlowStep;
            // A tile stepping down from 1..512 finishes only when its new level is below 0.
            if (t.level >= 0) flag = Flag::NotYet;
        } else if (t.level >= -32768 + kWaitStep) {
            t.level -= kWaitStep;
        }
    }
    return flag == Flag::Done ? 2 : 0;
}

}  // namespace

void CoverAtOnce() {
    Prepare();
    while (CoverFrame(false) != 2) {
    }
}

int16_t TileTransition(int16_t type, int16_t start) {
    if (start == 1) {
        Prepare();
        return 0;
    }
    if (type == kTileCover) return CoverFrame();
    if (type == kTileUncover) return UncoverFrame();
    return 0;
}
