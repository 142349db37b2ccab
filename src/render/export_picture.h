#pragma once
// The picture that accompanies an exported file: the machine stitch list
// drawn as shaded threads on a black ground.
#include <cstdint>

class Surface;

// View settings of the chart drawing. Each is a small array whose element 0
// is the one in use.
struct ExportPictureState {
    int16_t ColourTable1[1] = {};  // width class 2 instead of 1 when ColourTable2 is 0
    int16_t ColourTable2[1] = {};  // not 0: width class 5 for the stitch list
    int16_t ColourTable3[1] = {};  // above 0: three-dimensional look
    int16_t ColourTable4[1] = {};  // -1 segmented look, 0 concentric look, other: no stitches
    int16_t ColourTable7[1] = {};  // a second drawing pass of the family's charts (never set here)
    int16_t ColourScratch[1] = {}; // colour scheme; 2 turns the three-dimensional look off
    int16_t ViewMode = 0;          // -1: no picture cache
    int16_t ExportDrawing = 0;     // -1: no intermediate refreshes while drawing
};
extern ExportPictureState ExportPicture;

// Draws the machine stitch list (records 1 to MachineStitchCount) into picture
// with scale twips per tenth of a millimetre and the pattern's (0, 0) at
// (originX, originY) twips, each stitch in its colour's display tones. Jumps
// move the pen; trim and lock records leave no mark. The picture's fill and
// pen settings are the same afterwards. Draws only when the list is ready,
// with the busy pointer shown while it draws.
void DrawChart(Surface& picture, float& scale, float originX, float originY);
