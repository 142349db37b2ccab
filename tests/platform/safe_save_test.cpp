/*
 * Runs real saves in temporary folders and then checks two things: the content of the target and
 * the list of names left beside it. Saves go through SaveFileSafely, through RunFileWriter with a
 * writer that fills OutFile, or through a SafeSaveFile or SafeSaveSet held by the test. The
 * failure tests share a pair of helpers: one puts down a known old file, the other demands that it
 * is still whole and alone. What needs a mount or a change of owner depends on the rights of the
 * user running the tests, so those parts fall back to another way or skip.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "common/file_limits.h"
#include "common/test_support.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "platform/safe_save.h"

using std::string;
using testsupport::FolderNames;

namespace {

unsigned ModeOf(const string& path) {
    // Starts zeroed, so a path that cannot be read gives mode 0, which equals none of the modes
    // expected below.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask keeps the permission, set-id and sticky bits and drops the file type, so the result
    // compares directly with a value given to chmod.
    return st.st_mode & 07777;
}

bool IsLink(const string& path) {
    struct stat st {};
    // lstat looks at the name itself; stat would follow the link and report its target's type. A
    // missing name gives false.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A folder holding one file "keep.ovn" with the content "old"; its path.
string OldFileIn(const string& dir) {
    // ExpectOnlyTheOldFile repeats this name and the content "old", so a change here must be made
    // there too.
    const string path = dir + "/keep.ovn";
    testsupport::WriteAll(path, "old");
    return path;
}

// The old file is whole, and nothing else lies beside it.
void ExpectOnlyTheOldFile(const string& dir) {
    EXPECT_EQ(testsupport::ReadAll(dir + "/keep.ovn"), "old");
    // The whole listing is compared, so a leftover temporary under whatever name shows up as a
    // second entry.
    EXPECT_EQ(FolderNames(dir), std::set<string>{"keep.ovn"});
}

}  // namespace

// The new content is shorter than the old on purpose: writing "new" over "old content" in place,
// without cutting the file, would leave "new content".
TEST(SafeSave, ReplacesWholeAndLeavesNothingBeside) {
    const string dir = testsupport::MakeTempDir();
    const string path = dir + "/a.ovn";
    testsupport::WriteAll(path, "old content");
    ASSERT_TRUE(SaveFileSafely(path, "new"));
    EXPECT_EQ(testsupport::ReadAll(path), "new");
    EXPECT_EQ(FolderNames(dir), std::set<string>{"a.ovn"});
    // An empty content is a valid file too.
    ASSERT_TRUE(SaveFileSafely(path, ""));
    // Asked separately because the content alone might not tell an empty file from a missing one.
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(testsupport::ReadAll(path), "");
}

TEST(SafeSave, PlantedLinksAtTheOldTemporaryNamesAreNeverFollowed) {
    const string dir = testsupport::MakeTempDir();
    const string victim = dir + "/victim";
    testsupport::WriteAll(victim, "precious");
    const string path = dir + "/x.ovn";
    // The names earlier saves used, each a link to a file that must not change.
    for (const char* suffix : {".part~", ".new", ".tmp", "~"})
        ASSERT_EQ(::symlink(victim.c_str(), (path + suffix).c_str()), 0);
    int16_t stage = -1;
    // The writer puts three bytes 'n' into the output. Had the save opened one of the planted
    // names and followed it, the victim would now read "nnn".
    ASSERT_TRUE(RunFileWriter(path, stage, [] { PutRepeatedByte(3, 'n'); }));
    EXPECT_EQ(testsupport::ReadAll(path), "nnn");
    EXPECT_FALSE(IsLink(path));
    EXPECT_EQ(testsupport::ReadAll(victim), "precious");
    for (const char* suffix : {".part~", ".new", ".tmp", "~"}) EXPECT_TRUE(IsLink(path + suffix)) << suffix;
    EXPECT_EQ(FolderNames(dir).size(), 6u);  // victim, x.ovn and the four links: no temporary left
}

TEST(SafeSave, ALinkKeepsPointingAtItsTargetWhichGetsTheNewContent) {
    const string dir = testsupport::MakeTempDir();
    ::mkdir((dir + "/real").c_str(), 0755);
    const string target = dir + "/real/design.ovn";
    testsupport::WriteAll(target, "old");
    // A chain: a relative link to an absolute one.
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/abs.ovn").c_str()), 0);
    // A relative link counts from the folder it lies in, not from the working directory: rel.ovn
    // leads to abs.ovn beside it, and that to real/design.ovn.
    ASSERT_EQ(::symlink("abs.ovn", (dir + "/rel.ovn").c_str()), 0);
    ASSERT_TRUE(SaveFileSafely(dir + "/rel.ovn", "new"));
    // A rename onto the name given would have put a plain file where the link was, so the chain
    // must be resolved before the target is replaced.
    EXPECT_TRUE(IsLink(dir + "/rel.ovn"));
    EXPECT_TRUE(IsLink(dir + "/abs.ovn"));
    EXPECT_EQ(testsupport::ReadAll(target), "new");
    EXPECT_EQ(FolderNames(dir + "/real"), std::set<string>{"design.ovn"});
    // A dangling link creates its target.
    ASSERT_EQ(::symlink("real/fresh.ovn", (dir + "/dangling.ovn").c_str()), 0);
    ASSERT_TRUE(SaveFileSafely(dir + "/dangling.ovn", "made"));
    EXPECT_TRUE(IsLink(dir + "/dangling.ovn"));
    EXPECT_EQ(testsupport::ReadAll(dir + "/real/fresh.ovn"), "made");
    // A loop of links is refused.
    ASSERT_EQ(::symlink("loop2", (dir + "/loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (dir + "/loop2").c_str()), 0);
    // The two links name each other, so following them has no end; the save has to give up and
    // return false.
    EXPECT_FALSE(SaveFileSafely(dir + "/loop1", "x"));
}

TEST(SafeSave, PermissionsOfTheReplacedFileAreKept) {
    const string dir = testsupport::MakeTempDir();
    // 0444 is among them because replacing a file by rename needs write permission on the folder,
    // not on the old file.
    for (unsigned mode : {0600u, 0640u, 0755u, 0444u}) {
        // to_string writes the mode in decimal, so 0600 gives the name "p384"; the names differ,
        // and each mode starts from a file of its own.
        const string path = dir + "/p" + std::to_string(mode);
        testsupport::WriteAll(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(SaveFileSafely(path, "new")) << mode;
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(testsupport::ReadAll(path), "new");
    }
    // A new file gets 0666 less the umask, as any other program's file would.
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(SaveFileSafely(dir + "/fresh", "x"));
    ::umask(mask);
    // 0666 without the bits of 027 is 0640: the group loses write, others lose read and write.
    EXPECT_EQ(ModeOf(dir + "/fresh"), 0640u);
}

TEST(SafeSave, SomethingOtherThanAPlainFileIsNotReplaced) {
    const string dir = testsupport::MakeTempDir();
    ::mkdir((dir + "/folder").c_str(), 0755);
    EXPECT_FALSE(SaveFileSafely(dir + "/folder", "x"));
    EXPECT_FALSE(SaveFileSafely(dir + "/missing/x", "x"));
    // Also shows that the failed save into "missing" did not create that folder.
    EXPECT_EQ(FolderNames(dir), std::set<string>{"folder"});
}

TEST(SafeSave, AReadOnlyFolderFailsAndKeepsTheOldFile) {
    SmallTmpfs fs("size=256k");
    string dir;
    if (fs.Mounted) {
        dir = fs.Dir;
        OldFileIn(dir);
        // The old file has to be written before this step, as nothing can be created on the file
        // system afterwards.
        ASSERT_TRUE(fs.RemountReadOnly("size=256k"));
    } else if (::geteuid() != 0) {
        // Without a mount, taking the write bits off the folder does the same for an ordinary
        // user. Root is not held back by permission bits, hence the skip in the last branch.
        dir = testsupport::MakeTempDir();
        OldFileIn(dir);
        ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    } else {
        GTEST_SKIP() << "root without mount rights: no folder is read-only to it";
    }
    int16_t stage = -1;
    EXPECT_FALSE(RunFileWriter(dir + "/keep.ovn", stage, [] { PutRepeatedByte(3, 'n'); }));
    // Stage 2 is what a writer reports when its save cannot begin, as here. The size-limit test
    // below expects 3, where the save begins and the writing fails. Starting from -1 shows that
    // the call set the value.
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(SaveFileSafely(dir + "/keep.ovn", "new"));
    ExpectOnlyTheOldFile(dir);
    if (!fs.Mounted) ::chmod(dir.c_str(), 0755);
}

TEST(SafeSave, AFullDiskFailsAndKeepsTheOldFile) {
    // 512 KiB is four times the 128 KiB file system and eight times the 64 KiB size limit below,
    // so it fits in neither.
    const string big(512 * 1024, 'n');
    SmallTmpfs fs("size=128k");
    if (fs.Mounted) {
        const string path = OldFileIn(fs.Dir);
        EXPECT_FALSE(SaveFileSafely(path, big));
        int16_t stage = -1;
        // The same failure by the second route: here the content passes through the writer's
        // stream instead of being handed over in one string.
        EXPECT_FALSE(RunFileWriter(path, stage, [&big] { OutFile.WriteBytes(big); }));
        ExpectOnlyTheOldFile(fs.Dir);
        // The space the failed saves took is free again.
        EXPECT_TRUE(SaveFileSafely(path, string(64 * 1024, 'y')));
    }
    // Where no file system can be mounted, a file-size limit fails the writes the same way.
    const string dir = testsupport::MakeTempDir();
    const string path = OldFileIn(dir);
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(SaveFileSafely(path, big));
        int16_t stage = -1;
        EXPECT_FALSE(RunFileWriter(path, stage, [&big] { OutFile.WriteBytes(big); }));
        EXPECT_EQ(stage, 3);
    }
    ExpectOnlyTheOldFile(dir);
}

TEST(SafeSave, DiscardedSaveLeavesTheOldFile) {
    const string dir = testsupport::MakeTempDir();
    const string path = OldFileIn(dir);
    {
        // The inner block ends the object's life before the folder is checked; its destructor has
        // to drop the half-written content.
        SafeSaveFile f;
        ASSERT_TRUE(f.Open(path));
        std::fputs("half", f.Stream());
        // Destroyed without Commit, as when a writer throws.
    }
    ExpectOnlyTheOldFile(dir);
}

TEST(SafeSave, ASaveKilledHalfWayLeavesNoTemporary) {
    const string dir = testsupport::MakeTempDir();
    const string path = OldFileIn(dir);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Half a save, then the process dies without any clean-up of its own.
        SafeSaveFile f;
        if (!f.Open(path)) ::_exit(2);
        std::fputs("half of the new content", f.Stream());
        // Without the flush the text would stay in the child's own buffer and be lost at _exit,
        // and the kill would not come half way through a written file.
        std::fflush(f.Stream());
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The child exits with 2 if it could not open the save, so 0 proves that a save really was
    // under way when it died.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // No other save runs before this check, so the unfinished content must vanish with the process
    // and not wait for a later clean-up.
    ExpectOnlyTheOldFile(dir);
}

namespace {

// A folder like /tmp: sticky, every user may write into it.
string SharedFolderIn(const string& dir) {
    // The mode given to mkdir is cut down by the umask, so chmod sets the sticky bit and the write
    // bits for all afterwards.
    const string shared = dir + "/shared";
    ::mkdir(shared.c_str(), 0700);
    ::chmod(shared.c_str(), 01777);
    return shared;
}

// A bare number is enough, since changing an owner needs no account of that id. It does need the
// right to give files away, so the tests that use it check whether the change worked.
constexpr uid_t OtherUser = 4242;

}  // namespace

TEST(SafeSave, AnotherUsersLinkInASharedFolderIsRefusedAsTheKernelWould) {
    const string dir = testsupport::MakeTempDir();
    const string shared = SharedFolderIn(dir);
    const string victim = dir + "/private.txt";
    testsupport::WriteAll(victim, "secret");
    ::chmod(victim.c_str(), 0600);
    const string planted = shared + "/design.txt";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    // lchown changes the link; chown would follow it and change the victim. If the tests run as
    // this very user, the link would be their own and there would be nothing to refuse.
    if (::lchown(planted.c_str(), OtherUser, OtherUser) != 0 || ::geteuid() == OtherUser)
        GTEST_SKIP() << "cannot give the link to another user here";

    SafeSaveRefusal why = SafeSaveRefusal::None;
    EXPECT_FALSE(CheckSaveTarget(planted, &why));
    // The check hands its reason back through the pointer, while the save leaves its reason in
    // LastSaveRefusal; both have to agree.
    EXPECT_EQ(why, SafeSaveRefusal::UnsafeLink);
    EXPECT_FALSE(SaveFileSafely(planted, "overwritten"));
    EXPECT_EQ(LastSaveRefusal(), SafeSaveRefusal::UnsafeLink);
    EXPECT_EQ(testsupport::ReadAll(victim), "secret");
    EXPECT_TRUE(IsLink(planted));
    EXPECT_EQ(FolderNames(shared), std::set<string>{"design.txt"});
}

TEST(SafeSave, LinksTheKernelWouldFollowAreFollowed) {
    const string dir = testsupport::MakeTempDir();
    struct Case {
        const char* what;
        bool sharedFolder;
        bool linkOfOther;     // the link belongs to another user
        bool folderOfOther;   // the folder belongs to that user too
        mode_t folderMode;    // of a folder that is not shared; 0: 0755
    };
    // Only a folder both sticky and writable by all is shared: either alone is not.
    const Case cases[] = {
        {"the user's own link in a shared folder", true, false, false, 0},
        {"a link of the shared folder's owner", true, true, true, 0},
        {"another user's link in a folder that is not shared", false, true, false, 0},
        {"another user's link in a folder all may write to, not sticky", false, true, false, 0777},
        {"another user's link in a sticky folder others cannot write to", false, true, false, 01755},
    };
    for (const Case& c : cases) {
        // The distance from the start of the array is the index of the case, so the five cases
        // work in folders "0" to "4" and cannot disturb one another.
        const string sub = dir + "/" + std::to_string(&c - cases);
        ::mkdir(sub.c_str(), 0755);
        if (c.folderMode != 0) ::chmod(sub.c_str(), c.folderMode);
        // In the shared cases the link lies one level down, in sub/shared, while its target stays
        // in sub.
        const string folder = c.sharedFolder ? SharedFolderIn(sub) : sub;
        const string target = sub + "/real.txt";
        testsupport::WriteAll(target, "old");
        const string link = folder + "/design.txt";
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        if (c.linkOfOther && ::lchown(link.c_str(), OtherUser, OtherUser) != 0)
            GTEST_SKIP() << "cannot give the link to another user here";
        if (c.folderOfOther && ::chown(folder.c_str(), OtherUser, OtherUser) != 0)
            GTEST_SKIP() << "cannot give the folder to another user here";
        if (c.sharedFolder) ::chmod(folder.c_str(), 01777);
        EXPECT_TRUE(CheckSaveTarget(link)) << c.what;
        EXPECT_TRUE(SaveFileSafely(link, "new")) << c.what;
        EXPECT_EQ(testsupport::ReadAll(target), "new") << c.what;
        EXPECT_TRUE(IsLink(link)) << c.what;
    }
}

TEST(SafeSave, TheNextSaveRemovesOnlyItsOwnStaleTemporaries) {
    const string dir = testsupport::MakeTempDir();
    const string path = dir + "/a.dst";
    testsupport::WriteAll(path, "old");
    // Writes a file and sets its access and modification times back by ageSeconds, so that it
    // looks as old as a leftover without any waiting.
    auto plant = [&](const string& name, int ageSeconds) {
        const string p = dir + "/" + name;
        testsupport::WriteAll(p, "left by a killed save");
        const timespec times[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        return p;
    };
    // The one file that meets all conditions: this target's name, 16 hex digits, old enough, own
    // user. Each file below misses one of them. The ages put the limit somewhere between 5 and 120
    // seconds.
    const string stale = plant(".a.dst.0123456789abcdef.tmp", 120);
    const string fresh = plant(".a.dst.fedcba9876543210.tmp", 5);             // a save running now
    const string otherTarget = plant(".b.dst.0123456789abcdef.tmp", 120);      // another file's
    // Also 16 characters long, so the length alone does not decide; the characters must be hex
    // digits.
    const string notOurs = plant(".a.dst.notahexname00000.tmp", 120);          // not our pattern
    const string othersFile = plant(".a.dst.00000000000000aa.tmp", 120);       // another user's
    const bool chowned = ::chown(othersFile.c_str(), OtherUser, OtherUser) == 0;

    ASSERT_TRUE(SaveFileSafely(path, "new"));
    EXPECT_EQ(testsupport::ReadAll(path), "new");
    EXPECT_FALSE(FileExists(stale));
    EXPECT_TRUE(FileExists(fresh));
    EXPECT_TRUE(FileExists(otherTarget));
    EXPECT_TRUE(FileExists(notOurs));
    // Where the owner could not be changed, the file is an ordinary stale temporary of this user
    // and may be removed, so nothing is asked of it.
    if (chowned) EXPECT_TRUE(FileExists(othersFile));
}

TEST(SafeSave, ASetIsReplacedWholeOrNotAtAll) {
    const string dir = testsupport::MakeTempDir();
    const string names[] = {"a.dst", "a.edr", "a.rgb", "a.txt"};
    for (const string& n : names) testsupport::WriteAll(dir + "/" + n, "old " + n);
    {
        // The third member cannot be written: the first two stay old.
        SafeSaveSet set;
        // The set is not passed along: while it is open, SaveFileSafely adds its file to it, and
        // the targets change at Replace.
        ASSERT_TRUE(SaveFileSafely(dir + "/a.dst", "new dst"));
        ASSERT_TRUE(SaveFileSafely(dir + "/a.edr", "new edr"));
        EXPECT_EQ(testsupport::ReadAll(dir + "/a.dst"), "old a.dst");  // nothing replaced yet
        ::unlink((dir + "/a.rgb").c_str());
        ::mkdir((dir + "/a.rgb").c_str(), 0755);
        // A folder now stands at the third name, so this member is refused while two finished ones
        // are waiting in the set.
        EXPECT_FALSE(SaveFileSafely(dir + "/a.rgb", "new rgb"));
        set.Discard();
    }
    EXPECT_EQ(testsupport::ReadAll(dir + "/a.dst"), "old a.dst");
    EXPECT_EQ(testsupport::ReadAll(dir + "/a.edr"), "old a.edr");
    // The a.rgb listed here is the folder made above; a temporary of the first two members would
    // be a fifth name.
    EXPECT_EQ(FolderNames(dir), (std::set<string>{"a.dst", "a.edr", "a.rgb", "a.txt"}));
    ::rmdir((dir + "/a.rgb").c_str());
    {
        SafeSaveSet set;
        for (const string& n : names) ASSERT_TRUE(SaveFileSafely(dir + "/" + n, "new " + n));
        EXPECT_EQ(set.Size(), 4u);
        EXPECT_TRUE(set.Replace());
        // The set is done: a later save is a save of its own.
        ASSERT_TRUE(SaveFileSafely(dir + "/b.dst", "alone"));
        // Read while the set object still exists, so the content got there without a further
        // Replace.
        EXPECT_EQ(testsupport::ReadAll(dir + "/b.dst"), "alone");
    }
    for (const string& n : names) EXPECT_EQ(testsupport::ReadAll(dir + "/" + n), "new " + n);
    // Five names are the four members and b.dst.
    EXPECT_EQ(FolderNames(dir).size(), 5u);  // no temporary or kept copy left
}
