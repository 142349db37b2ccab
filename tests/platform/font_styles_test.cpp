// Which file draws each style of a face: the weight and the slant come from
// the face's own tables, so each style of a family uses its own file and a
// style is made up only where the family has no file for it.
#include "platform/font_surface.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "common/font_table_bytes.h"
#include "common/test_support.h"
#include "platform/font_resources.h"

namespace {

std::string ShippedFont(const std::string& name) { return testsupport::ProgramDir() + "/Fonts/" + name; }

struct Path {
    std::vector<SurfacePathPoint> points;
    std::vector<uint8_t> types;
};

Path Outline(FontSurface& s, const std::string& text) {
    s.BeginPath();
    s.TextOut(0, 0, text);
    s.EndPath();
    s.FlattenPath();
    Path p;
    s.GetPath(p.points, p.types);
    return p;
}

// ---- reading and patching the tables of a font file ----------------------

using fonttable::Get16;
using fonttable::Get32;
using fonttable::Put16;

// Where the table directory entry of tag is; 0 when the file has no such table.
size_t TableEntry(const std::string& font, const char* tag) {
    for (size_t t = 0, n = Get16(font, 4); t < n; ++t)
        if (font.compare(12 + 16 * t, 4, tag) == 0) return 12 + 16 * t;
    return 0;
}
size_t TableAt(const std::string& font, const char* tag) {
    const size_t entry = TableEntry(font, tag);
    return entry ? Get32(font, entry + 8) : 0;
}

struct Os2Style {
    int weightClass = 0;
    int fsSelection = 0;
};
Os2Style StyleOfFile(const std::string& file) {
    const std::string font = testsupport::ReadAll(file);
    const size_t os2 = TableAt(font, "OS/2");
    if (os2 == 0) return {};
    return {Get16(font, os2 + 4), Get16(font, os2 + 62)};
}

// What a copy's tables say of its style. weightClass and fsSelection are
// written into its OS/2 table, or the table is taken away (its tag no longer
// names it: the reader goes by tags, and checks no checksum); macStyle goes
// into the head table.
struct StyleTables {
    bool os2 = true;
    uint16_t weightClass = 400;
    uint16_t fsSelection = 0x0040;  // REGULAR
    uint16_t macStyle = 0;
};

std::string PatchedCopy(const std::string& original, const std::string& family, const std::string& folder,
                        const std::string& fileName, const std::string& newFamily, const StyleTables& says) {
    const std::string path = testsupport::RenamedFontCopy(original, family, folder, fileName, newFamily);
    if (path.empty()) return path;
    std::string font = testsupport::ReadAll(path);
    const size_t os2Entry = TableEntry(font, "OS/2");
    const size_t os2 = Get32(font, os2Entry + 8);
    Put16(font, os2 + 4, says.weightClass);
    Put16(font, os2 + 62, says.fsSelection);
    if (!says.os2) font.replace(os2Entry, 4, "XS/2");
    Put16(font, TableAt(font, "head") + 44, says.macStyle);
    testsupport::WriteAll(path, font);
    return path;
}

// The width in twips of text as the file's own advances give it at 72 points
// (96 pixels), each advance widened by grow pixels and rounded.
float AdvanceWidth(const std::string& file, const std::string& text, double grow) {
    QRawFont raw(QString::fromStdString(file), 96);
    int64_t pixels = 0;
    for (quint32 glyph : raw.glyphIndexesForString(QString::fromLatin1(text.c_str())))
        for (const QPointF& a : raw.advancesForGlyphIndexes(QList<quint32>{glyph}))
            pixels += std::lround(a.x() + grow);
    return static_cast<float>(pixels * 15);
}

}  // namespace

TEST(FontStyles, EachStyleOfEveryShippedFamilyIsDrawnFromItsOwnFile) {
    // The lettering families of the program's font list, registered as the
    // program registers them at start.
    std::map<std::string, std::vector<std::string>> shipped;
    std::ifstream list(testsupport::ProgramDir() + "/Fonts/content.txt");
    for (std::string line; std::getline(list, line);) {
        if (line.rfind("F,", 0) != 0) continue;
        const size_t c1 = line.find(',', 2), c2 = line.find(',', c1 + 1);
        shipped[line.substr(2, c1 - 2)].push_back(line.substr(c1 + 1, c2 - c1 - 1));
    }
    for (const auto& [family, files] : shipped)
        for (const std::string& file : files) ASSERT_TRUE(RegisterFontFile(ShippedFont(file))) << file;

    const std::string installedDejaVu = "/usr/share/fonts/truetype/dejavu/";
    struct Case {
        const char* family;
        bool italic, bold;
        std::string file;  // the file that draws it
        int weightClass;   // that file's OS/2 weight
        bool italicFile;   // that file's OS/2 italic bit
        bool madeUpBold;   // the family has no bold file
    };
    const Case cases[] = {
        {"URW Bookman", false, false, "URWBookman-Light.otf", 300, false, false},
        {"URW Bookman", true, false, "URWBookman-LightItalic.otf", 300, true, false},
        {"URW Bookman", false, true, "URWBookman-Demi.otf", 600, false, false},
        {"URW Bookman", true, true, "URWBookman-DemiItalic.otf", 600, true, false},
        {"URW Gothic", false, false, "URWGothic-Book.otf", 400, false, false},
        {"URW Gothic", true, false, "URWGothic-BookOblique.otf", 400, true, false},
        {"URW Gothic", false, true, "URWGothic-Demi.otf", 600, false, false},
        {"URW Gothic", true, true, "URWGothic-DemiOblique.otf", 600, true, false},
        {"C059", false, false, "C059-Roman.otf", 400, false, false},
        {"C059", true, false, "C059-Italic.otf", 400, true, false},
        {"C059", false, true, "C059-Bold.otf", 700, false, false},
        {"C059", true, true, "C059-BdIta.otf", 700, true, false},
        {"Nimbus Sans", false, false, "NimbusSans-Regular.otf", 400, false, false},
        {"Nimbus Sans", true, false, "NimbusSans-Italic.otf", 400, true, false},
        {"Nimbus Sans", false, true, "NimbusSans-Bold.otf", 700, false, false},
        {"Nimbus Sans", true, true, "NimbusSans-BoldItalic.otf", 700, true, false},
        {"Liberation Sans", false, false, "LiberationSans-Regular.ttf", 400, false, false},
        {"Liberation Sans", true, false, "LiberationSans-Italic.ttf", 400, true, false},
        {"Liberation Sans", false, true, "LiberationSans-Bold.ttf", 700, false, false},
        {"Liberation Sans", true, true, "LiberationSans-BoldItalic.ttf", 700, true, false},
        // Its obliques are not shipped: the installed ones serve, as the system would.
        {"DejaVu Sans", false, false, "DejaVuSans.ttf", 400, false, false},
        {"DejaVu Sans", true, false, installedDejaVu + "DejaVuSans-Oblique.ttf", 400, true, false},
        {"DejaVu Sans", false, true, "DejaVuSans-Bold.ttf", 700, false, false},
        {"DejaVu Sans", true, true, installedDejaVu + "DejaVuSans-BoldOblique.ttf", 700, true, false},
        // One italic file of medium weight: the upright style is that file as it
        // is, and bold is made up from it.
        {"Z003", false, false, "Z003-MediumItalic.otf", 500, true, false},
        {"Z003", true, false, "Z003-MediumItalic.otf", 500, true, false},
        {"Z003", false, true, "Z003-MediumItalic.otf", 500, true, true},
        {"Z003", true, true, "Z003-MediumItalic.otf", 500, true, true},
    };
    std::set<std::string> covered;
    const std::string folder = testsupport::MakeTempDir();
    int copies = 0;
    for (const Case& c : cases) {
        covered.insert(c.family);
        const std::string file = c.file[0] == '/' ? c.file : ShippedFont(c.file);
        const std::string what = std::string(c.family) + (c.italic ? " italic" : "") + (c.bold ? " bold" : "");
        // The file is the style it stands for.
        const Os2Style style = StyleOfFile(file);
        EXPECT_EQ(style.weightClass, c.weightClass) << file;
        EXPECT_EQ((style.fsSelection & 0x0201) != 0, c.italicFile) << file;

        // The same file as a face of its own, alone under a name nothing else
        // has: what it draws in the style asked for is that file's.
        std::string copyFamily = c.family;
        copyFamily[0] = 'Q';
        const std::string copy = testsupport::RenamedFontCopy(file, c.family, folder,
                                                              "copy" + std::to_string(++copies) + ".font", copyFamily);
        ASSERT_FALSE(copy.empty()) << file;
        ASSERT_TRUE(RegisterFontFile(copy)) << file;
        FontSurface family, own;
        family.SetFont(c.family, 72, c.italic, c.bold);
        own.SetFont(copyFamily, 72, c.italic, c.bold);
        ASSERT_EQ(own.ResolvedFamily(), copyFamily) << what;
        EXPECT_EQ(family.ResolvedFamily(), c.family) << what;
        for (const char* letter : {"a", "g", "R", "&"})
            EXPECT_EQ(Outline(family, letter).points, Outline(own, letter).points) << what << " " << letter;
        const std::string text = "Wag Hills";
        EXPECT_EQ(family.TextWidth(text), own.TextWidth(text)) << what;
        // The advances are the file's own, widened only where bold is made up.
        if (c.file[0] != '/')
            EXPECT_EQ(family.TextWidth(text), AdvanceWidth(file, text, c.madeUpBold ? 96.0 / 24 : 0)) << what;
        EXPECT_TRUE(UnregisterFontFile(copy));
    }
    std::set<std::string> families;
    for (const auto& [family, files] : shipped) families.insert(family);
    EXPECT_EQ(covered, families) << "every shipped family has its four styles above";

    for (const auto& [family, files] : shipped)
        for (const std::string& file : files) EXPECT_TRUE(UnregisterFontFile(ShippedFont(file)));
}

TEST(FontStyles, TheItalicAndBoldBitsAreReadFromTheFacesOwnTables) {
    // Copies of one upright regular face whose tables each say one thing.
    const std::string folder = testsupport::MakeTempDir();
    const std::string regular = ShippedFont("DejaVuSans.ttf");
    struct Case {
        const char* what;
        const char* family;  // as long as "DejaVu Sans"
        StyleTables says;
        bool italicFace, boldFace;
    };
    const Case cases[] = {
        {"OS/2 OBLIQUE alone", "Orvbits Obl", {true, 400, 0x0200, 0}, true, false},
        {"OS/2 ITALIC alone", "Orvbits Itl", {true, 400, 0x0001, 0}, true, false},
        {"OS/2 weight 700 and BOLD alone", "Orvbits Bld", {true, 700, 0x0020, 0}, false, true},
        {"OS/2 weight 600 without the BOLD bit", "Orvbits Dmi", {true, 600, 0x0000, 0}, false, true},
        {"OS/2 weight 500, macStyle bold and italic", "Orvbits Med", {true, 500, 0x0040, 0x0003}, false, false},
        {"no OS/2, macStyle italic alone", "Orvbits Mci", {false, 400, 0, 0x0002}, true, false},
        {"no OS/2, macStyle bold alone", "Orvbits Mcb", {false, 400, 0, 0x0001}, false, true},
        {"no OS/2, macStyle nothing", "Orvbits Mcn", {false, 700, 0x0021, 0}, false, false},
    };
    constexpr double Oblique = 0x0366A / 65536.0;
    for (const Case& c : cases) {
        const std::string copy =
            PatchedCopy(regular, "DejaVu Sans", folder, std::string(c.family) + ".ttf", c.family, c.says);
        ASSERT_FALSE(copy.empty()) << c.what;
        ASSERT_TRUE(RegisterFontFile(copy)) << c.what;
        FontSurface upright, italic, bold;
        upright.SetFont(c.family, 72, false, false);
        italic.SetFont(c.family, 72, true, false);
        bold.SetFont(c.family, 72, false, true);
        ASSERT_EQ(upright.ResolvedFamily(), c.family) << c.what;
        const Path l = Outline(upright, "l");
        // An italic face asked for italic is drawn as it is; an upright one is slanted.
        const Path li = Outline(italic, "l");
        if (c.italicFace) {
            EXPECT_EQ(li.points, l.points) << c.what;
        } else {
            // The stem's top moves right by the slant: its highest point by the letter's height.
            auto top = [](const Path& p) {
                SurfacePathPoint best{0, 1 << 30};
                for (const SurfacePathPoint& q : p.points)
                    if (q.Y < best.Y || (q.Y == best.Y && q.X > best.X)) best = q;
                return best;
            };
            EXPECT_NEAR(top(li).X - top(l).X, 73 * Oblique, 3) << c.what;
        }
        // A bold face asked for bold is drawn as it is; another one is made wider.
        EXPECT_EQ(bold.TextWidth("l") - upright.TextWidth("l"), c.boldFace ? 0 : 4 * 15) << c.what;
        if (c.boldFace) EXPECT_EQ(Outline(bold, "l").points, l.points) << c.what;
        EXPECT_TRUE(UnregisterFontFile(copy));
    }
}

TEST(FontStyles, ARealItalicFileAskedForItalicGivesItsOwnOutline) {
    // Each italic file alone under a name of its own: asked upright it is drawn
    // as it is (there is nothing else), and asked italic it must be the very
    // same outline, not slanted a second time.
    const std::string folder = testsupport::MakeTempDir();
    struct Case {
        const char* file;
        const char* family;
        const char* copyFamily;
    };
    const Case cases[] = {
        {"LiberationSans-Italic.ttf", "Liberation Sans", "Qiberation Sans"},
        {"URWGothic-BookOblique.otf", "URW Gothic", "QRW Gothic"},
        {"C059-BdIta.otf", "C059", "Q059"},
    };
    for (const Case& c : cases) {
        const std::string copy =
            testsupport::RenamedFontCopy(ShippedFont(c.file), c.family, folder, c.file, c.copyFamily);
        ASSERT_FALSE(copy.empty()) << c.file;
        ASSERT_TRUE(RegisterFontFile(copy));
        const bool bold = std::string(c.file).find("Bd") != std::string::npos;
        FontSurface upright, italic;
        upright.SetFont(c.copyFamily, 72, false, bold);
        italic.SetFont(c.copyFamily, 72, true, bold);
        ASSERT_EQ(italic.ResolvedFamily(), c.copyFamily);
        // The upright request draws the file's outline as it is.
        QRawFont raw(QString::fromStdString(copy), 96);
        for (const char* letter : {"l", "a", "H"}) {
            const Path own = Outline(upright, letter);
            EXPECT_EQ(Outline(italic, letter).points, own.points) << c.file << " " << letter;
            // ... which is the file's glyph: its highest point where the file puts it.
            const quint32 glyph = raw.glyphIndexesForString(QString::fromLatin1(letter)).value(0);
            const QRectF box = raw.pathForGlyph(glyph).boundingRect();
            int right = -(1 << 30);
            for (const SurfacePathPoint& p : own.points) right = std::max(right, p.X);
            EXPECT_NEAR(right, box.right(), 1.5) << c.file << " " << letter;
        }
        EXPECT_TRUE(UnregisterFontFile(copy));
    }
}
