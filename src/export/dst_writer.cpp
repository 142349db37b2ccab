#include "export/dst_writer.h"

#include <string>

#include "export/machine_stitches.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"

DstWriterState DstWriter;

namespace {
// Bit positions (in the 24-bit code) of the plus and minus bits of each
// balanced-ternary weight, for x and for y.
struct TernaryWeight {
    int xPlus, xMinus, yPlus, yMinus;
};
constexpr TernaryWeight Weights[5] = {
    {16, 17, 23, 22},  // 1: byte 1 bits 0, 1, 7, 6
    {8, 9, 15, 14},    // 3: byte 2 bits 0, 1, 7, 6
    {18, 19, 21, 20},  // 9: byte 1 bits 2, 3, 5, 4
    {10, 11, 13, 12},  // 27: byte 2 bits 2, 3, 5, 4
    {2, 3, 5, 4},      // 81: byte 3 bits 2, 3, 5, 4
};
constexpr int32_t FixedLowBits = 0x03;
constexpr int32_t JumpBit = 0x80;
constexpr int32_t ColourChangeCode = 0xC3;
constexpr int32_t EndRecord = 0x1AF30000;  // bytes 00 00 F3 1A
constexpr int DstMaxMove = 121;

int32_t PatternOf(int32_t dx, int32_t dy) {
    return DstWriter.DstCodes[dx].XBits | DstWriter.DstCodes[dy].YBits;
}

std::string Field(int32_t value, int width) { return PadText(std::to_string(value), width, ' ', true); }

// A signed field as the format's readers take it: the sign, then the magnitude.
std::string SignedField(int32_t value, int width) {
    return (value < 0 ? "-" : "+") + Field(value < 0 ? -value : value, width - 1);
}

std::string DstHeader(int32_t recordCount, int32_t colourChanges) {
    const ExportState& e = Export;
    std::string h;
    h += "LA:" + std::string(16, ' ') + "\r";
    h += "ST:" + Field(recordCount, 7) + "\r";
    h += "CO:" + Field(colourChanges, 3) + "\r";
    h += "+X:" + Field(e.MaxX, 5) + "\r";
    // "-X" and "-Y" hold how far the design reaches below the origin, so that
    // "+X" plus "-X" is its width.
    h += "-X:" + Field(-e.MinX, 5) + "\r";
    h += "+Y:" + Field(e.MaxY, 5) + "\r";
    h += "-Y:" + Field(-e.MinY, 5) + "\r";
    // Where the needle ends, from where it began (the list returns to the
    // origin), and the offset to a previous file of a multi-file design (none).
    h += "AX:" + SignedField(e.PosX, 6) + "\r";
    h += "AY:" + SignedField(e.PosY, 6) + "\r";
    h += "MX:" + SignedField(0, 6) + "\r";
    h += "MY:" + SignedField(0, 6) + "\r";
    h += "PD:******\r";
    h += '\x1A';
    return PadText(h, 512, ' ', false);
}
}  // namespace

void BuildDstCodeTable() {
    DstWriter.DstCodes.Redim(-121, 121);
    for (int v = -121; v <= 121; ++v) {
        DstCode code;
        code.XBits = FixedLowBits;
        code.YBits = FixedLowBits;
        int rest = v;
        for (const TernaryWeight& w : Weights) {
            const int digit = ((rest % 3) + 3) % 3;  // 0, 1, or 2 standing for -1
            if (digit == 1) {
                code.XBits |= 1 << w.xPlus;
                code.YBits |= 1 << w.yPlus;
                rest -= 1;
            } else if (digit == 2) {
                code.XBits |= 1 << w.xMinus;
                code.YBits |= 1 << w.yMinus;
                rest += 1;
            }
            rest /= 3;
        }
        DstWriter.DstCodes[v] = code;
    }
}

bool WriteDstFile(const std::string& path) {
    ExportState& e = Export;
    int32_t recordCount = 0;
    int32_t colourChanges = 0;

    return RunMachineWriter(path, [&] {
        PutRepeatedByte(512, ' ');  // the header is written over this at the end
        BuildDstCodeTable();
        const int32_t trimFirst = PatternOf(13, -1) | JumpBit;
        const int32_t trimSecond = PatternOf(-13, 1) | JumpBit;

        auto writeRecord = [&](int32_t code, uint8_t flag) {
            switch (flag) {
            case FlagJump: code |= JumpBit; break;
            case FlagTrimFirst: code = trimFirst; break;
            case FlagTrimSecond: code = trimSecond; break;
            default: break;
            }
            PutRepeatedByte(1, (code >> 16) & 0xFF);
            PutRepeatedByte(1, (code >> 8) & 0xFF);
            PutRepeatedByte(1, code & 0xFF);
            recordCount++;
        };

        int currentColour = e.MachineStitchCount >= 1 ? e.MachineStitches[1].Colour : 0;
        ResetStitchExtents();
        e.MaxMove = DstMaxMove;
        for (e.StitchIndex = 1; e.StitchIndex <= e.MachineStitchCount; ++e.StitchIndex) {
            const MachineStitch& rec = e.MachineStitches[e.StitchIndex];
            int32_t dx = 0, dy = 0;
            RecordMove(e.StitchIndex, dx, dy);
            dy = -dy;  // the list's y grows downwards, DST's towards the north
            TrackStitchExtents(dx, dy);
            if (rec.Colour != currentColour) {
                writeRecord(ColourChangeCode, rec.Flag);
                currentColour = rec.Colour;
                colourChanges++;
            }
            if (IsBetween(dx, -DstMaxMove, DstMaxMove) && IsBetween(dy, -DstMaxMove, DstMaxMove)) {
                writeRecord(PatternOf(dx, dy), rec.Flag);
            } else {
                e.MoveStepCount = 0;
                SplitLongMove(dx, dy);
                for (int k = 1; k <= e.MoveStepCount; ++k)
                    writeRecord(PatternOf(e.MoveSteps[k].X, e.MoveSteps[k].Y), rec.Flag);
            }
            WriterProgressTick();
        }
        // An empty list never moved: its extents are those of the origin.
        e.MinX = MinOf(e.MinX, 0);
        e.MinY = MinOf(e.MinY, 0);

        const int64_t end = OutFile.Position();
        OutFile.Seek(0);
        PutFieldString(DstHeader(recordCount, colourChanges), 0);
        OutFile.Seek(end);
        PutRepeatedLong(1, EndRecord);
    });
}
