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
//   removed by the next save of that target; every named temporary is noted
//   in a journal while it exists, so that those a killed run left anywhere are
//   removed by the next start or set that finds the journal;
// - the replaced file's permission bits (and owner, where allowed) carry over;
//   a new file gets the usual 0666 less the umask;
// - the data is flushed and synced before the rename, the folder after it;
// - on any failure the temporary is removed.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Why a target cannot be saved.
enum class SafeSaveRefusal {
    None,
    UnsafeLink,  // a link another user planted in a shared (sticky, world-writable) folder
    BadLink,     // a chain of links that loops or cannot be read
    NotAFile,    // a folder, a device or another non-file stands at the name
    NoFolder,    // the folder is missing
    NoPermission,  // the folder (or the file system) may not be written by the user
    DiskFull,    // no space left for the new content
    WriteFailed,  // any other failure of the system while the file was written
};

// Checks that path could be replaced, without touching anything; the reason
// of a refusal goes to why when given.
bool CheckSaveTarget(const std::string& path, SafeSaveRefusal* why = nullptr);
// The reason the last CheckSaveTarget or save refused or failed (its Open,
// a write noted by NoteWriteError, its Commit), or None when it went through.
SafeSaveRefusal LastSaveRefusal();
// The path that refusal was about, as given to the check or save ("" with None).
std::string LastRefusedPath();
// The reason a failure of the C library (an errno value) gives.
SafeSaveRefusal RefusalOfError(int error);

// The journal of named temporaries: a file in the user's private folder. ""
// (the default) keeps none.
void SetSaveJournal(const std::string& path);
// Removes the temporaries and kept copies the journal names, the user's own
// files of the program's naming only (left by a run that was killed before
// its saves completed), and empties it. A set that starts while no other save
// is under way does the same.
void RemoveLeftTemporaries();

// The file system calls of a set's replace, which tests replace to fail them
// part way; the C library's link and rename by default.
struct SafeSaveCalls {
    std::function<int(const char* from, const char* to)> Link;
    std::function<int(const char* from, const char* to)> Rename;
    SafeSaveCalls();
};
extern SafeSaveCalls SaveCalls;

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
    // A write to Stream() failed with error (an errno value): the reason of
    // the failure, for LastSaveRefusal.
    void NoteWriteError(int error) const;
    // Completes the save: flush, sync, permissions, rename. False when any
    // step fails; the target is then unchanged and the temporary gone.
    bool Commit();
    // Drops the new content; the target is unchanged.
    void Discard();

private:
    void Finish();
    std::FILE* file_ = nullptr;
    std::string path_;       // the path as given to Open
    std::string folder_;     // the folder of the resolved target (native bytes)
    std::string target_;     // the resolved target (native bytes)
    std::string tempPath_;   // the named temporary, when it has a name
    bool live_ = false;      // counted among the saves under way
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
// get their old content back from a second name each old file is given
// first; what cannot be put back is reported.
class SafeSaveSet {
public:
    SafeSaveSet();
    SafeSaveSet(const SafeSaveSet&) = delete;
    SafeSaveSet& operator=(const SafeSaveSet&) = delete;
    ~SafeSaveSet();
    // Puts every finished file in its target's place; false when that fails,
    // and then every file is as it was except those NewFiles names. The set
    // is no longer active afterwards.
    bool Replace();
    // Removes every finished temporary; no target changes.
    void Discard();
    size_t Size() const { return entries_.size(); }
    // After a failed Replace: the members (as their saves were given them)
    // that hold the new content all the same, because their old content had
    // no second name (a file system without hard links) or could not be put
    // back, or a new member could not be removed again.
    const std::vector<std::string>& NewFiles() const { return newFiles_; }
    // Of those, the members whose old content could not be put back, each
    // with the name it is kept under beside it (never removed by the program).
    const std::vector<std::pair<std::string, std::string>>& KeptCopies() const { return keptCopies_; }
    // The first member that failed, to be written or put in place, and why;
    // None and "" while none has.
    SafeSaveRefusal FailedWhy() const { return failedWhy_; }
    const std::string& FailedPath() const { return failedPath_; }
    void NoteFailure(SafeSaveRefusal why, const std::string& path) {
        failedWhy_ = why;
        failedPath_ = path;
    }

private:
    friend class SafeSaveFile;
    struct Entry {
        std::string temp, target, folder, path;
    };
    void Release();
    std::vector<Entry> entries_;
    std::vector<std::string> newFiles_;
    std::vector<std::pair<std::string, std::string>> keptCopies_;
    SafeSaveRefusal failedWhy_ = SafeSaveRefusal::None;
    std::string failedPath_;
    SafeSaveSet* previous_ = nullptr;
    bool active_ = true;
};

// Replaces path with bytes through SafeSaveFile; false when that fails.
bool SaveFileSafely(const std::string& path, const std::string& bytes);
