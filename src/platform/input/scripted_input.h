#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A pad's axis set by a script, in -1000..1000 of its travel (triggers 0..1000).
struct ScriptedPadAxis {
    int axis;  // SDL's game controller axis number
    int value;
};

// A headless run's keys: from frame `frame` on, exactly `scancodes` are held, and on the pad
// plugged in last exactly `padButtons` (SDL's game controller button numbers) and `padAxes`
// (the others centred). Before that, `padsOut` pads are pulled out (the last plugged in first)
// and then `padsIn` plugged in.
struct InputScriptStep {
    uint64_t frame = 0;
    std::vector<int> scancodes;
    std::vector<int> padButtons;
    std::vector<ScriptedPadAxis> padAxes;
    int padsIn = 0;
    int padsOut = 0;
    // In order: 1 the window gains the focus, -1 loses it, -2 is minimised. A headless run runs
    // no frame without the focus, so a step that takes it away gives it back too.
    std::vector<int> focus;
};
struct InputScript {
    std::vector<InputScriptStep> steps;  // in frame order
};

// Lines "FRAME KEY KEY ..." ("-" for none, "#" comments), keys by SDL key name with '_' for
// blanks ("Z", "Escape", "Left_Ctrl", "Keypad_7", "F1"), pad buttons as "Pad_A" ("Pad_South"),
// "Pad_B" ("Pad_East"), "Pad_X" ("Pad_West"), "Pad_Y" ("Pad_North"), "Pad_Back", "Pad_Start",
// "Pad_Guide", "Pad_LeftShoulder", "Pad_RightShoulder", "Pad_LeftStick", "Pad_RightStick",
// "Pad_Up", "Pad_Down", "Pad_Left", "Pad_Right", pad axes as "Pad_LeftX=-1000" (also LeftY,
// RightX, RightY, LeftTrigger, RightTrigger), "+pad" plugs a pad in, "-pad" pulls one out,
// "-focus" and "+focus" take the window's focus away and give it back, "minimize" makes it an
// icon (in the order written). Enter with Alt held is the screen switch (Alt+Enter).
bool ParseInputScript(const std::string& text, InputScript& script, std::string& error);
bool LoadInputScript(const std::string& path, InputScript& script, std::string& error);

// Applies the step for `frame` (1 = the first frame) when one starts there; `cursor` keeps the
// position between calls. Hot keys (F1-F4) that become held are sent as key presses.
void ApplyInputScript(const InputScript& script, uint64_t frame, uint64_t& cursor);

// Pulls out every pad a script plugged in (before SDL shuts down); after SDL_Quit it only
// forgets them.
void ReleaseScriptedPads();

}  // namespace platform
