#pragma once
// What the update check found and where it looks, kept for the settings file,
// the messages and the Help menu.
#include <cstdint>
#include <functional>
#include <string>

// The product site's update folder, the default of UpdateBaseUrl.
inline constexpr const char* DefaultUpdateBaseUrl = "https://www.orvantelle.example/updates/";

struct UpdateCheckState {
    // The update folder, an http or https address ending with "/"; a setting
    // ("UpdtAddr") whose default is the product site's https address.
    std::string UpdateBaseUrl = DefaultUpdateBaseUrl;
    // The longest the catalogue and the setup download may take in all, in
    // milliseconds, however slowly the bytes keep coming.
    int64_t CatalogueDeadlineMs = 2 * 60 * 1000;
    int64_t SetupDeadlineMs = 30 * 60 * 1000;
    std::string UpdateSetupName;    // setup of the newer version; empty when none
    std::string UpdateVersionText;  // e.g. 1.05.01
    int32_t UpdateSetupSize = 0;    // bytes; 0 when the catalogue gives none
    std::string UpdateSetupDigest;  // 32 hexadecimal characters or empty
    std::string UpdateNotes1;       // English notes
    std::string UpdateNotes2;       // French notes
    // Where the download and the digest show their progress: the caption
    // setter of a label (empty: no progress shown), and the text codes.
    std::function<void(const std::string&)> DownloadLabel;
    int16_t DownloadTextCode = 0x7344;
    std::function<void(const std::string&)> DigestLabel;
    int16_t DigestTextCode = 0x7345;
    // The last check downloaded the catalogue and read it whole: a check that
    // found nothing can tell "no newer version" from "could not tell".
    bool CatalogueRead = false;
    // The setup handed to the desktop; the temporary folder keeps it at exit.
    std::string HandedOverFile;
};
extern UpdateCheckState Update;
