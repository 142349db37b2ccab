#include "export/pcs_writer.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "export/machine_stitches.h"
#include "services/byte_files.h"
#include "services/file_fields.h"

namespace {
// A list value in 0.05 mm as a PCS coordinate: 1/6 mm in the upper three bytes.
int32_t PcsCoordinate(int32_t value) { return 256 * static_cast<int32_t>(std::floor(value * 0.3 + 0.5)); }
}  // namespace

PcsSlots AssignPcsSlots() {
    const ExportState& e = Export;
    const int n = e.CurrentColour;
    PcsSlots slots;
    slots.SlotOf.Redim(1, n);
    if (n <= PcsSlotCount) {
        for (int i = 1; i <= n; ++i) {
            slots.Colours[i - 1] = ExportedColour(i).RGB[1];
            slots.SlotOf[i] = i - 1;
        }
        return slots;
    }
    // More colours than slots: the distinct thread colours take the slots in
    // the order they first occur; a colour that finds none of its own takes
    // the nearest one.
    int used = 0;
    for (int i = 1; i <= n; ++i) {
        const int32_t rgb = ExportedColour(i).RGB[1];
        int slot = -1;
        for (int k = 0; k < used; ++k)
            if (slots.Colours[k] == rgb) slot = k;
        if (slot < 0 && used < PcsSlotCount) {
            slot = used++;
            slots.Colours[slot] = rgb;
        }
        if (slot < 0) slot = NearestPaletteColour(rgb, slots.Colours, 0, PcsSlotCount - 1);
        slots.SlotOf[i] = slot;
    }
    return slots;
}

bool WritePcsFile(const std::string& path) {
    ExportState& e = Export;
    return RunMachineWriter(path, [&] {
        const PcsSlots slots = AssignPcsSlots();
        PutRepeatedByte(1, 0x32);
        PutRepeatedByte(1, 3);
        PutRepeatedInteger(1, PcsSlotCount);
        for (int k = 0; k < PcsSlotCount; ++k) PutRepeatedLong(1, slots.Colours[k]);
        const int64_t countAt = OutFile.Position();
        PutRepeatedInteger(1, 0);  // the record count, written at the end

        int currentColour = 0;  // so the first record always gets a colour record
        int32_t stitchCount = 0;
        for (e.StitchIndex = 1; e.StitchIndex <= e.MachineStitchCount; ++e.StitchIndex) {
            const MachineStitch rec = e.MachineStitches[e.StitchIndex];
            const int32_t x = PcsCoordinate(rec.X);
            // Mirrored (+y to the north) about the origin, as x is placed: both in 0.05 mm.
            const int32_t y = PcsCoordinate(-rec.Y);
            if (rec.Colour != currentColour) {
                currentColour = rec.Colour;
                PutRepeatedLong(1, slots.SlotOf[currentColour]);
                PutRepeatedLong(1, 0);
                PutRepeatedByte(1, 3);
            }
            PutRepeatedLong(1, x);
            PutRepeatedLong(1, y);
            PutRepeatedByte(1, IsJumpRecord(rec) ? 4 : 0);
            stitchCount++;
            WriterProgressTick();
        }
        PutRepeatedByte(14, 0);
        // The dispatch refuses a longer list before the file is opened (the format's row).
        if (stitchCount > std::numeric_limits<uint16_t>::max()) throw std::overflow_error("too many records for the count field");
        OutFile.Seek(countAt);
        PutRepeatedInteger(1, static_cast<int16_t>(static_cast<uint16_t>(stitchCount)));
    });
}
