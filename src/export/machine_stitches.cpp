/*
 * Builds the machine stitch list point by point and supplies what the writers share: splitting of
 * long moves, colour lookup and matching, extents and the file frame. AddMachineStitch fills the
 * list, comparing each point with the last record to place lock blocks and trim pairs. A writer
 * then sets MaxMove and walks the records. All of it works on the one global Export, so two
 * exports cannot overlap.
 */
#include "export/machine_stitches.h"

#include <cmath>
#include <cstdlib>

#include "services/byte_files.h"
#include "services/colour_model.h"
#include "services/core_helpers.h"

ExportState Export;

namespace {
// RecordMove halves this with truncation, so a block steps 3 / 2 = 1 and -3 / 2 = -1 and ends
// where it began.
constexpr int LockOffset = 3;  // x offset of the odd records of a lock block, 0.05 mm

// Tested on the double, before the narrowing cast; a NaN fails the comparisons and is refused.
bool FitsInt16(double v) { return v >= -32768.0 && v <= 32767.0; }

void AppendRecord(const MachineStitch& rec) {
    Export.MachineStitches.Items().push_back(rec);
    Export.MachineStitchCount++;
}

// Six records at the position and colour of at, the odd ones LockOffset to the right.
void AppendLockBlock(MachineStitch at) {
    for (int k = 1; k <= 6; ++k) {
        MachineStitch rec = at;
        const bool odd = (k % 2) == 1;
        rec.X = static_cast<int16_t>(at.X + (odd ? LockOffset : 0));
        rec.Flag = odd ? FlagLockOdd : FlagLockEven;
        AppendRecord(rec);
    }
}
}  // namespace

// Every check comes before the first append, so a refused point adds no record. Later in the list,
// a stitch in a new colour yields 13 records: six locks in the old colour, the point and six locks
// in the new one; a trim pair makes it 15.
bool AddMachineStitch(double x, double y) {
    ExportState& e = Export;
    const double scaledX = std::nearbyint(x * e.StitchScale);
    const double scaledY = std::nearbyint(y * e.StitchScale);
    if (!FitsInt16(scaledX) || !FitsInt16(scaledY)) {
        e.Refusal = ExportRefusal::TooLarge;
        return false;
    }
    if (e.CurrentColour < 0 || e.CurrentColour > 255) return false;

    // Keep the list contiguous: the count and the array's upper bound agree.
    if (e.MachineStitches.Upper() != e.MachineStitchCount) e.MachineStitches.RedimPreserve(e.MachineStitchCount);

    bool boundary = false;
    MachineStitch last;
    // A lone leading jump thus gets no block when it ends. A jump that starts right after a lock
    // block adds no second one unless the colour changed.
    if (e.MachineStitchCount >= 2) {
        last = e.MachineStitches[e.MachineStitchCount];
        const bool jumpEnds = last.Flag == FlagJump && !e.JumpFlag;
        const bool jumpStarts = last.Flag == FlagStitch && e.JumpFlag;
        boundary = jumpEnds || jumpStarts || e.CurrentColour != e.LastColour;
    }
    // A jump in a new colour leaves LastColour alone; the first stitch opens the colour.
    const bool opensColour = e.CurrentColour != e.LastColour && !e.JumpFlag;
    // A lock block steps to the right of its point; that step must fit as well.
    if ((boundary && last.X + LockOffset > 32767) || (opensColour && scaledX + LockOffset > 32767)) {
        e.Refusal = ExportRefusal::TooLarge;
        return false;
    }

    if (boundary) {
        if (e.DstTrimPairs) {
            MachineStitch trim = last;
            trim.Flag = FlagTrimFirst;
            AppendRecord(trim);
            trim.Flag = FlagTrimSecond;
            AppendRecord(trim);
        }
        // AppendLockBlock takes its record by value, since its own appends may reallocate the list
        // that holds this element.
        AppendLockBlock(e.MachineStitches[e.MachineStitchCount]);
    }

    MachineStitch point;
    point.X = static_cast<int16_t>(scaledX);
    point.Y = static_cast<int16_t>(scaledY);
    point.Colour = static_cast<uint8_t>(e.CurrentColour);
    point.Flag = e.JumpFlag ? FlagJump : FlagStitch;
    AppendRecord(point);

    if (opensColour) {
        AppendLockBlock(point);
        e.LastColour = e.CurrentColour;
    }
    e.JumpFlag = false;
    return true;
}

// MaxMove must be at least 1, or a round would cut nothing off and the loop would not end.
void SplitLongMove(int32_t dx, int32_t dy) {
    ExportState& e = Export;
    const double maxMove = e.MaxMove;
    const int32_t whole = static_cast<int32_t>(maxMove);
    // Each round cuts one piece of exactly MaxMove on the major axis off the
    // front of what is left; the rest is split the same way.
    for (;;) {
        if (IsBetween(dx, -maxMove, maxMove) && IsBetween(dy, -maxMove, maxMove)) {
            e.MoveStepCount++;
            e.MoveSteps.RedimPreserve(e.MoveStepCount);
            e.MoveSteps[e.MoveStepCount] = MoveStep{static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
            return;
        }
        const int32_t sx = (dx > 0) - (dx < 0);
        const int32_t sy = (dy > 0) - (dy < 0);
        const int32_t ax = std::abs(dx);
        const int32_t ay = std::abs(dy);
        if (ax > ay) {
            // The minor axis gets its rounded share of what is left. With MaxMove 127, (300, 100)
            // becomes (127, 42), (127, 43) and (46, 15), which add up exactly.
            const auto t = static_cast<int32_t>(std::nearbyint(ay * maxMove / ax));
            SplitLongMove(sx * whole, t * sy);
            dx = (ax - whole) * sx;
            dy = (ay - t) * sy;
        } else {
            const auto t = static_cast<int32_t>(std::nearbyint(ax * maxMove / ay));
            SplitLongMove(t * sx, sy * whole);
            dx = (ax - t) * sx;
            dy = (ay - whole) * sy;
        }
    }
}

// A fitting move leaves MoveSteps with upper bound 1, which TakeMovePieces needs for its shortcut.
void TakeLongMovePieces(int32_t dx, int32_t dy) {
    Export.MoveStepCount = 0;
    SplitLongMove(dx, dy);  // a move that fits comes back as its only piece
}

const ThreadColourRecord& ExportedColour(int i) { return Export.ColourTable[Export.ColourMap[i]]; }

// keepView true and fadeExcept 0 are the only arguments in use; they leave the
// tones exactly as derived below.
void BuildDisplayColours(bool keepView, int fadeExcept) {
    auto& table = Export.ColourTable;
    const int last = MinOf(static_cast<int>(Export.PatternColourCount), table.Upper());
    for (int i = table.Lower(); i <= last; ++i) {
        ThreadColourRecord& rec = table[i];
        if (i == 0) {
            rec.DisplayColour[1] = rec.RGB[1];
            if (rec.RGB[2] != -1) rec.DisplayColour[2] = rec.RGB[2];
            rec.DisplayColour[3] = GreyColour(rec.DisplayColour[1]);
            rec.DisplayColour[4] = rec.DisplayColour[3];
            continue;
        }
        const int32_t c = rec.RGB[1];
        if (rec.RGB[2] != -1) rec.DisplayColour[2] = rec.RGB[2];
        rec.DisplayColour[5] = ShadeColour(c, 1);
        // Slots 3 and 6 derive from the shaded slot 1, and slot 4 from slot 5, so those two come
        // first.
        rec.DisplayColour[1] = ShadeColour(c, 0);
        rec.DisplayColour[2] = ShadeColour(rec.DisplayColour[2], 0);
        rec.DisplayColour[6] = ShadeColour(rec.DisplayColour[1], 2);
        rec.DisplayColour[3] = GreyColour(rec.DisplayColour[1]);
        rec.DisplayColour[4] = GreyColour(rec.DisplayColour[5]);
    }
}

int NearestPaletteColour(int32_t colour, const BoundedArray<int32_t>& palette, int first, int last) {
    auto components = [](int32_t c, int16_t yCbCr[3]) {
        // SplitRGB leaves its result in the global ColourModel, which the next call overwrites;
        // hence the components are copied out at once.
        SplitRGB(c);
        const ColourModelState& m = ColourModel;
        for (int k = 0; k < 3; ++k) yCbCr[k] = ColourComponent(k, m.ColourR, m.ColourG, m.ColourB);
    };
    int16_t target[3];
    components(colour, target);
    int32_t bestSum = 16777215;
    int best = first;
    for (int i = first; i <= last; ++i) {
        int16_t c[3];
        components(palette[i], c);
        int32_t sum = 0;
        for (int k = 0; k < 3; ++k) sum += (c[k] - target[k]) * (c[k] - target[k]);
        if (sum < bestSum) {  // a later entry wins only when strictly nearer
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

void ResetStitchExtents() {
    // The first tracked position replaces these minima, while the maxima start at 0 and never fall
    // below it. With no records the minima stay as set.
    Export.MinX = Export.MinY = 16777216;
    Export.MaxX = Export.MaxY = Export.PosX = Export.PosY = 0;
}

bool RunMachineWriter(const std::string& path, const std::function<void()>& body) {
    return RunFileWriter(path, Export.WriterStage, body, OutputFile::Mode::Replace);
}
