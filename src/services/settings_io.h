#pragma once
#include <string>

// Start-up: opens the program's key, records the program file in it and reads the settings,
// the ranking and the debug switch into `Settings`, `rankingTable` and `debugLevel`. Returns
// whether the key opened; when it did not, everything keeps its built-in default.
bool ReadSettingsAtStartup(const std::string& programFile);

// Stores the whole ranking as "scoredata" (at shut-down and whenever the ranking changes).
// False when the key did not open or the write failed, and without trying when start-up could
// not read the store (the stored ranking is kept rather than replaced by this run's alone).
bool WriteScoredata();

// Stores the current `bWindowed` (after F1 switched the display mode).
bool WriteWindowedSetting();

// Stores the client size of the window (when the player leaves windowed mode or the game).
bool WriteWindowSizeSetting();
