#include "platform/safe_save.h"

#include <cerrno>
#include <dirent.h>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ansi_text.h"

namespace {

// The folder part of a native path ("." for a bare name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SafeSaveRefusal LastRefusal = SafeSaveRefusal::None;
std::string LastRefused;

void Refuse(SafeSaveRefusal why, const std::string& path) {
    LastRefusal = why;
    LastRefused = why == SafeSaveRefusal::None ? std::string() : path;
}

SafeSaveSet* ActiveSet = nullptr;

// A save that fails: its reason, which the active set keeps when it is the
// set's first failure.
void Fail(SafeSaveRefusal why, const std::string& path) {
    Refuse(why, path);
    if (ActiveSet && ActiveSet->FailedWhy() == SafeSaveRefusal::None) ActiveSet->NoteFailure(why, path);
}

// ---- the journal of named temporaries ----
// Each name is noted (NUL-terminated: a name may hold a line feed) before the
// file is made, so a run killed at any point leaves no temporary unnoted.
// While no save or set is under way nothing is pending and the journal is
// emptied, so whatever it names at a start was left by a killed run.
std::string JournalPath;
int LiveSaves = 0;
bool JournalNoted = false;

void NoteTemporary(const std::string& path) {
    if (JournalPath.empty()) return;
    const int fd = ::open(JournalPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const std::string entry = path + '\0';
    (void)!::write(fd, entry.data(), entry.size());
    ::close(fd);
    JournalNoted = true;
}

void EmptyJournal() {
    const int fd = ::open(JournalPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) ::close(fd);
    JournalNoted = false;
}

void EmptyJournalWhenIdle() {
    if (LiveSaves == 0 && JournalNoted && !JournalPath.empty()) EmptyJournal();
}

// The kernel's rule for links (fs.protected_symlinks): in a sticky folder that
// everybody may write to, a link is followed only when it belongs to the
// follower or to the folder's owner. Another user's link there could point a
// save at any file the user may write.
bool MayFollowLink(const std::string& link, const struct stat& linkSt) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!shared) return true;
    return linkSt.st_uid == ::geteuid() || linkSt.st_uid == folder.st_uid;
}

// Follows a chain of symbolic links to the file they finally name (which
// need not exist yet). Empty when the chain loops, cannot be read or holds a
// link the kernel would not follow; why says which.
std::string ResolveLinks(std::string path, SafeSaveRefusal& why) {
    why = SafeSaveRefusal::None;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (!MayFollowLink(path, st)) {
            why = SafeSaveRefusal::UnsafeLink;
            return {};
        }
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) {
            why = SafeSaveRefusal::BadLink;
            return {};
        }
        std::string dest(buf, static_cast<size_t>(n));
        if (dest[0] != '/') dest = FolderOf(path) + "/" + dest;
        path = dest;
    }
    why = SafeSaveRefusal::BadLink;
    return {};
}

// The checks every save makes before it writes: the resolved target, its
// folder, and whether what stands at the name may be replaced.
bool CheckResolved(const std::string& path, std::string& target, SafeSaveRefusal& why) {
    target = ResolveLinks(path, why);
    if (target.empty()) return false;
    if (NameOf(target).empty()) {
        why = SafeSaveRefusal::NotAFile;
        return false;
    }
    struct stat folder {};
    const std::string folderPath = FolderOf(target);
    if (::stat(folderPath.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        why = SafeSaveRefusal::NoFolder;
        return false;
    }
    if (::access(folderPath.c_str(), W_OK | X_OK) != 0) {
        why = SafeSaveRefusal::NoPermission;
        return false;
    }
    struct stat st {};
    // Only a plain file is ever replaced; a folder or a device is not ours to swap.
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = SafeSaveRefusal::NotAFile;
        return false;
    }
    return true;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// ".NAME.<16 hex digits>.tmp" (a temporary) or ".old" (an old file's second
// name during a set's replace): the program's own naming.
bool IsOwnTemporaryName(const std::string& n) {
    if (n.size() < 1 + 1 + 1 + 16 + 4 || n[0] != '.') return false;
    const std::string suffix = n.substr(n.size() - 4);
    if (suffix != ".tmp" && suffix != ".old") return false;
    const size_t hex = n.size() - 4 - 16;
    if (n[hex - 1] != '.') return false;
    for (size_t i = hex; i < hex + 16; ++i)
        if (!IsHex(n[i])) return false;
    return true;
}

// The program's own temporaries of name in folder left by a save that was
// killed before it completed (where no unnamed file could be used): removed
// once they are a minute old, so that a save running now keeps its own.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = "." + name.substr(0, 200) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string n = entry->d_name;
        if (n.size() != prefix.size() + 16 + 4 || n.compare(0, prefix.size(), prefix) != 0 ||
            n.compare(n.size() - 4, 4, ".tmp") != 0)
            continue;
        bool hex = true;
        for (size_t i = prefix.size(); i < prefix.size() + 16; ++i) hex = hex && IsHex(n[i]);
        if (!hex) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime < 60) continue;
        ::unlinkat(::dirfd(dir), n.c_str(), 0);
    }
    ::closedir(dir);
}

// A name nobody can guess beside the target, hidden from folder listings.
std::string RandomTempPath(const std::string& folder, const std::string& name, const char* ending = ".tmp") {
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's generator the exclusive create still holds;
        // the name is only less surprising.
        static unsigned counter = 0;
        const unsigned long long v = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter ^
                                     static_cast<unsigned long long>(::time(nullptr));
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    static const char hex[] = "0123456789abcdef";
    std::string suffix;
    for (unsigned char b : bytes) {
        suffix += hex[b >> 4];
        suffix += hex[b & 15];
    }
    // Keep within the usual 255-byte limit of one name.
    const std::string stem = name.substr(0, 200);
    return (folder == "/" ? std::string() : folder) + "/." + stem + "." + suffix + ending;
}

mode_t CurrentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has happened
    ::close(fd);
}

}  // namespace

SafeSaveCalls::SafeSaveCalls()
    : Link([](const char* from, const char* to) { return ::link(from, to); }),
      Rename([](const char* from, const char* to) { return std::rename(from, to); }) {}

SafeSaveCalls SaveCalls;

bool CheckSaveTarget(const std::string& path, SafeSaveRefusal* why) {
    std::string target;
    SafeSaveRefusal found = SafeSaveRefusal::None;
    const bool ok = CheckResolved(path, target, found);
    Refuse(found, path);
    if (why) *why = found;
    return ok;
}

SafeSaveRefusal LastSaveRefusal() { return LastRefusal; }

std::string LastRefusedPath() { return LastRefused; }

SafeSaveRefusal RefusalOfError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return SafeSaveRefusal::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return SafeSaveRefusal::NoPermission;
        case ENOENT:
        case ENOTDIR:
            return SafeSaveRefusal::NoFolder;
        case EISDIR:
            return SafeSaveRefusal::NotAFile;
        case ELOOP:
            return SafeSaveRefusal::BadLink;
        default:
            return SafeSaveRefusal::WriteFailed;
    }
}

void SetSaveJournal(const std::string& path) {
    JournalPath = path;
    JournalNoted = false;
}

void RemoveLeftTemporaries() {
    if (JournalPath.empty() || LiveSaves > 0) return;
    const int fd = ::open(JournalPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    std::string names;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) names.append(buf, static_cast<size_t>(n));
    ::close(fd);
    for (size_t start = 0, end; (end = names.find('\0', start)) != std::string::npos; start = end + 1) {
        const std::string path = names.substr(start, end - start);
        if (!IsOwnTemporaryName(NameOf(path))) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlink(path.c_str());
    }
    if (!names.empty()) EmptyJournal();
}

void SafeSaveFile::NoteWriteError(int error) const { Fail(RefusalOfError(error), path_); }

bool SafeSaveFile::Open(const std::string& path) {
    Discard();
    path_ = path;
    SafeSaveRefusal found = SafeSaveRefusal::None;
    const bool usable = CheckResolved(path, target_, found);
    if (!usable) {
        Fail(found, path);
        return false;
    }
    Refuse(SafeSaveRefusal::None, path);
    folder_ = FolderOf(target_);

    struct stat st {};
    targetExisted_ = ::stat(target_.c_str(), &st) == 0;
    if (targetExisted_) {
        targetMode_ = st.st_mode & 07777;
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
    } else {
        targetMode_ = 0666 & ~CurrentUmask();
    }
    RemoveStaleTemporaries(folder_, NameOf(target_));

    int fd = -1;
    tempPath_.clear();
    // An unnamed file in the folder: nothing is left behind if the program dies
    // before the save completes. It gets a name only at the very end.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        int error = 0;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tempPath_ = RandomTempPath(folder_, NameOf(target_));
            NoteTemporary(tempPath_);
            fd = ::open(tempPath_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
            error = errno;
            if (fd < 0 && error != EEXIST) break;
        }
        if (fd < 0) {
            tempPath_.clear();
            Fail(RefusalOfError(error), path);
            EmptyJournalWhenIdle();
            return false;
        }
    }
    if (targetExisted_ && (targetUid_ != ::geteuid() || targetGid_ != ::getegid()))
        (void)!::fchown(fd, targetUid_, targetGid_);  // allowed only to the owner's peers; then the mode still holds
    ::fchmod(fd, targetMode_);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
        tempPath_.clear();
        Fail(SafeSaveRefusal::WriteFailed, path);
        EmptyJournalWhenIdle();
        return false;
    }
    live_ = true;
    ++LiveSaves;
    return true;
}

void SafeSaveFile::Finish() {
    if (!live_) return;
    live_ = false;
    --LiveSaves;
    EmptyJournalWhenIdle();
}

bool SafeSaveFile::Commit() {
    if (!file_) return false;
    std::FILE* f = file_;
    file_ = nullptr;
    const int fd = ::fileno(f);
    int error = 0;
    // The first failure's error number is the reason the save gives.
    auto step = [&error](bool done) {
        if (!done && error == 0) error = errno != 0 ? errno : EIO;
        return done;
    };
    errno = 0;
    bool ok = step(std::fflush(f) == 0) && step(!std::ferror(f));
    ok = ok && step(::fsync(fd) == 0);
    std::string procLink;
    if (ok && tempPath_.empty()) {
        // Give the unnamed file a fresh name beside the target; linkat refuses
        // a name that exists, so a planted file or link is never reused.
        procLink = "/proc/self/fd/" + std::to_string(fd);
        ok = false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = RandomTempPath(folder_, NameOf(target_));
            NoteTemporary(name);
            if (::linkat(AT_FDCWD, procLink.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempPath_ = name;
                ok = true;
                break;
            }
            if (errno != EEXIST) {
                step(false);
                break;
            }
        }
    }
    ok = step(std::fclose(f) == 0) && ok;
    if (ok && ActiveSet) {
        // The set puts it in place together with the others.
        ActiveSet->entries_.push_back({tempPath_, target_, folder_, path_});
        tempPath_.clear();
        Finish();
        return true;
    }
    if (ok) ok = step(std::rename(tempPath_.c_str(), target_.c_str()) == 0);
    if (!ok) {
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
        tempPath_.clear();
        // A write that failed before has named its reason already.
        if (LastRefusal == SafeSaveRefusal::None || LastRefused != path_) Fail(RefusalOfError(error), path_);
        Finish();
        return false;
    }
    tempPath_.clear();
    SyncFolder(folder_);
    Finish();
    return true;
}

void SafeSaveFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
    Finish();
}

SafeSaveSet::SafeSaveSet() : previous_(ActiveSet) {
    // Temporaries a killed run left go first, while nothing of this run is pending.
    RemoveLeftTemporaries();
    ActiveSet = this;
    ++LiveSaves;
}

SafeSaveSet::~SafeSaveSet() {
    Discard();
    Release();
    --LiveSaves;
    EmptyJournalWhenIdle();
}

void SafeSaveSet::Release() {
    if (!active_) return;
    active_ = false;
    if (ActiveSet == this) ActiveSet = previous_;
}

void SafeSaveSet::Discard() {
    for (const Entry& e : entries_) ::unlink(e.temp.c_str());
    entries_.clear();
}

bool SafeSaveSet::Replace() {
    Release();
    newFiles_.clear();
    keptCopies_.clear();
    // Each old file is kept under a second name until all are replaced, so a
    // rename that fails part way can put the old set back. Where the file
    // system has no hard links the old file has no second name: a failure
    // then leaves the files already renamed new, and says which.
    std::vector<std::string> kept(entries_.size());
    std::vector<bool> existed(entries_.size(), false);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        struct stat st {};
        if (::lstat(e.target.c_str(), &st) != 0) continue;
        existed[i] = true;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = RandomTempPath(e.folder, NameOf(e.target), ".old");
            NoteTemporary(name);
            if (SaveCalls.Link(e.target.c_str(), name.c_str()) == 0) {
                kept[i] = name;
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    size_t done = 0;
    for (; done < entries_.size(); ++done)
        if (SaveCalls.Rename(entries_[done].temp.c_str(), entries_[done].target.c_str()) != 0) break;
    const bool ok = done == entries_.size();
    if (!ok) {
        if (failedWhy_ == SafeSaveRefusal::None) NoteFailure(RefusalOfError(errno), entries_[done].path);
        for (size_t i = 0; i < done; ++i) {
            const Entry& e = entries_[i];
            if (!existed[i]) {
                if (::unlink(e.target.c_str()) != 0 && errno != ENOENT) newFiles_.push_back(e.path);
            } else if (kept[i].empty()) {
                newFiles_.push_back(e.path);
            } else if (SaveCalls.Rename(kept[i].c_str(), e.target.c_str()) == 0) {
                kept[i].clear();
            } else {
                // The old content stays under its second name: the only copy left.
                newFiles_.push_back(e.path);
                keptCopies_.emplace_back(e.path, kept[i]);
                kept[i].clear();
            }
        }
        for (size_t i = done; i < entries_.size(); ++i) ::unlink(entries_[i].temp.c_str());
    }
    for (const std::string& k : kept)
        if (!k.empty()) ::unlink(k.c_str());
    for (const Entry& e : entries_) SyncFolder(e.folder);
    entries_.clear();
    return ok;
}

bool SaveFileSafely(const std::string& path, const std::string& bytes) {
    SafeSaveFile out;
    if (!out.Open(path)) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) {
        out.NoteWriteError(errno);
        out.Discard();
        return false;
    }
    return out.Commit();
}
