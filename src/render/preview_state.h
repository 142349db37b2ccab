#pragma once
// The drawing's own greys and colour pairs, shared by the preview drawing and
// the object frames drawn over it.
#include <cstdint>

#include "render/shaded_segment.h"

struct PreviewRendererState {
    // Greys of the design box, jump lines, stitch-point marks and selection guide.
    uint32_t PreviewGreys[4] = {0x404040, 0x606060, 0x808080, 0x303030};
    // The drawing's own colour pairs (never the swatches' shared table).
    GradFillState PreviewShades;
};
extern PreviewRendererState PreviewRenderer;
