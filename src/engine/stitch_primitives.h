#pragma once
// Cover stitching along one straight segment of an outline: satin columns
// with mitred corner fans, blanket teeth and the decorative motifs. The
// primitives know nothing of letters or colours; they append records of
// kind 0 to Stitches at base + count, keeping one spare record at the end.
#include <cstdint>

// The append rule shared by every stitch emitter: count grows by one, the
// list is re-sized to 0 .. base + count (contents kept) and the record goes
// to base + count - 1, so one spare record always stays at the end. Counts
// nothing in StitchCount or JumpCount; the caller does.
void AppendStitchRecord(int32_t base, int32_t& count, float x, float y, uint8_t kind, int colourEntry);

// A satin column: zig-zag across (dx, dy) from (x, y) at half width
// halfWidth, set back by the mitre of the turn towards (nextDx, nextDy), and
// a fan filling that corner. halfWidth comes back with the side of the next
// stitch; CarryDistance with the set-back the next segment starts from; x, y
// with the fan's pivot when a fan was stitched.
void EmitColumnSegment(float& x, float& y, float dx, float dy, float step, float& halfWidth, int colourEntry,
                       int32_t base, int32_t& count, float nextDx, float nextDy);

// Blanket teeth every step along the segment, each depth long on the side of
// (-dy, dx) when depth is positive.
void EmitBlanketRow(float x, float y, float dx, float dy, float step, float depth, int colourEntry, int32_t base,
                    int32_t& count);

// Motif style 1-8 repeated along the segment, each size long.
void EmitMotif(float x, float y, float dx, float dy, int style, float size, int colourEntry, int32_t base,
               int32_t& count);

// The motif tables: unit points (px along the motif 0..1, py across it
// -0.5..0.5), every motif ending on (1, 0). Style outside 1-8: count 0 and
// coordinates 0; k outside 1..count: 0.
int16_t MotifPointCount(int style);
float MotifPointX(int style, int k);
float MotifPointY(int style, int k);
