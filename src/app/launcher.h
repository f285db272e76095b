#pragma once
#include <string>

namespace platform {
class Dialog;
struct DialogTemplate;
}  // namespace platform

// The launcher dialog: 1 when the user chose to start the game, 2 when he quit (also Esc and the
// close box), -1 when the dialog could not be shown.
int RunLauncher();
// The settings dialog, owned by the launcher when opened from it, by nothing with "/S".
void RunSettingsDialog(platform::Dialog* owner = nullptr);

// The launcher's title from the version resource's FileVersion ("1, 1, 0, 45") and SpecialBuild
// (null when absent); "" when FileVersion does not read as four numbers. In Japanese unless `say`
// translates (Tr).
std::string LauncherTitle(const char* fileVersion, const char* specialBuild,
                          const char* (*say)(const char*) = nullptr);

// The two dialogs' resources.
extern const platform::DialogTemplate kLauncherDialog;
extern const platform::DialogTemplate kSettingsDialog;
