#pragma once
#include <cstdint>

namespace platform {

enum class HotKey { None, F1, F2, F3, F4, Other };

struct WindowEvent {
    // DisplayChanged: the window changed size or screen, or a screen changed its mode.
    enum Kind { Close, FocusGained, FocusLost, KeyDown, DeviceReset, DisplayChanged, Other } kind = Other;
    HotKey key = HotKey::None;
    bool repeat = false;
};

// Takes one waiting event of the window system; false when none is waiting.
bool PollWindowEvent(WindowEvent& event);

// Queues a key press as if typed (the headless runner's scripted hot keys).
void PushKeyDown(HotKey key, bool repeat);

}  // namespace platform
