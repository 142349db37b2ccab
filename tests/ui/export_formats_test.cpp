// Every export format through the main window's export command: chosen by its
// filter in the export dialog, written with its companions and picture, and
// read back by readers written from the formats' public descriptions.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/generator.h"
#include "ui/main/generation_driver.h"
#include "engine/thread_palette.h"
#include "export/format_decoders.h"
#include "export/machine_stitches.h"
#include "export/sewing_compare.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "platform/ansi_text.h"
#include "ui/main/file_commands.h"
#include "ui/file_command_fixture.h"

using decoders::Decoded;
using decoders::Event;
using decoders::EventKind;

namespace {

// Closes every message box that shows while it lives, counting them, so that
// a failed export is seen as a failure instead of waiting for a click.
class MessageBoxWatch {
public:
    MessageBoxWatch() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || box->objectName() != "Warning") return;
            auto* b = box->findChild<QPushButton*>("cBtn0");
            if (!b || !b->isVisible() || box->property("counted").toBool()) return;
            box->setProperty("counted", true);
            ++Shown;
            QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        });
        poll_.start(20);
    }
    int Shown = 0;

private:
    QTimer poll_;
};

struct Format {
    int16_t Index;  // ExportFormat and filter index
    const char* Ext;
    std::vector<const char*> Companions;
    Decoded (*Decode)(const std::string&);
};
const Format Formats[] = {
    {1, "dst", {"edr", "rgb", "txt"}, decoders::DecodeDst},
    {2, "exp", {"edr", "rgb", "txt"}, decoders::DecodeExp},
    {3, "ksm", {"edr", "rgb", "txt"}, decoders::DecodeKsm},
    {4, "pcs", {}, decoders::DecodePcs},
    {5, "10o", {"edr", "rgb", "txt", "00o"}, decoders::Decode10o},
    {6, "jef", {}, decoders::DecodeJef},
    {7, "dxf", {}, decoders::DecodeDxf},
    {8, "vav", {}, decoders::DecodeVav},
};

using sewing::ListEvents;
using sewing::ListLines;
using sewing::Sew;
using sewing::Sewing;

void ExpectSameSewing(const Sewing& file, const Sewing& list, double tolerance, bool alignOrigin) {
    ASSERT_FALSE(list.Stitches.empty());
    EXPECT_EQ(file.Stitches.size(), list.Stitches.size()) << "stitch count";
    EXPECT_EQ(file.Landings.size(), list.Landings.size()) << "jump count";
    EXPECT_EQ(file.ChangesAt, list.ChangesAt) << "colour changes";
    // A drawing has a frame of its own: only its lines' shape is compared.
    double ox = 0, oy = 0;
    if (alignOrigin && !file.Stitches.empty()) {
        ox = file.MinX - list.MinX;
        oy = file.MinY - list.MinY;
    }
    const size_t n = std::min(file.Stitches.size(), list.Stitches.size());
    int off = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool near = std::fabs(file.Stitches[i].first - ox - list.Stitches[i].first) <= tolerance &&
                          std::fabs(file.Stitches[i].second - oy - list.Stitches[i].second) <= tolerance;
        if (!near && ++off <= 3)
            ADD_FAILURE() << "stitch " << i << " at (" << file.Stitches[i].first - ox << ", "
                          << file.Stitches[i].second - oy << "), expected (" << list.Stitches[i].first << ", "
                          << list.Stitches[i].second << ")";
    }
    EXPECT_EQ(off, 0) << "stitches out of place";
    const size_t m = std::min(file.Landings.size(), list.Landings.size());
    int astray = 0;
    for (size_t i = 0; i < m; ++i)
        astray += std::fabs(file.Landings[i].first - ox - list.Landings[i].first) > tolerance ||
                  std::fabs(file.Landings[i].second - oy - list.Landings[i].second) > tolerance;
    EXPECT_EQ(astray, 0) << "jumps that land elsewhere";
    EXPECT_NEAR(file.MinX - ox, list.MinX, tolerance);
    EXPECT_NEAR(file.MaxX - ox, list.MaxX, tolerance);
    EXPECT_NEAR(file.MinY - oy, list.MinY, tolerance);
    EXPECT_NEAR(file.MaxY - oy, list.MaxY, tolerance);
}

class ExportFormatsTest : public FileCommandTest {
protected:
    // "Hello" in satin, H in the first thread, e in the second, llo in the third.
    void ThreeColourHello() {
        Engine.DesignText = "Hello";
        Surface* none = nullptr;
        auto generate = [&](bool keep) {
            GenerateDesign(none, Engine.DesignText, static_cast<NeedleShape*>(nullptr),
                           static_cast<std::string*>(nullptr), keep, 0x1006, none, none);
        };
        generate(false);
        ASSERT_GE(Engine.Glyphs.Upper(), 5);
        const uint8_t threadOf[] = {1, 2, 3, 3, 3};
        for (int i = 1; i <= 5; ++i) {
            Engine.Glyphs[i].Style = 3;
            Engine.Glyphs[i].ColourSlot = threadOf[i - 1];
        }
        generate(true);
        ASSERT_GT(Engine.StitchCount, 300);
        ASSERT_EQ(Engine.ColourSequence[0], 3);
    }
};

}  // namespace

TEST_F(ExportFormatsTest, EachFilterOfTheDialogWritesItsFormatWithCompanionsAndPicture) {
    MainWindow& w = Load();
    w.Tim->stop();  // the wait animation then ends at once instead of running its frames
    MessageBoxWatch boxes;
    ThreeColourHello();
    Settings.EmbedThumbnail = 1;
    Settings.ExportFolder = folder;
    const std::vector<std::string> filter = [] {
        std::vector<std::string> parts;
        std::string cur;
        for (char c : BuildFileFilter(1)) {
            if (c == '\0') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        return parts;
    }();
    ASSERT_EQ(filter.size(), 16u);  // all eight formats, in the dialog's order
    for (const Format& f : Formats) {
        SCOPED_TRACE(f.Ext);
        EXPECT_EQ(filter[2 * (f.Index - 1) + 1], std::string("*.") + f.Ext);
        const std::string base = folder + "/" + std::to_string(f.Index) + "/motif";
        std::filesystem::create_directory(folder + "/" + std::to_string(f.Index));
        Settings.ExportFormat = f.Index == 1 ? 2 : 1;  // the dialog's choice decides, not the last format
        AnswerFileDialog(base + ".txt", f.Index);  // a name typed with a foreign extension
        ExportCommand(w, true);
        EXPECT_EQ(Settings.ExportFormat, f.Index);
        EXPECT_EQ(Settings.ExportFile, base + "." + f.Ext);
        ASSERT_TRUE(std::filesystem::exists(base + "." + f.Ext));
        EXPECT_GT(std::filesystem::file_size(base + "." + f.Ext), 100u);
        for (const char* companion : f.Companions)
            EXPECT_TRUE(std::filesystem::exists(base + "." + companion)) << companion;
        EXPECT_TRUE(std::filesystem::exists(base + ".bmp"));
        // Nothing else beside it.
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/" + std::to_string(f.Index)))
            files += entry.is_regular_file();
        EXPECT_EQ(files, 2 + f.Companions.size());
        EXPECT_EQ(Export.MachineStitchCount, 0);  // the list is emptied after the export
    }
    EXPECT_EQ(boxes.Shown, 0) << "an export reported a failure";
}

TEST_F(ExportFormatsTest, EveryFormatReadsBackAsTheDesign) {
    MainWindow& w = Load();
    w.Tim->stop();  // the wait animation then ends at once instead of running its frames
    MessageBoxWatch boxes;
    ThreeColourHello();
    // The top of the lettering, in mm north of the origin, and its bottom.
    const double k = App.TwipsPerPixelX * static_cast<double>(Engine.LetterHeight) * 254 / 1440 * 0.1;
    double top = -1e9, bottom = 1e9;
    for (int i = Engine.Stitches.Lower(); i <= Engine.Stitches.Upper(); ++i) {
        const DesignStitch& st = Engine.Stitches[i];
        if (st.Kind != 0 || st.ColourSlot == 0) continue;
        top = std::max(top, -st.Y * k);
        bottom = std::min(bottom, -st.Y * k);
    }
    ASSERT_GT(top, bottom + 5);

    for (const Format& f : Formats) {
        SCOPED_TRACE(f.Ext);
        Settings.ExportFormat = f.Index;
        Settings.EmbedThumbnail = 0;
        Settings.ExportFile = folder + "/Hello." + f.Ext;
        ExportCommand(w, false);
        EXPECT_EQ(boxes.Shown, 0) << "the export reported a failure";
        const std::string bytes = testsupport::ReadAll(Settings.ExportFile);
        const Decoded file = f.Decode(bytes);
        EXPECT_EQ(file.Error, "");
        EXPECT_TRUE(file.Ended);

        // The list the command wrote from, handed over again beside it.
        const std::string written = Settings.ExportFile;
        Settings.ExportFile = folder + "/again." + f.Ext;
        ASSERT_TRUE(ExportHandOff(f.Index != 8));
        Settings.ExportFile = written;
        for (int i = 2; i <= Export.MachineStitchCount; ++i) {
            if (IsJumpRecord(Export.MachineStitches[i])) continue;
            // No stitch of the design is long enough to be split by any format.
            ASSERT_LE(std::abs(Export.MachineStitches[i].X - Export.MachineStitches[i - 1].X) / 2, 121) << i;
            ASSERT_LE(std::abs(Export.MachineStitches[i].Y - Export.MachineStitches[i - 1].Y) / 2, 121) << i;
        }
        const bool drawing = f.Index == 7;
        const Sewing expected = Sew(drawing ? ListLines() : ListEvents());
        const Sewing sewn = Sew(file.Events);
        const double tolerance = 0.1 + 1e-6;
        ExpectSameSewing(sewn, expected, tolerance, drawing);
        EXPECT_EQ(expected.ChangesAt.size(), 2u);  // three threads

        // North up: the top of the lettering is the largest y of the file's frame.
        double fileTop = -1e9, fileBottom = 1e9;
        for (const auto& p : sewn.Stitches) {
            fileTop = std::max(fileTop, p.second);
            fileBottom = std::min(fileBottom, p.second);
        }
        // A drawing has its own frame; the pattern file's is moved down by the design's height.
        const double shift = drawing ? sewn.MinY - expected.MinY : f.Index == 8 ? -Export.PatternHeight * 0.05 : 0;
        EXPECT_NEAR(fileTop - shift, top, 0.15);
        EXPECT_NEAR(fileBottom - shift, bottom, 0.15);
        Export.MachineStitches.Redim(0, 0);
        Export.MachineStitchCount = 0;

        // What the headers say about the design agrees with its stitches.
        auto field = [&file](const std::string& key) {
            const auto it = file.Fields.find(key);
            return it == file.Fields.end() ? std::string("?") : it->second;
        };
        auto tenths = [](double mm) { return static_cast<int>(std::lround(mm * 10)); };
        if (f.Index == 1) {
            EXPECT_EQ(std::stoi(field("+X")), tenths(sewn.MaxX));
            EXPECT_EQ(std::stoi(field("-X")), -tenths(sewn.MinX));  // +X plus -X is the width
            EXPECT_EQ(std::stoi(field("+Y")), tenths(sewn.MaxY));
            EXPECT_EQ(std::stoi(field("-Y")), -tenths(sewn.MinY));
            EXPECT_EQ(field("AX"), "+    0");
            EXPECT_EQ(field("AY"), "+    0");
            EXPECT_EQ(std::stoi(field("CO")), 2);
            EXPECT_EQ(std::stoi(field("ST")), static_cast<int>((bytes.size() - 512 - 4) / 3));
        }
        if (f.Index == 6) {
            EXPECT_EQ(field("points"), field("units"));
            EXPECT_EQ(std::stoi(field("left")), -tenths(sewn.MinX));
            EXPECT_EQ(std::stoi(field("right")), tenths(sewn.MaxX));
            EXPECT_EQ(std::stoi(field("top")), tenths(sewn.MaxY));
            EXPECT_EQ(std::stoi(field("bottom")), -tenths(sewn.MinY));
            // The smallest hoop that holds the design, centred on its origin,
            // and the distances to the edges of the four hoops the header lists.
            const int reach[4] = {std::stoi(field("left")), std::stoi(field("top")), std::stoi(field("right")),
                                  std::stoi(field("bottom"))};
            auto holds = [&reach](int halfWidth, int halfHeight) {
                return reach[0] <= halfWidth && reach[2] <= halfWidth && reach[1] <= halfHeight &&
                       reach[3] <= halfHeight;
            };
            const struct {
                int code, halfWidth, halfHeight;
            } bySize[] = {{1, 250, 250}, {0, 550, 550}, {3, 630, 550}, {2, 700, 1000}, {4, 1000, 1000}};
            int hoop = -1;
            for (const auto& h : bySize)
                if (hoop < 0 && holds(h.halfWidth, h.halfHeight)) hoop = h.code;
            EXPECT_EQ(field("hoop"), std::to_string(hoop));
            const int listed[4][2] = {{550, 550}, {250, 250}, {700, 1000}, {630, 550}};
            for (int h = 0; h < 4; ++h) {
                const int half[4] = {listed[h][0], listed[h][1], listed[h][0], listed[h][1]};
                for (int j = 0; j < 4; ++j)
                    EXPECT_EQ(std::stoi(field("edge" + std::to_string(4 * h + j))),
                              holds(listed[h][0], listed[h][1]) ? half[j] - reach[j] : -1)
                        << "hoop " << h << " edge " << j;
            }
            EXPECT_EQ(file.Colours.size(), 3u);
        }
        if (f.Index == 4) {
            ASSERT_EQ(file.Colours.size(), 16u);
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(file.Colours[i - 1], ThreadRGB(i, true)) << i;
            EXPECT_EQ(file.Colours[3], 0);
        }
        if (f.Index == 7) {
            // The header's extents enclose the lines, exactly.
            EXPECT_NEAR(decoders::Number(field("$EXTMIN.x")), sewn.MinX, 1e-6);
            EXPECT_NEAR(decoders::Number(field("$EXTMAX.x")), sewn.MaxX, 1e-6);
            EXPECT_NEAR(decoders::Number(field("$EXTMIN.y")), sewn.MinY, 1e-6);
            EXPECT_NEAR(decoders::Number(field("$EXTMAX.y")), sewn.MaxY, 1e-6);
            EXPECT_EQ(field("tables"), "LTYPE LAYER STYLE ");
            std::string layers = "0|";
            for (int i = 1; i <= 3; ++i) layers += ThreadBrandCode(i, true) + "-" + ThreadCode(i, true) + "|";
            EXPECT_EQ(field("layers"), layers);
        }
        if (f.Index == 8) {
            EXPECT_EQ(field("kind"), "-1");
            EXPECT_EQ(file.Colours.size(), 3u);
        }
    }
}

TEST_F(ExportFormatsTest, AFormatNumberNoRowHasIsAskedForAgain) {
    // The settings file keeps any format number; Save motif with one the
    // format table does not know asks for the name and format again, and the
    // dialog's choice is written.
    MainWindow& w = Load();
    w.Tim->stop();
    ThreeColourHello();
    for (int16_t format : {int16_t{0}, int16_t{9}, int16_t{50}}) {
        SCOPED_TRACE(format);
        const std::string sub = folder + "/" + std::to_string(format);
        std::filesystem::create_directory(sub);
        Settings.ExportFormat = format;
        Settings.EmbedThumbnail = 0;
        Settings.ExportFolder = sub;
        Settings.ExportFile = sub + "/Hello.dst";
        MessageBoxWatch boxes;
        AnswerFileDialog(sub + "/Asked.txt", 2);
        ExportCommand(w, false);
        EXPECT_EQ(boxes.Shown, 0);
        EXPECT_EQ(Settings.ExportFormat, 2);
        EXPECT_EQ(Settings.ExportFile, sub + "/Asked.exp");
        EXPECT_TRUE(std::filesystem::exists(sub + "/Asked.exp"));
        EXPECT_FALSE(std::filesystem::exists(sub + "/Hello.dst"));
    }
}
