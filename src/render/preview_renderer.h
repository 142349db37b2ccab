#pragma once
// Draws the generated stitches into a picture: the main preview, the
// magnifier (at 2 or 4 times the size) or a dialog's sample.
#include <cstdint>

#include "render/shaded_segment.h"

class Surface;
class NeedleShape;  // the needle of the slow redraw

struct PreviewRendererState {
    // Greys of the design box, jump lines, stitch-point marks and selection guide.
    uint32_t PreviewGreys[4] = {0x404040, 0x606060, 0x808080, 0x303030};
    // The drawing's own colour pairs (never the swatches' shared table).
    GradFillState PreviewShades;
};
extern PreviewRendererState PreviewRenderer;

// Clears surface for a new drawing (black, or the tiled background texture)
// and sets the greys to match.
void PreparePreview(Surface& surface);

// Draws the design. needle and the rulers may be absent; factor is exactly 1
// for the main preview and dialog samples, 2 or 4 for the magnifier.
void DrawStitches(Surface& surface, NeedleShape* needle, Surface* hRuler, Surface* vRuler, float factor);
