#include "input/replay_key.h"

#include "platform/keyboard.h"

namespace {
constexpr uint8_t DIK_R = 0x13;
}

bool ReplayKeyHeld() { return platform::KeyDown(DIK_R); }
