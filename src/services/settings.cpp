/*
 * Defines the global settings record; stored pad roles win over roles derived from the joystick
 * numbers.
 */
#include "services/settings.h"

SettingsRecord Settings;

void CurrentPadRoles(uint8_t (&roles)[kPadRoleButtons]) {
    if (Settings.PadButtonsStored) {
        for (int b = 0; b < kPadRoleButtons; ++b) roles[b] = Settings.PadButtons[b];
        return;
    }
    PadRolesFromButtons(Settings.Buttons, roles);
}
