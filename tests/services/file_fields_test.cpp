/*
 * Exercises reading and writing of binary fields, text lines and the thread map table. Reading
 * tests mostly build an InputFile from bytes in memory and check both the value and the position
 * left behind. Writing goes through the one shared OutFile, which is open only while RunFileWriter
 * runs its body; the bytes are compared after it returns. Damaged input must end in FileReadError
 * or, for LoadThreadMap, in false with the caller's data unchanged.
 */
#include "services/file_fields.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/test_support.h"
#include "services/core_helpers.h"
#include "services/sorted_list.h"

using std::string;
using namespace std::string_literals;

namespace {
std::vector<string> AllLines(const string& bytes) {
    InputFile f = InputFile::FromBytes(bytes);
    // The loop ends only because a read before the end consumes at least one byte. An empty file
    // gives no lines at all, not one empty line.
    std::vector<string> lines;
    while (!f.AtEnd()) lines.push_back(ReadTextLine(f));
    return lines;
}

// Writes through the one output file and gives back the bytes written.
string Written(const std::function<void()>& body) {
    const string path = testsupport::MakeTempDir() + "/out.bin";
    int16_t stage = -1;
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure here is
    // recorded and the code goes on.
    EXPECT_TRUE(RunFileWriter(path, stage, body));
    EXPECT_EQ(stage, 0);
    return testsupport::ReadAll(path);
}
}  // namespace

TEST(ReadTextLine, SplitsLines) {
    struct Case {
        // Rows containing NUL carry the s suffix, because a plain literal would convert only up to
        // its first NUL.
        string bytes;
        std::vector<string> lines;
    } cases[] = {
        {"ab\r\nc", {"ab", "c"}},
        {"ab\r", {"ab\r"}},                       // a lone CR before the end stays
        {"  ab  ", {"ab"}},                       // last line without a break loses its blanks
        {"  ab  \n", {"  ab  "}},                 // with LF it keeps them
        {"x\n\ny\n", {"x", "", "y"}},
        {"a\0b"s, {"a"}},                         // cut at the first NUL
        {"\0ab"s, {""}},                          // starts with NUL: empty
        {"a\rb\n", {"a\rb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AllLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(ReadTextLine, LongLinesComeInPiecesOf256) {
    // No break is needed to end a piece: 300 characters come back as 256 and 44, and a caller
    // cannot tell from the text that they were one line.
    const auto lines = AllLines(string(300, 'q'));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], string(256, 'q'));
    EXPECT_EQ(lines[1], string(44, 'q'));
    // 255 characters and the LF fit one piece; 256 leave the LF for a second, empty line.
    EXPECT_EQ(AllLines(string(255, 'z') + "\n"), std::vector<string>{string(255, 'z')});
    EXPECT_EQ(AllLines(string(256, 'z') + "\n"), (std::vector<string>{string(256, 'z'), ""}));
}

TEST(ReadTextLine, AtTheEndGivesEmptyText) {
    InputFile f = InputFile::FromBytes("");
    // Unlike the number readers, which throw at the end, this one gives an empty text, so callers
    // must ask AtEnd to know the difference.
    EXPECT_EQ(ReadTextLine(f), "");
}

TEST(SwapBytes, SixteenAndThirtyTwo) {
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    // The result is signed: 0x00FF becomes 0xFF00, which is -256.
    EXPECT_EQ(SwapBytes16(255), -256);
    EXPECT_EQ(SwapBytes16(-1), -1);
    EXPECT_EQ(SwapBytes32(0x12345678), 0x78563412);
    EXPECT_EQ(SwapBytes32(255), static_cast<int32_t>(0xFF000000u));
}

TEST(ReadFieldString, LengthCodes) {
    struct Case {
        // A positive code is a fixed byte count, NULs included. Negative codes announce a length
        // in front of the text: -3 in one byte, -1 in two, -2 in four. The byte order flag
        // concerns only that length.
        int code;
        bool bigEndian;
        // Some literals are split after a hex escape, since the escape would otherwise swallow
        // following letters such as a to f as digits.
        string bytes;
        string text;
        // Length bytes plus text: code -1 with length 2 ends at 2 + 2 = 4, leaving the "!" unread.
        int64_t end;  // position afterwards
    } cases[] = {
        {5, false, "a\0b\0\0zz"s, "a\0b\0\0"s, 5},
        {-3, false, "\x03xyzw", "xyz", 4},
        {-3, false, "\x00xyz"s, "", 1},
        {-1, false, "\x02\x00hi!"s, "hi", 4},
        {-1, true, "\x00\x05" "abcdef"s, "abcde", 7},
        {-2, false, "\x03\x00\x00\x00" "abcd"s, "abc", 7},
        {-2, true, "\x00\x00\x00\x03" "abcd"s, "abc", 7},
        {0, false, "abc", "", 0},
    };
    for (const Case& c : cases) {
        InputFile f = InputFile::FromBytes(c.bytes);
        EXPECT_EQ(ReadFieldString(c.code, f, c.bigEndian), c.text) << c.code;
        EXPECT_EQ(f.Position(), c.end) << c.code;
    }
}

TEST(ReadFieldString, DamagedLengthsAreReadFailures) {
    // Lengths are signed, so FF FF means -1, and the bytes 00 00 00 7F mean 2130706432, far more
    // than the two bytes left. The code is kept as text only so that a row can be a pair of
    // strings.
    const string cases[][2] = {
        {"-1", "\x00\x05" "abcde"s},     // little-endian 1280: more than remains
        {"-1", "\xFF\xFF" "ab"},         // negative
        {"-2", "\xFF\xFF\xFF\xFF" "ab"}, // negative
        {"-2", "\x00\x00\x00\x7F" "ab"s},  // huge
        {"-3", "\x09" "abc"},
        {"7", "abc"},
        {"-1", "\x01"},                  // the length itself is cut short
    };
    for (const auto& c : cases) {
        InputFile f = InputFile::FromBytes(c[1]);
        EXPECT_THROW(ReadFieldString(std::stoi(c[0]), f, false), FileReadError) << c[0];
    }
    InputFile f = InputFile::FromBytes("abc");
    // An unknown code is a mistake of the caller, not of the file, and so has its own exception
    // type.
    EXPECT_THROW(ReadFieldString(-5, f, false), std::invalid_argument);
}

// In a repeat code the leading digit is the number of texts and the zeros choose the length size:
// one zero for two bytes, two for four bytes, three for one byte. So -20 skips two texts with
// 2-byte lengths, and -300 three with 4-byte lengths. The marker M shows that skipping stops
// exactly behind the last text.
TEST(SkipField, SingleAndRepeatCodes) {
    // Two texts with 2-byte lengths 3 and 0, then a marker.
    {
        InputFile f = InputFile::FromBytes("\x03\x00" "abc" "\x00\x00" "M"s);
        SkipField(-20, f, false);
        EXPECT_EQ(f.Position(), 2 + 3 + 2);
    }
    {
        InputFile f = InputFile::FromBytes("\x01\x00\x00\x00" "a" "\x02\x00\x00\x00" "bc" "\x00\x00\x00\x00" "M"s);
        SkipField(-300, f, false);
        // Three 4-byte lengths and texts of 1, 2 and 0 bytes: 12 + 3 = 15.
        EXPECT_EQ(f.Position(), 15);
    }
    {
        InputFile f = InputFile::FromBytes("\x01" "a" "\x00" "\x02" "bc" "M"s);
        SkipField(-3000, f, false);
        // Lengths 1, 0 and 2 in one byte each: 2 + 1 + 3 = 6.
        EXPECT_EQ(f.Position(), 6);
    }
    {
        InputFile f = InputFile::FromBytes("\x00\x02" "ab" "M"s);
        SkipField(-1, f, true);
        EXPECT_EQ(f.Position(), 4);
        SkipField(0, f, false);
        EXPECT_EQ(f.Position(), 4);
        // A positive code skips that many bytes, here just the marker.
        SkipField(1, f, false);
        EXPECT_TRUE(f.AtEnd());
    }
    {
        InputFile f = InputFile::FromBytes("\x05\x00" "ab"s);
        EXPECT_THROW(SkipField(-1, f, false), FileReadError);
        // Read as a signed number, 0x80000000 is negative, and skipping must never move backwards.
        InputFile g = InputFile::FromBytes("\x00\x00\x00\x80"s);
        EXPECT_THROW(SkipField(-2, g, false), FileReadError);
        InputFile h = InputFile::FromBytes("abc");
        EXPECT_THROW(SkipField(-7, h, false), std::invalid_argument);
    }
}

TEST(FieldWriters, RepeatedValues) {
    const string bytes = Written([] {
        PutRepeatedByte(3, 0x41);
        // Only the low byte is written, so 256 + 0x42 gives 'B' and -1 gives FF. A count of zero
        // or less writes nothing.
        PutRepeatedByte(1, 256 + 0x42);
        PutRepeatedByte(1, -1);
        PutRepeatedByte(0, 0x43);
        PutRepeatedInteger(2, -2);
        PutRepeatedInteger(0, 7);
        // Numbers are stored low byte first: 0x1AF30000 becomes 00 00 F3 1A.
        PutRepeatedLong(1, 0x1AF30000);
        PutRepeatedLong(-1, 7);
    });
    EXPECT_EQ(bytes, "AAAB\xFF" "\xFE\xFF\xFE\xFF" "\x00\x00\xF3\x1A"s);
}

TEST(FieldWriters, FieldStringPrefixes) {
    // The prefix kinds do not match the reader's codes: kind 1 is read with -3, kind 2 with -1,
    // and kind 3 with -2. Kind 7 writes the text bare.
    EXPECT_EQ(Written([] { PutFieldString("abc", 2); }), "\x03\x00" "abc"s);
    EXPECT_EQ(Written([] { PutFieldString("abc", 7); }), "abc");
    EXPECT_EQ(Written([] { PutFieldString("abc", 1); }), "\x03" "abc");
    EXPECT_EQ(Written([] { PutFieldString("ab", 3); }), "\x02\x00\x00\x00" "ab"s);
    EXPECT_EQ(Written([] { PutFieldString("", 2); }), "\x00\x00"s);
    EXPECT_EQ(Written([] { PutFieldString(string(255, 'x'), 1); }), "\xFF" + string(255, 'x'));
}

TEST(FieldWriters, TooLongForThePrefixIsRefused) {
    const string path = testsupport::MakeTempDir() + "/long.bin";
    int16_t stage = -1;
    EXPECT_FALSE(RunFileWriter(path, stage, [] {
        PutRepeatedByte(1, 9);
        PutFieldString(string(256, 'x'), 1);
    }));
    // Stage 3 means that the body failed after the file was opened; 2 means that opening failed,
    // and 0 that all went well.
    EXPECT_EQ(stage, 3);
    EXPECT_FALSE(OutFile.IsOpen());
    // A failed write leaves no file behind, not even the part before the refused field.
    EXPECT_FALSE(FileExists(path));
    // The two-byte limit is 32767, not 65535, because the reader takes the length as signed. At
    // the limit the file has 2 + 32767 = 32769 bytes.
    EXPECT_FALSE(RunFileWriter(path, stage, [] { PutFieldString(string(32768, 'x'), 2); }));
    EXPECT_TRUE(RunFileWriter(path, stage, [] { PutFieldString(string(32767, 'x'), 2); }));
    EXPECT_EQ(testsupport::ReadAll(path).size(), 32769u);
}

TEST(FileWriterFrame, StagesAndOpenFailure) {
    const string dir = testsupport::MakeTempDir();
    int16_t stage = -1;
    // The missing folder is not created by the writer, so this ends at stage 2.
    EXPECT_FALSE(RunFileWriter(dir + "/missing/x.bin", stage, [] { PutRepeatedByte(1, 1); }));
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(OutFile.IsOpen());
    // An existing file is replaced by the new content.
    testsupport::WriteAll(dir + "/a.bin", "old old old");
    EXPECT_TRUE(RunFileWriter(dir + "/a.bin", stage, [] { PutRepeatedByte(2, 'n'); }));
    EXPECT_EQ(testsupport::ReadAll(dir + "/a.bin"), "nn");
}

TEST(FileWriterFrame, ReplacingKeepsTheOldFileOnFailure) {
    const string dir = testsupport::MakeTempDir();
    const string path = dir + "/keep.ovn";
    testsupport::WriteAll(path, "old");
    int16_t stage = -1;
    // The exception thrown in the body does not reach the caller; it comes back as false. In
    // Replace mode the old content must survive that.
    EXPECT_FALSE(RunFileWriter(
        path, stage, [] { PutRepeatedByte(5, 'n'); throw FileWriteError("disk full"); }, OutputFile::Mode::Replace));
    EXPECT_EQ(testsupport::ReadAll(path), "old");
    // No partial file may stay beside the target after a failed save.
    EXPECT_FALSE(FileExists(path + ".part~"));
    EXPECT_TRUE(RunFileWriter(path, stage, [] { PutRepeatedByte(2, 'n'); }, OutputFile::Mode::Replace));
    EXPECT_EQ(testsupport::ReadAll(path), "nn");
}

TEST(OutputFile, SeekPatchesAHeader) {
    const string bytes = Written([] {
        // Four bytes are reserved for a length that is known only after the body has been written.
        PutRepeatedLong(1, 0);
        PutRepeatedByte(2, 'x');
        const int64_t end = OutFile.Position();
        OutFile.Seek(0);
        OutFile.WriteInt32(static_cast<int32_t>(end));
        // Going back to the end is essential: without it the next value would overwrite the body
        // right behind the header. The patched length is 4 + 2 = 6.
        OutFile.Seek(end);
        OutFile.WriteSingle(1.0f);
    });
    EXPECT_EQ(bytes, "\x06\x00\x00\x00xx\x00\x00\x80\x3F"s);
}

TEST(OutputFile, FieldsAcrossBlocksArriveWholeAndInOrder) {
    // Fields of every size, some larger than a block, in place and by copy,
    // with a header patched after the body: the file is the same sequence.
    string expected(4, '\0');
    const string bytes = Written([&expected] {
        PutRepeatedLong(1, 0);
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same field
        // sizes in every run.
        uint32_t seed = 7;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Sizes run from 0 to 96, and every 500th field is three bytes larger than a block, so
            // it cannot fit into one.
            const size_t size = i % 500 == 499 ? OutputFile::OutputBlockSize + 3 : (seed >> 16) % 97;
            const string field(size, static_cast<char>('a' + i % 26));
            if (i % 3 == 0 && size < 200) {
                // Room is asked for two bytes more than are used. Advance then receives the true
                // end of the field, so the spare bytes must not count in Position or reach the
                // file.
                char* at = OutFile.Room(size + 2);
                std::copy(field.begin(), field.end(), at);
                OutFile.Advance(at + size);
            } else {
                OutFile.WriteBytes(field);
            }
            expected += field;
            // Position has to include bytes not yet sent to disk; checking it after each field
            // shows the first one that goes wrong.
            EXPECT_EQ(OutFile.Position(), static_cast<int64_t>(expected.size()));
        }
        const int64_t end = OutFile.Position();
        OutFile.Seek(0);
        OutFile.WriteInt32(static_cast<int32_t>(end));
        OutFile.Seek(end);
        PutRepeatedByte(1, 'z');
        expected += 'z';
    });
    // The header was written before the final 'z', so that byte is not part of the stored size.
    const auto size = static_cast<uint32_t>(expected.size() - 1);
    for (int k = 0; k < 4; ++k) expected[static_cast<size_t>(k)] = static_cast<char>((size >> (8 * k)) & 0xFF);
    // Guards the test itself: with less output than this, the block boundaries would hardly be
    // crossed.
    ASSERT_GT(bytes.size(), 3 * OutputFile::OutputBlockSize);
    EXPECT_EQ(bytes, expected);
}

TEST(OutputFile, NothingIsWrittenWithoutAnOpenFile) {
    EXPECT_FALSE(OutFile.IsOpen());
    EXPECT_THROW(OutFile.WriteByte(1), FileWriteError);
    // Even an empty text is refused, so the open state is checked before the length.
    EXPECT_THROW(OutFile.WriteBytes(""), FileWriteError);
    EXPECT_THROW(OutFile.Room(1), FileWriteError);
    // After a complete file the block is gone with it.
    Written([] { PutRepeatedByte(1, 1); });
    EXPECT_THROW(PutRepeatedInteger(1, 2), FileWriteError);
}

TEST(InputFile, NumbersAndLimits) {
    InputFile f = InputFile::FromBytes("\xFE\xFF\x78\x56\x34\x12\x00\x00\x80\x3F" "z"s);
    EXPECT_EQ(f.ReadInt16(), -2);
    EXPECT_EQ(f.ReadInt32(), 0x12345678);
    EXPECT_EQ(f.ReadSingle(), 1.0f);
    EXPECT_EQ(f.Remaining(), 1);
    // Two bytes are wanted and one remains. The position stays at 2 + 4 + 4 = 10, so the last byte
    // can still be read afterwards.
    EXPECT_THROW(f.ReadInt16(), FileReadError);
    EXPECT_EQ(f.Position(), 10);  // a failed read moves nothing
    EXPECT_EQ(f.ReadByte(), 'z');
    EXPECT_THROW(f.ReadByte(), FileReadError);
    // The data is 11 bytes long, so 12 lies beyond its end.
    EXPECT_THROW(f.Seek(12), FileReadError);
    InputFile closed;
    EXPECT_FALSE(closed.Open(testsupport::MakeTempDir() + "/none"));
    // After a failed Open the object can still be used, but reads throw.
    EXPECT_THROW(closed.ReadByte(), FileReadError);
}

namespace {
// Builds the table layout the loader expects: a two-byte entry count, then key and value of each
// entry, each behind a two-byte length, low byte first.
string MapFile(const std::vector<std::pair<string, string>>& entries) {
    string s;
    s += static_cast<char>(entries.size() & 0xFF);
    s += static_cast<char>(entries.size() >> 8);
    for (const auto& [k, v] : entries) {
        for (const string& t : {k, v}) {
            s += static_cast<char>(t.size() & 0xFF);
            s += static_cast<char>(t.size() >> 8);
            s += t;
        }
    }
    return s;
}
}  // namespace

TEST(LoadThreadMap, SortsKeysWithoutRegardToCase) {
    const string path = testsupport::MakeTempDir() + "/SwpMap1.tbl";
    testsupport::WriteAll(path, MapFile({{"b", "vb"}, {"A", "vA"}, {"c", "vc"}}));
    BoundedArray<ThreadMapEntry> table;
    int16_t count = 0;
    ASSERT_TRUE(LoadThreadMap(path, table, count, true, false));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(table.Lower(), 1);
    // Entries stay in file order; the sorted order is expressed only through SortIndex.
    EXPECT_EQ(table[1].Key, "b");
    EXPECT_EQ(table[1].Value, "vb");
    EXPECT_EQ(table[1].SortIndex, 2);
    EXPECT_EQ(table[2].SortIndex, 1);
    EXPECT_EQ(table[3].SortIndex, 3);
    EXPECT_EQ(XferList.ListCount(), 0);  // the scratch list is left empty

    ASSERT_TRUE(LoadThreadMap(path, table, count, true, true));
    // The last argument exchanges the roles of key and value while loading.
    EXPECT_EQ(table[1].Key, "vb");
    EXPECT_EQ(table[1].Value, "b");
}

TEST(LoadThreadMap, MissingOrDamagedFileChangesNothing) {
    const string dir = testsupport::MakeTempDir();
    BoundedArray<ThreadMapEntry> table(1, 1);
    table[1] = {"k", "v", 1};
    int16_t count = 1;
    // The copy lets each damaged file be checked against the state before all of them. In the
    // shortened file only the last byte of the last value is missing, so a loader that filled the
    // table while reading would be caught here.
    const auto before = table;
    EXPECT_FALSE(LoadThreadMap(dir + "/none.tbl", table, count, true, false));
    const string full = MapFile({{"key", "value"}, {"other", "x"}});
    const string damaged[] = {
        "", "\x05",
        "\xFF\xFF",                           // negative count
        "\x00\x7F" + full.substr(2),          // count far beyond the data
        full.substr(0, full.size() - 1),      // ends early
        "\x01\x00\xFF\xFF" "ab"s,              // negative length
    };
    for (const string& bytes : damaged) {
        testsupport::WriteAll(dir + "/bad.tbl", bytes);
        EXPECT_FALSE(LoadThreadMap(dir + "/bad.tbl", table, count, true, false)) << testing::PrintToString(bytes);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(table, before);
    }
}

TEST(FieldReaders, RandomBytesNeverReadOutsideTheFile) {
    // Whatever the bytes, a reader gives a field or a FileReadError.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    // Code 0 must stay out of this list: it moves nothing, so the loop below would never reach the
    // end.
    const int codes[] = {-3, -1, -2, 3, -20, -300, -3000};
    for (int round = 0; round < 300; ++round) {
        string bytes;
        const int n = static_cast<int>(next() % 12);
        // The upper bits are taken because the low bits of such a generator repeat after short
        // periods.
        for (int i = 0; i < n; ++i) bytes += static_cast<char>(next() >> 16);
        for (int code : codes) {
            for (bool bigEndian : {false, true}) {
                InputFile f = InputFile::FromBytes(bytes);
                try {
                    // Each call either consumes at least one byte or throws, which is what ends
                    // this loop. A FileReadError is an accepted outcome; another exception type
                    // would fail the test.
                    while (!f.AtEnd()) {
                        if (code < -3) {
                            SkipField(code, f, bigEndian);
                        } else {
                            ReadFieldString(code, f, bigEndian);
                        }
                    }
                } catch (const FileReadError&) {
                }
                EXPECT_LE(f.Position(), f.Size());
            }
        }
    }
}

TEST(FileWriterFrame, IrreplaceableOldFileFailsAtOpeningAndStays) {
    // Files of /proc exist and can be read, but nobody (root included) can replace them.
    const string path = "/proc/self/status";
    ASSERT_TRUE(FileExists(path));
    int16_t stage = -1;
    EXPECT_FALSE(RunFileWriter(path, stage, [] { PutRepeatedByte(1, 1); }));
    // Stage 2 shows that the refusal comes at opening, before the body has produced anything.
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(OutFile.IsOpen());
    EXPECT_TRUE(FileExists(path));
}
