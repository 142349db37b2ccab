#pragma once
// The border: a shape from a shape file fitted around the centred lettering
// and stitched in a colour entry of its own.
#include <cstdint>

// Stitches the border in colourEntry after the lettering's records and fills
// record -1 of Glyphs (its block 0 and, for the hit test, its box: the design
// box without the border). Clears ShapeFileName when the shape file cannot
// be read.
void EmitBorder(int16_t& colourEntry);
