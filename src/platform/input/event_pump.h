#pragma once
#include <cstdint>

namespace platform {

// AltEnter: Enter pressed with Alt, which players expect to switch full screen as F1 does.
enum class HotKey { None, F1, F2, F3, F4, AltEnter, Other };

struct WindowEvent {
    // DisplayChanged: the window changed size or screen, or a screen changed its mode.
    // Minimized: the window was made an icon (it may keep the focus under some desktops).
    enum Kind { Close, FocusGained, FocusLost, Minimized, KeyDown, DeviceReset, DisplayChanged, Other } kind = Other;
    HotKey key = HotKey::None;
    bool repeat = false;
};

// Takes one waiting event of the window system; false when none is waiting.
bool PollWindowEvent(WindowEvent& event);

// Queues a key press as if typed (the headless runner's scripted hot keys).
void PushKeyDown(HotKey key, bool repeat);
// Queues a focus change of the game window (FocusGained, FocusLost or Minimized), as scripts
// for headless runs have them.
void PushFocusChange(WindowEvent::Kind kind);

}  // namespace platform
