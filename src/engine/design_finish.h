#pragma once
// The finish of a generation: the design centred on the origin, the border
// around it, the closing jump back to the middle of the lettering, the size
// in tenths of a millimetre and the automatic scaling of the letter height.

// Runs after the emission pass. An empty design (no record in use) gets a
// zero box and size and nothing else; the caller then skips the zoom fit.
void FinishDesign();

// Size of the design box in tenths of a millimetre, halves rounded up, into
// ThumbWidth and ThumbHeight; the unrounded values into MeasuredWidth and
// MeasuredHeight.
void MeasureThumb();

// Recomputes the X (doX) and Y (doY) extent of ObjectRanges from the records
// in use and ThumbWidth / ThumbHeight from it, halves rounded to even.
void MeasureDesign(bool doX, bool doY);
