#pragma once
#include <string>

// Start-up: opens the program's key, records the program file in it and reads the settings,
// the ranking and the debug switch into `Settings`, `rankingTable` and `debugLevel`. Returns
// whether the key opened; when it did not, everything keeps its built-in default.
bool ReadSettingsAtStartup(const std::string& programFile);

// Stores the whole ranking as "scoredata" (at shut-down and whenever the ranking changes); the
// key is opened anew at every write. When start-up could not read the store, this run's ranking
// holds only its own entries: they are then put into the stored ranking as new entries (behind
// stored ones they tie with) instead of replacing it, and the merged ranking becomes the one in
// memory. `kReplace` (the player's ranking reset) stores the ranking as it is whatever was
// stored. False when the key did not open or the write failed.
enum class ScoredataWrite { kKeepStored, kReplace };
bool WriteScoredata(ScoredataWrite how = ScoredataWrite::kKeepStored);

// Stores the current `bWindowed` (after F1 switched the display mode).
bool WriteWindowedSetting();

// Stores the client size of the window (when the player leaves windowed mode or the game).
bool WriteWindowSizeSetting();

// Stores the keys, the pad roles, autofire and the two volume sliders.
bool WriteControlSettings();

// Stores the music level the F2/F3 keys left.
bool WriteBgmVolumeSetting();
