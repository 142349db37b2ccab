#pragma once
// The one way the program replaces a file on disk.
//
// A save writes a temporary file in the target's own folder and puts it in
// the target's place only once it is complete and synced, so a failed or
// interrupted save leaves the old file as it was:
// - the temporary is created exclusively (an unnamed file where the file
//   system allows, else a fresh random name opened with O_EXCL | O_NOFOLLOW),
//   so a link planted beside the target is never followed;
// - a target that is a symbolic link is resolved first: the link keeps
//   pointing where it did, and its final target gets the new content;
// - the replaced file's permission bits (and owner, where allowed) carry over;
//   a new file gets the usual 0666 less the umask;
// - the data is flushed and synced before the rename, the folder after it;
// - on any failure the temporary is removed.
#include <cstdio>
#include <string>

class SafeSaveFile {
public:
    SafeSaveFile() = default;
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;
    ~SafeSaveFile() { Discard(); }

    // Prepares the replacement of path (a path as the core keeps it). False
    // when the target cannot be replaced: its folder is missing or not
    // writable, or it names something other than a regular file.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // The stream to write the new content to (binary, positioned at 0).
    std::FILE* Stream() const { return file_; }
    // Completes the save: flush, sync, permissions, rename. False when any
    // step fails; the target is then unchanged and the temporary gone.
    bool Commit();
    // Drops the new content; the target is unchanged.
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string folder_;     // the folder of the resolved target (native bytes)
    std::string target_;     // the resolved target (native bytes)
    std::string tempPath_;   // the named temporary, when it has a name
    bool targetExisted_ = false;
    unsigned targetMode_ = 0;
    unsigned targetUid_ = 0;
    unsigned targetGid_ = 0;
};

// Replaces path with bytes through SafeSaveFile; false when that fails.
bool SaveFileSafely(const std::string& path, const std::string& bytes);
