#pragma once

// The launcher dialog: 1 when the user chose to start the game.
int RunLauncher();
// The settings dialog on its own ("/S").
void RunSettingsDialog();
