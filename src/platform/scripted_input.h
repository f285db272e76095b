#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A headless run's keys: from frame `frame` on, exactly `scancodes` are held.
struct InputScriptStep {
    uint64_t frame = 0;
    std::vector<int> scancodes;
};
struct InputScript {
    std::vector<InputScriptStep> steps;  // in frame order
};

// Lines "FRAME KEY KEY ..." ("-" for none, "#" comments), keys by SDL key name with '_' for
// blanks ("Z", "Escape", "Left_Ctrl", "Keypad_7", "F1").
bool ParseInputScript(const std::string& text, InputScript& script, std::string& error);
bool LoadInputScript(const std::string& path, InputScript& script, std::string& error);

// Applies the step for `frame` (1 = the first frame) when one starts there; `cursor` keeps the
// position between calls. Hot keys (F1-F4) that become held are sent as key presses.
void ApplyInputScript(const InputScript& script, uint64_t frame, uint64_t& cursor);

}  // namespace platform
