#pragma once
// The finish of a generation: the design centred on the origin, the border
// around it, the closing jump back to the middle of the lettering, the size
// in tenths of a millimetre and the automatic scaling of the letter height.
#include "engine/design_measure.h"

// Runs after the emission pass. An empty design (no record in use) gets a
// zero box and size and nothing else; the caller then skips the zoom fit.
void FinishDesign();
