#pragma once
// The update check: the catalogue "_updates.dat" in the update folder of the
// product's web site and the rule that picks the newer version from it, the
// download of a file with its progress line, the MD5 digest of a file with
// its own progress line, and two small web helpers.
#include <cstdint>
#include <string>

#include "services/update_state.h"

class InputFile;

int16_t UpdateProductId();        // 10
std::string UpdateBaseName();     // "OrvantelleLet"
// "OrvantelleLet-<version text>-setup.exe"
std::string UpdateSetupFileName(int32_t version);

// Downloads the catalogue into the temporary folder (within
// Update.CatalogueDeadlineMs) and reads it; true when a newer version was
// found, which then stands in Update. The file is deleted again at the end.
bool CheckForUpdates();
// Reads a catalogue. Every entry of product 10 with a version above the
// program's own replaces the one before; its size and digest are its own.
// False for a damaged catalogue (a count or length that does not fit) or when
// no entry qualifies; the setup's name, size and digest are then empty and
// the version text and notes keep their values.
bool ReadUpdateCatalogue(InputFile& in);

// The largest setup and the largest catalogue ever fetched.
inline constexpr int64_t MaxSetupBytes = 512 * 1024 * 1024;
inline constexpr int64_t MaxCatalogueBytes = 4 * 1024 * 1024;

// Downloads url into localPath, with the progress line when showProgress.
// True only when the server answered 200 with every byte it announced (and
// UpdateSetupSize bytes when the catalogue gave a size, for a download with
// progress); a failed or short download leaves no file. The download stops,
// failed, as soon as more than maxBytes arrive or are announced, and with
// progress and a known setup size as soon as more than that size do; and
// when it has not ended deadlineMs after it began (0: no deadline).
bool DownloadFile(const std::string& url, const std::string& localPath, bool showProgress,
                  int64_t maxBytes = MaxSetupBytes, int64_t deadlineMs = 0);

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
