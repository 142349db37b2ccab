#pragma once
// HTTP downloads, the MD5 digest and the desktop's opener, behind Qt-free
// interfaces.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The outcome of one download.
struct HttpResult {
    bool Complete = false;       // status 200 and every announced byte arrived, file written
    int Status = 0;              // HTTP status, 0 when none came
    int64_t Received = 0;        // bytes written to the file
    int64_t AnnouncedLength = -1;  // Content-Length, -1 when the server gave none
    std::string Error;           // why it is not complete (for the programmer; never shown raw)
};

// Fetches url (http or https only, never from a cache) into localPath, which
// is created new (an existing file of that name is deleted first) with
// owner-only permissions. block is called after every block of at most 1,024
// bytes with the total received; the window events run meanwhile (user input
// deferred inside a timer tick). maxBytes > 0 ends the download as failed once
// more bytes arrive, or at once when the server announces more; the bytes
// waiting in memory stay bounded meanwhile. A server silent for 30 s ends the
// download; deadlineMs > 0 ends it, failed, that long after it began however
// the bytes trickle in. An incomplete file is deleted.
HttpResult HttpDownload(const std::string& url, const std::string& localPath, int64_t maxBytes,
                        const std::function<void(int64_t)>& block, int64_t deadlineMs = 0);
// Ends a running download (the program is closing); it then fails.
void AbortHttpDownload();
bool HttpDownloadRunning();

// MD5 of a byte stream (RFC 1321).
class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    void Add(const char* data, size_t size);
    // 32 upper-case hexadecimal characters, the 16 digest bytes in their standard order.
    std::string HexText();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Hands an address or a local file (a path, not a URL) to the desktop: the
// browser, the file manager or the default application. False when the
// desktop refuses. A test replaces it with its own stand-in.
extern std::function<bool(const std::string& target, bool isLocalPath)> DesktopOpener;
bool OpenWithDesktop(const std::string& target, bool isLocalPath);
