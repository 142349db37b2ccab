#pragma once
// The emission passes: colour by colour and object by object in GlyphOrder,
// each object's outline is walked or covered in its stitch style and
// appended to Stitches, with the colour entries of ColourSequence, the
// records' stitch blocks and boxes and the design box ObjectRanges.
#include <cstdint>

// Colour entries are stored in 8 bits in the stitch records and the files.
constexpr int MaxColourEntries = 255;

// Runs the pass that ApplicationMethod selects (0 per object, 1 grouped;
// any other value emits nothing). Expects the glyph table, GlyphOrder, the
// working sizes, an emptied Stitches and ColourSequence and a reset design box.
void EmitDesignObjects();

// Opens the next colour entry with colour slot colour and makes it current.
// At MaxColourEntries no entry is opened: stitching goes on in the last one.
void OpenColourEntry(int colour);

// Appends outline point j: a jump when it starts a figure, else a stitch.
void EmitPathPoint(int j);
// Appends outline point j as a stitch.
void EmitPathStitch(int j);
// Appends a jump to (x, y), the start of a new figure of a cover.
void EmitFigureJump(float x, float y);

// The running stitch along every figure of the current outline: mode 1
// single, 2 there and back, 3 there, back and there again.
void WalkFigures(int mode);
// The cover of styles 3-14 along every segment of the current outline.
void CoverFigures(int style);
// One segment handed to the primitive of style, with column pair k.
void CoverSegment(int style, int k, float& x1, float& y1, float& dx, float& dy, float& ndx, float& ndy);

// low and high widened to take v, each kept as a whole number (halves to even).
void WidenRange(int32_t& low, int32_t& high, float v);

// Widens ObjectRanges over records first .. first + n - 1 of Stitches and
// returns their own box in box (x1, y1, x2, y2; the empty box when n is 0).
void WidenBoxes(int32_t first, int32_t n, int32_t box[4]);
