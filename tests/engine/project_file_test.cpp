/*
 * Checks that projects and the temporary design state are written and read back byte for byte, and
 * that damaged files are refused as a whole. Expected files are laid out by hand with MakeProject
 * and Layout, then loaded, saved or patched at computed offsets. LoadProject answers 0 for a
 * missing file, 1 for a foreign one, 2 for an unreadable or unsupported one and 3 for success.
 * Engine, Settings and App are global, so the fixture resets Engine and points the work at a fresh
 * folder, and tests reset Engine again wherever a value must come from the file.
 */
#include "services/settings_file.h"
#include "engine/project_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "common/test_support.h"
#include "engine/project_layout.h"
#include "engine/design_model.h"
#include "services/app_globals.h"

using testsupport::MakeTempDir;
using testsupport::ReadAll;
using testsupport::WriteAll;
using namespace projectlayout;

namespace {

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = {};
        testsupport::ZeroViewOptions();
        dir = MakeTempDir();
        // SaveDesignState and LoadDesignState take their folder from here, so the state file lands
        // among the test's own files.
        App.TempFolder = dir;
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

// Values the loader must leave alone when a version lacks their field.
void PresetKeptValues() {
    // The presets differ from what MakeProject stores, for example density 2 against 0 and motif
    // size 0.7 against 0.9. A value that was kept can thus be told from one that was read.
    Engine.SatinDensity = 2;
    for (float& m : Engine.MotifSizes) m = 0.7f;
    Engine.BorderOptions = 5;
    Engine.AutoScale = 6;
    Engine.DesignAuthor = "";
    Engine.DesignCopyright = "";
    Engine.DesignComments = "kept";
    AddObject("X", "Old", 0, 1, 1);
    AddObject("Y", "Old", 0, 1, 1);
}

std::string ThisYear() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return std::to_string(parts.tm_year + 1900);
}

}  // namespace

TEST_F(ProjectFile, LoadsEveryVersionWithItsDocumentedDefaults) {
    for (int version = 10000; version <= 10009; ++version) {
        SCOPED_TRACE(version);
        Engine = {};
        // Presets are renewed in each round, otherwise values read from one version would pass for
        // kept ones in the next.
        PresetKeptValues();
        WriteAll(Path("v.ovn"), MakeProject(version));
        ASSERT_EQ(LoadProject(Path("v.ovn")), 3);
        const EngineState& e = Engine;

        // Records: from version 10003 on -1 to N; before that 1 to N with -1 and 0 zero.
        if (version <= 10002) {
            EXPECT_EQ(e.Glyphs.Upper(), 2);
            EXPECT_EQ(e.Glyphs[-1], GlyphRec{});
            EXPECT_EQ(e.Glyphs[0], GlyphRec{});
        } else {
            EXPECT_EQ(e.Glyphs[-1].OffsetX, 7);
            EXPECT_EQ(e.Glyphs[0].OffsetY, 120);
        }
        EXPECT_EQ(e.Glyphs[1], Letter('A', 3, 2));
        EXPECT_EQ(e.Glyphs[2], Letter('B', 5, 6));

        EXPECT_FLOAT_EQ(e.LineSpacing, 1.25f);
        EXPECT_EQ(e.LetterSpacing, 3);
        EXPECT_FLOAT_EQ(e.WidthFactor, 1.5f);
        EXPECT_FLOAT_EQ(e.LetterHeight, 1.2f);
        EXPECT_EQ(e.TextAlignment, 2);
        EXPECT_EQ(e.FontName, "Liberation Sans");
        EXPECT_TRUE(e.FontBold);
        EXPECT_FALSE(e.FontItalic);
        EXPECT_EQ(e.ThumbWidth, 456);
        EXPECT_EQ(e.ThumbHeight, 123);
        // Not all missing fields are treated alike: the preset scale 6 is set back to 0 before
        // version 10006, while the preset density 2 below is kept before 10005.
        EXPECT_EQ(e.AutoScale, version >= 10006 ? 3 : 0);
        EXPECT_EQ(Settings.ApplicationMethod, 0);
        EXPECT_FLOAT_EQ(e.SatinWidth1, 1.5f);
        EXPECT_FLOAT_EQ(e.SatinWidth2, 0.3f);
        EXPECT_EQ(e.SatinDensity, version >= 10005 ? 0 : 2);
        EXPECT_FLOAT_EQ(e.BlanketSize1, 2.0f);
        EXPECT_FLOAT_EQ(e.BlanketSize2, 0.5f);
        EXPECT_FLOAT_EQ(e.MotifSizes[0], version >= 10007 ? 0.9f : 0.7f);
        // Element 0 arrives with version 10007 and the other fourteen with 10008, so a 10007 file
        // gives 0.9 followed by fourteen kept values of 0.7.
        for (int i = 1; i <= 14; ++i) EXPECT_FLOAT_EQ(e.MotifSizes[i], version >= 10008 ? 1.0f + 0.1f * i : 0.7f);
        EXPECT_EQ(e.ShapeFileName, version == 10000 ? "" : "_Heart.txt");
        EXPECT_EQ(e.BorderColour, 4);
        EXPECT_FLOAT_EQ(e.BorderSize, 1.3f);
        EXPECT_EQ(e.BorderOptions, version < 10002 ? 5 : 17);
        EXPECT_EQ(e.EffectWord, 0x00020103);
        EXPECT_EQ(e.AngleEffectLevel, 1);
        EXPECT_EQ(e.SizeEffectLevel, -1);
        EXPECT_EQ(e.DesignText, "AB");

        if (version >= 10004) {
            ASSERT_EQ(e.AddedObjects.Upper(), 1);
            EXPECT_EQ(e.AddedObjects[1].X, 10);
            EXPECT_EQ(e.AddedObjects[1].Y, -20);
            EXPECT_EQ(e.AddedObjects[1].Character, 'J');
            // The name is held at its full field width of 128 characters: 8 letters and 120
            // blanks. Code that compares font names must allow for the padding.
            EXPECT_EQ(e.AddedObjects[1].FontName, "Dingbats" + std::string(120, ' '));
            EXPECT_EQ(e.AddedObjects[1].Reserved, Reserved375);
        } else {
            // The two preset objects are gone although these versions store none: a load replaces
            // the object list and does not add to it.
            EXPECT_EQ(e.AddedObjects.Upper(), 0);
        }

        if (version >= 10009) {
            EXPECT_EQ(e.DesignAuthor, "Ann");
            EXPECT_EQ(e.DesignCopyright, "(c) 2020");
            EXPECT_EQ(e.DesignComments, "Hello\r\nWorld");
        } else {
            EXPECT_EQ(e.DesignAuthor, "Orvantelle Dezozudud version 1.05.00");
            EXPECT_EQ(e.DesignCopyright, "\xA9 " + ThisYear());
            EXPECT_EQ(e.DesignComments, "kept");
        }
    }
}

TEST_F(ProjectFile, MinimalProjectIs284BytesAndIsWhatAnEmptyDesignWrites) {
    const std::string minimal = MinimalProject();
    ASSERT_EQ(minimal.size(), 284u);
    // Engine is still as the fixture reset it, so this writes a design with no text, letters or
    // objects.
    ASSERT_TRUE(SaveProject(Path("empty.ovn")));
    EXPECT_EQ(ReadAll(Path("empty.ovn")), minimal);

    // Without this change the empty text expected after the load could simply be the one already
    // there.
    Engine.DesignText = "changed";
    WriteAll(Path("min.ovn"), minimal);
    EXPECT_EQ(LoadProject(Path("min.ovn")), 3);
    EXPECT_EQ(Engine.DesignText, "");
    EXPECT_EQ(Engine.Glyphs.Upper(), 0);
}

TEST_F(ProjectFile, WriterLaysOutTheLatestVersionExactly) {
    // Load the hand-made 10009 project, write it again: the same bytes.
    WriteAll(Path("in.ovn"), MakeProject(10009));
    // A round trip alone would miss a reader and a writer that share the same mistake. Comparing
    // with bytes laid out by hand catches it.
    ASSERT_EQ(LoadProject(Path("in.ovn")), 3);
    ASSERT_TRUE(SaveProject(Path("out.ovn")));
    EXPECT_EQ(ReadAll(Path("out.ovn")), MakeProject(10009));
}

TEST_F(ProjectFile, RoundTripGivesBackEveryField) {
    EngineState& e = Engine;
    e.DesignText = "Hi\r\nyou";
    e.LineSpacing = 0.75f;
    e.LetterSpacing = -4;
    e.WidthFactor = 2.5f;
    e.LetterHeight = 3.125f;
    e.TextAlignment = 1;
    e.FontName = "URW Bookman";
    e.FontBold = false;
    e.FontItalic = true;
    e.ThumbWidth = 98765;
    e.ThumbHeight = 4321;
    e.AutoScale = 8;
    Settings.ApplicationMethod = 1;
    e.SatinWidth1 = 9.9f;
    e.SatinWidth2 = 0.1f;
    e.SatinDensity = 2;
    e.BlanketSize1 = 10;
    e.BlanketSize2 = 0.2f;
    for (int i = 0; i < 15; ++i) e.MotifSizes[i] = 0.5f + 0.25f * i;
    e.ShapeFileName = "_Oval.TXT";
    e.BorderColour = 7;
    e.BorderSize = 4;
    e.BorderOptions = 16 + 10;
    e.EffectWord = (12 << 16) | (6 << 8) | 5;
    e.AngleEffectLevel = 2;
    e.SizeEffectLevel = -1;
    // The position 70000 does not fit into 16 bits, and the character code lies above 127, so
    // narrowing or sign errors in either would show.
    AddObject("\x9F", "Symbols", 0, -5000, 70000);
    // At 140 characters this name is longer than its 128-character field, so the last 12 are lost.
    AddObject("z", std::string(140, 'F'), -1, 1, 2);
    // The length is given explicitly because the content is zero bytes, which a plain literal
    // would end at.
    e.AddedObjects[2].Reserved = std::string(375, '\0');
    // Five letters and two objects: records -1 to 7.
    e.Glyphs.Redim(-1, 7);
    for (int i = -1; i <= 7; ++i) {
        // The remainders keep the style below 15 and the colour slot below 8, since a load refuses
        // the values 15 and 8. Record 7, for example, gets style 8 and slot 0.
        GlyphRec g = Letter(static_cast<char>('a' + i + 1), (i + 1) % 15, (i + 1) % 8);
        g.LineNo = static_cast<int16_t>(i);
        g.PartStart[1] = 100 + i;
        g.PartStart[2] = 200 + i;
        g.PartCount[1] = 5;
        g.PartCount[2] = 6;
        g.PartColour[1] = 2;
        g.PartColour[2] = 3;
        // A set flag is stored as -1, not 1. For i = -1 the remainder is -1, which also counts as
        // true.
        g.Selected = static_cast<int16_t>(i % 2 ? -1 : 0);
        e.Glyphs[i] = g;
    }
    e.DesignAuthor = "\xC9milie";
    e.DesignCopyright = "\xA9 1999";
    // 32767 is the largest length that a signed 16-bit prefix can hold.
    e.DesignComments = std::string(32767, 'c');

    // This has to be a copy: e and a are references to Engine, which is cleared before the load.
    const EngineState before = Engine;
    ASSERT_TRUE(SaveProject(Path("all.ovn")));
    Engine = {};
    // The application method lives in Settings, so resetting Engine does not clear it.
    Settings.ApplicationMethod = 0;
    ASSERT_EQ(LoadProject(Path("all.ovn")), 3);
    const EngineState& a = Engine;
    EXPECT_EQ(a.Glyphs, before.Glyphs);
    EXPECT_EQ(a.AddedObjects, before.AddedObjects);
    EXPECT_EQ(a.AddedObjects[2].FontName, std::string(128, 'F'));
    // Floats are compared exactly here, because the file must give back the very same values and
    // not merely close ones.
    EXPECT_EQ(a.LineSpacing, before.LineSpacing);
    EXPECT_EQ(a.LetterSpacing, before.LetterSpacing);
    EXPECT_EQ(a.WidthFactor, before.WidthFactor);
    EXPECT_EQ(a.LetterHeight, before.LetterHeight);
    EXPECT_EQ(a.TextAlignment, before.TextAlignment);
    EXPECT_EQ(a.FontName, before.FontName);
    EXPECT_EQ(a.FontBold, before.FontBold);
    EXPECT_EQ(a.FontItalic, before.FontItalic);
    EXPECT_EQ(a.ThumbWidth, before.ThumbWidth);
    EXPECT_EQ(a.ThumbHeight, before.ThumbHeight);
    EXPECT_EQ(a.AutoScale, before.AutoScale);
    EXPECT_EQ(Settings.ApplicationMethod, 1);
    EXPECT_EQ(a.SatinWidth1, before.SatinWidth1);
    EXPECT_EQ(a.SatinWidth2, before.SatinWidth2);
    EXPECT_EQ(a.SatinDensity, before.SatinDensity);
    EXPECT_EQ(a.BlanketSize1, before.BlanketSize1);
    EXPECT_EQ(a.BlanketSize2, before.BlanketSize2);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(a.MotifSizes[i], before.MotifSizes[i]);
    EXPECT_EQ(a.ShapeFileName, before.ShapeFileName);
    EXPECT_EQ(a.BorderColour, before.BorderColour);
    EXPECT_EQ(a.BorderSize, before.BorderSize);
    EXPECT_EQ(a.BorderOptions, before.BorderOptions);
    EXPECT_EQ(a.EffectWord, before.EffectWord);
    EXPECT_EQ(a.AngleEffectLevel, before.AngleEffectLevel);
    EXPECT_EQ(a.SizeEffectLevel, before.SizeEffectLevel);
    EXPECT_EQ(a.DesignText, before.DesignText);
    EXPECT_EQ(a.DesignAuthor, before.DesignAuthor);
    EXPECT_EQ(a.DesignCopyright, before.DesignCopyright);
    EXPECT_EQ(a.DesignComments, before.DesignComments);
}

TEST_F(ProjectFile, ResultCodesForMissingForeignAndNewerFiles) {
    EXPECT_EQ(LoadProject(Path("none.ovn")), 0);

    std::string foreign = MakeProject(10009);
    foreign[0] = 'X';
    WriteAll(Path("foreign.ovn"), foreign);
    EXPECT_EQ(LoadProject(Path("foreign.ovn")), 1);
    WriteAll(Path("short.ovn"), "GIF89a");
    // Six bytes that do not begin like a project make a foreign file. A file cut just as short but
    // beginning correctly counts as unreadable, as the truncation test shows.
    EXPECT_EQ(LoadProject(Path("short.ovn")), 1);

    for (int version : {10010, 9999, -1}) {
        std::string p = MakeProject(10009);
        Layout v;
        v.i32(version);
        // The version is a 4-byte number at offset 20. Its neighbours 9999 and 10010 are both
        // refused, so the accepted range is exactly 10000 to 10009.
        p.replace(20, 4, v.b);
        WriteAll(Path("ver.ovn"), p);
        EXPECT_EQ(LoadProject(Path("ver.ovn")), 2) << version;
    }
}

TEST_F(ProjectFile, EveryTruncationIsUnreadableAndChangesNothing) {
    const std::string full = MakeProject(10009);
    Engine.DesignText = "mine";
    AddObject("q", "Mine", 0, 3, 4);
    // The cuts start at length 0, so even an empty file gives 2. No shorter prefix may pass for a
    // complete project, and none may change the design halfway.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        WriteAll(Path("cut.ovn"), full.substr(0, cut));
        ASSERT_EQ(LoadProject(Path("cut.ovn")), 2) << "cut at " << cut;
    }
    EXPECT_EQ(Engine.DesignText, "mine");
    EXPECT_EQ(Engine.AddedObjects.Upper(), 1);
    // AddObject gave its object a record of its own, so the upper bound was already 1 before the
    // loads.
    EXPECT_EQ(Engine.Glyphs.Upper(), 1);
    EXPECT_EQ(Engine.DesignAuthor, "");
}

namespace {
// Offsets into MakeProject(10009): N at 24, five records, then the fields.
constexpr size_t RecordsAt = 26;
// Records -1 to 3 take 59 bytes each, so the fields begin at 26 + 295 = 321.
constexpr size_t FieldsAt = RecordsAt + 5 * 59;
// Five fields of 4, 2, 4, 4 and 2 bytes come before the font name, which puts its length prefix at
// 337. The letter height lies at FieldsAt + 10 and the alignment in the last two bytes.
constexpr size_t FontNameAt = FieldsAt + 4 + 2 + 4 + 4 + 2;

// Overwrites as many bytes as the new text has, so the offsets behind it stay valid only if it is
// as long as the field it replaces. The input is taken by value and the caller's copy stays whole.
std::string Patched(std::string bytes, size_t at, const std::string& with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}
std::string I16(int v) { return Layout().i16(v).b; }
}  // namespace

TEST_F(ProjectFile, DamagedCountsLengthsAndValuesAreUnreadable) {
    const std::string good = MakeProject(10009);
    // The text, the added-object count and the shape name, counted back from the end.
    const size_t textAt = good.size() - (5 + 10 + 14) - 512 - 2 - 4;
    // Behind the text come the object count (2 bytes), one object (512) and three strings with
    // 2-byte lengths: 5, 10 and 14 bytes. Checking the bytes found here keeps a wrong offset from
    // damaging some other field and passing for the intended case.
    ASSERT_EQ(good.substr(textAt, 4), I16(2) + "AB");
    const size_t kAt = textAt + 4;
    // Going back from the object count: 4 bytes of text, two effect levels of 2 each, the effect
    // word of 4, border options 2, size 4 and colour 2, then the 12 bytes of the shape name.
    const size_t shapeAt = kAt - 4 - 2 - 2 - 4 - 2 - 4 - 2 - 12;
    ASSERT_EQ(good.substr(shapeAt, 12), I16(10) + "_Heart.txt");

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each bad record departs from a valid letter in a single field, so that field alone causes
    // the refusal. They replace record 1, which is the third one because the records begin at -1.
    GlyphRec badStyle = Letter('A', 15, 2);
    GlyphRec badSlot = Letter('A', 3, 8);
    GlyphRec badTurn = Letter('A', 3, 2);
    badTurn.Rotation = 91;
    GlyphRec badStep = Letter('A', 3, 2);
    badStep.SizeStep = -19;
    // Replacements have the size of the field they overwrite. The three shape names, for instance,
    // all have 10 characters like "_Heart.txt", so the rest of the file still lines up and only
    // the value is wrong.
    const std::vector<Case> cases = {
        {"huge record count", Patched(good, 24, I16(32767))},
        {"negative record count", Patched(good, 24, I16(-2))},
        {"negative font name length", Patched(good, FontNameAt, I16(-1))},
        {"font name longer than the file", Patched(good, FontNameAt, I16(30000))},
        {"negative text length", Patched(good, textAt, I16(-5))},
        {"huge added-object count", Patched(good, kAt, I16(32767))},
        {"negative added-object count", Patched(good, kAt, I16(-1))},
        {"style 15", Patched(good, RecordsAt + 2 * 59, Layout().glyph(badStyle).b)},
        {"colour slot 8", Patched(good, RecordsAt + 2 * 59, Layout().glyph(badSlot).b)},
        {"rotation 91", Patched(good, RecordsAt + 2 * 59, Layout().glyph(badTurn).b)},
        {"size step -19", Patched(good, RecordsAt + 2 * 59, Layout().glyph(badStep).b)},
        {"alignment 3", Patched(good, FontNameAt - 2, I16(3))},
        {"letter height not a number", Patched(good, FieldsAt + 10, Layout().f32(std::nanf("")).b)},
        {"satin width 1e-9 mm", Patched(good, FontNameAt + 17 + 16, Layout().f32(1e-9f).b)},
        {"shape name with a folder", Patched(good, shapeAt, I16(10) + "../Hrt.txt")},
        {"shape name not a shape file", Patched(good, shapeAt, I16(10) + "_Heart.exe")},
        {"shape name with a slash", Patched(good, shapeAt, I16(10) + "_a/b/c.txt")},
    };
    for (const Case& c : cases) {
        Engine = {};
        Engine.DesignText = "mine";
        WriteAll(Path("bad.ovn"), c.bytes);
        EXPECT_EQ(LoadProject(Path("bad.ovn")), 2) << c.what;
        EXPECT_EQ(Engine.DesignText, "mine") << c.what;
        // A loader that stored the records before checking the later fields would leave a bound
        // above 0.
        EXPECT_EQ(Engine.Glyphs.Upper(), 0) << c.what;
    }
}

TEST_F(ProjectFile, FontUseIsFoundInAddedObjectsOnly) {
    WriteAll(Path("p.ovn"), MakeProject(10009));
    EXPECT_TRUE(ProjectUsesFont(Path("p.ovn"), "Dingbats"));
    // The match is case-sensitive, yet it ignores the blanks that pad the stored name to 128
    // characters.
    EXPECT_FALSE(ProjectUsesFont(Path("p.ovn"), "dingbats"));
    EXPECT_FALSE(ProjectUsesFont(Path("p.ovn"), "Liberation Sans"));  // the lettering font is no object
    EXPECT_FALSE(ProjectUsesFont(Path("missing.ovn"), "Dingbats"));
    WriteAll(Path("old.ovn"), MakeProject(10003));  // no added objects before 10004
    EXPECT_FALSE(ProjectUsesFont(Path("old.ovn"), "Dingbats"));
    WriteAll(Path("newer.ovn"), Patched(MakeProject(10009), 20, Layout().i32(10010).b));
    EXPECT_FALSE(ProjectUsesFont(Path("newer.ovn"), "Dingbats"));
    // Reading stops after the added objects: a file damaged in the strings
    // behind them still tells; one cut inside an object does not.
    const std::string full = MakeProject(10009);
    WriteAll(Path("cut.ovn"), full.substr(0, full.size() - 3));
    EXPECT_TRUE(ProjectUsesFont(Path("cut.ovn"), "Dingbats"));
    // Searching from the end finds the name inside the added object. Cutting right after its eight
    // letters leaves the 512-byte object incomplete.
    const size_t name = full.rfind("Dingbats");
    ASSERT_NE(name, std::string::npos);
    WriteAll(Path("cut2.ovn"), full.substr(0, name + 8));
    EXPECT_FALSE(ProjectUsesFont(Path("cut2.ovn"), "Dingbats"));
}

TEST_F(ProjectFile, AnyProjectOfTheFolderUsingTheFont) {
    const std::string folder = MakeTempDir();
    WriteAll(folder + "/notes.ovn", "This is not a project at all, just text.");
    EXPECT_FALSE(AnyProjectUsesFont(folder, "Dingbats"));
    WriteAll(folder + "/design.txt", MakeProject(10009));  // not an ".ovn" name
    EXPECT_FALSE(AnyProjectUsesFont(folder, "Dingbats"));
    // The extension is matched without regard to case, and the unreadable notes.ovn beside it does
    // not stop the search.
    WriteAll(folder + "/Mine.OVN", MakeProject(10009));
    EXPECT_TRUE(AnyProjectUsesFont(folder, "Dingbats"));
    EXPECT_TRUE(AnyProjectUsesFont(folder + "/", "Dingbats"));
    EXPECT_FALSE(AnyProjectUsesFont(folder, "Other"));
    EXPECT_FALSE(AnyProjectUsesFont(folder + "/nowhere", "Dingbats"));
}

TEST_F(ProjectFile, FailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(SaveProject(Path("keep.ovn")));
    const std::string old = ReadAll(Path("keep.ovn"));
    Engine.DesignText = "new";
    Engine.DesignComments = std::string(40000, 'x');  // longer than a 16-bit length holds
    EXPECT_FALSE(SaveProject(Path("keep.ovn")));
    // The failure must come before the old file is touched, so a design that cannot be stored
    // never costs the user the last good copy.
    EXPECT_EQ(ReadAll(Path("keep.ovn")), old);
    EXPECT_FALSE(SaveProject(Path("no/such/folder/x.ovn")));

    Engine.DesignComments.clear();
    // The contents can be written this time, but a directory holds the target name, so the save
    // can only fail when it puts the file in place.
    std::filesystem::create_directory(Path("adir.ovn"));  // the target cannot be replaced
    EXPECT_FALSE(SaveProject(Path("adir.ovn")));
    EXPECT_TRUE(std::filesystem::is_directory(Path("adir.ovn")));
    // Any helper file that a failed save left in the folder would show up here by its different
    // extension.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().extension(), ".ovn") << "left behind: " << entry.path();
}

// Inherits the fixture unchanged, so these tests also start with an empty Engine and a temporary
// folder of their own.
class DesignState : public ProjectFile {};

TEST_F(DesignState, SaveEmptiesTheObjectsAndLoadBringsAllBack) {
    EngineState& e = Engine;
    e.Glyphs.Redim(-1, 3);
    e.Glyphs[1] = Letter('A', 4, 3);
    e.Glyphs[3] = Letter('J', 0, 5);
    e.Glyphs[3].LineNo = -1;
    e.Stitches.Redim(0, 2);
    e.Stitches[1] = {1.5f, -2.25f, 1, 2};
    e.Stitches[2] = {3.0f, 4.0f, 0, 1};
    AddObject("J", "Dingbats", 0, 5, 6);
    e.AddedObjects[0].Reserved = std::string(375, 'z');  // element 0 is kept too
    e.LetterHeight = 2.5f;
    e.TextAlignment = 2;
    e.BorderSize = 1.75f;
    e.ZoomFactor = 1.25f;
    Settings.ShowJumps = true;
    Settings.StitchDotMode = 9;
    Settings.ShowBoundingBox = true;
    Settings.RulersMode = 2;
    e.ThumbWidth = 500;
    e.ThumbHeight = 250;
    e.AutoScale = 2;
    Settings.AutoZoomOn = true;
    e.EffectWord = 0x00050201;
    // The snapshot has to be taken before the save, because a successful SaveDesignState empties
    // the added objects.
    const EngineState saved = Engine;

    ASSERT_TRUE(SaveDesignState());
    EXPECT_TRUE(std::filesystem::exists(Path("OrvantelleLet")));
    EXPECT_EQ(e.AddedObjects.Upper(), 0);

    // A dialog's samples change the state and the stitch parameters.
    e.Glyphs.Redim(-1, 1);
    e.Stitches.Redim(0, 0);
    e.LetterHeight = 1.0f;
    e.TextAlignment = 1;
    e.BorderSize = 1.2f;
    e.ZoomFactor = 1.0f;
    Settings.ShowJumps = Settings.ShowBoundingBox = Settings.AutoZoomOn = false;
    Settings.StitchDotMode = Settings.RulersMode = e.AutoScale = 0;
    e.EffectWord = 0;
    // These two are changed after the save and must survive the load. The state file leaves out
    // the stitch parameters, so the restore does not undo them.
    e.SatinWidth1 = 3.3f;
    e.BlanketSize2 = 0.8f;

    ASSERT_TRUE(LoadDesignState());
    // Whole lists are compared, including the elements at index 0 and below, so the state must
    // store them from their lowest index and not from 1.
    EXPECT_EQ(e.Glyphs, saved.Glyphs);
    EXPECT_EQ(e.Stitches, saved.Stitches);
    EXPECT_EQ(e.AddedObjects, saved.AddedObjects);
    EXPECT_EQ(e.LetterHeight, 2.5f);
    EXPECT_EQ(e.TextAlignment, 2);
    EXPECT_EQ(e.BorderSize, 1.75f);
    EXPECT_EQ(e.ZoomFactor, 1.25f);
    EXPECT_TRUE(Settings.ShowJumps);
    EXPECT_EQ(Settings.StitchDotMode, 9);
    EXPECT_TRUE(Settings.ShowBoundingBox);
    EXPECT_EQ(Settings.RulersMode, 2);
    EXPECT_EQ(e.ThumbWidth, 500);
    EXPECT_EQ(e.ThumbHeight, 250);
    EXPECT_EQ(e.AutoScale, 2);
    EXPECT_TRUE(Settings.AutoZoomOn);
    EXPECT_EQ(e.EffectWord, 0x00050201);
    EXPECT_EQ(e.SatinWidth1, 3.3f);  // not part of the state
    EXPECT_EQ(e.BlanketSize2, 0.8f);
    EXPECT_TRUE(std::filesystem::exists(Path("OrvantelleLet")));  // left in place
}

TEST_F(DesignState, MissingOrDamagedStateChangesNothing) {
    Engine.LetterHeight = 0.8f;
    EXPECT_FALSE(LoadDesignState());
    EXPECT_EQ(Engine.LetterHeight, 0.8f);

    Engine.Stitches.Redim(0, 3);
    ASSERT_TRUE(SaveDesignState());
    const std::string good = ReadAll(Path("OrvantelleLet"));
    // The saved design had three stitches. Clearing them makes a partly applied state visible in
    // the checks below.
    Engine = {};
    App.TempFolder = dir;
    Engine.LetterHeight = 0.5f;
    // Every truncation, a huge bound and a bad alignment are refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        WriteAll(Path("OrvantelleLet"), good.substr(0, cut));
        ASSERT_FALSE(LoadDesignState()) << cut;
    }
    WriteAll(Path("OrvantelleLet"), Patched(good, 0, Layout().i32(0x7FFFFFFF).b));
    EXPECT_FALSE(LoadDesignState());
    // The first list takes a 4-byte bound and the records -1 and 0, so the bound of the stitch
    // list lies at 4 + 118 = 122. It cannot be -1, because element 0 is always stored.
    WriteAll(Path("OrvantelleLet"), Patched(good, 4 + 2 * 59, Layout().i32(-1).b));
    EXPECT_FALSE(LoadDesignState());
    // After the records come the stitch bound (4), stitches 0 to 3 (10 bytes each), the object
    // bound (4), object element 0 (512) and the letter height (4), which gives 686.
    const size_t alignmentAt = 4 + 2 * 59 + 4 + 4 * 10 + 4 + 512 + 4;
    WriteAll(Path("OrvantelleLet"), Patched(good, alignmentAt, I16(7)));
    EXPECT_FALSE(LoadDesignState());
    EXPECT_EQ(Engine.LetterHeight, 0.5f);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);

    // The undamaged bytes still load, so the refusals above came from the damage alone.
    WriteAll(Path("OrvantelleLet"), good);
    EXPECT_TRUE(LoadDesignState());
    EXPECT_EQ(Engine.Stitches.Upper(), 3);
}

TEST_F(DesignState, UnwritableStateKeepsTheObjects) {
    AddObject("J", "Dingbats", 0, 5, 6);
    // The folder does not exist, so the write fails. The objects may be emptied only once the file
    // is written, otherwise they would be lost with no state to restore them from.
    App.TempFolder = dir + "/gone";
    EXPECT_FALSE(SaveDesignState());
    EXPECT_EQ(Engine.AddedObjects.Upper(), 1);
}

TEST_F(ProjectFile, RecordsMustMatchTheText) {
    // Two letters and one object need records -1 to 3; "ABC" would need 4.
    std::string p = MakeProject(10009);
    const size_t textAt = p.size() - (5 + 10 + 14) - 512 - 2 - 4;
    // This text needs 5 bytes where "AB" took 4, so it is inserted with replace and the rest of
    // the file moves along. Three letters and one object need records up to 4, but the file has
    // them only up to 3.
    p.replace(textAt, 4, Layout().str("A C").b);  // an inner blank is a record too: 3 letters
    WriteAll(Path("ok.ovn"), p);
    EXPECT_EQ(LoadProject(Path("ok.ovn")), 2);
    WriteAll(Path("ok.ovn"), Patched(MakeProject(10009), textAt, Layout().str(" B").b));  // trimmed: 1 letter
    EXPECT_EQ(LoadProject(Path("ok.ovn")), 2);
    WriteAll(Path("ok.ovn"), Patched(MakeProject(10009), textAt, Layout().str("\r\nB").b));  // cleaned: 1 letter
    EXPECT_EQ(LoadProject(Path("ok.ovn")), 2);
    // Only the number of letters has to agree with the records. The characters may differ from
    // those the records hold, here A and B.
    WriteAll(Path("ok.ovn"), Patched(MakeProject(10009), textAt, Layout().str("Bc").b));
    EXPECT_EQ(LoadProject(Path("ok.ovn")), 3);
}

TEST_F(ProjectFile, AnAddedObjectKeepsItsOwnRecordWhenTheTextChangedBeforeTheSave) {
    Engine.DesignText = "Ab";
    AddObject("J", "Dingbats", 0, 1, 2);
    Engine.Glyphs.Redim(-1, 3);  // generated: two letters, then the object
    Engine.Glyphs[2].Rotation = 5;
    Engine.Glyphs[3].Rotation = 33;
    // The object's record is the last one, behind the letters. Growing from two letters to four
    // must therefore move it from 3 to 5 and put empty records at 3 and 4.
    Engine.DesignText = "Abcd";  // typed since, not generated yet
    ASSERT_TRUE(SaveProject(Path("grown.ovn")));
    Engine = {};
    ASSERT_EQ(LoadProject(Path("grown.ovn")), 3);
    ASSERT_EQ(Engine.Glyphs.Upper(), 5);
    EXPECT_EQ(Engine.Glyphs[2].Rotation, 5);
    EXPECT_EQ(Engine.Glyphs[3], GlyphRec{});  // the new letters are fresh
    EXPECT_EQ(Engine.Glyphs[4], GlyphRec{});
    EXPECT_EQ(Engine.Glyphs[5].Rotation, 33);  // the object's record, not a letter's place

    // Shrinking works the other way: the records of letters 2 to 4 go and the object's record
    // moves from 5 to 2, so the rotation there is 33 and not the second letter's 5.
    Engine.DesignText = "A";
    ASSERT_TRUE(SaveProject(Path("shrunk.ovn")));
    Engine = {};
    ASSERT_EQ(LoadProject(Path("shrunk.ovn")), 3);
    ASSERT_EQ(Engine.Glyphs.Upper(), 2);
    EXPECT_EQ(Engine.Glyphs[2].Rotation, 33);
}

TEST_F(ProjectFile, SaveFitsTheRecordsToATextNotGeneratedYet) {
    Engine.DesignText = "Hi you";  // typed, not generated: records -1 and 0 only
    AddObject("J", "Dingbats", 0, 1, 2);
    ASSERT_TRUE(SaveProject(Path("fresh.ovn")));
    Engine = {};
    ASSERT_EQ(LoadProject(Path("fresh.ovn")), 3);
    // The inner blank counts as a letter, so six letters and one object need records up to 7.
    EXPECT_EQ(Engine.Glyphs.Upper(), 7);
    EXPECT_EQ(Engine.Glyphs[7], GlyphRec{});
    EXPECT_EQ(Engine.AddedObjects.Upper(), 1);

    Engine.DesignText = "Hi";  // shortened: the extra records go
    ASSERT_TRUE(SaveProject(Path("short.ovn")));
    ASSERT_EQ(LoadProject(Path("short.ovn")), 3);
    // Two letters and one object remain. Had the surplus records been written, the load would have
    // refused the file for not matching its text.
    EXPECT_EQ(Engine.Glyphs.Upper(), 3);
}
