#pragma once
#include <cstdint>

namespace platform {
class Window;
}

inline constexpr uint8_t INPUT_SHOT = 0;
inline constexpr uint8_t INPUT_PAUSE = 2;
inline constexpr uint8_t INPUT_POLL = 0x62;
inline constexpr uint8_t INPUT_UP = 0x63;
inline constexpr uint8_t INPUT_DOWN = 0x64;
inline constexpr uint8_t INPUT_LEFT = 0x65;
inline constexpr uint8_t INPUT_RIGHT = 0x66;

int32_t InitInput(platform::Window& window);
void ReleaseInput();
// INPUT_POLL reads the devices (result false); the others tell whether the input is held.
bool InputQuery(uint8_t code);
// Whether the last INPUT_POLL found a pad or joystick pulled out.
bool PadPulledOutAtLastPoll();
// The keyboard's Ctrl keys read directly (the dialogue skip).
bool CtrlKeyHeld();
