#pragma once
#include <cstdint>

#include "services/key_bindings.h"

namespace platform {
class Dialog;
struct DialogTemplate;
}  // namespace platform

// What the controls page edits: the keys, the pad roles, autofire and the two volume sliders.
struct ControlsChoice {
    KeyBindings keys;
    uint8_t padRoles[kPadRoleButtons] = {};
    uint8_t autofire = 0;
    uint8_t musicVolume = 100;
    uint8_t effectsVolume = 100;
    bool operator==(const ControlsChoice&) const = default;
};

// The choice the settings hold now, and the settings made to hold a choice.
ControlsChoice CurrentControls();
void ApplyControls(const ControlsChoice& choice);

// The controls page, owned by the settings dialog or the launcher. True when the player left it
// with OK: `choice` then holds what was chosen (nothing is stored here).
bool RunControlsDialog(platform::Dialog* owner, ControlsChoice& choice);

extern const platform::DialogTemplate kControlsDialog;
