#pragma once
// Ways to make a file system refuse writes, for tests of what a save does
// then: a small tmpfs of its own, a read-only one, and a file-size limit.
#include <csignal>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "common/test_support.h"

// A small tmpfs of its own where the test may mount one (it is unmounted
// again when the fixture goes).
struct SmallTmpfs {
    std::string Dir;
    bool Mounted = false;
    explicit SmallTmpfs(const char* size) {
        Dir = testsupport::MakeTempDir() + "/mnt";
        ::mkdir(Dir.c_str(), 0755);
        Mounted = ::mount("tmpfs", Dir.c_str(), "tmpfs", 0, size) == 0;
    }
    bool RemountReadOnly(const char* size) {
        return ::mount("tmpfs", Dir.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, size) == 0;
    }
    ~SmallTmpfs() {
        if (Mounted) ::umount2(Dir.c_str(), MNT_DETACH);
    }
};

// Keeps any file this process writes below limit bytes while it lives; a
// write past it then fails with EFBIG instead of raising SIGXFSZ.
struct FileSizeLimit {
    rlimit Old{};
    explicit FileSizeLimit(rlim_t limit) {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &Old);
        rlimit r = Old;
        r.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &Old); }
};
