// The settings file: any content reads without harm, and what is written
// from it reads back to the same settings. Reading normalises once (values
// clamped per key, the first-run marker of the rulers read as "off"), so the
// second write must give the bytes of the first rewrite.
#include "fuzz_support.h"

#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {
std::string ReadAndWrite() {
    Settings = {};
    ReadSettings();
    FUZZ_CHECK(WriteSettings());
    return fuzzsupport::ReadAll(App.SettingsFile);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.SettingsFile = fuzzsupport::WriteInput("OrvantelleLet.cfg", data, size);
    ReadAndWrite();
    const std::string rewritten = ReadAndWrite();
    FUZZ_CHECK(ReadAndWrite() == rewritten);
    return 0;
}
