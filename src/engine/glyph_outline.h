#pragma once
// Glyph outlines: one object's character drawn into a path of the text
// surface at size 72, flattened into closed figures of straight segments,
// each figure rotated to start where the needle stands, then turned and
// scaled as the object's record asks.
#include <cstdint>

#include "engine/design_model.h"

// Fills Engine.OutlinePoints/OutlineTypes with the outline of glyph-table
// entry entryIndex when its colour slot is colour; returns the point count
// (0 for another colour, a blank or an empty path) and sets drew when the
// entry had the colour. Also stores the count in Engine.OutlineCount.
int32_t CaptureOutline(int entryIndex, int colour, bool& drew);
int32_t CaptureOutline(int entryIndex, int colour);

// Rotates every closed figure to start at its point nearest to the needle,
// moving the needle from figure to figure; a closing point that repeats the
// point before it is dropped (count shrinks).
void ReorderContours(int32_t& needleX, int32_t& needleY, BoundedArray<OutlinePoint>& points,
                     BoundedArray<uint8_t>& types, int32_t& count);

// Turns by the record's Rotation and scales by its SizeStep about the middle
// of the points' box (letters vertically only, added objects both ways).
void TransformOutline(int recordIndex, BoundedArray<OutlinePoint>& points, int32_t count);
