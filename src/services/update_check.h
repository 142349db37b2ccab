#pragma once
// The update check's values: what the last check found in the catalogue.
// (The update check itself is a module of its own; these are the values the
// messages read.)
#include <cstdint>
#include <string>

struct UpdateCheckState {
    std::string UpdateBaseUrl;
    std::string UpdateSetupName;    // setup of the newer version; empty when none
    std::string UpdateVersionText;  // e.g. 1.05.01
    int32_t UpdateSetupSize = 0;
    std::string UpdateSetupDigest;  // 32 hexadecimal characters or empty
    std::string UpdateNotes1;       // English notes
    std::string UpdateNotes2;       // French notes
};
extern UpdateCheckState Update;
