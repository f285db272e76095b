#pragma once
#include <cstdint>

#include "services/key_bindings.h"

// The settings read once at start-up from the registry; flags are 1 = on.
struct SettingsRecord {
    uint8_t NoDirectInput = 0;
    uint8_t NoSE = 0;
    uint8_t NoBGM = 0;
    uint8_t Buttons[16] = {1, 1, 3};  // role of joystick buttons 1-16: 0 none, 1 shot, 3 pause
    uint8_t fps30 = 0;                 // stored as "30fps": draw every other frame
    uint8_t CpuIdle = 0;
    uint8_t noOpeningDialog = 0;
    uint8_t bWindowed = 0;
    uint32_t demowait = 30;  // seconds on the title before the demonstration
    char language[16] = "";  // "" follows the environment, else a catalog's language ("ja", "en")
    // Display settings added for today's desktops.
    uint8_t NoVsync = 0;      // present at once instead of on the vertical retrace
    uint8_t ScalingMode = 0;  // 0 whole factors (crisp), 1 fill the screen keeping 4:3 (smooth)
    int32_t WindowWidth = 0;  // client size the player left the window at (0: not yet)
    int32_t WindowHeight = 0;
    // Controls and sound added for today's players.
    KeyBindings Keys = DefaultKeyBindings();
    // Roles of a pad's named buttons; until stored, what its standard numbers and the fixed
    // south and Start roles gave (PadRolesFromButtons).
    uint8_t PadButtons[kPadRoleButtons] = {};
    uint8_t PadButtonsStored = 0;
    uint8_t Autofire = 0;        // holding shot in the fight fires as fast tapping does
    uint8_t MusicVolume = 100;   // percent
    uint8_t EffectsVolume = 100; // percent
    int32_t BgmVolume = 0;       // the F2/F3 music level, 1/100 dB, -10000..0
    // Field by field: the record has padding, which a byte comparison would read.
    bool operator==(const SettingsRecord&) const = default;
};

extern SettingsRecord Settings;

// The pad roles in force: the stored ones, or those the joystick roles give.
void CurrentPadRoles(uint8_t (&roles)[kPadRoleButtons]);

// Registry value names, one definition for readers and writers.
namespace settings_names {
inline constexpr const char* kProgramFile = "ProgramFile";
inline constexpr const char* kNoDirectInput = "NoDirectInput";
inline constexpr const char* kNoSE = "NoSE";
inline constexpr const char* kNoBGM = "NoBGM";
inline constexpr const char* kButtons = "Buttons";
inline constexpr const char* k30fps = "30fps";
inline constexpr const char* kCpuIdle = "CpuIdle";
inline constexpr const char* kNoOpeningDialog = "noOpeningDialog";
inline constexpr const char* kWindowed = "bWindowed";
inline constexpr const char* kScoredata = "scoredata";
inline constexpr const char* kDemowait = "demowait";
inline constexpr const char* kEnableDebugWrite = "enable_debug_write";
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kNoVsync = "NoVsync";
inline constexpr const char* kScalingMode = "ScalingMode";
inline constexpr const char* kWindowWidth = "WindowWidth";
inline constexpr const char* kWindowHeight = "WindowHeight";
inline constexpr const char* kKeyBindings = "KeyBindings";
inline constexpr const char* kPadButtons = "PadButtons";
inline constexpr const char* kAutofire = "Autofire";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";
inline constexpr const char* kBgmVolume = "BgmVolume";
}  // namespace settings_names
