#include "app/launcher.h"

// Until the dialogs exist the launcher always starts the game.
int RunLauncher() { return 1; }
void RunSettingsDialog() {}
