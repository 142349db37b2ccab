// A start that finds no private temporary folder: it says so and ends with a
// failure, and it leaves no lock or folder in a shared place.
#include <QDir>
#include <unistd.h>

#include "platform/ansi_text.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "ui/main_fixture.h"

namespace {

class PrivateFolderStart : public MainWindowTest {};

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

TEST_F(PrivateFolderStart, WithoutAPrivateFolderTheStartSaysSoAndFails) {
    // No runtime folder of the session, and every name the private folder
    // could take in TMPDIR is someone's link.
    qunsetenv("XDG_RUNTIME_DIR");
    const std::string temp = home_ + "/tmp";
    const std::string named = temp + "/orvantelle-" + std::to_string(::getuid());
    for (int k = 0; k < 10; ++k) {
        const std::string name = k == 0 ? named : named + "." + std::to_string(k);
        ASSERT_EQ(::symlink(home_.c_str(), name.c_str()), 0);
    }
    const bool rootHadLock = Exists("/OrvantelleLet.lock"), rootHadFolder = Exists("/OrvantelleLet");
    window_ = std::make_unique<MainWindow>();
    Messages.MsgCustomText.clear();
    AnswerMessageBox(0);
    EXPECT_FALSE(window_->Form_Load(options_));
    EXPECT_TRUE(window_->StartFailed);  // not the quiet end of a second copy
    const std::string text = Translate(0x7238, PathForMessage(temp));
    EXPECT_EQ(Messages.MsgCustomText, text);
    EXPECT_NE(text.find(temp), std::string::npos) << text;  // the language file has the text
    EXPECT_FALSE(window_->Tim->isActive());
    // No lock anywhere, no temporary folder, nothing in the root folder.
    EXPECT_FALSE(Exists(options_.LockFolder + "/OrvantelleLet.lock"));
    EXPECT_EQ(App.TempFolder, "");
    if (!rootHadLock) EXPECT_FALSE(Exists("/OrvantelleLet.lock"));
    if (!rootHadFolder) EXPECT_FALSE(Exists("/OrvantelleLet"));
    window_.reset();
}

TEST_F(PrivateFolderStart, ASecondCopyStillEndsQuietly) {
    Load();
    MainWindow second;
    Messages.MsgCustomText = "untouched";
    EXPECT_FALSE(second.Form_Load(options_));  // a box here would hold the test
    EXPECT_FALSE(second.StartFailed);
    EXPECT_EQ(Messages.MsgCustomText, "untouched");
}
