#pragma once
// Pfaff PCS: a header of 16 colour slots, then 9-byte records of absolute
// positions in 1/6 mm about the design's origin (y mirrored: the file's y
// grows to the north) with a
// colour record before each colour's first stitch.
#include <cstdint>
#include <string>

#include "services/bounded_array.h"

constexpr int PcsSlotCount = 16;

// The header's colour slots of the export and the slot of each machine
// colour. Up to 16 colours slot i holds colour i + 1; a design with more
// colours shares its slots among its distinct thread colours, so no colour
// record names a slot the file does not have.
struct PcsSlots {
    BoundedArray<int32_t> Colours{0, PcsSlotCount - 1};  // RGB of slots 0..15, 0 when unused
    BoundedArray<int32_t> SlotOf{1, 0};                  // machine colour 1..n to its slot
};
PcsSlots AssignPcsSlots();

// Writes the machine stitch list to path as a PCS file. False when it could
// not be written, or when the list holds more records than the 16-bit count
// field can hold; the previous file of that name then stays as it was.
[[nodiscard]] bool WritePcsFile(const std::string& path);
