#pragma once
// Draws the generated stitches into a picture: the main preview, the
// magnifier (at 2 or 4 times the size) or a dialog's sample.
#include <cstdint>

#include "render/preview_state.h"

class Surface;
class NeedleShape;  // the needle of the slow redraw

// Clears surface for a new drawing (black, or the tiled background texture)
// and sets the greys to match.
void PreparePreview(Surface& surface);

// Draws the design. needle and the rulers may be absent; factor is exactly 1
// for the main preview and dialog samples, 2 or 4 for the magnifier.
void DrawStitches(Surface& surface, NeedleShape* needle, Surface* hRuler, Surface* vRuler, float factor);
