#include "engine/border.h"

#include "engine/design_finish.h"
#include "engine/design_model.h"

// HOOK: reading the shape file and stitching its outline land here with the
// border work. Until then the border gets an empty block 0 and the design box
// as its box, so the finish and the hit test see a border without stitches;
// ShapeFileName is left alone so that a loaded project keeps its shape.
void EmitBorder(int16_t& colourEntry) {
    GlyphRec& border = Engine.Glyphs[-1];
    border.PartStart[0] = Engine.Stitches.Upper();
    border.PartCount[0] = 0;
    MeasureDesign(true, true);
    border.Box[0] = Engine.ObjectRanges[0].X;
    border.Box[1] = Engine.ObjectRanges[0].Y;
    border.Box[2] = Engine.ObjectRanges[1].X;
    border.Box[3] = Engine.ObjectRanges[1].Y;
}
