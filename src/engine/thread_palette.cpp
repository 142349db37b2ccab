#include "engine/thread_palette.h"

#include <cmath>
#include <vector>

#include "engine/design_model.h"
#include "export/export_dispatch.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"

namespace {
struct DefaultThread {
    const char* code;
    // Red sits in the low byte and blue in the high one: 0x404DC4 is red 0xC4, green 0x4D, blue
    // 0x40.
    int32_t rgb;
    const char* name;
};
// Seven threads of one polyester range: entries 1 to 7 of the palette.
constexpr DefaultThread DefaultThreads[7] = {
    {"007", 0x804D5A, "Prussian Blue"}, {"800", 0x404DC4, "Red"},     {"507", 0x4D8157, "Emerald Green"},
    {"205", 0x71E0E1, "Yellow"},        {"620", 0x926CA2, "Magenta"}, {"017", 0xE0E0B9, "Blue lt"},
    {"323", 0x5A7F9C, "Brown lt"},
};

// The palette record an accessor reads; the empty entry 0 for anything outside 0..7.
const ThreadColourRecord& PaletteEntry(double slot, bool mapped) {
    // With the default rounding mode halves go to the even neighbour: 2.5 reads entry 2, 3.5 reads
    // entry 4.
    int entry = static_cast<int>(std::nearbyint(slot));
    if (mapped) entry = Engine.ColourSequence.InBounds(entry) ? Engine.ColourSequence[entry] : 0;
    // Tested after the mapping too, because a value stored in ColourSequence may itself lie
    // outside the palette.
    if (!Engine.ThreadPalette.InBounds(entry)) entry = 0;
    return Engine.ThreadPalette[entry];
}
}  // namespace

void InitThreadPalette() {
    Engine.ColourSequence.Redim(0, 7);
    Engine.ColourSequence[0] = 7;
    for (int i = 1; i <= 7; ++i) {
        ThreadColourRecord& rec = Engine.ThreadPalette[i];
        const DefaultThread& t = DefaultThreads[i - 1];
        rec.BrandCode[1] = "BRP";
        rec.Code[1] = t.code;
        rec.RGB[1] = t.rgb;
        rec.ColourName[1] = t.name;
        rec.BrandName[1] = "Brother Polyester";
        Engine.ColourSequence[i] = static_cast<int16_t>(i);
    }
}

std::string ThreadLabel(double slot, bool mapped) {
    const ThreadColourRecord& rec = PaletteEntry(slot, mapped);
    return " " + rec.BrandName[1] + " " + rec.Code[1] + " " + rec.ColourName[1] + " ";
}
std::string ThreadBrandCode(double slot, bool mapped) { return PaletteEntry(slot, mapped).BrandCode[1]; }
std::string ThreadCode(double slot, bool mapped) { return PaletteEntry(slot, mapped).Code[1]; }
int32_t ThreadRGB(double slot, bool mapped) { return PaletteEntry(slot, mapped).RGB[1]; }
std::string ThreadName(double slot, bool mapped) { return PaletteEntry(slot, mapped).ColourName[1]; }
std::string ThreadBrand(double slot, bool mapped) { return PaletteEntry(slot, mapped).BrandName[1]; }

bool ExportHandOff(bool forMachine) {
    ExportState& e = Export;
    const int n = Engine.ColourSequence.InBounds(0) ? MaxOf(0, static_cast<int>(Engine.ColourSequence[0])) : 0;
    e.PatternColourCount = static_cast<int16_t>(n);
    e.ColourTable.Redim(0, n);
    e.ColourMap.Redim(0, n);

    for (int i = 1; i <= n; ++i) {
        e.ColourMap[i] = static_cast<int16_t>(i);
        ThreadColourRecord& rec = e.ColourTable[i];
        rec.BrandCode[1] = ThreadBrandCode(i, true);
        rec.Code[1] = ThreadCode(i, true);
        rec.RGB[1] = ThreadRGB(i, true);
        if (!forMachine) rec.RGB[2] = -1;  // no second thread
        rec.ColourName[1] = ThreadName(i, true);
        rec.BrandName[1] = ThreadBrand(i, true);
        rec.SymbolFont = "Arial";
        rec.SymbolCode[1] = static_cast<int16_t>(MinOf(i + 32, 255));
        rec.Marker = 16;
    }

    e.PatternAuthor = Engine.DesignAuthor;
    e.PatternCopyright = Engine.DesignCopyright;
    e.PatternComments = Engine.DesignComments;
    e.Refusal = ExportRefusal::None;
    // The pattern file holds the size in 16 bits: a larger one would be a false size.
    if (!forMachine && (!IsBetween(Engine.ThumbWidth, -32768, 32767) || !IsBetween(Engine.ThumbHeight, -32768, 32767))) {
        e.Refusal = ExportRefusal::TooLarge;
        return false;
    }
    e.PatternWidth = static_cast<int16_t>(ClampValue(Engine.ThumbWidth, -32768, 32767));
    e.PatternHeight = static_cast<int16_t>(ClampValue(Engine.ThumbHeight, -32768, 32767));
    e.PatternField3 = 254;
    e.PatternField4 = 254;

    e.MachineStitchCount = 0;
    e.MachineStitches.Redim(0, 0);
    e.PatternCountA = 0;

    // Tenths of a millimetre per design unit.
    const auto s = static_cast<float>(App.TwipsPerPixelX * static_cast<double>(Engine.LetterHeight) * 254 / 1440);

    const ExportFormatRow* format = ExportFormatOf(Settings.ExportFormat);
    e.StitchesReady = true;
    e.StitchScale = 2;
    e.CurrentColour = 0;
    e.LastColour = 0;
    e.DstTrimPairs = (format && format->TrimPairs) || !forMachine;

    // The stitches of each colour entry in stitching order, gathered in one
    // pass over the list instead of one pass per entry.
    const int lower = Engine.Stitches.Lower(), upper = Engine.Stitches.Upper();
    std::vector<int> firstOfEntry(static_cast<size_t>(n) + 2, 0);
    for (int j = lower; j <= upper; ++j) {
        const int c = Engine.Stitches[j].ColourSlot;
        if (c >= 1 && c <= n) ++firstOfEntry[static_cast<size_t>(c) + 1];
    }
    for (int k = 1; k <= n + 1; ++k) firstOfEntry[static_cast<size_t>(k)] += firstOfEntry[static_cast<size_t>(k) - 1];
    std::vector<int> byEntry(static_cast<size_t>(firstOfEntry[static_cast<size_t>(n) + 1]));
    {
        std::vector<int> next(firstOfEntry.begin(), firstOfEntry.end() - 1);
        for (int j = lower; j <= upper; ++j) {
            const int c = Engine.Stitches[j].ColourSlot;
            if (c >= 1 && c <= n) byEntry[static_cast<size_t>(next[static_cast<size_t>(c)]++)] = j;
        }
    }

    for (int k = 1; k <= n; ++k) {
        e.CurrentColour++;
        if (e.CurrentColour == 1) {
            e.JumpFlag = true;
            if (!AddMachineStitch(0, 0)) return false;  // the list starts with a jump to the origin
        }
        for (int p = firstOfEntry[static_cast<size_t>(k)]; p < firstOfEntry[static_cast<size_t>(k) + 1]; ++p) {
            const DesignStitch st = Engine.Stitches[byEntry[static_cast<size_t>(p)]];
            e.JumpFlag = st.Kind == 1;
            // Whole tenths of a millimetre, halves rounded up.
            const double x = std::floor(static_cast<double>(s) * st.X + 0.5);
            const double y = std::floor(static_cast<double>(s) * st.Y + 0.5);
            if (!AddMachineStitch(static_cast<float>(x), static_cast<float>(y))) return false;
        }
    }
    e.JumpFlag = true;
    if (!AddMachineStitch(0, 0)) return false;  // and ends with one back to it

    if (!forMachine) {
        for (int32_t i = 1; i <= e.MachineStitchCount; ++i) {
            MachineStitch& rec = e.MachineStitches[i];
            const int32_t x = rec.X + e.PatternWidth;
            const int32_t y = rec.Y + e.PatternHeight;
            if (!IsBetween(x, -32768, 32767) || !IsBetween(y, -32768, 32767)) {
                e.Refusal = ExportRefusal::TooLarge;
                return false;
            }
            rec.X = static_cast<int16_t>(x);
            rec.Y = static_cast<int16_t>(y);
            if (rec.Flag != FlagStitch) e.PatternCountA++;
        }
        return true;
    }
    if (!format) return false;                        // no such format
    if (!format->WrittenByHandOff()) return true;     // the pattern file is written by its own writer
    return ExportMachineFile(format->WriterCode, 0, Settings.ExportFile);
}
