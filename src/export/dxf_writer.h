#pragma once
// AutoCAD DXF release 12 (AC1009) text drawing of the machine stitch list:
// one layer per thread colour, one LINE per stitch, in millimetres with y
// mirrored (the drawing's y grows upwards), and a TEXT with the program's
// name and version below the design.
#include <cstdint>
#include <string>

// The AutoCAD colour index (1-255) nearest to machine colour number colour,
// searched in ColourModel.AcadColours; among equals the lowest index.
int16_t NearestAcadColour(int16_t colour);

// Writes the machine stitch list to path as a DXF drawing. False when it could
// not be written; the previous file of that name then stays as it was.
[[nodiscard]] bool WriteDxfFile(const std::string& path);
