#include "platform/safe_save.h"

#include <cerrno>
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

// Follows a chain of symbolic links to the file they finally name (which
// need not exist yet). Empty when the chain loops or cannot be read.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return {};
        std::string dest(buf, static_cast<size_t>(n));
        if (dest[0] != '/') dest = FolderOf(path) + "/" + dest;
        path = dest;
    }
    return {};
}

// A name nobody can guess beside the target, hidden from folder listings.
std::string RandomTempPath(const std::string& folder, const std::string& name) {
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
    return (folder == "/" ? std::string() : folder) + "/." + stem + "." + suffix + ".tmp";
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

bool SafeSaveFile::Open(const std::string& path) {
    Discard();
    target_ = ResolveLinks(path);
    if (target_.empty() || NameOf(target_).empty()) return false;
    folder_ = FolderOf(target_);

    struct stat st {};
    targetExisted_ = ::stat(target_.c_str(), &st) == 0;
    if (targetExisted_) {
        // Only a plain file is ever replaced; a folder or a device is not ours to swap.
        if (!S_ISREG(st.st_mode)) return false;
        targetMode_ = st.st_mode & 07777;
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
    } else {
        targetMode_ = 0666 & ~CurrentUmask();
    }

    int fd = -1;
    tempPath_.clear();
    // An unnamed file in the folder: nothing is left behind if the program dies
    // before the save completes. It gets a name only at the very end.
    if (::access("/proc/self/fd", X_OK) == 0)
        fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            tempPath_ = RandomTempPath(folder_, NameOf(target_));
            fd = ::open(tempPath_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            tempPath_.clear();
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
        return false;
    }
    return true;
}

bool SafeSaveFile::Commit() {
    if (!file_) return false;
    std::FILE* f = file_;
    file_ = nullptr;
    const int fd = ::fileno(f);
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    ok = ok && ::fsync(fd) == 0;
    std::string procLink;
    if (ok && tempPath_.empty()) {
        // Give the unnamed file a fresh name beside the target; linkat refuses
        // a name that exists, so a planted file or link is never reused.
        procLink = "/proc/self/fd/" + std::to_string(fd);
        ok = false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = RandomTempPath(folder_, NameOf(target_));
            if (::linkat(AT_FDCWD, procLink.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempPath_ = name;
                ok = true;
                break;
            }
            if (errno != EEXIST) break;
        }
    }
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tempPath_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    SyncFolder(folder_);
    return true;
}

void SafeSaveFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool SaveFileSafely(const std::string& path, const std::string& bytes) {
    SafeSaveFile out;
    if (!out.Open(path)) return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) {
        out.Discard();
        return false;
    }
    return out.Commit();
}
