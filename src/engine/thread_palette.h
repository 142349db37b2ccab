#pragma once
// The design's thread palette and the hand-off of a finished design to the
// embroidery file writers.
#include <cstdint>
#include <string>

#include "export/thread_colour_record.h"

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
// runs the writer of ExportFormat on ExportFile; false (the family's pattern
// file) shifts the list into the pattern's frame and leaves the writing to
// the caller. False when a point does not fit the machine list, ExportFormat
// names no format or the writer failed.
[[nodiscard]] bool ExportHandOff(bool forMachine);

