#pragma once
#include <cstdint>

namespace platform {
class Window;
}

// The ranking of every stage already won, and the stage select: entered with 1, run with 0.
void RankingScene(platform::Window& window, intptr_t param);

struct RankingSceneState {
    int16_t course;            // the course shown: always NORMAL
    int32_t selectableStages;  // stages of that course won in order from the first
    uint8_t selection;         // 0-based stage
    uint8_t inputLatch;        // the input last acted on, so that each press acts once
    int32_t fade;              // 0..255
    uint8_t leaving;
    uint8_t backToTitle;
    uint32_t scrollCounter;
    int32_t frameCounter;      // 0..359
    double blinkPhase;         // of the selection mark, radians
    int32_t bgmFade;           // 0..10000
    uint8_t replayPlace;       // the place whose replay the replay key plays
    uint8_t replayLatch;       // the replay key or a left/right press last acted on
};
extern RankingSceneState rankingSceneState;

// How many stages of `course` can be chosen: counted from the first stage while its best entry
// is not empty, at most the three stages of the game.
int32_t CountSelectableStages(int course);
