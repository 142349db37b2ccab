#pragma once
// Janome JEF: a header with the offset of the stitch data, the colour count,
// the design's extents and one Janome thread number per colour, then two-byte
// relative moves of at most 127 tenths of a millimetre. The design's y grows
// downwards while the machine takes +y as north, so y moves are written
// negated; the extents keep the design's sense (left, top, right, bottom).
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

// Writes the machine stitch list to ExportFile as a JEF file (no companion
// files). False when it could not be written; the previous file of that name
// then stays as it was.
[[nodiscard]] bool WriteJanomeFile();
