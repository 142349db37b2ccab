#include "services/update_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/internet.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "platform/pointer_platform.h"
#include "services/language_table.h"
#include "services/messages.h"

namespace {

constexpr int DigestLength = 32;
constexpr int16_t UnknownSizeTextCode = 0x7349;

// A text with a 2-byte length; a length beyond the catalogue's end is damage.
std::string ReadText16(InputFile& in) {
    const int64_t length = static_cast<uint16_t>(in.ReadInt16());
    return in.ReadBytes(length);
}

bool IsDigestText(const std::string& s) {
    if (s.size() != DigestLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Only the product site's kind of address is fetched: http or https with a host.
bool IsWebAddress(const std::string& url) {
    const std::string lower = LowerText(url);
    const size_t start = lower.rfind("https://", 0) == 0 ? 8 : (lower.rfind("http://", 0) == 0 ? 7 : 0);
    return start != 0 && url.size() > start && url[start] != '/';
}

}  // namespace

int16_t UpdateProductId() { return 10; }
std::string UpdateBaseName() { return "OrvantelleLet"; }
std::string UpdateSetupFileName(int32_t version) {
    return UpdateBaseName() + "-" + FormatVersion(version) + "-setup.exe";
}

namespace {

// The qualifying entry a catalogue read has found so far.
struct CatalogueOffer {
    std::string VersionText, SetupName, Digest, Notes1, Notes2;
    int32_t Size = 0;
};

// Reads every entry; false at the first damage (a count or length that does
// not fit). Only the last qualifying entry is kept in offer.
bool ReadCatalogueEntries(InputFile& in, CatalogueOffer& offer) {
    try {
        const int16_t count = in.ReadInt16();
        if (count < 0) return false;
        for (int k = 0; k < count; ++k) {
            const int16_t product = in.ReadInt16();
            const int32_t version = in.ReadInt32();
            int32_t extra = in.ReadInt16();
            if (extra < 0) return false;
            // The size and the digest belong to this entry alone: an entry
            // without them never borrows another version's.
            int32_t size = 0;
            std::string digest;
            if (extra >= 4) {
                size = in.ReadInt32();
                extra -= 4;
                if (size < 0 || size > MaxSetupBytes) return false;
            }
            if (extra >= DigestLength) {
                digest = in.ReadBytes(DigestLength);
                extra -= DigestLength;
                if (!IsDigestText(digest)) digest.clear();  // not a digest: nothing to compare with
            }
            in.Skip(extra);
            const std::string notes1 = TrimBlanks(ReadText16(in));
            const std::string notes2 = TrimBlanks(ReadText16(in));
            ReadText16(in);
            ReadText16(in);
            if (product == UpdateProductId() && version > ProgramVersion) {
                // The last qualifying entry in file order wins, whatever its version.
                offer = CatalogueOffer{FormatVersion(version), UpdateSetupFileName(version), digest, notes1, notes2,
                                       size};
            }
        }
    } catch (const FileReadError&) {
        return false;
    }
    return true;
}

}  // namespace

bool ReadUpdateCatalogue(InputFile& in) {
    // Nothing of a damaged catalogue is taken: the result stays empty, and
    // the version and notes of an earlier check stay as they were.
    Update.UpdateSetupName.clear();
    Update.UpdateSetupDigest.clear();
    Update.UpdateSetupSize = 0;
    Update.CatalogueRead = false;
    CatalogueOffer offer;
    if (!ReadCatalogueEntries(in, offer)) return false;
    Update.CatalogueRead = true;
    if (offer.SetupName.empty()) return false;
    Update.UpdateVersionText = offer.VersionText;
    Update.UpdateSetupName = offer.SetupName;
    Update.UpdateSetupSize = offer.Size;
    Update.UpdateSetupDigest = offer.Digest;
    Update.UpdateNotes1 = offer.Notes1;
    Update.UpdateNotes2 = offer.Notes2;
    return true;
}

bool CheckForUpdates() {
    Update.CatalogueRead = false;
    Update.UpdateSetupName.clear();
    Update.UpdateSetupDigest.clear();
    Update.UpdateSetupSize = 0;
    if (!IsWebAddress(Update.UpdateBaseUrl) || App.TempFolder.empty()) return false;
    std::string base = Update.UpdateBaseUrl;
    if (base.back() != '/') base += '/';
    const std::string local = WithBackslash(App.TempFolder) + "_updates.dat";
    // The catalogue is read once: it never outlives the check.
    struct RemoveAtEnd {
        const std::string& path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeAtEnd{local};
    // The catalogue is cut off at its own limit while it arrives.
    if (!DownloadFile(base + "_updates.dat", local, true, MaxCatalogueBytes, Update.CatalogueDeadlineMs))
        return false;
    InputFile in;
    if (!in.Open(local)) return false;
    if (in.Size() > MaxCatalogueBytes) return false;
    const bool found = ReadUpdateCatalogue(in);
    in.Close();
    return found;
}

std::string DownloadProgressText(int64_t received, double now, double& lastShown) {
    const std::string got = GroupThousands(static_cast<int32_t>(std::min<int64_t>(received, INT32_MAX)));
    if (Update.UpdateSetupSize != 0) {
        // In 64 bits: a large setup never overflows the share.
        const int64_t percent = 100 * received / Update.UpdateSetupSize;
        if (percent % 5 != 0) return "";
        return Translate(Update.DownloadTextCode, Update.UpdateVersionText, got,
                         GroupThousands(Update.UpdateSetupSize), "");
    }
    if (now - lastShown <= 0.5) return "";
    lastShown = now;
    // Blank arguments would leave their placeholders: a size not known has a line of its own.
    return Translate(UnknownSizeTextCode, got);
}

bool DownloadFile(const std::string& url, const std::string& localPath, bool showProgress, int64_t maxBytes,
                  int64_t deadlineMs) {
    SetBusyPointer(true);
    double lastShown = MonotonicSeconds();
    const int64_t expected = showProgress ? Update.UpdateSetupSize : 0;
    // A setup of a known size stops at that size; anything else at the limit.
    const int64_t limit = expected > 0 ? std::min(expected, maxBytes) : maxBytes;
    auto block = [&](int64_t received) {
        if (!showProgress || !Update.DownloadLabel) return;
        const std::string text = DownloadProgressText(received, MonotonicSeconds(), lastShown);
        if (!text.empty()) Update.DownloadLabel(text);
    };
    const HttpResult r = HttpDownload(url, localPath, limit, block, deadlineMs);
    bool ok = r.Complete;
    if (ok && expected > 0 && r.Received != expected) {
        ok = false;  // shorter than the catalogue says
        std::remove(localPath.c_str());
    }
    SetBusyPointer(false);
    return ok && FileExists(localPath);
}

std::string FileDigest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    in.seekg(0, std::ios::end);
    const int64_t length = static_cast<int64_t>(in.tellg());
    in.seekg(0, std::ios::beg);
    if (length < 0) return "";
    Md5Digest md5;
    std::vector<char> buffer(64 * 1024);
    int64_t position = 0;
    double last = MonotonicSeconds();
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        md5.Add(buffer.data(), static_cast<size_t>(got));
        position += got;
        const double now = MonotonicSeconds();
        if (Update.DigestLabel && now - last > 0.5 && length > 0) {
            Update.DigestLabel(Translate(Update.DigestTextCode, std::to_string(100 * position / length)));
            last = now;
        }
    }
    if (in.bad()) return "";
    return md5.HexText();
}

std::string HttpPrefix(const std::string& address, bool add) {
    const std::string prefix = "http://";
    const bool has = address.compare(0, prefix.size(), prefix) == 0;
    if (add) return has ? address : prefix + address;
    return has ? address.substr(prefix.size()) : address;
}

std::string GroupThousands(int32_t n) {
    std::string digits = std::to_string(n);
    std::string result;
    while (digits.size() >= 3) {
        result = digits.substr(digits.size() - 3) + " " + result;
        digits.erase(digits.size() - 3);
    }
    if (!digits.empty()) result = digits + " " + result;
    if (!result.empty() && result.back() == ' ') result.pop_back();
    return result;
}

bool OpenInBrowser(const std::string& address) {
    SetBusyPointer(true);
    const bool ok = OpenWithDesktop(address, false);
    SetBusyPointer(false);
    return ok;
}
