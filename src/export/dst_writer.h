#pragma once
// Tajima DST: a 512-byte text header, one 3-byte balanced-ternary record per
// move, and an end record.
#include <cstdint>
#include <string>

#include "services/bounded_array.h"

// The bit patterns of one value v (-121..121) as an x move and as a y move,
// laid out as record byte 1 in bits 16-23, byte 2 in bits 8-15, byte 3 in
// bits 0-7; both carry the two fixed low bits of byte 3.
struct DstCode {
    int32_t XBits = 0;
    int32_t YBits = 0;
};

struct DstWriterState {
    BoundedArray<DstCode> DstCodes{-121, 121};
};
extern DstWriterState DstWriter;

// Fills DstCodes for every value -121..121.
void BuildDstCodeTable();

// Writes the machine stitch list to path as a DST file. The design's y grows
// downwards while DST's grows to the north, so y moves are written negated:
// the file sews the right way up. False when it could not be written; the
// previous file of that name then stays as it was.
[[nodiscard]] bool WriteDstFile(const std::string& path);
