#pragma once
// Machine stitch lists built by hand for the export tests.
#include <gtest/gtest.h>

#include "export/machine_stitches.h"

namespace handlists {

// Adds one point as the hand-off would: a jump or a stitch, in tenths of a millimetre.
inline void Add(bool jump, double x, double y) {
    Export.JumpFlag = jump;
    ASSERT_TRUE(AddMachineStitch(x, y));
}

// The worked example: one colour whose points are a jump to (100, 40) and
// stitches at (110, 40) and (300, 40), framed by jumps to the origin, with
// trim pairs: 27 records.
inline void AddWorkedExample() {
    Export.StitchScale = 2;
    Export.DstTrimPairs = true;
    Export.CurrentColour = 1;
    Add(true, 0, 0);
    Add(true, 100, 40);
    Add(false, 110, 40);
    Add(false, 300, 40);
    Add(true, 0, 0);
    ASSERT_EQ(Export.MachineStitchCount, 27);
}

}  // namespace handlists
