// The Help menu: help pages, web site, About, and the update command against
// a local HTTP server on 127.0.0.1 with a stand-in for the desktop.
#include <QAction>
#include <QLabel>

#include "common/catalogue_bytes.h"
#include "common/local_http_server.h"
#include "platform/internet.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/update_check.h"
#include "ui/main_fixture.h"

namespace {

// Answers the coming message boxes in turn with the given buttons (0 the
// first) and keeps the text each box showed.
class BoxAnswers {
public:
    explicit BoxAnswers(std::vector<int> buttons) : buttons_(std::move(buttons)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }
    std::vector<std::string> Texts;

private:
    void Poll() {
        QWidget* box = QApplication::activeModalWidget();
        const bool shown = box && box->objectName() == "Warning" && box->isVisible();
        if (waitingGone_) {
            if (!shown || box != lastBox_) waitingGone_ = false;
            return;
        }
        if (!shown || next_ >= buttons_.size()) return;
        auto* b = box->findChild<QPushButton*>(QString("cBtn%1").arg(buttons_[next_]));
        if (!b || !b->isVisible()) return;
        Texts.push_back(Messages.MsgText);
        ++next_;
        lastBox_ = box;
        waitingGone_ = true;
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    }
    std::vector<int> buttons_;
    size_t next_ = 0;
    bool waitingGone_ = false;
    QWidget* lastBox_ = nullptr;
    QTimer poll_;
};

using catalogue::Put16;
using catalogue::Put32;
// A catalogue with one entry of version 1.05.01: extra data of the setup size
// and, when given, its digest.
QByteArray OneEntryCatalogue(int32_t size, const std::string& digest) {
    std::string out;
    Put16(out, 1);
    Put16(out, 10);
    Put32(out, 10501);
    Put16(out, 4 + static_cast<int>(digest.size()));
    Put32(out, size);
    out += digest;
    for (const char* t : {"Better letters.", "", "", ""}) {
        Put16(out, static_cast<int>(std::strlen(t)));
        out += t;
    }
    return QByteArray::fromStdString(out);
}

const char* const SetupName = "OrvantelleLet-1.05.01-setup.exe";
const QByteArray SetupBody(3000, 's');

std::string Md5Of(const QByteArray& bytes) {
    Md5Digest d;
    d.Add(bytes.constData(), static_cast<size_t>(bytes.size()));
    return d.HexText();
}

class HelpMenuTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Update = UpdateCheckState{};
        ASSERT_TRUE(server_.Listening());
        DesktopOpener = [this](const std::string& target, bool local) {
            opened_.push_back({target, local});
            return desktopAnswers_;
        };
    }
    void TearDown() override {
        // Leaving for the setup ends the application's event loop; the base
        // fixture takes that back, so later modal boxes of this process run.
        DesktopOpener = nullptr;
        MainWindowTest::TearDown();
        Update = UpdateCheckState{};
    }
    MainWindow& Ready() {
        MainWindow& w = Load();
        w.Form_Activate();
        Update.UpdateBaseUrl = server_.BaseUrl();
        return w;
    }
    void Offer(const QByteArray& setup, int announced, const std::string& digest) {
        server_.Set("_updates.dat", {200, OneEntryCatalogue(static_cast<int32_t>(setup.size()), digest), -1});
        server_.Set(SetupName, {200, setup, announced});
    }
    LocalHttpServer server_;
    std::vector<std::pair<std::string, bool>> opened_;
    bool desktopAnswers_ = true;
};

}  // namespace

TEST_F(HelpMenuTest, EachEntryDoesWhatItNames) {
    MainWindow& w = Ready();
    for (int i : {0, 2, 3, 5}) EXPECT_TRUE(w.m_Hlp[i]->isEnabled()) << i;
    int sounds = 0;
    SystemServices.SoundPlayer = [&](const std::string&, bool) { ++sounds; };
    Settings.SoundsOn = true;
    // Content: the help page, in the desktop's browser.
    w.m_Hlp[0]->trigger();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].first, App.HelpFolder + "/OrvantelleLet-en.html");
    EXPECT_TRUE(opened_[0].second);
    EXPECT_EQ(sounds, 1);
    // Web site: the maker's site over https.
    w.m_Hlp[3]->trigger();
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[1].first, "https://www.orvantelle.example");
    EXPECT_FALSE(opened_[1].second);
    // Check for updates: the catalogue is fetched; it has nothing newer.
    server_.Set("_updates.dat", {200, QByteArray("\x00\x00", 2), -1});
    {
        BoxAnswers answers({0});
        w.m_Hlp[2]->trigger();
        ASSERT_EQ(answers.Texts.size(), 1u);
        EXPECT_EQ(answers.Texts[0], Translate(0x7343));
    }
    EXPECT_EQ(server_.Hits("_updates.dat"), 1);
    // About: the box of the program's name and version, in the About layout.
    BoxAnswers about({0});
    w.m_Hlp[5]->trigger();
    ASSERT_EQ(about.Texts.size(), 1u);
    EXPECT_EQ(about.Texts[0], AboutText());
    EXPECT_NE(about.Texts[0].find("1.05.00"), std::string::npos) << about.Texts[0];
    EXPECT_EQ(Messages.MsgTitle, Translate(0x7324));
    EXPECT_EQ(opened_.size(), 2u);  // its OK opens nothing
    EXPECT_EQ(server_.Hits("_updates.dat"), 1);
}

TEST_F(HelpMenuTest, AVerifiedSetupIsHandedToTheDesktopAndTheProgramLeaves) {
    MainWindow& w = Ready();
    Offer(SetupBody, -1, Md5Of(SetupBody));
    BoxAnswers answers({0});  // download it
    w.m_Hlp_Click(2);
    ASSERT_EQ(answers.Texts.size(), 1u);
    EXPECT_NE(answers.Texts[0].find("1.05.01"), std::string::npos);
    const std::string local = App.TempFolder + "/" + SetupName;
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].first, App.TempFolder);  // its folder is shown
    EXPECT_TRUE(opened_[0].second);
    EXPECT_EQ(Update.HandedOverFile, local);
    EXPECT_TRUE(App.Exiting);
    EXPECT_FALSE(App.MainReady);
    // the temporary folder was emptied, all but the setup the user is to take
    EXPECT_TRUE(FileExists(local));
    EXPECT_FALSE(FileExists(App.TempFolder + "/_updates.dat"));
    EXPECT_EQ(testsupport::ReadAll(local), SetupBody.toStdString());
}

TEST_F(HelpMenuTest, AWrongDigestIsRefusedAndTheDesignStaysModified) {
    MainWindow& w = Ready();
    Offer(SetupBody, -1, "0CC175B9C0F1B6A831C399E269772661");
    Engine.DesignText = "Mine";
    w.Tx[Engine.TextAlignment]->SetText("Mine");
    App.Modified = true;
    BoxAnswers answers({0, 1, 0});  // download, do not save, the notice
    w.m_Hlp_Click(2);
    ASSERT_EQ(answers.Texts.size(), 3u);
    EXPECT_EQ(answers.Texts[2], Translate(0x7346));
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(App.Exiting);
    EXPECT_TRUE(App.Modified);  // the program stays with its changes
    EXPECT_FALSE(w.imUpd->isVisible());
    EXPECT_NE(w.lbUpd->text().toStdString().find("Checking"), std::string::npos);
    // the refused file is gone, and so is the catalogue
    EXPECT_FALSE(FileExists(App.TempFolder + "/" + SetupName));
    EXPECT_FALSE(FileExists(App.TempFolder + "/_updates.dat"));
}

TEST_F(HelpMenuTest, ASetupWithoutADigestIsNeverHandedOn) {
    MainWindow& w = Ready();
    Offer(SetupBody, -1, "");
    BoxAnswers answers({0, 0});
    w.m_Hlp_Click(2);
    ASSERT_EQ(answers.Texts.size(), 2u);
    EXPECT_EQ(answers.Texts[1], Translate(0x7346));
    EXPECT_EQ(server_.Hits(SetupName), 1);
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(App.Exiting);
    EXPECT_FALSE(FileExists(App.TempFolder + "/" + SetupName));  // nothing can vouch for it
}

TEST_F(HelpMenuTest, ATruncatedDownloadOrAServerErrorIsAFailedDownload) {
    MainWindow& w = Ready();
    for (int status : {200, 500}) {
        Offer(SetupBody, status == 200 ? 6000 : -1, Md5Of(SetupBody));  // 3,000 bytes of 6,000 announced
        if (status == 500) server_.Set(SetupName, {500, "broken", -1});
        BoxAnswers answers({0, 0});
        w.m_Hlp_Click(2);
        ASSERT_EQ(answers.Texts.size(), 2u) << status;
        EXPECT_EQ(answers.Texts[1], Translate(0x7342, QuoteText(SetupName, true))) << status;
        EXPECT_FALSE(FileExists(App.TempFolder + "/" + SetupName)) << status;
        EXPECT_TRUE(opened_.empty());
        EXPECT_FALSE(App.Exiting);
        EXPECT_FALSE(w.imUpd->isVisible());
    }
}

TEST_F(HelpMenuTest, ADesktopThatRefusesIsAFailureWithAMessage) {
    MainWindow& w = Ready();
    Offer(SetupBody, -1, Md5Of(SetupBody));
    desktopAnswers_ = false;
    BoxAnswers answers({0, 0});
    w.m_Hlp_Click(2);
    ASSERT_EQ(answers.Texts.size(), 2u);
    EXPECT_NE(answers.Texts[1].find(SetupName), std::string::npos);
    EXPECT_FALSE(App.Exiting);
    EXPECT_TRUE(App.MainReady);
    // the message names the folder, so the verified setup stays there for the user
    EXPECT_EQ(Update.HandedOverFile, App.TempFolder + "/" + SetupName);
}

TEST_F(HelpMenuTest, DecliningTheOfferChangesNothing) {
    MainWindow& w = Ready();
    Offer(SetupBody, -1, Md5Of(SetupBody));
    App.Modified = true;
    BoxAnswers answers({1});
    w.m_Hlp_Click(2);
    EXPECT_EQ(answers.Texts.size(), 1u);
    EXPECT_EQ(server_.Hits(SetupName), 0);
    EXPECT_TRUE(App.Modified);
}

TEST_F(HelpMenuTest, NoNewerVersionIsSaidOnlyWhenTheUserAsked) {
    MainWindow& w = Ready();
    server_.Set("_updates.dat", {200, QByteArray("\x00\x00", 2), -1});  // no entries: nothing newer
    int sounds = 0;
    SystemServices.SoundPlayer = [&](const std::string&, bool) { ++sounds; };
    Settings.SoundsOn = true;
    {
        BoxAnswers answers({0});
        w.m_Hlp_Click(2);
        ASSERT_EQ(answers.Texts.size(), 1u);
        EXPECT_EQ(answers.Texts[0], Translate(0x7343));
    }
    EXPECT_GE(sounds, 1);
    sounds = 0;
    Main.SilentUpdateCheck = true;  // the start-up check
    BoxAnswers none({0});
    w.m_Hlp_Click(2);
    Main.SilentUpdateCheck = false;
    EXPECT_TRUE(none.Texts.empty());
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(server_.Hits("_updates.dat"), 2);
}

TEST_F(HelpMenuTest, ASecondUpdateDuringTheDownloadDoesNothing) {
    MainWindow& w = Ready();
    Offer(SetupBody, -1, "");
    auto label = Update.DownloadLabel;
    int nested = 0;
    Update.DownloadLabel = [&](const std::string& t) {
        label(t);
        ++nested;
        w.m_Hlp_Click(2);  // e.g. the menu used while the progress line runs
    };
    BoxAnswers answers(std::vector<int>(10, 0));  // spares: a nested run's messages must not hold the test
    w.m_Hlp_Click(2);
    EXPECT_GT(nested, 0);
    EXPECT_EQ(answers.Texts.size(), 2u);  // the offer and the digest notice, no second offer
    EXPECT_EQ(server_.Hits("_updates.dat"), 1);
    EXPECT_EQ(server_.Hits(SetupName), 1);
}

TEST_F(HelpMenuTest, HelpWebSiteAndAbout) {
    MainWindow& w = Ready();
    {
        BoxAnswers none({0});  // (a notice here would be a fault; it must not hold the test)
        w.m_Hlp_Click(0);
        EXPECT_TRUE(none.Texts.empty());
    }
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].first, App.HelpFolder + "/OrvantelleLet-en.html");
    EXPECT_TRUE(FileExists(opened_[0].first));
    w.m_Hlp_Click(3);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[1].first, "https://www.orvantelle.example");
    EXPECT_FALSE(opened_[1].second);
    {
        BoxAnswers answers({2});  // About, then its Help button
        w.m_Hlp_Click(5);
        EXPECT_EQ(answers.Texts.size(), 1u);
    }
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_EQ(opened_[2].first, opened_[0].first);
    // About's Check for updates runs the update command with its messages
    // (a catalogue that is not there: the check cannot tell).
    server_.Set("_updates.dat", {404, "", -1});
    BoxAnswers answers({3, 0});
    w.m_Hlp_Click(5);
    ASSERT_EQ(answers.Texts.size(), 2u);
    EXPECT_EQ(answers.Texts[1], Translate(0x734A));
    // help pages that cannot be opened are a notice, and the program stays
    desktopAnswers_ = false;
    BoxAnswers notice({0});
    w.m_Hlp_Click(0);
    ASSERT_EQ(notice.Texts.size(), 1u);
    EXPECT_EQ(notice.Texts[0], Translate(0x7348));
}

TEST_F(HelpMenuTest, TheStartUpCheckRunsSilentlyWhenTheSettingsAskForIt) {
    QDir().mkpath(QString::fromStdString(home_ + "/data/OrvantelleLet"));
    testsupport::WriteAll(home_ + "/data/OrvantelleLet/OrvantelleLet.cfg",
                          "[Orvantelle Dezozudud]\r\n$AutoChk=YES\r\nPlaySnds=YES\r\nUpdtAddr=\"" + server_.BaseUrl() +
                              "\"\r\n");
    server_.Set("_updates.dat", {200, QByteArray("\x00\x00", 2), -1});  // no entries: nothing newer
    int sounds = 0;
    MainWindow& w = Load();
    SystemServices.SoundPlayer = [&](const std::string&, bool) { ++sounds; };
    EXPECT_EQ(Update.UpdateBaseUrl, server_.BaseUrl());  // the update folder is a setting
    BoxAnswers none({0});
    w.Form_Activate();
    EXPECT_EQ(server_.Hits("_updates.dat"), 1);
    EXPECT_TRUE(none.Texts.empty());
    EXPECT_EQ(sounds, 0);
    EXPECT_FALSE(Main.SilentUpdateCheck);
}

TEST_F(HelpMenuTest, ACheckThatCouldNotReachOrReadTheCatalogueSaysSoAndOffersNothing) {
    MainWindow& w = Ready();
    struct Case {
        const char* what;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"offline: nothing listens at the address", [] { Update.UpdateBaseUrl = "http://127.0.0.1:1/updates/"; }},
        {"a server error", [this] { server_.Set("_updates.dat", {503, "busy", -1}); }},
        {"a catalogue cut short", [this] {
             const QByteArray whole = OneEntryCatalogue(static_cast<int32_t>(SetupBody.size()), Md5Of(SetupBody));
             server_.Set("_updates.dat", {200, whole.left(whole.size() - 3), -1});
         }},
        {"an error page instead of the catalogue", [this] { server_.Set("_updates.dat", {200, "<html>moved</html>", -1}); }},
    };
    for (const Case& c : cases) {
        Update.UpdateBaseUrl = server_.BaseUrl();
        c.serve();
        BoxAnswers answers({0, 0});
        w.m_Hlp_Click(2);
        ASSERT_EQ(answers.Texts.size(), 1u) << c.what;  // no offer after the notice
        EXPECT_EQ(answers.Texts[0], Translate(0x734A)) << c.what;
        EXPECT_NE(answers.Texts[0], Translate(0x7343)) << c.what;
        EXPECT_TRUE(Update.UpdateSetupName.empty()) << c.what;
        EXPECT_FALSE(Update.CatalogueRead) << c.what;
    }
}

TEST_F(HelpMenuTest, ClosingTheWindowDuringTheCheckEndsTheCheckAndCloses) {
    // Each download trickles one byte every 10 ms: it would run for seconds
    // (for minutes with a real setup) while the idle timeout never runs out.
    const struct {
        const char* what;
        bool duringSetup;  // else during the catalogue
        bool byExit;       // File > Exit, else the window's close button (Alt+F4)
        size_t boxes;      // the offer, when the close comes during the setup
    } cases[] = {{"closed during the catalogue", false, false, 0},
                 {"File > Exit during the catalogue", false, true, 0},
                 {"closed during the setup", true, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow& w = Ready();
        const QByteArray setup(400, 's');
        Offer(setup, -1, Md5Of(setup));
        const std::string slowPath = c.duringSetup ? SetupName : "_updates.dat";
        LocalHttpServer::Response slow{200, c.duringSetup ? setup : OneEntryCatalogue(400, Md5Of(setup)), -1};
        slow.TrickleMs = 10;
        server_.Set(slowPath, slow);
        // The user closes the window once the progress line shows the download running
        // (during the setup, past the command's own first caption).
        auto label = Update.DownloadLabel;
        int captions = 0;
        bool closed = false;
        Update.DownloadLabel = [&](const std::string& t) {
            label(t);
            if (++captions < (c.duringSetup ? 2 : 1) || closed) return;
            closed = true;
            QTimer::singleShot(0, &w, [&w, &c] {
                if (c.byExit)
                    w.m_Fil_Click(99);
                else
                    w.close();
            });
        };
        BoxAnswers answers({0, 0, 0});  // spares: a box after the close would be a fault
        const qint64 sentBefore = server_.Sent(slowPath);
        w.m_Hlp_Click(2);
        EXPECT_TRUE(closed);
        EXPECT_LT(server_.Sent(slowPath) - sentBefore, slow.Body.size());  // the download did not run to its end
        PumpUntil("the window to close", [] { return App.Exiting; });
        EXPECT_EQ(answers.Texts.size(), c.boxes);
        EXPECT_TRUE(opened_.empty());
        EXPECT_FALSE(FileExists(App.TempFolder + "/" + SetupName));
        EXPECT_FALSE(FileExists(App.TempFolder + "/_updates.dat"));
        if (&c == std::end(cases) - 1) break;
        // the next case starts a fresh window
        window_->Form_Unload();
        window_.reset();
        ResetProgramState();
        DesktopOpener = [this](const std::string& target, bool local) {
            opened_.push_back({target, local});
            return desktopAnswers_;
        };
    }
}

TEST_F(HelpMenuTest, ASetupThatTricklesPastItsDeadlineIsAFailedDownload) {
    MainWindow& w = Ready();
    const QByteArray setup(400, 's');  // 4 s at one byte per 10 ms
    Offer(setup, -1, Md5Of(setup));
    LocalHttpServer::Response slow{200, setup, -1};
    slow.TrickleMs = 10;
    server_.Set(SetupName, slow);
    Update.SetupDeadlineMs = 700;
    BoxAnswers answers({0, 0});
    w.m_Hlp_Click(2);
    ASSERT_EQ(answers.Texts.size(), 2u);
    EXPECT_EQ(answers.Texts[1], Translate(0x7342, QuoteText(SetupName, true)));
    EXPECT_LT(server_.Sent(SetupName), setup.size());
    EXPECT_FALSE(FileExists(App.TempFolder + "/" + SetupName));
    EXPECT_FALSE(App.Exiting);
}
