/*
 * Checks the small helpers for values, text and paths, largely through tables of inputs and exact
 * results that fix the edge cases callers can meet. Number formatting gets a second check: a
 * slower reference written in the test is compared with FormatDecimals and FormatDecimalsTo over
 * thousands of repeatable random values. The path tests work on real files in temporary folders
 * and also read CoreHelpers.LastTestedFile, which FileExists changes as a side effect.
 */
#include "services/core_helpers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

#include <fstream>

#include "common/test_support.h"

TEST(ValueRoutines, EqualValuesGiveTheSecondArgument) {
    // Mixed types: the result type is the common one; equality returns b.
    EXPECT_EQ(MaxOf(3, 3.0), 3.0);
    EXPECT_EQ(MinOf(3, 3.0), 3.0);
    EXPECT_EQ(MaxOf(2, 7), 7);
    EXPECT_EQ(MinOf(-2, 7), -2);
    EXPECT_EQ(MaxOf(std::string("a"), std::string("b")), "b");
}

TEST(ValueRoutines, ClampAndBetween) {
    // With crossed limits the lower limit wins: 5 with low 10 and high 0 gives 10.
    EXPECT_EQ(ClampValue(5, 10, 0), 10);
    EXPECT_EQ(ClampValue(5, 0, 10), 5);
    EXPECT_EQ(ClampValue(-5, 0, 10), 0);
    EXPECT_EQ(ClampValue(50, 0, 10), 10);
    // The two bounds may come in either order, and both belong to the range.
    EXPECT_TRUE(IsBetween(5, 9, 1));
    EXPECT_TRUE(IsBetween(9, 1, 9));
    EXPECT_TRUE(IsBetween(1, 1, 9));
    EXPECT_FALSE(IsBetween(10, 1, 9));
    EXPECT_TRUE(HasAllBits(7, 5));
    EXPECT_FALSE(HasAllBits(4, 5));
    // An empty mask asks for nothing, so it is met even by 0.
    EXPECT_TRUE(HasAllBits(0, 0));
    int a = 1, b = 2;
    SwapValues(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(ValueRoutines, SumToN) {
    EXPECT_EQ(SumToN(0), 0);
    EXPECT_EQ(SumToN(-3), 0);
    EXPECT_EQ(SumToN(4), 10);
    // The result still fits a signed 32-bit integer, but the product 65535 x 65536 = 4294901760
    // before halving does not, so the formula needs a wider or unsigned intermediate.
    EXPECT_EQ(SumToN(65535), 2147450880);
}

TEST(TextRoutines, FixedWidthNumber) {
    // A negative width asks for hexadecimal, a positive one for decimal, and the third argument is
    // the code of the fill character: 48 is '0', 32 a blank.
    EXPECT_EQ(FixedWidthNumber(255, -4, 48), "00FF");
    EXPECT_EQ(FixedWidthNumber(7, 3, 32), "  7");
    // Too many digits are cut on the left without notice, so 12345 in width 3 becomes 345.
    EXPECT_EQ(FixedWidthNumber(12345, 3, 48), "345");
    EXPECT_EQ(FixedWidthNumber(static_cast<int16_t>(-1), -4, 48), "FFFF");
    EXPECT_EQ(FixedWidthNumber(static_cast<int32_t>(-1), -8, 48), "FFFFFFFF");
    // Filling goes in front of the finished text, so the minus sign ends up after the zeros.
    EXPECT_EQ(FixedWidthNumber(-5, 4, 48), "00-5");
}

TEST(TextRoutines, TrimNulls) {
    // The explicit length is needed; built from the bare literal, the string would end at its
    // first NUL and be empty.
    const std::string nulANul("\0a\0", 3);
    // With true the text ends at the very first NUL, even a leading one; with false leading NULs
    // are skipped before the cut.
    EXPECT_EQ(TrimNulls(nulANul, true), "");
    EXPECT_EQ(TrimNulls(nulANul, false), "a");
    EXPECT_EQ(TrimNulls(std::string("ab\0cd", 5), false), "ab");
    EXPECT_EQ(TrimNulls("  x  ", false), "x");
}

TEST(TextRoutines, PadText) {
    // The flag picks the side that gives way: true cuts or fills on the left and so aligns right,
    // false works on the right end.
    EXPECT_EQ(PadText("abcde", 3, ' ', true), "cde");
    EXPECT_EQ(PadText("abcde", 3, ' ', false), "abc");
    EXPECT_EQ(PadText("7", 3, 48, true), "007");
    EXPECT_EQ(PadText("ab", 4, ' ', false), "ab  ");
}

TEST(TextRoutines, TrimLineBreaks) {
    EXPECT_EQ(TrimLineBreaks("\r\nx\r\n\r\n"), "x");
    // Only whole CR LF pairs are removed, and a blank uncovered by that stays. Blanks outside the
    // breaks go first, as the last case shows.
    EXPECT_EQ(TrimLineBreaks("\r\n x"), " x");
    EXPECT_EQ(TrimLineBreaks("\rx\n"), "\rx\n");
    EXPECT_EQ(TrimLineBreaks("  \r\na\r\n  "), "a");
}

TEST(TextRoutines, ReplaceAllDoesNotSearchInsertedText) {
    EXPECT_EQ(ReplaceAll("a", "aa", "banana"), "baanaanaa");
    // Two separate matches give "aa"; searching the result again would shrink it to "a".
    EXPECT_EQ(ReplaceAll("aa", "a", "aaaa"), "aa");
    EXPECT_EQ(ReplaceAll("x", "", "axbxc"), "abc");
}

TEST(TextRoutines, FormatDecimalsRoundsHalvesAwayFromZero) {
    struct Case {
        float x;
        int n;
        const char* text;
    };
    // The sign comes from the value before rounding, so -0.04 with one decimal is "-0". The float
    // 1.005f lies slightly below 1.005 and therefore rounds down to 1.
    const Case cases[] = {
        {-2.5f, 0, "-3"}, {2.5f, 0, "3"},   {0.04f, 1, "0"},    {-0.04f, 1, "-0"},
        {-0.001f, 2, "-0"}, {3.0f, 2, "3"}, {2.5f, 1, "2.5"},   {0.25f, 1, "0.3"},
        {1.005f, 2, "1"},   {12.345f, 1, "12.3"}, {0.0f, 3, "0"}, {1234.5678f, 2, "1234.57"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDecimals(c.x, c.n), c.text) << c.x << " with " << c.n;
}

TEST(TextRoutines, FormatDecimalsMatchesPrintingTheRoundedValue) {
    // The rule written out: round |x| half up to n decimals, print that value
    // with n fixed decimals, drop trailing zeros and a bare point, sign first.
    auto reference = [](float x, int n) {
        double factor = 1;
        for (int i = 0; i < n; ++i) factor *= 10;
        // Rounding works on the absolute value, so halves move away from zero once the sign is
        // back: 2.5 gives floor(3.0) = 3, and -2.5 gives -3. Double keeps 3e38 x 10^9 in range,
        // which float could not.
        const double v = std::floor(std::fabs(static_cast<double>(x)) * factor + 0.5) / factor;
        char buf[400];
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, n);
        std::string t(buf, res.ptr);
        // Zeros may be dropped only after a decimal point; without this test 10 with no decimals
        // would become 1.
        if (t.find('.') != std::string::npos) {
            while (t.back() == '0') t.pop_back();
            if (t.back() == '.') t.pop_back();
        }
        // Negative zero is not less than 0, so -0.0f prints "0" while -1e-7f prints "-0".
        return x < 0 ? "-" + t : t;
    };
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> scale(-9, 12);
    for (int i = 0; i < 20000; ++i) {
        const float x = unit(rng) * std::pow(10.0f, static_cast<float>(scale(rng)));
        const int n = i % 10;
        ASSERT_EQ(FormatDecimals(x, n), reference(x, n)) << x << " with " << n;
        char text[FormatDecimalsSize];
        // The text is built from the returned length, so no closing NUL is relied on.
        ASSERT_EQ(std::string(text, static_cast<size_t>(FormatDecimalsTo(text, x, n))), reference(x, n))
            << x << " with " << n;
    }
    for (float x : {0.0f, -0.0f, 1e-7f, -1e-7f, 0.5f, 2.5e-6f, 123456.5f, 3.0e38f, -3.0e38f, 1e15f, 9.99e14f})
        for (int n = 0; n <= 9; ++n) EXPECT_EQ(FormatDecimals(x, n), reference(x, n)) << x << " with " << n;
}

TEST(TextRoutines, FormatDecimalsIgnoresTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale call may overwrite the text behind the returned pointer, so the name is
    // copied before the locale changes.
    std::string saved = old ? old : "C";
    // Both locales write a decimal comma. If neither is installed, this part is skipped and only
    // the check below runs.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_EQ(FormatDecimals(2.5f, 1), "2.5");
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(FormatDecimals(1.25f, 2), "1.25");
}

TEST(PathRoutines, FileNamePartFlags) {
    struct Case {
        int flags;
        const char* path;
        const char* result;
    };
    // Flags add up: 1 is the name, 2 the folder, 4 drops the extension, 8 takes it; 37 = 32 + 4 +
    // 1 also lowers the case and puts underscores for the blank and the exclamation mark. Given 1
    // and 2 together, the name wins. The last point counts wherever it stands, even in a folder
    // name, so "/x.y/file" with 8 gives "y/file"; without a point the whole path comes back.
    const Case cases[] = {
        {1, "/a/b.c.txt", "b.c.txt"},
        {5, "/a/b.c.txt", "b.c"},
        {8, "/a/b.c.txt", "txt"},
        {2, "/a/b.c.txt", "/a"},
        {4, "/x.y/file", "/x"},
        {8, "/dir/README", "/dir/README"},
        {8, "/x.y/file", "y/file"},
        {37, "/Fonts/My Font!.TTF", "my_font_"},
        {1, "name.txt", "name.txt"},
        {3, "/a/b", "b"},
        {32, "/A/B", "/A/B"},
        {33, "/A/B.C", "B.C"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.flags, c.path), c.result) << c.flags << " " << c.path;
}

TEST(PathRoutines, ShortPathIsThePathWhenItExists) {
    const std::string dir = testsupport::MakeTempDir();
    const std::string file = dir + "/some file.txt";
    testsupport::WriteAll(file, "x");
    EXPECT_EQ(FileNamePart(16, file), file);
    EXPECT_EQ(FileNamePart(16, dir + "/missing.txt"), "");
    EXPECT_EQ(FileNamePart(17, file), "some file.txt");
}

TEST(PathRoutines, WithBackslash) {
    // The separator added is a forward slash, and an empty path turns into the root folder.
    EXPECT_EQ(WithBackslash(""), "/");
    EXPECT_EQ(WithBackslash("/a"), "/a/");
    EXPECT_EQ(WithBackslash("/a/"), "/a/");
}

TEST(PathRoutines, FileAndFolderTests) {
    const std::string dir = testsupport::MakeTempDir();
    const std::string file = dir + "/f.bin";
    testsupport::WriteAll(file, "abc");

    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(CoreHelpers.LastTestedFile, file);
    EXPECT_FALSE(FileExists(dir));
    // The tested path is recorded even when the answer is false; the empty path below replaces it
    // in turn.
    EXPECT_EQ(CoreHelpers.LastTestedFile, dir);
    EXPECT_FALSE(FileExists(dir + "/nothing"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_EQ(CoreHelpers.LastTestedFile, "");

    EXPECT_TRUE(FolderExists(dir));
    EXPECT_TRUE(FolderExists(dir + "/"));
    EXPECT_FALSE(FolderExists(file));
    // Relative paths and paths starting with two slashes are refused.
    EXPECT_FALSE(FolderExists("relative/path"));
    EXPECT_FALSE(FolderExists("//server/share"));

    const std::string sub = dir + "/sub";
    MakeFolder(sub);
    EXPECT_TRUE(FolderExists(sub));
    MakeFolder(sub);                  // already there: ignored
    MakeFolder(dir + "/no/parents/");  // the missing parents are made too
    EXPECT_TRUE(FolderExists(dir + "/no"));
    EXPECT_TRUE(FolderExists(dir + "/no/parents"));
    MakeFolder(file + "/below");  // a file in the way: ignored
    EXPECT_FALSE(FolderExists(file + "/below"));
}

TEST(PathRoutines, PathsKeepTheFileSystemsBytes) {
    const std::string dir = testsupport::MakeTempDir();
    // Cyrillic and Greek names cannot be Windows-1252; they pass untouched.
    const std::string folder = dir + "/\xD0\x94\xD0\xB8\xD0\xB7\xD0\xB0\xD0\xB9\xD0\xBD";  // "Дизайн"
    MakeFolder(folder);
    EXPECT_TRUE(FolderExists(folder));
    const std::string file = folder + "/\xCE\xA9.txt";  // "Ω.txt"
    testsupport::WriteAll(file, "x");
    EXPECT_TRUE(FileExists(file));
    // A name is never taken for Windows-1252: "M\xFC" is another file than "Mü".
    testsupport::WriteAll(dir + "/M\xC3\xBCller.txt", "x");
    EXPECT_TRUE(FileExists(dir + "/M\xC3\xBCller.txt"));
    EXPECT_FALSE(FileExists(dir + "/M\xFCller.txt"));
}
