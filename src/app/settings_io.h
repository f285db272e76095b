#pragma once
#include <string>

// Start-up: writes ProgramFile and reads the settings, the ranking and the log level. False when
// the key could not be opened (everything keeps its default).
bool ReadSettingsAtStartup(const std::string& programFile);
// Shut-down and the ranking's immediate save.
bool WriteScoredata();
// The F1 switch stores the new window mode.
bool WriteWindowedSetting();
