// What the user is told when an export or an open does not go through, and
// that the files on disk are then exactly as they were.
#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/project_file.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "platform/ansi_text.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "ui/file_command_fixture.h"
#include "ui/main/file_commands.h"

namespace {

// Answers every message box that comes with its first button and keeps what
// each showed: the message text and the label's characters.
class Notices {
public:
    Notices() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(10);
    }
    std::vector<std::string> Texts;
    std::vector<QString> Shown;

private:
    void Poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != "Warning" || !box->isVisible() || box == last_) return;
        auto* b = box->findChild<QPushButton*>("cBtn0");
        auto* label = box->findChild<QLabel*>("Msg0");
        if (!b || !b->isVisible() || !label) return;
        Texts.push_back(Messages.MsgText);
        Shown.push_back(label->text());
        last_ = box;
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    }
    QWidget* last_ = nullptr;
    QTimer poll_;
};

void Generate() {
    Surface* none = nullptr;
    GenerateDesign(none, Engine.DesignText, static_cast<NeedleShape*>(nullptr), static_cast<std::string*>(nullptr),
                   false, 0x1006, none, none);
}

// Every file of folder with the digest of its bytes.
std::map<std::string, std::string> FolderContent(const std::string& folder) {
    std::map<std::string, std::string> content;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = e.is_regular_file() ? testsupport::ReadAll(e.path().string()) : "<folder>";
        content[e.path().filename().string()] =
            QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
    }
    return content;
}

// The files an earlier export left: every target of the set, each with its own old bytes.
void PlantOldSet(int16_t format, const std::string& file, int16_t picture) {
    for (const std::string& f : ExportTargets(format, file, picture)) testsupport::WriteAll(f, "old " + f);
}

class ExportNotices : public FileCommandTest {
protected:
    MainWindow& Ready(const std::string& text = "Wide") {
        MainWindow& w = Load();
        Engine.DesignText = text;
        Generate();
        EXPECT_GT(Engine.StitchCount, 10);
        return w;
    }
    // Exports into the file and returns the one notice it gave ("" for none).
    std::string RunExport(MainWindow& w, int16_t format, const std::string& file, int16_t picture = 2) {
        Settings.ExportFormat = format;
        Settings.EmbedThumbnail = picture;
        Settings.ExportFile = file;
        Notices notices;
        ExportCommand(w, false);
        EXPECT_LE(notices.Texts.size(), 1u);
        shown_ = notices.Shown.empty() ? QString() : notices.Shown[0];
        return notices.Texts.empty() ? std::string() : notices.Texts[0];
    }
    QString shown_;
};

// The design's stitches n times over, so the machine list grows past what a
// format can count.
void RepeatStitches(int times) {
    const std::vector<DesignStitch> one = Engine.Stitches.Items();
    Engine.Stitches.Redim(1, static_cast<int>(one.size()) * times);
    int k = 1;
    for (int t = 0; t < times; ++t)
        for (const DesignStitch& s : one) Engine.Stitches[k++] = s;
    Engine.StitchCount = static_cast<int32_t>(one.size()) * times;
}

// Spreads the design to metres: positions multiplied by factor.
void Stretch(float factor) {
    for (int i = Engine.Stitches.Lower(); i <= Engine.Stitches.Upper(); ++i) {
        Engine.Stitches[i].X *= factor;
        Engine.Stitches[i].Y *= factor;
    }
    Engine.ThumbWidth = static_cast<int32_t>(Engine.ThumbWidth * factor);
    Engine.ThumbHeight = static_cast<int32_t>(Engine.ThumbHeight * factor);
}

}  // namespace

TEST_F(ExportNotices, ADesignTooLargeForTheFormatIsRefusedWithItsReasonAndTouchesNoFile) {
    MainWindow& w = Ready();
    ASSERT_GT(Engine.ThumbWidth, 0);
    Stretch(80000.0f / static_cast<float>(Engine.ThumbWidth));  // 8 metres: past 16 bits of 0.05 mm
    for (int16_t format = 1; format <= 8; ++format) {
        const std::string sub = folder + "/" + std::to_string(format);
        std::filesystem::create_directory(sub);
        const std::string file = sub + "/wide." + ExportFormatOf(format)->Extension;
        PlantOldSet(format, file, 2);
        const auto before = FolderContent(sub);
        const std::string notice = RunExport(w, format, file);
        EXPECT_EQ(notice, Translate(0x7213, ExportFormatOf(format)->Label, PathForMessage(file))) << format;
        EXPECT_EQ(FolderContent(sub), before) << format;
    }
}

TEST_F(ExportNotices, TooManyStitchesForPcsIsRefusedWithItsReasonAndTouchesNoFile) {
    MainWindow& w = Ready("Many");
    RepeatStitches(1 + 70000 / Engine.StitchCount);
    const std::string file = folder + "/many.pcs";
    PlantOldSet(4, file, 2);
    const auto before = FolderContent(folder);
    EXPECT_EQ(RunExport(w, 4, file), Translate(0x7212, "Pfaff PCS", PathForMessage(file)));
    EXPECT_EQ(FolderContent(folder), before);
    // The same design fits a format that counts further.
    EXPECT_EQ(RunExport(w, 1, folder + "/many.dst"), "");
    EXPECT_TRUE(FileExists(folder + "/many.dst"));
}

TEST_F(ExportNotices, ABlockedCompanionLeavesTheOldSetByteIdenticalAndNamesTheFile) {
    MainWindow& w = Ready();
    // A folder with Cyrillic letters: the notice shows them as they are.
    const std::string sub = folder + "/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0";  // "папка"
    std::filesystem::create_directory(sub);
    for (const char* blocked : {".txt", ".bmp", ".edr"}) {
        const std::string file = sub + "/set.dst";
        PlantOldSet(1, file, 2);
        const std::string blocker = sub + "/set" + blocked;
        std::filesystem::remove(blocker);
        std::filesystem::create_directory(blocker);
        const auto before = FolderContent(sub);
        const std::string notice = RunExport(w, 1, file);
        EXPECT_EQ(notice, Translate(0x7219, PathForMessage(blocker))) << blocked;
        EXPECT_TRUE(shown_.contains(QString::fromUtf8("/папка/set") + QString::fromUtf8(blocked))) << blocked;
        EXPECT_FALSE(shown_.contains('?')) << blocked;
        EXPECT_EQ(FolderContent(sub), before) << blocked;
        std::filesystem::remove(blocker);
    }
    // Unblocked, the whole set is replaced.
    EXPECT_EQ(RunExport(w, 1, sub + "/set.dst"), "");
    for (const std::string& f : ExportTargets(1, sub + "/set.dst", 2))
        EXPECT_NE(testsupport::ReadAll(f), "old " + f) << f;
}

TEST_F(ExportNotices, AnotherUsersLinkAtACompanionNameIsRefused) {
    MainWindow& w = Ready();
    const std::string shared = folder + "/shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string victim = folder + "/private";
    testsupport::WriteAll(victim, "secret");
    const std::string link = shared + "/design.txt";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    if (::lchown(link.c_str(), 4242, 4242) != 0 || ::geteuid() == 4242)
        GTEST_SKIP() << "cannot give the link to another user here";
    EXPECT_EQ(RunExport(w, 1, shared + "/design.dst"), Translate(0x7214, PathForMessage(link)));
    EXPECT_EQ(testsupport::ReadAll(victim), "secret");
    EXPECT_FALSE(FileExists(shared + "/design.dst"));
    // A project saved at such a link is refused the same way.
    const std::string projectLink = shared + "/design.ovn";
    ASSERT_EQ(::symlink(victim.c_str(), projectLink.c_str()), 0);
    ASSERT_EQ(::lchown(projectLink.c_str(), 4242, 4242), 0);
    Settings.ProjectFile = projectLink;
    App.Modified = true;
    Notices notices;
    EXPECT_FALSE(SaveProjectCommand(w, false));
    ASSERT_EQ(notices.Texts.size(), 1u);
    EXPECT_EQ(notices.Texts[0], Translate(0x7214, PathForMessage(projectLink)));
    EXPECT_EQ(testsupport::ReadAll(victim), "secret");
    EXPECT_TRUE(App.Modified);
}

TEST_F(ExportNotices, AVeryWideDesignsPictureIsDrawnWhole) {
    // 1,832 mm wide about the origin: from its corner the positions pass 16 bits.
    Export = {};
    Export.ColourTable.Redim(0, 1);
    Export.ColourTable[1].RGB[1] = 0x00FFFF;
    Export.PatternColourCount = 1;
    Export.PatternWidth = 18320;
    Export.PatternHeight = 1000;
    Export.StitchesReady = true;
    Export.MachineStitches.Redim(0, 3);
    Export.MachineStitches[1] = {-16000, 0, 1, FlagJump};
    Export.MachineStitches[2] = {-16000, 1000, 1, FlagStitch};
    Export.MachineStitches[3] = {20640, 1000, 1, FlagStitch};
    Export.MachineStitchCount = 3;
    Engine.LetterHeight = 1;
    Engine.ObjectRanges[0] = {-3024, 0};  // design units: 2 x 2.6458 x 3024 rounds to 16002 machine units
    ASSERT_TRUE(SaveExportPicture(folder + "/wide.dst", 4, true));
    const QImage picture(QString::fromStdString(folder + "/wide.bmp"));
    ASSERT_FALSE(picture.isNull());
    // The stitch reaches the right margin, not 89 % of the way.
    int rightmost = -1;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0) rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, picture.width() * 95 / 100);
    EXPECT_LT(rightmost, picture.width());
}

TEST_F(ExportNotices, AProjectThatCannotBeOpenedSaysWhyAndKeepsTheDesign) {
    MainWindow& w = Ready("Mine");
    Settings.ProjectFile = folder + "/good.ovn";
    ASSERT_TRUE(SaveProject(Settings.ProjectFile));
    const std::string good = testsupport::ReadAll(Settings.ProjectFile);
    std::string newer = good;
    newer[20] = static_cast<char>(0x1A);  // version 10010 instead of 10009
    newer[21] = static_cast<char>(0x27);
    struct Case {
        const char* name;
        std::string bytes;
        int16_t text;
    };
    const Case cases[] = {
        {"cut.ovn", good.substr(0, good.size() / 2), 0x7215},
        {"title-only.ovn", good.substr(0, 12), 0x7215},
        {"random.ovn", std::string("\x13\x99\x42 random bytes, not a project at all"), 0x7216},
        {"newer.ovn", newer, 0x7217},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        testsupport::WriteAll(path, c.bytes);
        App.Modified = true;
        Notices notices;
        AnswerFileDialog(path);
        OpenProjectCommand(w);
        ASSERT_EQ(notices.Texts.size(), 1u) << c.name;
        EXPECT_EQ(notices.Texts[0], Translate(c.text, PathForMessage(path))) << c.name;
        EXPECT_EQ(Engine.DesignText, "Mine") << c.name;
        EXPECT_FALSE(App.Modified) << c.name;
    }
    // A good project opens without a word.
    Notices none;
    AnswerFileDialog(folder + "/good.ovn");
    OpenProjectCommand(w);
    EXPECT_TRUE(none.Texts.empty());
}
