#pragma once
// Object feedback on the main preview: hover and selection frames, the
// selection guide and the mapping of a mouse position to an object. All
// figures are XOR-drawn, so drawing one again removes it.
#include <cstdint>

#include "engine/design_model.h"

class Surface;

struct ObjectFramesState {
    // The guide on the picture, in design units: smallest and largest corner.
    // It counts as drawn unless |smallest x| is 100000.
    RangePoint SelectionState[2] = {{100000, 100000}, {-100000, -100000}};
};
extern ObjectFramesState ObjectFrames;

constexpr uint32_t ObjectFrameColour = 0x808080;

// XOR-draws the frame of record index (for the border also the design box).
void DrawObjectFrame(Surface& surface, int index);
// Moves the hover frame to record index (0 removes it).
void DrawObjectFrameFor(Surface& surface, int index);
// Maps (x, y) twips of the surface to the object under it, moves the hover
// frame there and with toggle inverts its selection. True inside the design box.
bool HitTestObject(Surface& surface, float x, float y, bool toggle);
// Redraws the selection frames and the guide; mode 1 also clears the selection.
void RefreshSelection(Surface& surface, int mode);
// Replaces the guide on the picture by the one of the current selection.
void UpdateSelectionGuide(Surface& surface);
// XOR-draws the guide of SelectionState.
void DrawSelectionGuide(Surface& surface);
