#include "engine/design_finish.h"

#include <cmath>

#include "engine/border.h"
#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/emission.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"

namespace {

int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// True when the border appended at least one stitch (not only jumps).
bool BorderHasStitches() {
    const GlyphRec& border = Engine.Glyphs[-1];
    for (int32_t i = border.PartStart[0]; i < border.PartStart[0] + border.PartCount[0]; ++i)
        if (Engine.Stitches[i].Kind == 0) return true;
    return false;
}

// A border that stitches nothing gets no colour entry of its own: the entry
// opened for it is closed again and its jumps, if any, move into the last
// entry of the lettering, so the status line and the exports count only the
// colours that are sewn.
void DropBorderEntry(int16_t entries) {
    auto& seq = Engine.ColourSequence;
    seq.RedimPreserve(entries);
    seq[0] = entries;
    Engine.CurrentEntry = entries;
    const GlyphRec& border = Engine.Glyphs[-1];
    for (int32_t i = border.PartStart[0]; i < border.PartStart[0] + border.PartCount[0]; ++i)
        Engine.Stitches[i].ColourSlot = static_cast<uint8_t>(entries);
}

}  // namespace

void FinishDesign() {
    auto& r = Engine.ObjectRanges;
    auto& st = Engine.Stitches;

    if (st.Upper() == 0) {
        r[0] = {0, 0};
        r[1] = {0, 0};
        Engine.ThumbWidth = 0;
        Engine.ThumbHeight = 0;
        Engine.MeasuredWidth = 0;
        Engine.MeasuredHeight = 0;
        return;
    }

    // Centre the design box on the origin.
    const int32_t cx = RoundHalfEven(0.5 * (static_cast<double>(r[0].X) + r[1].X));
    const int32_t cy = RoundHalfEven(0.5 * (static_cast<double>(r[0].Y) + r[1].Y));
    r[0].X -= cx;
    r[1].X -= cx;
    r[0].Y -= cy;
    r[1].Y -= cy;
    const int32_t inUse = st.Upper();
    for (int32_t i = 0; i < inUse; ++i) {
        DesignStitch& s = st[i];
        s.X = static_cast<float>(static_cast<double>(s.X) - cx);
        s.Y = static_cast<float>(static_cast<double>(s.Y) - cy);
    }
    const int last = MinOf(Engine.GlyphTable.Upper(), Engine.Glyphs.Upper());
    for (int i = 1; i <= last; ++i) {
        GlyphRec& rec = Engine.Glyphs[i];
        // An empty box keeps its markers, so it still reads as "no stitches".
        if (rec.Character == ' ' || rec.Box[0] > rec.Box[2]) continue;
        rec.Box[0] -= cx;
        rec.Box[2] -= cx;
        rec.Box[1] -= cy;
        rec.Box[3] -= cy;
    }

    // The border, in a colour entry of its own.
    if (Engine.ShapeFileName.empty()) {
        Engine.Glyphs[-1].PartCount[0] = 0;
    } else {
        const int16_t entriesBefore = Engine.ColourSequence[0];
        OpenColourEntry(Engine.BorderColour);
        int16_t entry = Engine.CurrentEntry;
        EmitBorder(entry);
        if (Engine.ColourSequence[0] > entriesBefore && !BorderHasStitches()) DropBorderEntry(entriesBefore);
        MeasureDesign(true, true);
    }

    // Whatever is made saves as a design state: a design reaching beyond
    // what one holds (a decorated border far out) stops here.
    for (const RangePoint& p : r) {
        CheckStitchPosition(p.X);
        CheckStitchPosition(p.Y);
    }

    // The closing jump fills the spare record: back to the middle of the
    // lettering (inside the border when there is one), in the last colour.
    const int32_t top = st.Upper();
    DesignStitch& closing = st[top];
    if (!Engine.ShapeFileName.empty()) {
        const int32_t* b = Engine.Glyphs[-1].Box;
        closing.X = static_cast<float>(0.5 * (static_cast<double>(b[0]) + b[2]));
        closing.Y = static_cast<float>(0.5 * (static_cast<double>(b[1]) + b[3]));
    } else {
        closing.X = static_cast<float>(0.5 * (static_cast<double>(r[0].X) + r[1].X));
        closing.Y = static_cast<float>(0.5 * (static_cast<double>(r[0].Y) + r[1].Y));
    }
    closing.Kind = 1;
    closing.ColourSlot = st[top - 1].ColourSlot;

    MeasureThumb();

    // Automatic scaling: the letter height that gives the chosen size; the
    // generator is run again with it.
    if (Engine.AutoScale != 0) {
        const double target = Engine.AutoScale * (Settings.DisplayUnits == 0 ? 250.0 : 254.0);
        const float larger = MaxOf(Engine.MeasuredWidth, Engine.MeasuredHeight);
        if (larger > 0) {
            // Kept inside the range a project can hold; a far-away object then
            // makes the design larger than asked rather than unreadable.
            Engine.LetterHeight = ClampLetterHeight(Engine.LetterHeight * target / larger);
            MeasureThumb();
        }
    }
}
