/*
 * Answers the replay key by asking the platform keyboard directly, outside InputQuery's polled
 * state.
 */
#include "input/replay_key.h"

#include "platform/input/keyboard.h"

namespace {
constexpr uint8_t DIK_R = 0x13;
}

bool ReplayKeyHeld() { return platform::KeyDown(DIK_R); }
