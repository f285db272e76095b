#include "services/settings.h"

SettingsRecord Settings;
