#include "platform/font_surface.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>

#include "common/font_table_bytes.h"
#include "common/test_support.h"
#include "platform/font_resources.h"

namespace {

std::string FontFile(const std::string& name) { return testsupport::ProgramDir() + "/Fonts/" + name; }

struct Path {
    std::vector<SurfacePathPoint> points;
    std::vector<uint8_t> types;
};

Path Outline(FontSurface& s, const std::string& text, int x = 0, int y = 0) {
    s.BeginPath();
    s.TextOut(x, y, text);
    s.EndPath();
    s.FlattenPath();
    Path p;
    s.GetPath(p.points, p.types);
    return p;
}

}  // namespace

TEST(FontSurface, ArialIsTheLiberationTwinWithItsCellMetrics) {
    FontSurface s;
    s.SetFont("Arial", 72, false, false);
    EXPECT_EQ(s.ResolvedFamily(), "Liberation Sans");
    // 72 points on a 96-dpi screen: an em of 96 pixels; the cell is the
    // face's Windows ascent plus descent (1854 + 434 of 2048 units): 107 pixels.
    EXPECT_EQ(s.TextHeight("Hhj"), 107 * 15);
    // 'A' advances 1366 of 2048 units: 64 whole pixels.
    EXPECT_EQ(s.TextWidth("A"), 64 * 15);
    EXPECT_EQ(s.TextWidth("AA"), 2 * 64 * 15);
}

TEST(FontSurface, OutlineIsClosedWholePixelFiguresYDown) {
    FontSurface s;
    s.SetFont("Arial", 72, false, false);
    const Path p = Outline(s, "O", 100, 200);
    ASSERT_GT(p.points.size(), 20u);
    int figures = 0;
    size_t start = 0;
    for (size_t i = 0; i < p.points.size(); ++i) {
        if (i == start) {
            EXPECT_EQ(p.types[i], 6);
            ++figures;
        } else if (p.types[i] == 3) {
            EXPECT_EQ(p.points[i], p.points[start]) << "the closing point repeats the first";
            EXPECT_FALSE(p.points[i] == p.points[i - 1]);
            start = i + 1;
        } else {
            EXPECT_EQ(p.types[i], 2);
        }
        // The glyph lies inside its cell below the drawing position.
        EXPECT_GE(p.points[i].X, 100);
        EXPECT_GT(p.points[i].Y, 200);
        EXPECT_LT(p.points[i].Y, 200 + 107);
    }
    EXPECT_EQ(start, p.points.size());
    EXPECT_EQ(figures, 2);  // outer and inner contour
}

TEST(FontSurface, BlankAndMissingCharacterDrawNothing) {
    ASSERT_TRUE(RegisterFontFile(FontFile("D050000L.otf")));
    FontSurface s;
    s.SetFont("D050000L", 72, false, false);
    EXPECT_EQ(s.ResolvedFamily(), "D050000L");
    EXPECT_TRUE(Outline(s, " ").points.empty());
    // The euro sign (0x80) is not in the dingbats: no other font draws it.
    EXPECT_FALSE(s.HasGlyph(0x80));
    EXPECT_TRUE(Outline(s, "\x80").points.empty());
    EXPECT_TRUE(s.HasGlyph('A'));
    EXPECT_FALSE(Outline(s, "A").points.empty());
    UnregisterFontFile(FontFile("D050000L.otf"));
}

TEST(FontSurface, CurvePointsCountBeforeFlattening) {
    FontSurface s;
    s.SetFont("Arial", 72, false, false);
    s.BeginPath();
    s.TextOut(0, 0, "O");
    s.EndPath();
    const int raw = s.PathPointCount();
    s.FlattenPath();
    const int flat = s.PathPointCount();
    EXPECT_GT(raw, 7);
    EXPECT_GT(flat, 7);
    EXPECT_NE(raw, flat);
    // A straight-sided glyph has few points before flattening.
    s.BeginPath();
    s.TextOut(0, 0, "I");
    s.EndPath();
    EXPECT_LE(s.PathPointCount(), 7);
}

TEST(FontSurface, CachedOutlinesAreTheFacesOwnAndGoWhenTheFontsChange) {
    FontSurface s;
    s.SetFont("Arial", 72, true, false);
    const Path first = Outline(s, "Hg&", 31, 17);
    EXPECT_GE(GlyphPathCacheSize(), 3u);
    const Path cached = Outline(s, "Hg&", 31, 17);
    EXPECT_EQ(cached.points, first.points);
    EXPECT_EQ(cached.types, first.types);
    // Another style of the same face is another outline, not the cached one.
    FontSurface upright;
    upright.SetFont("Arial", 72, false, false);
    EXPECT_NE(Outline(upright, "g", 31, 17).points, Outline(s, "g", 31, 17).points);

    const std::string file = FontFile("Z003-MediumItalic.otf");
    ASSERT_TRUE(RegisterFontFile(file));
    EXPECT_EQ(GlyphPathCacheSize(), 0u);
    s.SetFont("Arial", 72, true, false);
    const Path fresh = Outline(s, "Hg&", 31, 17);
    EXPECT_EQ(fresh.points, first.points);
    EXPECT_TRUE(UnregisterFontFile(file));
}

TEST(FontResources, RegistrationsAreCountedAndFoundByFamily) {
    const std::string file = FontFile("Z003-MediumItalic.otf");
    ASSERT_EQ(FontFileFamilies(file), std::vector<std::string>{"Z003"});
    EXPECT_TRUE(PrivateFontFilesOf("Z003").empty());
    EXPECT_TRUE(RegisterFontFile(file));
    EXPECT_TRUE(RegisterFontFile(file));
    EXPECT_EQ(FontFileRegistrations(file), 2);
    EXPECT_EQ(PrivateFontFilesOf("z003"), std::vector<std::string>{file});
    EXPECT_TRUE(UnregisterFontFile(file));
    EXPECT_EQ(PrivateFontFilesOf("Z003").size(), 1u);
    EXPECT_TRUE(UnregisterFontFile(file));
    EXPECT_TRUE(PrivateFontFilesOf("Z003").empty());
    EXPECT_FALSE(UnregisterFontFile(file));
    EXPECT_FALSE(RegisterFontFile(testsupport::ProgramDir() + "/Fonts/content.txt"));
    EXPECT_FALSE(RegisterFontFile(FontFile("missing.otf")));
}

namespace {

using fonttable::Get16;
using fonttable::Get32;
using fonttable::Put16;

// The dingbat face re-encoded the way symbol fonts are: its character map
// marked as the symbol encoding and every code moved to U+F000 + code.
std::string SymbolEncodedCopy(const std::string& font) {
    std::string d = font;
    const int tables = Get16(d, 4);
    for (int t = 0; t < tables; ++t) {
        const size_t rec = 12 + 16 * static_cast<size_t>(t);
        if (d.compare(rec, 4, "cmap") != 0) continue;
        const size_t cmap = Get32(d, rec + 8);
        const int encodings = Get16(d, cmap + 2);
        std::vector<size_t> done;
        for (int e = 0; e < encodings; ++e) {
            const size_t er = cmap + 4 + 8 * static_cast<size_t>(e);
            Put16(d, er, 3);
            Put16(d, er + 2, 0);
            const size_t sub = cmap + Get32(d, er + 4);
            if (Get16(d, sub) != 4 || std::find(done.begin(), done.end(), sub) != done.end()) continue;
            done.push_back(sub);
            const size_t segments = Get16(d, sub + 6) / 2;
            const size_t ends = sub + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                         ranges = deltas + 2 * segments;
            for (size_t s = 0; s + 1 < segments; ++s) {  // the last segment closes the map
                Put16(d, ends + 2 * s, static_cast<uint16_t>(Get16(d, ends + 2 * s) + 0xF000));
                Put16(d, starts + 2 * s, static_cast<uint16_t>(Get16(d, starts + 2 * s) + 0xF000));
                if (Get16(d, ranges + 2 * s) == 0) {
                    Put16(d, deltas + 2 * s, static_cast<uint16_t>(Get16(d, deltas + 2 * s) - 0xF000));
                }
            }
        }
    }
    return d;
}

}  // namespace

TEST(FontSurface, SymbolEncodedFaceIsLookedUpAtF000PlusCode) {
    const std::string original = FontFile("D050000L.otf");
    const std::string copy = testsupport::MakeTempDir() + "/symbol-dingbats.otf";
    testsupport::WriteAll(copy, SymbolEncodedCopy(testsupport::ReadAll(original)));

    ASSERT_TRUE(RegisterFontFile(original));
    FontSurface plain;
    plain.SetFont("D050000L", 72, false, false);
    const Path expected = Outline(plain, "A");
    UnregisterFontFile(original);
    ASSERT_FALSE(expected.points.empty());

    ASSERT_TRUE(RegisterFontFile(copy));
    FontSurface symbol;
    symbol.SetFont("D050000L", 72, false, false);
    EXPECT_TRUE(symbol.HasGlyph('A'));
    const Path got = Outline(symbol, "A");
    EXPECT_EQ(got.points, expected.points);
    EXPECT_EQ(got.types, expected.types);
    UnregisterFontFile(copy);
}

namespace {

struct Box {
    int left = 1 << 30, right = -(1 << 30), top = 1 << 30, bottom = -(1 << 30);
};
Box BoxOf(const std::vector<SurfacePathPoint>& points) {
    Box b;
    for (const SurfacePathPoint& p : points) {
        b.left = std::min(b.left, p.X);
        b.right = std::max(b.right, p.X);
        b.top = std::min(b.top, p.Y);
        b.bottom = std::max(b.bottom, p.Y);
    }
    return b;
}
// The shipped DejaVu Sans regular under a family name nothing else has: a
// face with no italic or bold file anywhere.
constexpr const char* RegularOnlyFamily = "Orvtest Fnt";  // as long as "DejaVu Sans"
std::string RegularOnlyFace() {
    static const std::string path = testsupport::RenamedFontCopy(
        FontFile("DejaVuSans.ttf"), "DejaVu Sans", testsupport::MakeTempDir(), "regular-only.ttf", RegularOnlyFamily);
    return path;
}

// The mean x of the points near the top and near the bottom of a stem.
std::pair<double, double> StemEnds(const std::vector<SurfacePathPoint>& points, const Box& b) {
    double top = 0, bottom = 0;
    int nt = 0, nb = 0;
    for (const SurfacePathPoint& p : points) {
        if (p.Y <= b.top + 3) top += p.X, ++nt;
        if (p.Y >= b.bottom - 3) bottom += p.X, ++nb;
    }
    return {nt ? top / nt : 0, nb ? bottom / nb : 0};
}

}  // namespace

TEST(FontSurface, AFaceWithOnlyARegularStyleGetsItalicAndBoldMadeForIt) {
    // Only the regular file of the face is there, here or installed.
    const std::string regular = RegularOnlyFace();
    ASSERT_TRUE(RegisterFontFile(regular));
    FontSurface upright, italic, bold, both;
    upright.SetFont(RegularOnlyFamily, 72, false, false);
    italic.SetFont(RegularOnlyFamily, 72, true, false);
    bold.SetFont(RegularOnlyFamily, 72, false, true);
    both.SetFont(RegularOnlyFamily, 72, true, true);
    ASSERT_EQ(upright.ResolvedFamily(), RegularOnlyFamily);
    ASSERT_EQ(italic.ResolvedFamily(), RegularOnlyFamily);

    // "l" is one upright stem: its top moves right by the slant, its bottom
    // (at the baseline) stays.
    const Path l = Outline(upright, "l");
    const Path li = Outline(italic, "l");
    const Box b = BoxOf(l.points), bi = BoxOf(li.points);
    const auto [top, bottom] = StemEnds(l.points, b);
    const auto [topI, bottomI] = StemEnds(li.points, bi);
    EXPECT_NEAR(top, bottom, 2);
    const double height = b.bottom - b.top;
    EXPECT_NEAR(topI - bottomI, height * 0x0366A / 65536.0, 2);  // about 12 degrees
    EXPECT_NEAR(bottomI, bottom, 1.5);
    EXPECT_EQ(bi.top, b.top);
    EXPECT_EQ(bi.bottom, b.bottom);

    // Bold: the stem is wider by an em / 24 (4 pixels at 96), a little
    // higher and deeper, and the letter advances as much more.
    const Path lb = Outline(bold, "l");
    const Box bb = BoxOf(lb.points);
    EXPECT_NEAR((bb.right - bb.left) - (b.right - b.left), 4, 1);
    EXPECT_NEAR((bb.bottom - bb.top) - (b.bottom - b.top), 4, 1);
    EXPECT_EQ(bold.TextWidth("l") - upright.TextWidth("l"), 4 * 15);
    // The hole of an "o" shrinks while the ring grows.
    const Box o = BoxOf(Outline(upright, "o").points), ob = BoxOf(Outline(bold, "o").points);
    EXPECT_NEAR((ob.right - ob.left) - (o.right - o.left), 4, 1);
    // Both together: slanted and wider.
    const Path lbi = Outline(both, "l");
    const Box bbi = BoxOf(lbi.points);
    EXPECT_GT(bbi.right - bbi.left, bi.right - bi.left + 2);

    // A face that has the style is used as it is: Liberation Sans has its own italic.
    FontSurface libUpright, libItalic;
    libUpright.SetFont("Liberation Sans", 72, false, false);
    libItalic.SetFont("Liberation Sans", 72, true, false);
    EXPECT_NE(Outline(libItalic, "l").points, Outline(libUpright, "l").points);
    EXPECT_TRUE(UnregisterFontFile(regular));
}

// A letter alone in the path keeps its flattening per face, style, glyph and
// place; what comes back from the cache must be what flattening the path
// gives (a letter followed by a blank, whose empty outline adds nothing,
// takes the uncached way), for every style and many places.
TEST(FontSurface, KeptFlatteningsAreThoseOfTheFlattenedPath) {
    struct Style {
        std::string face;
        bool italic, bold;
    };
    const Style styles[] = {{"Arial", false, false}, {"Arial", true, false}, {"Arial", false, true},
                            {"Arial", true, true},   {"DejaVu Serif", false, false}};
    std::vector<Path> seen;
    for (const Style& st : styles) {
        FontSurface s;
        s.SetFont(st.face, 72, st.italic, st.bold);
        for (char c : std::string("gO&S@e")) {
            for (int place = 0; place < 6; ++place) {
                const int x = place * 37 - 90, y = (place % 3) * 23 - 40;
                const Path kept = Outline(s, std::string(1, c), x, y);
                const size_t size = FlatOutlineCacheSize();
                EXPECT_GE(size, 1u);
                const Path again = Outline(s, std::string(1, c), x, y);
                EXPECT_EQ(FlatOutlineCacheSize(), size);  // found, not made again
                const Path uncached = Outline(s, std::string(1, c) + " ", x, y);
                ASSERT_FALSE(kept.points.empty()) << c;
                EXPECT_EQ(kept.points, uncached.points) << st.face << st.italic << st.bold << c << place;
                EXPECT_EQ(kept.types, uncached.types);
                EXPECT_EQ(again.points, kept.points);
                EXPECT_EQ(again.types, kept.types);
                if (place == 0) seen.push_back(kept);
            }
        }
    }
    // Each style's letter is its own: none came back as another style's.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j)
            if (i % 6 == j % 6) EXPECT_NE(seen[i].points, seen[j].points) << i << " " << j;

    // New fonts empty the kept flattenings with the outlines.
    const std::string file = FontFile("Z003-MediumItalic.otf");
    ASSERT_TRUE(RegisterFontFile(file));
    EXPECT_EQ(FlatOutlineCacheSize(), 0u);
    EXPECT_TRUE(UnregisterFontFile(file));
}

namespace {

constexpr double Oblique = 0x0366A / 65536.0;  // about 12 degrees

// How far the top of a letter's stem moves right in the italic beyond where
// it stands upright, for a letter 72 pixels high.
double LeanAt72(const std::string& face, const std::string& letter) {
    FontSurface upright, italic;
    upright.SetFont(face, 72, false, false);
    italic.SetFont(face, 72, true, false);
    const Path p = Outline(upright, letter), pi = Outline(italic, letter);
    const Box b = BoxOf(p.points), bi = BoxOf(pi.points);
    const auto [top, bottom] = StemEnds(p.points, b);
    const auto [topI, bottomI] = StemEnds(pi.points, bi);
    const double height = b.bottom - b.top;
    return height > 0 ? ((topI - bottomI) - (top - bottom)) * 72 / height : 0;
}

}  // namespace

TEST(FontSurface, ASyntheticItalicLeansOnceWhetherTheSystemSlantsTheFaceOrNot) {
    // Installed faces without an italic file: asked for italic, the system
    // hands back outlines it has slanted itself while it reports them upright.
    for (const char* installed : {"Noto Mono", "DejaVu Math TeX Gyre"}) {
        QFont font{QString(installed)};
        font.setPixelSize(96);
        font.setStyleStrategy(QFont::NoFontMerging);
        const QRawFont up = QRawFont::fromFont(font);
        font.setItalic(true);
        const QRawFont slanted = QRawFont::fromFont(font);
        ASSERT_EQ(up.familyName(), QString(installed)) << "fonts-noto-mono and fonts-dejavu-extra are installed";
        ASSERT_EQ(slanted.familyName(), QString(installed));
        const quint32 glyph = up.glyphIndexesForString("I").value(0);
        EXPECT_EQ(slanted.style(), QFont::StyleNormal);
        EXPECT_NE(slanted.pathForGlyph(glyph), up.pathForGlyph(glyph)) << installed;
    }
    // A private face the system does not slant: only its regular file is registered.
    ASSERT_TRUE(RegisterFontFile(RegularOnlyFace()));
    struct Case {
        const char* face;
        const char* letter;
    };
    const Case cases[] = {{"Noto Mono", "I"}, {"Noto Mono", "l"}, {"DejaVu Math TeX Gyre", "I"},
                          {RegularOnlyFamily, "I"}, {RegularOnlyFamily, "l"}};
    double least = 1e9, most = -1e9;
    for (const Case& c : cases) {
        const double lean = LeanAt72(c.face, c.letter);
        EXPECT_NEAR(lean, 72 * Oblique, 1.0) << c.face << " " << c.letter;
        least = std::min(least, lean);
        most = std::max(most, lean);
    }
    EXPECT_LE(most - least, 1.0);
    EXPECT_TRUE(UnregisterFontFile(RegularOnlyFace()));
}

TEST(FontSurface, AFamilysOwnStyleFilesAreUsedRatherThanItsMadeUpStyles) {
    // Only the regular DejaVu Sans of the program's Fonts folder is
    // registered; the bold and the oblique styles are installed.
    const std::string folder = testsupport::MakeTempDir();
    const std::string installed = "/usr/share/fonts/truetype/dejavu/";
    ASSERT_TRUE(RegisterFontFile(FontFile("DejaVuSans.ttf")));
    ASSERT_TRUE(RegisterFontFile(RegularOnlyFace()));
    struct Case {
        bool italic, bold;
        const char* file;  // the installed file of that style
    };
    const Case cases[] = {{true, false, "DejaVuSans-Oblique.ttf"},
                          {false, true, "DejaVuSans-Bold.ttf"},
                          {true, true, "DejaVuSans-BoldOblique.ttf"}};
    for (const Case& c : cases) {
        // The same file as a face of its own, so its outline can be asked for directly.
        const std::string copy = testsupport::RenamedFontCopy(installed + c.file, "DejaVu Sans", folder, c.file,
                                                              "Orvoblq Fnt");
        ASSERT_TRUE(RegisterFontFile(copy)) << c.file;
        FontSurface family, ownFile, madeUp;
        family.SetFont("DejaVu Sans", 72, c.italic, c.bold);
        ownFile.SetFont("Orvoblq Fnt", 72, c.italic, c.bold);
        madeUp.SetFont(RegularOnlyFamily, 72, c.italic, c.bold);
        EXPECT_EQ(family.ResolvedFamily(), "DejaVu Sans");
        for (const char* text : {"a", "g", "W"}) {
            const Path got = Outline(family, text);
            EXPECT_EQ(got.points, Outline(ownFile, text).points) << c.file << " " << text;
            EXPECT_NE(got.points, Outline(madeUp, text).points) << c.file << " " << text;
        }
        EXPECT_EQ(family.TextWidth("Wag"), ownFile.TextWidth("Wag")) << c.file;
        EXPECT_TRUE(UnregisterFontFile(copy));
    }

    // An italic file brought along privately serves its family at once,
    // though the same style was made up a moment before.
    FontSurface regularOnly;
    regularOnly.SetFont(RegularOnlyFamily, 72, true, false);
    const Path madeUp = Outline(regularOnly, "a");
    const std::string ownItalic = testsupport::RenamedFontCopy(installed + "DejaVuSans-Oblique.ttf", "DejaVu Sans",
                                                               folder, "own-italic.ttf", RegularOnlyFamily);
    ASSERT_TRUE(RegisterFontFile(ownItalic));
    const Path own = Outline(regularOnly, "a");
    EXPECT_NE(own.points, madeUp.points);
    FontSurface oblique;
    oblique.SetFont("DejaVu Sans", 72, true, false);
    EXPECT_EQ(own.points, Outline(oblique, "a").points);
    EXPECT_TRUE(UnregisterFontFile(ownItalic));
    EXPECT_EQ(Outline(regularOnly, "a").points, madeUp.points);

    EXPECT_TRUE(UnregisterFontFile(RegularOnlyFace()));
    EXPECT_TRUE(UnregisterFontFile(FontFile("DejaVuSans.ttf")));
}
