// The settings file: any content reads without harm, and what is written from
// it reads back to the same settings (a second write gives the same bytes).
#include "fuzz_support.h"

#include "services/app_globals.h"
#include "services/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.SettingsFile = fuzzsupport::WriteInput("OrvantelleLet.cfg", data, size);
    Settings = {};
    ReadSettings();
    FUZZ_CHECK(WriteSettings());
    const std::string first = fuzzsupport::ReadAll(App.SettingsFile);
    Settings = {};
    ReadSettings();
    FUZZ_CHECK(WriteSettings());
    FUZZ_CHECK(fuzzsupport::ReadAll(App.SettingsFile) == first);
    return 0;
}
