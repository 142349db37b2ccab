#include "common/replace_question.h"
#include "common/test_support.h"
#include "platform/desktop_platform.h"
#include "platform/single_instance.h"
#include "services/app_globals.h"
#include "services/system_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <set>

using namespace testsupport;

namespace {

TEST(PrivateTempFolder, OwnedByUsWithModeRwxOnly) {
    const std::string t = PrivateTempFolder();
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(IsPrivateFolder(t));
    struct stat st {};
    ASSERT_EQ(::stat(t.c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field, leaving the nine
    // permission bits to compare with 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(PrivateTempFolder(), t);  // the same folder on every call
}

// Runs with the environment variable name set to value (unset when null)
// and puts the variable back as it was.
class VariableScope {
public:
    VariableScope(const char* name, const char* value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), before_(qgetenv(name)) {
        if (value)
            qputenv(name_, value);
        else
            qunsetenv(name_);
    }
    ~VariableScope() {
        if (had_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }
    VariableScope(const VariableScope&) = delete;
    VariableScope& operator=(const VariableScope&) = delete;

private:
    const char* name_;
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for one set to nothing; the destructor has to tell the two apart.
    bool had_;
    QByteArray before_;
};

// Runs with XDG_RUNTIME_DIR set to value (unset when null) and puts the
// variable back as it was.
class RuntimeFolderScope {
public:
    explicit RuntimeFolderScope(const char* value) : runtime_("XDG_RUNTIME_DIR", value) {}

private:
    VariableScope runtime_;
};

TEST(PrivateTempFolder, FoldersWithLooseRightsOrLinksAreNotUsed) {
    const RuntimeFolderScope noRuntimeFolder(nullptr);  // where the session has none
    const std::string base = MakeTempDir();
    // Set after MakeTempDir, so that base itself is made in the usual place and only the folders
    // under test land inside it.
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    const std::string named = base + "/orvantelle-" + std::to_string(::getuid());
    EXPECT_EQ(PrivateTempFolder(), named);  // made fresh
    EXPECT_TRUE(IsPrivateFolder(named));

    ::chmod(named.c_str(), 0777);  // others could have put things into it
    // The loosened folder is neither used again nor tightened: the call has to come back with a
    // different one that is private from the start.
    const std::string fresh = PrivateTempFolder();
    EXPECT_NE(fresh, named);
    EXPECT_TRUE(IsPrivateFolder(fresh));

    // A link in its place (someone else's trap) is never used.
    ::rmdir(named.c_str());
    // Succeeds only if the rmdir above really removed the folder, since symlink fails on a name
    // that exists. The link leads to a real directory, so a check that merely followed it would
    // find a folder there.
    ASSERT_EQ(::symlink(base.c_str(), named.c_str()), 0);
    const std::string other = PrivateTempFolder();
    EXPECT_NE(other, named);
    EXPECT_TRUE(IsPrivateFolder(other));
    qunsetenv("TMPDIR");
}

TEST(PrivateTempFolder, TheSessionsRuntimeFolderHoldsTheLockAndTheTemporaryFiles) {
    const std::string base = MakeTempDir();
    qputenv("TMPDIR", QByteArray::fromStdString(base));
    const std::string fallback = base + "/orvantelle-" + std::to_string(::getuid());
    const std::string runtime = base + "/run";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ::chmod(runtime.c_str(), 0700);
    {
        const RuntimeFolderScope scope(runtime.c_str());
        EXPECT_EQ(PrivateTempFolder(), runtime);
        // The lock folder and the temporary folder are chosen alike; the fallback cases below
        // compare both as well.
        EXPECT_EQ(SingleInstance::DefaultFolder(), runtime);  // the lock sits beside the design state
        // A trailing slash must not show in the result, or the same folder would go by two names.
        const RuntimeFolderScope slash((runtime + "/").c_str());
        EXPECT_EQ(PrivateTempFolder(), runtime);
    }
    // A runtime folder that is not private is passed over for one of our own.
    const std::string loose = base + "/loose";
    ASSERT_EQ(::mkdir(loose.c_str(), 0700), 0);
    ::chmod(loose.c_str(), 0755);
    const std::string link = base + "/link";
    ASSERT_EQ(::symlink(runtime.c_str(), link.c_str()), 0);
    // In turn: a folder others can read (0755), a link to a folder that would itself pass, a
    // relative name, a folder that does not exist, and an empty value. In each case both functions
    // fall back to the folder under TMPDIR.
    for (const std::string& bad : {loose, link, std::string("run"), base + "/missing", std::string("")}) {
        const RuntimeFolderScope scope(bad.c_str());
        EXPECT_EQ(PrivateTempFolder(), fallback) << bad;
        EXPECT_EQ(SingleInstance::DefaultFolder(), fallback) << bad;
    }
    EXPECT_TRUE(IsPrivateFolder(fallback));
    qunsetenv("TMPDIR");
}

TEST(PrivateTempFolder, CopiesWithDifferentRuntimeFoldersHaveTheirOwnLock) {
    const std::string a = MakeTempDir(), b = MakeTempDir();
    ::chmod(a.c_str(), 0700);
    ::chmod(b.c_str(), 0700);
    // Declared outside the blocks so that the instances outlive the changed environment: all three
    // exist together when IsFirst is asked. The folder is settled at construction, so the variable
    // matters only while each is made.
    std::unique_ptr<SingleInstance> first, second, third;
    {
        const RuntimeFolderScope scope(a.c_str());
        first = std::make_unique<SingleInstance>(SingleInstance::DefaultFolder());
        // Made while first is still alive and from the same folder, so it is the one that must
        // find the lock taken.
        third = std::make_unique<SingleInstance>(SingleInstance::DefaultFolder());
    }
    {
        const RuntimeFolderScope scope(b.c_str());
        second = std::make_unique<SingleInstance>(SingleInstance::DefaultFolder());
    }
    EXPECT_TRUE(first->IsFirst());
    EXPECT_FALSE(third->IsFirst());  // the same folder: the same lock
    EXPECT_TRUE(second->IsFirst());
    EXPECT_EQ(::access((a + "/OrvantelleLet.lock").c_str(), F_OK), 0);
    EXPECT_EQ(::access((b + "/OrvantelleLet.lock").c_str(), F_OK), 0);
}

// Runs with TMPDIR set to value (unset when null) and no runtime folder, as
// where the session has none, and puts both back as they were.
class TempFolderScope {
public:
    explicit TempFolderScope(const char* value) : noRuntime_(nullptr), tmpdir_("TMPDIR", value) {}

private:
    RuntimeFolderScope noRuntime_;
    VariableScope tmpdir_;
};

std::string OwnName(uid_t uid) { return "orvantelle-" + std::to_string(uid); }

// Another account for the ownership cases; only root can hand a folder to it
// or become it, and CI runs the tests as root.
constexpr uid_t OtherUid = 65534;

TEST(PrivateTempFolder, ASquattedNameGivesTheSameNextFolderOnEveryCallAndEveryStart) {
    const std::string base = MakeTempDir();
    const TempFolderScope scope(base.c_str());
    const std::string named = base + "/" + OwnName(::getuid());
    // What may stand at a name: none of it is ours to use.
    struct Squatter {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Squatter squatters[] = {
        {"a link", [&](const std::string& p) { ASSERT_EQ(::symlink(base.c_str(), p.c_str()), 0); }},
        {"a folder others may write into", [](const std::string& p) {
             ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
             ::chmod(p.c_str(), 0777);
         }},
        {"a file", [](const std::string& p) { WriteAll(p, "x"); }},
    };
    std::set<std::string> expected;
    for (size_t k = 0; k < std::size(squatters); ++k) {
        SCOPED_TRACE(squatters[k].what);
        // The squatter takes the name the last call chose (made while it was free).
        const std::string taken = k == 0 ? named : named + "." + std::to_string(k);
        if (k > 0) ASSERT_EQ(::rmdir(taken.c_str()), 0);
        squatters[k].plant(taken);
        expected.insert(taken.substr(base.size() + 1));
        const std::string next = named + "." + std::to_string(k + 1);
        // Each call, the lock's folder and the design state's: one folder.
        EXPECT_EQ(PrivateTempFolder(), next);
        EXPECT_EQ(PrivateTempFolder(), next);
        EXPECT_EQ(SingleInstance::DefaultFolder(), next);
        EXPECT_EQ(SpecialFolder(FolderTemporary, false), next);
        EXPECT_TRUE(IsPrivateFolder(next));
        std::set<std::string> now = expected;
        now.insert(next.substr(base.size() + 1));
        EXPECT_EQ(FolderNames(base), now);  // nothing piles up
    }
    // One copy holds the lock in that folder; a second start finds it there.
    const SingleInstance first(SingleInstance::DefaultFolder());
    const SingleInstance second(SingleInstance::DefaultFolder());
    EXPECT_TRUE(first.IsFirst());
    EXPECT_FALSE(second.IsFirst());
    EXPECT_EQ(::access((named + ".3/OrvantelleLet.lock").c_str(), F_OK), 0);

    // Every name taken: no folder rather than one in a shared place.
    for (int k = 4; k < 10; ++k) squatters[0].plant(named + "." + std::to_string(k));
    ::chmod((named + ".3").c_str(), 0755);
    EXPECT_EQ(PrivateTempFolder(), "");
    EXPECT_EQ(SpecialFolder(FolderTemporary, false), "");
}

TEST(PrivateTempFolder, ATemporaryFolderThatWillNotDoFallsBackToTmpAndNeverToTheRoot) {
    const std::string rootFolder = "/" + OwnName(::getuid());
    const bool rootHadIt = ::access(rootFolder.c_str(), F_OK) == 0;
    const std::string file = MakeTempDir() + "/file";
    WriteAll(file, "x");
    const std::string good = MakeTempDir();
    const struct {
        bool set;
        std::string tmpdir;
        std::string base;
    } cases[] = {
        {false, "", "/tmp"},
        {true, "", "/tmp"},
        {true, "/", "/tmp"},
        {true, "/tmp/..", "/tmp"},  // the root folder by another name
        {true, "/no/such/folder", "/tmp"},
        {true, "relative/folder", "/tmp"},
        {true, file, "/tmp"},
        {true, good, good},
        {true, good + "/", good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set ? c.tmpdir : std::string("(unset)"));
        const TempFolderScope scope(c.set ? c.tmpdir.c_str() : nullptr);
        EXPECT_EQ(TemporaryBaseFolder(), c.base);
        const std::string folder = PrivateTempFolder();
        EXPECT_EQ(folder.rfind(c.base + "/" + OwnName(::getuid()), 0), 0u) << folder;
        EXPECT_TRUE(IsPrivateFolder(folder)) << folder;
    }
    if (!rootHadIt) EXPECT_NE(::access(rootFolder.c_str(), F_OK), 0) << "made in the root folder";
}

TEST(PrivateTempFolder, AnotherOwnersFolderUnderTheNameIsNotAccepted) {
    const std::string base = MakeTempDir();
    const TempFolderScope scope(base.c_str());
    const std::string named = base + "/" + OwnName(::getuid());
    ASSERT_EQ(::mkdir(named.c_str(), 0700), 0);
    if (::getuid() == OtherUid || ::chown(named.c_str(), OtherUid, OtherUid) != 0)
        GTEST_SKIP() << "needs root to give the folder to another user (CI runs the tests as root)";
    // Every other mark of a private folder is there: a real folder, mode 0700.
    EXPECT_FALSE(IsPrivateFolder(named));
    EXPECT_EQ(PrivateTempFolder(), named + ".1");
    EXPECT_EQ(SingleInstance::DefaultFolder(), named + ".1");
}

// What a child process that became another user found: the private folder
// twice, and whether it is private for that user.
struct ChildView {
    bool Dropped = true;  // false: the child could not become that user
    std::string First, Second;
    bool Private = false;
};

// Forks a child that drops to uid (and its group), sets TMPDIR and asks for
// its private folder; plain system calls only, in the child.
ChildView PrivateFolderAs(uid_t uid, const std::string& tmpdir) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(3);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        const std::string a = PrivateTempFolder(), b = PrivateTempFolder();
        const std::string out = a + "\n" + b + "\n" + (IsPrivateFolder(a) ? "1" : "0");
        const bool written = ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(fds[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildView v;
    if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 3) v.Dropped = false;
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return v;
    const size_t a = got.find('\n'), b = got.find('\n', a + 1);
    if (a == std::string::npos || b == std::string::npos) return v;
    v.First = got.substr(0, a);
    v.Second = got.substr(a + 1, b - a - 1);
    v.Private = got.substr(b + 1) == "1";
    return v;
}

TEST(PrivateTempFolder, AnUnprivilegedUserPassesOverAFolderAnotherUserMade) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user (CI runs the tests as root)";
    const std::string base = MakeTempDir();
    ::chmod(base.c_str(), 0755);
    // A shared folder like /tmp, where root made the other user's name first.
    const std::string shared = base + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ::chmod(shared.c_str(), 01777);
    const std::string squatted = shared + "/" + OwnName(OtherUid);
    ASSERT_EQ(::mkdir(squatted.c_str(), 0700), 0);

    const ChildView start = PrivateFolderAs(OtherUid, shared);
    if (!start.Dropped) GTEST_SKIP() << "this machine lets no process become another user";
    EXPECT_EQ(start.First, squatted + ".1");
    EXPECT_EQ(start.Second, start.First);
    EXPECT_TRUE(start.Private);
    struct stat st {};
    ASSERT_EQ(::lstat((squatted + ".1").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, OtherUid);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The next start finds the same folder, and nothing piles up.
    EXPECT_EQ(PrivateFolderAs(OtherUid, shared).First, squatted + ".1");
    EXPECT_EQ(FolderNames(shared), (std::set<std::string>{OwnName(OtherUid), OwnName(OtherUid) + ".1"}));

    // A TMPDIR the user may not write into: the folder goes to /tmp, as the C library's would.
    const std::string tmpFolder = "/tmp/" + OwnName(OtherUid);
    const bool tmpHadIt = ::access(tmpFolder.c_str(), F_OK) == 0;
    const ChildView fallback = PrivateFolderAs(OtherUid, base);
    EXPECT_EQ(fallback.First.rfind(tmpFolder, 0), 0u) << fallback.First;
    EXPECT_TRUE(fallback.Private);
    EXPECT_EQ(FolderNames(base), std::set<std::string>{"shared"});
    if (!tmpHadIt) ::rmdir(tmpFolder.c_str());
}

TEST(Wave, ShippedClicksAreShortPcm) {
    for (int n = 1; n <= 3; ++n) {
        WaveData w;
        const std::string path = ProgramDir() + "/Sounds/OrvantelleLet" + std::to_string(n) + ".wav";
        ASSERT_TRUE(ParseWave(ReadAll(path), w)) << path;
        EXPECT_EQ(w.Channels, 1);
        EXPECT_EQ(w.BitsPerSample, 16);
        EXPECT_GT(w.Seconds(), 0.01);
        EXPECT_LT(w.Seconds(), 0.2);
    }
}

TEST(Wave, DamagedFilesAreRefused) {
    WaveData w;
    const std::string good = ReadAll(ProgramDir() + "/Sounds/OrvantelleLet1.wav");
    EXPECT_FALSE(ParseWave("", w));
    // In a plain PCM file the fmt body covers bytes 20 to 35, so 30 bytes end inside it.
    EXPECT_FALSE(ParseWave(good.substr(0, 30), w));   // cut inside the fmt chunk
    EXPECT_FALSE(ParseWave(good.substr(0, 60), w));   // data chunk longer than the file
    std::string compressed = good;
    // Byte 20 is the low byte of the little-endian format tag, which is 1 for PCM.
    compressed[20] = 2;  // not PCM
    EXPECT_FALSE(ParseWave(compressed, w));
}

TEST(Wave, PlayingReturnsAndMissingFilesAreSilent) {
    EXPECT_FALSE(PlayWaveFile("/no/such/file.wav", false));
    QElapsedTimer t;
    t.start();
    PlayWaveFile(ProgramDir() + "/Sounds/OrvantelleLet1.wav", true);  // silent when there is no device
    PlayWaveFile(ProgramDir() + "/Sounds/OrvantelleLet3.wav", false);
    // The limit covers both calls together, whether or not there is a device.
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(PlayWaveFile, AMissingSoundDeviceIsSilentOnTheConsole) {
    // Whatever the machine has, nothing reaches the error output.
    std::fflush(stderr);
    // The redirection works on descriptor 2 itself, so it also catches what the audio libraries
    // write without going through this program's streams. The flush before it keeps earlier text
    // out of the log; the one after the loop gets buffered text into the log before the descriptor
    // is put back.
    const std::string log = MakeTempDir() + "/stderr.txt";
    const int saved = ::dup(2);
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    for (int i = 0; i < 3; ++i) PlayWaveFile(ProgramDir() + "/Sounds/OrvantelleLet1.wav", false);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(ReadAll(log), "");
}

// Runs action on the file dialog once it is shown.
void WithDialog(std::function<void(QFileDialog*)> action) {
    // The timer is set before the dialog exists and fires once the dialog's own event loop runs.
    // By then WithDialog has returned, so the action is captured by copy.
    QTimer::singleShot(0, [action] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) d = qApp->findChild<QFileDialog*>();
        // A visible top-level file dialog wins over the two guesses above, which may give nothing
        // or a dialog that is not on screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) d = fd;
        ASSERT_NE(d, nullptr);
        action(d);
    });
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        for (const char* n : {"a.ovn", "b.ovn", "c.ovn", "f.ttf"}) WriteAll(dir + "/" + n, "x");
        // Neither filter has index 7, so a test can tell an index the dialog wrote from one it
        // left alone.
        SystemServices.DialogFilterIndex = 7;
    }
    std::string dir;
    // The length is given because the text holds NUL separators; without it the string would end
    // after "Projects". The 33 characters include the NUL after the last pattern.
    const std::string filter = std::string("Projects\0*.ovn\0Fonts\0*.ttf;*.otf\0", 33);
};

TEST_F(DialogTest, OpenOneFile) {
    WithDialog([this](QFileDialog* d) {
        d->selectFile(QString::fromStdString(dir + "/b.ovn"));
        QMetaObject::invokeMethod(d, "accept");
    });
    // Passed in and overwritten: 100 goes in here and 2 in the next test, and both come back as 4.
    int32_t maxFiles = 100;
    const std::string folder = OpenFilesDialog(nullptr, dir, false, filter, 1, maxFiles, "", true, "Open");
    EXPECT_EQ(maxFiles, 4);
    EXPECT_EQ(folder, dir);
    ASSERT_EQ(SystemServices.SelectedFileCount, 1);
    EXPECT_EQ(SystemServices.SelectedFiles[1], dir + "/b.ovn");
    EXPECT_EQ(SystemServices.DialogFilterIndex, 1);
}

TEST_F(DialogTest, OpenThreeFiles) {
    WithDialog([](QFileDialog* d) {
        // Several names go into the name field quoted and separated by spaces.
        d->selectFile("\"a.ovn\" \"b.ovn\" \"c.ovn\"");
        QMetaObject::invokeMethod(d, "accept");
    });
    // Smaller than the number of files chosen, yet all three must come back.
    int32_t maxFiles = 2;
    const std::string folder = OpenFilesDialog(nullptr, dir, true, filter, 1, maxFiles, "", true, "Open");
    EXPECT_EQ(maxFiles, 4);
    // With several files the folder ends in a slash, unlike the single-file case; the entries are
    // full paths either way.
    EXPECT_EQ(folder, dir + "/");
    ASSERT_EQ(SystemServices.SelectedFileCount, 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(SystemServices.SelectedFiles[i].substr(0, dir.size() + 1), dir + "/");
    // Five characters are left after the folder and its slash, as in "a.ovn"; the order of the
    // files is not checked.
    EXPECT_EQ(SystemServices.SelectedFiles[1].substr(dir.size() + 1).size(), 5u);
}

TEST_F(DialogTest, FilterIndexIsTheOneLeftSelected) {
    WithDialog([this](QFileDialog* d) {
        ASSERT_EQ(d->nameFilters().size(), 2);
        EXPECT_EQ(d->selectedNameFilter(), "Fonts (*.ttf *.otf)");  // the initial index 2
        d->selectFile(QString::fromStdString(dir + "/f.ttf"));
        QMetaObject::invokeMethod(d, "accept");
    });
    int32_t maxFiles = 4;
    OpenFilesDialog(nullptr, dir, false, filter, 2, maxFiles, "", true, "Add font");
    EXPECT_EQ(SystemServices.DialogFilterIndex, 2);
    EXPECT_EQ(SystemServices.SelectedFiles[1], dir + "/f.ttf");
}

TEST_F(DialogTest, CancelKeepsTheFilterIndexAndGivesTheInitialFolder) {
    WithDialog([](QFileDialog* d) { d->reject(); });
    int32_t maxFiles = 4;
    EXPECT_EQ(OpenFilesDialog(nullptr, dir, false, filter, 1, maxFiles, "", true, "Open"), dir);
    EXPECT_EQ(SystemServices.SelectedFileCount, 0);
    EXPECT_EQ(SystemServices.DialogFilterIndex, 7);

    WithDialog([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(SaveFileDialog(nullptr, dir, filter, 1, maxFiles, "x.ovn", "Save"), dir);
    EXPECT_EQ(SystemServices.SelectedFileCount, 0);
}

TEST_F(DialogTest, SaveReturnsTheChosenNameOnly) {
    WithDialog([this](QFileDialog* d) {
        d->selectFile(QString::fromStdString(dir + "/short.ovn"));
        QMetaObject::invokeMethod(d, "accept");
    });
    int32_t maxFiles = 4;
    // The suggested name is far longer than the chosen one, so any remainder of it in the result
    // would show in the comparison.
    const std::string longName(200, 'n');
    EXPECT_EQ(SaveFileDialog(nullptr, dir, filter, 1, maxFiles, longName + ".ovn", "Save"), dir);
    ASSERT_EQ(SystemServices.SelectedFileCount, 1);
    EXPECT_EQ(SystemServices.SelectedFiles[1], dir + "/short.ovn");
    EXPECT_EQ(SystemServices.DialogFilterIndex, 1);
}

// Types name into the dialog and accepts it at once: nothing the dialog does
// on its own (the folder's listing arriving) can come in between.
void TypeAndAccept(const QString& name, int filterIndex = 1) {
    WithDialog([name, filterIndex](QFileDialog* d) {
        // Filter indexes count from 1 as in the dialog calls, the Qt list from 0: index 2 picks
        // entry 1, the fonts.
        d->selectNameFilter(d->nameFilters()[filterIndex - 1]);
        // The name field is found by the object name Qt gives it in its own dialog, so this needs
        // Qt's dialog rather than the system's.
        d->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        if (d->isVisible()) d->reject();  // the replace question was answered No
    });
}

TEST_F(DialogTest, SaveGivesATypedNameTheFiltersExtensionBeforeAskingToReplace) {
    int32_t maxFiles = 4;
    int asked = 0;
    // "a" means "a.ovn", which exists: the dialog asks; No keeps the dialog open.
    AnswerReplaceQuestion(QMessageBox::No, &asked);
    TypeAndAccept("a");
    SaveFileDialog(nullptr, dir, filter, 1, maxFiles, "x.ovn", "Save");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(SystemServices.SelectedFileCount, 0);

    // The same counter goes on: 1 after the No, 2 after this Yes, and still 2 after the new name
    // "font".
    AnswerReplaceQuestion(QMessageBox::Yes, &asked);
    TypeAndAccept("a");
    SaveFileDialog(nullptr, dir, filter, 1, maxFiles, "x.ovn", "Save");
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(SystemServices.SelectedFileCount, 1);
    EXPECT_EQ(SystemServices.SelectedFiles[1], dir + "/a.ovn");

    // The second filter's first pattern; a new name asks nothing.
    TypeAndAccept("font", 2);
    SaveFileDialog(nullptr, dir, filter, 1, maxFiles, "x.ovn", "Save");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(SystemServices.SelectedFiles[1], dir + "/font.ttf");
    EXPECT_EQ(SystemServices.DialogFilterIndex, 2);
}

TEST_F(DialogTest, NamesInAnyScriptComeBackAsTheFileSystemsBytes) {
    const std::string folder = dir + "/\xD0\x94\xD0\xB8\xD0\xB7\xD0\xB0\xD0\xB9\xD0\xBD";  // "Дизайн"
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteAll(folder + "/\xCE\xA9.ovn", "x");  // "Ω.ovn"
    // Only the bare name is typed, so the dialog has to complete it with the folder it was opened
    // in.
    TypeAndAccept(QString::fromUtf8("\xCE\xA9.ovn"));
    int32_t maxFiles = 4;
    EXPECT_EQ(OpenFilesDialog(nullptr, folder, false, filter, 1, maxFiles, "", true, "Open"), folder);
    ASSERT_EQ(SystemServices.SelectedFileCount, 1);
    EXPECT_EQ(SystemServices.SelectedFiles[1], folder + "/\xCE\xA9.ovn");
}

TEST(DefaultSuffixOf, FirstPatternsExtension) {
    EXPECT_EQ(DefaultSuffixOf("*.ovn"), "ovn");
    EXPECT_EQ(DefaultSuffixOf("*.ttf;*.otf"), "ttf");
    EXPECT_EQ(DefaultSuffixOf("*"), "");
    // A wildcard is no extension to add to a name, so this gives nothing, like a pattern without a
    // dot.
    EXPECT_EQ(DefaultSuffixOf("*.*"), "");
    EXPECT_EQ(DefaultSuffixOf(""), "");
}

TEST(QtNameFilter, Forms) {
    EXPECT_EQ(QtNameFilter("Fonts", "*.ttf;*.otf"), "Fonts (*.ttf *.otf)");
    // A label that already shows its pattern in brackets is left as it is, not given a second
    // list.
    EXPECT_EQ(QtNameFilter("Projects (*.ovn)", "*.ovn"), "Projects (*.ovn)");
}

}  // namespace
