#include "services/settings_file.h"

SettingsState Settings;
