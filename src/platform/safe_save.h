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
//   pointing where it did, and its final target gets the new content; a link
//   is followed only where the kernel itself would follow it (not one that
//   sits in a sticky world-writable folder and belongs to neither the user nor
//   the folder's owner: that is refused);
// - the program's own temporaries of the target that an earlier, killed save
//   left behind (".NAME.<hex>.tmp", the user's, older than a minute) are
//   removed by the next save of that target;
// - the replaced file's permission bits (and owner, where allowed) carry over;
//   a new file gets the usual 0666 less the umask;
// - the data is flushed and synced before the rename, the folder after it;
// - on any failure the temporary is removed.
#include <cstdio>
#include <string>
#include <vector>

// Why a target cannot be saved.
enum class SafeSaveRefusal {
    None,
    UnsafeLink,  // a link another user planted in a shared (sticky, world-writable) folder
    BadLink,     // a chain of links that loops or cannot be read
    NotAFile,    // a folder, a device or another non-file stands at the name
    NoFolder,    // the folder is missing or cannot be written
};

// Checks that path could be replaced, without touching anything; the reason
// of a refusal goes to why when given.
bool CheckSaveTarget(const std::string& path, SafeSaveRefusal* why = nullptr);
// The reason the last SafeSaveFile::Open or CheckSaveTarget refused, or None.
SafeSaveRefusal LastSaveRefusal();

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

// A set of files replaced as one unit (a machine file with its companions and
// picture). While a set is active (the most recent one alive), every
// SafeSaveFile that completes keeps its finished temporary beside the target
// instead of renaming it; Replace then renames them all. When any member
// fails, Discard (or the set's end) removes the temporaries and every old file
// stays as it was. Should a rename fail part way, the files already replaced
// get their old content back.
class SafeSaveSet {
public:
    SafeSaveSet();
    SafeSaveSet(const SafeSaveSet&) = delete;
    SafeSaveSet& operator=(const SafeSaveSet&) = delete;
    ~SafeSaveSet();
    // Puts every finished file in its target's place; false (and nothing
    // replaced) when that fails. The set is no longer active afterwards.
    bool Replace();
    // Removes every finished temporary; no target changes.
    void Discard();
    size_t Size() const { return entries_.size(); }

private:
    friend class SafeSaveFile;
    struct Entry {
        std::string temp, target, folder;
    };
    void Release();
    std::vector<Entry> entries_;
    SafeSaveSet* previous_ = nullptr;
    bool active_ = true;
};

// Replaces path with bytes through SafeSaveFile; false when that fails.
bool SaveFileSafely(const std::string& path, const std::string& bytes);
