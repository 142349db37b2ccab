#pragma once
// Janome JEF: a header with the offset of the stitch data, the colour count,
// the hoop, the design's extents, its distances to the edges of four hoops and
// one Janome thread number per colour, then two-byte
// relative moves of at most 127 tenths of a millimetre. The design's y grows
// downwards while the machine takes +y as north, so y moves are written
// negated; the extents keep the design's sense (left, top, right, bottom).
#include <array>
#include <cstdint>
#include <string>

#include "services/bounded_array.h"

struct JanomeThread {
    std::string Code;  // the thread's number as the machine lists it
    std::string Name;
    int32_t Colour = 0;  // 0x00BBGGRR
};

struct JefWriterState {
    BoundedArray<JanomeThread> JanomeThreads{1, 0};  // 1..78 once filled
};
extern JefWriterState JefWriter;

// Fills JanomeThreads 1..78 with the machine's thread colours.
void BuildJanomeThreadTable();

// The Janome thread (1..78) nearest to the colour; among equals the lower number.
int NearestJanomeThread(int32_t colour);

// The design's reach from its origin in 0.1 mm, as the header holds it.
struct JefExtents {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
// The code of the smallest hoop that holds the design (1 50x50, 0 110x110,
// 3 126x110, 2 140x200, 4 200x200 mm); 4 when none does.
int32_t JefHoopCode(const JefExtents& design);
// The header's distances from the design to the edges of the 110x110, 50x50,
// 140x200 and 126x110 hoops (left, top, right, bottom each); -1 four times for
// a hoop the design does not fit.
std::array<int32_t, 16> JefHoopEdges(const JefExtents& design);

// Writes the machine stitch list to path as a JEF file. False when it could
// not be written; the previous file of that name then stays as it was.
[[nodiscard]] bool WriteJanomeFile(const std::string& path);
