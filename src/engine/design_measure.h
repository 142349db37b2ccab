#pragma once
// The size of the design box in tenths of a millimetre, as the finish and the
// border measure it.

// Size of the design box in tenths of a millimetre, halves rounded up, into
// ThumbWidth and ThumbHeight; the unrounded values into MeasuredWidth and
// MeasuredHeight.
void MeasureThumb();

// Recomputes the X (doX) and Y (doY) extent of ObjectRanges from the records
// in use and ThumbWidth / ThumbHeight from it, halves rounded to even.
void MeasureDesign(bool doX, bool doY);
