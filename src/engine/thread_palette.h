#pragma once
// The design's thread palette and the hand-off of a finished design to the
// embroidery file writers.
#include <array>
#include <cstdint>
#include <string>

#include "services/bounded_array.h"

// One thread colour. Pairs are indexed 1 (first thread) and 2 (second thread
// of a blend); this program fills only the first. The family's pattern file
// holds the record whole, field by field in this order, so the order and the
// widths are fixed.
struct ThreadColourRecord {
    uint8_t Reserved1 = 0;
    BoundedArray<std::string> BrandCode{1, 2};   // e.g. "BRP"
    BoundedArray<std::string> Reserved2{1, 2};
    std::array<uint8_t, 4> Reserved3{};
    BoundedArray<std::string> BrandName{1, 2};   // e.g. "Brother Polyester"
    BoundedArray<int32_t> RGB{1, 2};             // 0x00BBGGRR; [2] is -1 without a second thread
    BoundedArray<std::string> Code{1, 2};        // thread code within its range, e.g. "007"
    BoundedArray<std::string> ColourName{1, 2};  // e.g. "Prussian Blue"
    std::array<uint8_t, 9> Reserved4{};
    BoundedArray<int16_t> SymbolCode{1, 2};      // chart symbol character codes ([1] used)
    std::string SymbolFont;
    std::array<uint8_t, 2> Reserved5{};
    uint8_t Marker = 0;                          // 16 in every exported colour
    BoundedArray<int32_t> DisplayColour{1, 6};   // 1 base, 5 lighter, 6 darker tone; 3 and 4 contrast greys

    bool operator==(const ThreadColourRecord&) const = default;
};

// Fills palette entries 1-7 with the default threads and maps colour entries 1-7 to them.
void InitThreadPalette();

// Thread data of a palette entry. With mapped set, slot is a colour entry and
// the palette entry is ColourSequence[slot]; otherwise slot is the palette
// entry itself. An entry outside 0..7 reads like the empty entry 0.
std::string ThreadLabel(double slot, bool mapped);  // " brand code name "
std::string ThreadBrandCode(double slot, bool mapped);
std::string ThreadCode(double slot, bool mapped);
int32_t ThreadRGB(double slot, bool mapped);
std::string ThreadName(double slot, bool mapped);
std::string ThreadBrand(double slot, bool mapped);

// Hands the current design to the export: the colour table, the pattern
// values and the machine stitch list, regrouped colour entry by colour entry
// in machine units. forMachine true (every machine and drawing format) then
// runs the writer of ExportFormat; false (the family's pattern file) shifts
// the list into the pattern's frame and leaves the writing to the caller.
// False when a point does not fit the machine list or the writer failed.
[[nodiscard]] bool ExportHandOff(bool forMachine);

// The writer code of ExportMachineFile for an export format index 1-7; 0 for
// the pattern file (8) and anything else.
int16_t ExportFormatCode(int exportFormat);
