// A set of files replaced as one: what a rename that fails part way leaves,
// what a killed export leaves and who removes it, and the reason a failed
// save names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/file_limits.h"
#include "common/test_support.h"
#include "platform/safe_save.h"
#include "services/byte_files.h"

using std::string;
using testsupport::FolderNames;

namespace {

bool Ends(const char* text, const string& ending) {
    const size_t n = std::strlen(text);
    return n >= ending.size() && std::strcmp(text + n - ending.size(), ending.c_str()) == 0;
}

// Puts the set's file system calls and the journal back whatever a test did.
struct SeamGuard {
    ~SeamGuard() {
        SaveCalls = SafeSaveCalls{};
        SetSaveJournal("");
    }
};

// The renames of the set counted; rename number failAt (from 1) of a
// temporary over its target fails with error, and so does every rename that
// puts an old file back over a target ending in failBack.
struct FailingRenames {
    int count = 0;
    int failAt = 0;
    int error = EIO;
    string failBack;
    void Install() {
        SaveCalls.Rename = [this](const char* from, const char* to) {
            if (Ends(from, ".old")) {
                if (!failBack.empty() && Ends(to, failBack)) {
                    errno = EIO;
                    return -1;
                }
            } else if (++count == failAt) {
                errno = error;
                return -1;
            }
            return std::rename(from, to);
        };
    }
};

// A folder with the members names (those in absent left out) holding "old
// NAME"; the members are then saved as one set with "new NAME".
struct SetFolder {
    string Dir = testsupport::MakeTempDir();
    std::vector<string> Names;
    std::set<string> Absent;
    SetFolder(std::vector<string> names, std::set<string> absent) : Names(std::move(names)), Absent(std::move(absent)) {
        for (const string& n : Names)
            if (!Absent.count(n)) testsupport::WriteAll(Dir + "/" + n, "old " + n);
    }
    string Path(const string& n) const { return Dir + "/" + n; }
    // Saves every member in one set and replaces it; Replace's result.
    bool SaveAll(SafeSaveSet& set) const {
        for (const string& n : Names)
            if (!SaveFileSafely(Path(n), "new " + n)) return false;
        return set.Replace();
    }
    std::set<string> OldNames() const {
        std::set<string> names;
        for (const string& n : Names)
            if (!Absent.count(n)) names.insert(n);
        return names;
    }
};

}  // namespace

TEST(SafeSaveSet, ARenameThatFailsPartWayPutsTheOldSetBackAndRemovesTheNewMembers) {
    SeamGuard guard;
    // The fourth and fifth members are new; the rename of member k fails.
    for (int failAt = 2; failAt <= 5; ++failAt) {
        SCOPED_TRACE(failAt);
        const SetFolder f({"a.dst", "a.edr", "a.rgb", "a.txt", "a.bmp"}, {"a.txt", "a.bmp"});
        FailingRenames renames;
        renames.failAt = failAt;
        renames.error = ENOSPC;
        renames.Install();
        SafeSaveSet set;
        EXPECT_FALSE(f.SaveAll(set));
        for (const string& n : f.OldNames()) EXPECT_EQ(testsupport::ReadAll(f.Path(n)), "old " + n) << n;
        // No new member, temporary or second name is left behind.
        EXPECT_EQ(FolderNames(f.Dir), f.OldNames());
        EXPECT_TRUE(set.NewFiles().empty());
        EXPECT_TRUE(set.KeptCopies().empty());
        EXPECT_EQ(set.FailedWhy(), SafeSaveRefusal::DiskFull);
        EXPECT_EQ(set.FailedPath(), f.Path(f.Names[static_cast<size_t>(failAt - 1)]));
    }
}

TEST(SafeSaveSet, WithoutHardLinksAFailedRenameNamesTheFilesLeftNew) {
    SeamGuard guard;
    // A file system without hard links: no old file gets a second name.
    SaveCalls.Link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    const SetFolder f({"a.dst", "a.edr", "a.rgb", "a.txt"}, {"a.edr"});
    FailingRenames renames;
    renames.failAt = 3;
    renames.Install();
    SafeSaveSet set;
    EXPECT_FALSE(f.SaveAll(set));
    // a.dst was replaced and has nothing to come back from; a.edr was new and goes.
    EXPECT_EQ(set.NewFiles(), std::vector<string>{f.Path("a.dst")});
    EXPECT_EQ(testsupport::ReadAll(f.Path("a.dst")), "new a.dst");
    EXPECT_EQ(testsupport::ReadAll(f.Path("a.rgb")), "old a.rgb");
    EXPECT_EQ(testsupport::ReadAll(f.Path("a.txt")), "old a.txt");
    EXPECT_EQ(FolderNames(f.Dir), f.OldNames());
}

TEST(SafeSaveSet, AnOldFileThatCannotBePutBackKeepsItsCopyAndSaysWhere) {
    SeamGuard guard;
    const SetFolder f({"a.dst", "a.edr", "a.rgb"}, {});
    FailingRenames renames;
    renames.failAt = 3;
    renames.failBack = "/a.dst";
    renames.Install();
    SafeSaveSet set;
    EXPECT_FALSE(f.SaveAll(set));
    ASSERT_EQ(set.KeptCopies().size(), 1u);
    EXPECT_EQ(set.KeptCopies()[0].first, f.Path("a.dst"));
    const string copy = set.KeptCopies()[0].second;
    EXPECT_EQ(testsupport::ReadAll(copy), "old a.dst");
    EXPECT_EQ(set.NewFiles(), std::vector<string>{f.Path("a.dst")});
    EXPECT_EQ(testsupport::ReadAll(f.Path("a.edr")), "old a.edr");  // put back
    EXPECT_EQ(testsupport::ReadAll(f.Path("a.rgb")), "old a.rgb");  // never replaced
    // A later save of the same file, however much later, leaves the copy alone.
    const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), old, 0), 0);
    SaveCalls = SafeSaveCalls{};
    ASSERT_TRUE(SaveFileSafely(f.Path("a.dst"), "newer"));
    EXPECT_EQ(testsupport::ReadAll(copy), "old a.dst");
}

namespace {

// Runs body in a child process that dies at its end without any clean-up of
// its own, as a killed program does.
void RunAndDie(const std::function<void()>& body) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

// The names in dir that are neither of names.
std::set<string> Others(const string& dir, const std::set<string>& names) {
    std::set<string> others;
    for (const string& n : FolderNames(dir))
        if (!names.count(n)) others.insert(n);
    return others;
}

}  // namespace

TEST(SafeSaveSet, TemporariesAKilledExportLeftAreRemovedByTheNextStartOrSet) {
    SeamGuard guard;
    const string privateDir = testsupport::MakeTempDir();
    const string journal = privateDir + "/SaveSet.log";
    struct Case {
        const char* what;
        bool killedInReplace;  // else while its members were written
        bool nextIsStart;      // else the next export's set finds them
    };
    const Case cases[] = {
        {"killed while writing, then a start", false, true},
        {"killed while writing, then the next export", false, false},
        {"killed while replacing, then a start", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SetFolder f({"a.dst", "a.edr", "a.rgb", "a.txt"}, {"a.txt"});
        const std::set<string> all(f.Names.begin(), f.Names.end());
        RunAndDie([&] {
            SetSaveJournal(journal);
            int renames = 0;
            if (c.killedInReplace) {
                SaveCalls.Rename = [&renames](const char* from, const char* to) {
                    if (++renames == 2) ::_exit(0);
                    return std::rename(from, to);
                };
            }
            SafeSaveSet set;
            for (const string& n : f.Names) SaveFileSafely(f.Path(n), "new " + n);
            if (c.killedInReplace) set.Replace();
            ::_exit(0);
        });
        ASSERT_FALSE(Others(f.Dir, all).empty()) << "the killed export left nothing to find";
        // Names the journal may hold that are not the program's to remove.
        const string foreign = f.Path(".a.dst.not-ours-at-all.tmp");
        testsupport::WriteAll(foreign, "someone else's");
        {
            std::FILE* j = std::fopen(journal.c_str(), "ab");
            ASSERT_NE(j, nullptr);
            std::fwrite(foreign.c_str(), 1, foreign.size() + 1, j);
            std::fclose(j);
        }

        SetSaveJournal(journal);
        if (c.nextIsStart) {
            RemoveLeftTemporaries();
        } else {
            SafeSaveSet next;
            ASSERT_TRUE(SaveFileSafely(f.Path("b.dst"), "next"));
            ASSERT_TRUE(next.Replace());
        }
        std::set<string> left{".a.dst.not-ours-at-all.tmp"};
        if (!c.nextIsStart) left.insert("b.dst");
        EXPECT_EQ(Others(f.Dir, all), left);
        EXPECT_EQ(testsupport::ReadAll(journal), "");
        SetSaveJournal("");
    }
}

TEST(SafeSaveSet, TheJournalHoldsNamesOnlyWhileSavesAreUnderWay) {
    SeamGuard guard;
    const string journal = testsupport::MakeTempDir() + "/SaveSet.log";
    SetSaveJournal(journal);
    const SetFolder f({"a.dst", "a.edr"}, {});
    {
        SafeSaveSet set;
        ASSERT_TRUE(SaveFileSafely(f.Path("a.dst"), "new"));
        EXPECT_NE(testsupport::ReadAll(journal).find("/.a.dst."), string::npos);
        ASSERT_TRUE(SaveFileSafely(f.Path("a.edr"), "new"));
        ASSERT_TRUE(set.Replace());
    }
    EXPECT_EQ(testsupport::ReadAll(journal), "");
    ASSERT_TRUE(SaveFileSafely(f.Path("a.dst"), "alone"));
    EXPECT_EQ(testsupport::ReadAll(journal), "");
}

TEST(SafeSave, AFailedSaveNamesItsReason) {
    const struct {
        int error;
        SafeSaveRefusal why;
    } errors[] = {
        {ENOSPC, SafeSaveRefusal::DiskFull},     {EDQUOT, SafeSaveRefusal::DiskFull},
        {EACCES, SafeSaveRefusal::NoPermission}, {EROFS, SafeSaveRefusal::NoPermission},
        {ENOENT, SafeSaveRefusal::NoFolder},     {EISDIR, SafeSaveRefusal::NotAFile},
        {EFBIG, SafeSaveRefusal::WriteFailed},   {EIO, SafeSaveRefusal::WriteFailed},
    };
    for (const auto& e : errors) EXPECT_EQ(RefusalOfError(e.error), e.why) << e.error;

    const string dir = testsupport::MakeTempDir();
    SafeSaveRefusal why = SafeSaveRefusal::None;
    EXPECT_FALSE(CheckSaveTarget(dir + "/gone/a.dst", &why));
    EXPECT_EQ(why, SafeSaveRefusal::NoFolder);
    EXPECT_EQ(LastRefusedPath(), dir + "/gone/a.dst");
    EXPECT_TRUE(CheckSaveTarget(dir + "/a.dst", &why));
    EXPECT_EQ(why, SafeSaveRefusal::None);
    EXPECT_EQ(LastRefusedPath(), "");

    // A write past a size limit: the writer's stream names it, and a set keeps it.
    {
        FileSizeLimit limit(16 * 1024);
        SafeSaveSet set;
        int16_t stage = 0;
        EXPECT_FALSE(RunFileWriter(dir + "/big.dst", stage, [] { OutFile.WriteBytes(string(64 * 1024, 'x')); }));
        EXPECT_EQ(LastSaveRefusal(), SafeSaveRefusal::WriteFailed);
        EXPECT_EQ(set.FailedWhy(), SafeSaveRefusal::WriteFailed);
        EXPECT_EQ(set.FailedPath(), dir + "/big.dst");
    }

    SmallTmpfs fs("size=64k");
    if (!fs.Mounted) GTEST_SKIP() << "no tmpfs can be mounted here: the full and the read-only disk are not tried";
    EXPECT_FALSE(SaveFileSafely(fs.Dir + "/full.dst", string(256 * 1024, 'x')));
    EXPECT_EQ(LastSaveRefusal(), SafeSaveRefusal::DiskFull);
    EXPECT_EQ(LastRefusedPath(), fs.Dir + "/full.dst");
    ASSERT_TRUE(fs.RemountReadOnly("size=64k"));
    EXPECT_FALSE(CheckSaveTarget(fs.Dir + "/a.dst", &why));
    EXPECT_EQ(why, SafeSaveRefusal::NoPermission);
}
