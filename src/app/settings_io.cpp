#include "app/settings_io.h"

// Placeholder until the registry store lands: nothing is stored.
bool ReadSettingsAtStartup(const std::string&) { return false; }
bool WriteScoredata() { return false; }
bool WriteWindowedSetting() { return false; }
