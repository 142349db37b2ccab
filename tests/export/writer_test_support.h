#pragma once
// Shared pieces of the writer tests: hex byte strings, setting the machine
// stitch list directly, building it through AddMachineStitch, and readers of
// our own for the relative formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "services/settings_file.h"
#include "common/test_support.h"
#include "engine/design_model.h"
#include "export/export_dispatch.h"
#include "export/machine_stitches.h"
#include "services/app_globals.h"
#include "services/file_fields.h"

namespace writertest {

inline std::string Hex(const std::string& text) {
    std::istringstream in(text);
    std::string out, byte;
    while (in >> byte) out += static_cast<char>(std::stoi(byte, nullptr, 16));
    return out;
}

inline void SetList(const std::vector<MachineStitch>& recs) {
    Export.MachineStitches.Redim(0, static_cast<int>(recs.size()));
    for (size_t i = 0; i < recs.size(); ++i) Export.MachineStitches[static_cast<int>(i) + 1] = recs[i];
    Export.MachineStitchCount = static_cast<int32_t>(recs.size());
}

// n exported colours with distinct RGB values, brand code "BRP" and codes "00i".
inline void SetColours(int n) {
    Export.PatternColourCount = static_cast<int16_t>(n);
    Export.ColourTable.Redim(0, n);
    for (int i = 1; i <= n; ++i) {
        Export.ColourTable[i].RGB[1] = 0x102030 * i;
        Export.ColourTable[i].BrandCode[1] = "BRP";
        Export.ColourTable[i].Code[1] = "00" + std::to_string(i);
    }
}

// A fresh export of one colour into a temporary folder without a thread-code map.
class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Export = {};
        Engine = {};
        FileFields = {};
        dir = testsupport::MakeTempDir();
        App.FlossFolder = dir;
        SetColours(1);
    }
    void TearDown() override { Export = {}; }
    // Runs the writer of code on ExportFile Name.ext and gives the file.
    std::string Write(int code, const std::string& ext) {
        Settings.ExportFile = dir + "/Name." + ext;
        EXPECT_TRUE(ExportMachineFile(static_cast<int16_t>(code), 0, Settings.ExportFile));
        EXPECT_EQ(Export.WriterStage, 0);
        return testsupport::ReadAll(Settings.ExportFile);
    }
    std::string dir;
};

// The worked list: one colour, a jump to (100, 40) tenths (below the origin
// on screen), stitches at (110, 40) and (300, 40), framed by origin jumps;
// no trim pairs: 23 records.
inline void WorkedList() {
    Export.DstTrimPairs = false;
    Export.StitchScale = 2;
    Export.CurrentColour = 1;
    Export.LastColour = 0;
    const struct {
        bool jump;
        double x, y;
    } points[] = {{true, 0, 0}, {true, 100, 40}, {false, 110, 40}, {false, 300, 40}, {true, 0, 0}};
    for (const auto& p : points) {
        Export.JumpFlag = p.jump;
        ASSERT_TRUE(AddMachineStitch(p.x, p.y));
    }
    ASSERT_EQ(Export.MachineStitchCount, 23);
}

struct Move {
    int dx = 0, dy = 0;  // the machine's sense: +y north
    bool jump = false;
    bool colourChange = false;  // set on the first move after a colour change
};

// EXP and JEF share their two-byte codes: 80 01 00 00 colour change, 80 xx
// before a jump's move (80 04 in EXP, 80 02 in JEF), 80 10 end (JEF).
constexpr uint8_t ExpJump = 0x04;
constexpr uint8_t JefJump = 0x02;
inline std::vector<Move> DecodeTwoByteMoves(const std::string& data, uint8_t jumpCode) {
    std::vector<Move> out;
    bool change = false;
    for (size_t pos = 0; pos + 2 <= data.size();) {
        const auto b0 = static_cast<uint8_t>(data[pos]);
        const auto b1 = static_cast<uint8_t>(data[pos + 1]);
        pos += 2;
        bool jump = false;
        if (b0 == 0x80) {
            if (b1 == 0x01) {
                change = true;
                EXPECT_EQ(data.substr(pos, 2), std::string(2, '\0')) << "a colour change is 80 01 00 00";
                pos += 2;
                continue;
            }
            if (b1 == 0x10) break;
            EXPECT_EQ(b1, jumpCode);
            jump = true;
            if (pos + 2 > data.size()) break;
        }
        const auto dx = static_cast<int8_t>(jump ? data[pos] : b0);
        const auto dy = static_cast<int8_t>(jump ? data[pos + 1] : b1);
        if (jump) pos += 2;
        out.push_back({dx, dy, jump, change});
        change = false;
    }
    return out;
}

// Walks the decoded moves along the list: every record is reached by one or
// more moves of its own jump status, in the machine's sense (y negated), and a
// colour change comes with the first move of each new colour.
inline void ExpectMovesReproduceTheList(const std::vector<Move>& moves) {
    size_t next = 0;
    int x = 0, y = 0;
    int colour = Export.MachineStitches[1].Colour;
    for (int i = 1; i <= Export.MachineStitchCount; ++i) {
        const MachineStitch& m = Export.MachineStitches[i];
        int32_t dx = 0, dy = 0;
        RecordMove(i, dx, dy);
        const int targetX = x + dx, targetY = y - dy;
        bool first = true;
        do {
            ASSERT_LT(next, moves.size()) << "file ends before list record " << i;
            EXPECT_EQ(moves[next].jump, IsJumpRecord(m)) << "record " << i;
            EXPECT_EQ(moves[next].colourChange, first && m.Colour != colour) << "record " << i;
            x += moves[next].dx;
            y += moves[next].dy;
            ++next;
            first = false;
        } while (x != targetX || y != targetY);
        colour = m.Colour;
    }
    EXPECT_EQ(next, moves.size());
}

}  // namespace writertest
