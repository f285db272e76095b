#pragma once
#include <cstdint>

#include "game/battle_state.h"

namespace platform {
class Window;
}

// The battle scene: entered with a pointer to a PlayStartRecord as param, run with 0.
void PlayScene(platform::Window& window, intptr_t param);

// The window lost its focus or was minimised: a running fight opens its pause menu as soon as
// pausing is allowed. Elsewhere (talk, results, other scenes) nothing happens.
void PauseFightSoon();

// How the program stands still at a knock-out (a sleep of the main thread); tests replace it.
extern void (*knockOutStandStill)(uint32_t milliseconds);
inline constexpr uint32_t kKnockOutStandStillMs = 200;
