// Every writer on one long, varied list (all six flags, 21 colours with a gap
// in their numbers, moves that fit and moves that must be split, positions
// across the whole 16-bit range, odd lock offsets) against the digests of the
// files the writers gave before they were made fast: the fast paths must not
// change a byte. The progress tick still comes after every record.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "common/test_support.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "export/pattern_file_writer.h"
#include "services/app_globals.h"
#include "services/colour_model.h"
#include "services/file_fields.h"
#include "services/settings_file.h"

namespace {
constexpr int Records = 20000;
constexpr int Colours = 21;

// FNV-1a, 64 bits: enough to tell two files apart.
uint64_t Digest(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct Lcg {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

void BuildVariedList() {
    ExportState& e = Export;
    e = {};
    e.PatternColourCount = Colours;
    e.ColourTable.Redim(0, Colours);
    for (int i = 1; i <= Colours; ++i) {
        ThreadColourRecord& c = e.ColourTable[i];
        c.RGB[1] = static_cast<int32_t>((0x2F1B07u * static_cast<uint32_t>(i)) & 0xFFFFFFu);
        c.RGB[2] = -1;
        // Two colours share a thread, so they share a drawing layer.
        c.BrandCode[1] = i == 9 ? "BRP" : (i % 3 == 0 ? "MAD" : "BRP");
        c.Code[1] = i == 9 ? "1" : std::to_string(i);
        c.ColourName[1] = "Colour " + std::to_string(i);
        c.BrandName[1] = i % 2 == 0 ? "Brand Even" : "Brand Odd";
    }
    e.PatternWidth = 1234;  // odd halves and fractions in the drawing
    e.PatternHeight = 777;
    e.PatternField3 = e.PatternField4 = 254;
    e.PatternAuthor = "Author";
    e.PatternComments = "Comments";
    for (int i = 1; i <= 255; ++i)
        ColourModel.AcadColours[i] = static_cast<int32_t>((0x10355Fu * static_cast<uint32_t>(i)) & 0xFFFFFFu);

    Lcg rng;
    e.MachineStitches.Redim(0, Records);
    int x = 0, y = 0;
    for (int i = 1; i <= Records; ++i) {
        MachineStitch& rec = e.MachineStitches[i];
        // Colour numbers rise in runs; number 5 is never used.
        int colour = 1 + (i - 1) * (Colours - 1) / Records;
        if (colour >= 5) colour++;
        uint8_t flag = FlagStitch;
        const int kind = rng.Between(0, 99);
        if (i == 1 || i == Records) {
            flag = FlagJump;
            x = y = 0;
        } else if (kind < 3) {
            // A long jump anywhere in the range: split into many pieces.
            flag = FlagJump;
            x = rng.Between(-32000, 32000);
            y = rng.Between(-32000, 32000);
        } else if (kind < 6) {
            flag = static_cast<uint8_t>(rng.Between(1, 5));
            x += rng.Between(-3, 3);
        } else {
            // Stitches up to about twice the longest single move.
            x += rng.Between(-500, 500);
            y += rng.Between(-500, 500);
        }
        x = std::max(-32768, std::min(32767, x));
        y = std::max(-32768, std::min(32767, y));
        rec.X = static_cast<int16_t>(x);
        rec.Y = static_cast<int16_t>(y);
        rec.Colour = static_cast<uint8_t>(colour);
        rec.Flag = flag;
    }
    e.MachineStitchCount = Records;
}

class WriterDigests : public ::testing::Test {
protected:
    void SetUp() override {
        FileFields = {};
        dir = testsupport::MakeTempDir();
        App.FlossFolder = dir;
        BuildVariedList();
    }
    void TearDown() override {
        Export = {};
        ColourModel.AcadColours.Redim(1, 255);
    }
    // Writes the file of code (0: the pattern file) and gives its digest;
    // ticks counts the progress ticks.
    uint64_t WriteAndDigest(int16_t code, const std::string& ext, int& ticks) {
        Settings.ExportFile = dir + "/Varied." + ext;
        ticks = 0;
        Export.ProgressTickHook = [&ticks](int16_t kind, const std::string& text) {
            EXPECT_EQ(kind, 90);
            EXPECT_EQ(text, "");
            ++ticks;
        };
        const bool written = code == 0 ? WritePatternFile(Settings.ExportFile, 2) : ExportMachineFile(code, 0, Settings.ExportFile);
        Export.ProgressTickHook = nullptr;
        EXPECT_TRUE(written);
        return Digest(testsupport::ReadAll(Settings.ExportFile));
    }
    uint64_t Companion(const std::string& ext) { return Digest(testsupport::ReadAll(dir + "/Varied." + ext)); }
    std::string dir;
};

struct DigestCase {
    int16_t code;
    const char* ext;
    uint64_t file;
    // The progress ticks: one per record (KSM: one per step of its main loop,
    // where a run of jumps is one step; the pattern file gives none).
    int ticks;
};

void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.ext; }

class WriterDigestTable : public WriterDigests, public ::testing::WithParamInterface<DigestCase> {};
}  // namespace

TEST_P(WriterDigestTable, FileIsByteForByteAsBefore) {
    const DigestCase& c = GetParam();
    int ticks = 0;
    const uint64_t got = WriteAndDigest(c.code, c.ext, ticks);
    EXPECT_EQ(got, c.file) << c.ext << std::hex << " 0x" << got;
    EXPECT_EQ(ticks, c.ticks) << c.ext;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterDigestTable,
                         ::testing::Values(DigestCase{1, "dst", 0x96b681ca31c218b1ull, Records},
                                           DigestCase{2, "exp", 0xe4d79d79ad2c9972ull, Records},
                                           DigestCase{4, "ksm", 0xc9b11f69c1d0a6afull, 19965},
                                           DigestCase{5, "pcs", 0xe414e2287f6c6527ull, Records},
                                           DigestCase{6, "10o", 0x9e62596cf22271e5ull, Records},
                                           DigestCase{7, "jef", 0xdde96cb84d97aa20ull, Records},
                                           // The first stitch of each colour is drawn on its own thread's layer.
                                           DigestCase{50, "dxf", 0x6e394346affa022cull, Records},
                                           DigestCase{0, "vav", 0xc7c477037047f66aull, 0}),
                         [](const ::testing::TestParamInfo<DigestCase>& info) {
                             return std::string(info.param.ext == std::string("10o") ? "TenO" : info.param.ext);
                         });

TEST_F(WriterDigests, CompanionFilesAreByteForByteAsBefore) {
    int ticks = 0;
    WriteAndDigest(6, "10o", ticks);
    EXPECT_EQ(Companion("edr"), 0x13a0146744508287ull) << std::hex << "edr 0x" << Companion("edr");
    EXPECT_EQ(Companion("rgb"), 0x13a0146744508287ull) << std::hex << "rgb 0x" << Companion("rgb");
    EXPECT_EQ(Companion("txt"), 0xc74c00be1cadf31cull) << std::hex << "txt 0x" << Companion("txt");
    EXPECT_EQ(Companion("00o"), 0x6dd0ef2422dcce82ull) << std::hex << "00o 0x" << Companion("00o");
}
