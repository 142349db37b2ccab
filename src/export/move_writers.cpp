#include "export/move_writers.h"

#include <cstdlib>
#include <initializer_list>

#include "export/machine_stitches.h"
#include "services/byte_files.h"
#include "services/file_fields.h"

namespace {
void PutBytes(std::initializer_list<int> bytes) {
    for (int b : bytes) PutRepeatedByte(1, b);
}

// The first colour of the list: no colour change is written before record 1.
int FirstColour() { return Export.MachineStitchCount >= 1 ? Export.MachineStitches[1].Colour : 0; }

// The move of record i as the machine takes it: +y to the north.
void MachineMove(int32_t i, int32_t& dx, int32_t& dy) {
    RecordMove(i, dx, dy);
    dy = -dy;
}
}  // namespace

bool WriteExpFile(const std::string& path) {
    ExportState& e = Export;
    return RunMachineWriter(path, [&] {
        e.MaxMove = 127;
        int currentColour = FirstColour();
        for (e.StitchIndex = 1; e.StitchIndex <= e.MachineStitchCount; ++e.StitchIndex) {
            const MachineStitch rec = e.MachineStitches[e.StitchIndex];
            if (rec.Colour != currentColour) {
                PutBytes({0x80, 0x01, 0x00, 0x00});
                currentColour = rec.Colour;
            }
            int32_t dx = 0, dy = 0;
            MachineMove(e.StitchIndex, dx, dy);
            TakeMovePieces(dx, dy);
            const bool jump = IsJumpRecord(rec);
            for (int k = 1; k <= e.MoveStepCount; ++k) {
                // 80 04 is the jump control of the format's readers; they sew an 80 02 move.
                if (jump) PutBytes({0x80, 0x04});
                PutRepeatedByte(1, e.MoveSteps[k].X);  // two's complement, -127..127
                PutRepeatedByte(1, e.MoveSteps[k].Y);
            }
            WriterProgressTick();
        }
    });
}

bool WriteKsmFile(const std::string& path) {
    ExportState& e = Export;
    return RunMachineWriter(path, [&] {
        e.MaxMove = 121;
        const int32_t count = e.MachineStitchCount;
        int32_t cursor = 1;

        // The pieces of the record at the cursor: magnitudes of dy and dx, then
        // the control byte with the signs.
        auto writeRecord = [&] {
            e.StitchIndex = cursor;
            int32_t dx = 0, dy = 0;
            MachineMove(cursor, dx, dy);
            TakeMovePieces(dx, dy);
            for (int k = 1; k <= e.MoveStepCount; ++k) {
                const MoveStep& p = e.MoveSteps[k];  // by field: the piece was just stored that way
                PutRepeatedByte(1, std::abs(p.Y));
                PutRepeatedByte(1, std::abs(p.X));
                PutRepeatedByte(1, 0x80 | (p.X < 0 ? 0x40 : 0) | (p.Y < 0 ? 0x20 : 0));
            }
            ++cursor;
        };
        // Jumps are told by the brackets around them, not by a bit of their own.
        auto writeRun = [&] {
            while (cursor <= count && IsJumpRecord(e.MachineStitches[cursor])) writeRecord();
        };

        PutRepeatedByte(512, 0);
        int currentColour = FirstColour();
        PutBytes({0x00, 0x00, 0x87});
        writeRun();
        PutBytes({0x00, 0x00, 0x99});
        while (cursor <= count) {
            const MachineStitch rec = e.MachineStitches[cursor];
            if (rec.Colour != currentColour) {
                PutBytes({0x00, 0x00, 0x9B, 0x00, 0x00, 0x9C});
                writeRun();
                PutBytes({0x00, 0x00, 0x99});
                // The colour of the record after the run, which the next round
                // writes; a run that ends the list leaves nothing to take it from.
                currentColour = e.MachineStitches[cursor <= count ? cursor : count].Colour;
            } else if (IsJumpRecord(rec)) {
                PutBytes({0x00, 0x00, 0x97});
                writeRun();
                PutBytes({0x00, 0x00, 0x99});
            } else {
                writeRecord();
            }
            WriterProgressTick();
        }
        PutBytes({0x00, 0x00, 0x88, 0x00, 0x00, 0x00});
    });
}

bool Write10oFile(const std::string& path) {
    ExportState& e = Export;
    return RunMachineWriter(path, [&] {
        e.MaxMove = 127;
        int currentColour = FirstColour();
        bool stitchWritten = false;
        PutBytes({0x8A, 0x00, 0x00});
        for (e.StitchIndex = 1; e.StitchIndex <= e.MachineStitchCount; ++e.StitchIndex) {
            const MachineStitch rec = e.MachineStitches[e.StitchIndex];
            const bool jump = IsJumpRecord(rec);
            // Tested before the colour change: the jump that opens a colour has no 81.
            if (stitchWritten && jump && rec.Colour == currentColour) PutBytes({0x81, 0x00, 0x00});
            int32_t dx = 0, dy = 0;
            MachineMove(e.StitchIndex, dx, dy);
            TakeMovePieces(dx, dy);
            for (int k = 1; k <= e.MoveStepCount; ++k) {
                if (rec.Colour != currentColour) {
                    PutBytes({0x85, 0x00, 0x00});
                    currentColour = rec.Colour;
                }
                if (!jump) stitchWritten = true;
                const MoveStep& p = e.MoveSteps[k];  // by field: the piece was just stored that way
                PutRepeatedByte(1, 0x80 | (jump ? 0x10 : 0) | (p.X < 0 ? 0x20 : 0) | (p.Y < 0 ? 0x40 : 0));
                PutRepeatedByte(1, std::abs(p.Y));
                PutRepeatedByte(1, std::abs(p.X));
            }
            if (stitchWritten && jump) PutBytes({0x80, 0x00, 0x00});
            WriterProgressTick();
        }
        PutBytes({0x87, 0x00, 0x00});
    });
}
