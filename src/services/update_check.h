#pragma once
// The update check: the catalogue "_updates.dat" in the update folder of the
// product's web site and the rule that picks the newer version from it, the
// download of a file with its progress line, the MD5 digest of a file with
// its own progress line, and two small web helpers.
#include <cstdint>
#include <functional>
#include <string>

class InputFile;

// The product site's update folder, the default of UpdateBaseUrl.
inline constexpr const char* DefaultUpdateBaseUrl = "https://www.orvantelle.example/updates/";

struct UpdateCheckState {
    // The update folder, an http or https address ending with "/"; a setting
    // ("UpdtAddr") whose default is the product site's https address.
    std::string UpdateBaseUrl = DefaultUpdateBaseUrl;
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


int16_t UpdateProductId();        // 10
std::string UpdateBaseName();     // "OrvantelleLet"
// "OrvantelleLet-<version text>-setup.exe"
std::string UpdateSetupFileName(int32_t version);

// Downloads and reads the catalogue into the temporary folder; true when a
// newer version was found, which then stands in Update.
bool CheckForUpdates();
// Reads a catalogue. Every entry of product 10 with a version above the
// program's own replaces the one before; its size and digest are its own.
// False for a damaged catalogue (a count or length that does not fit) or when
// no entry qualifies.
bool ReadUpdateCatalogue(InputFile& in);

// Downloads url into localPath, with the progress line when showProgress.
// True only when the server answered 200 with every byte it announced (and
// UpdateSetupSize bytes when the catalogue gave a size, for a download with
// progress); a failed or short download leaves no file.
bool DownloadFile(const std::string& url, const std::string& localPath, bool showProgress);

// The progress caption of a download after `received` bytes, or "" when the
// line keeps its text. lastShown is the monotonic second of the last caption
// (timed updates only), now the current one.
std::string DownloadProgressText(int64_t received, double now, double& lastShown);

// MD5 of the file's contents as 32 upper-case hexadecimal characters; "" when
// the file cannot be read.
std::string FileDigest(const std::string& path);

// With add: "http://" + address unless it begins with "http://"; without:
// the address less a leading "http://". Letter case matters.
std::string HttpPrefix(const std::string& address, bool add);
// Decimal digits grouped by threes from the right, separated by blanks.
std::string GroupThousands(int32_t n);
// Opens the address in the desktop's web browser; false when the desktop refuses.
bool OpenInBrowser(const std::string& address);
