#include "engine/emission.h"

#include <cmath>

#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/glyph_outline.h"
#include "engine/private_fonts.h"
#include "engine/stitch_primitives.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"

namespace {

constexpr int32_t EmptyMin = 100000;
constexpr int32_t EmptyMax = -100000;

void SetEmptyBox(int32_t box[4]) {
    box[0] = EmptyMin;
    box[1] = EmptyMin;
    box[2] = EmptyMax;
    box[3] = EmptyMax;
}

// Every stitch position the design measures passes here: one beyond 32 bits
// stops the generation instead of overflowing.
int32_t RoundHalfEven(float v) { return DesignUnitsOf(v); }

bool IsRunStyle(int style) { return style >= 0 && style <= 2; }
bool IsTwoRunStyle(int style) { return style == 4 || style == 5; }
bool IsCoverStyle(int style) { return style >= 3 && style <= 14; }

void SetPart(GlyphRec& rec, int part, int32_t start, int32_t count, int entry) {
    rec.PartStart[part] = start;
    rec.PartCount[part] = count;
    rec.PartColour[part] = static_cast<uint8_t>(entry);
}

void AppendCounted(float x, float y, uint8_t kind) {
    AppendStitchRecord(Engine.ObjectBase, Engine.ObjectStitchCount, x, y, kind, Engine.CurrentEntry);
    if (kind == 1)
        Engine.JumpCount++;
    else
        Engine.StitchCount++;
}

// Character and line of the entry, refreshed in every colour round.
void CopyEntryIdentity(int idx) {
    const GlyphTableEntry& entry = Engine.GlyphTable[idx];
    GlyphRec& rec = Engine.Glyphs[idx];
    rec.Character = entry.Character;
    rec.LineNo = entry.LineNo;
}

// The object's record after its stitches are in: identity, box, and record
// 0's line count (added objects have negative lines and never raise it).
void FinishObjectRecord(int idx, const int32_t box[4]) {
    CopyEntryIdentity(idx);
    GlyphRec& rec = Engine.Glyphs[idx];
    for (int q = 0; q < 4; ++q) rec.Box[q] = box[q];
    GlyphRec& text = Engine.Glyphs[0];
    text.LineNo = MaxOf(text.LineNo, Engine.GlyphTable[idx].LineNo);
}

// Outline of entry idx in colour c. Returns the point count (< 1: nothing
// to stitch); drew tells whether the entry has colour c at all.
int32_t PrepareOutline(int idx, int c, bool& drew) {
    drew = false;
    Engine.OutlineCount = CaptureOutline(idx, c, drew);
    return Engine.OutlineCount;
}

// The captured outline started where the needle stands, then turned and
// scaled as the object's record asks.
void ShapeOutline(int idx) {
    ReorderContours(Engine.NeedleX, Engine.NeedleY, Engine.OutlinePoints, Engine.OutlineTypes, Engine.OutlineCount);
    Engine.ObjectStitchCount = 0;
    TransformOutline(idx, Engine.OutlinePoints, Engine.OutlineCount);
}

// Every record starts the pass with empty blocks and an empty box, so that an
// object that gets no stitches this time never points into an older list.
void ClearObjectRecords(int last) {
    for (int i = 1; i <= last; ++i) {
        GlyphRec& rec = Engine.Glyphs[i];
        for (int p = 0; p < 3; ++p) SetPart(rec, p, 0, 0, 0);
        SetEmptyBox(rec.Box);
    }
}

void PerObjectPass(int last) {
    for (int c = 1; c <= Engine.ColourSlotCount; ++c) {
        bool entryOpen = false;
        for (int i = 1; i <= last; ++i) {
            const int idx = Engine.GlyphOrder[i];
            bool drew = false;
            if (PrepareOutline(idx, c, drew) < 1) {
                CopyEntryIdentity(idx);
                continue;
            }
            const int style = ObjectStyle(idx);
            if (!entryOpen || IsTwoRunStyle(style)) {
                OpenColourEntry(c);
                entryOpen = true;
            }
            ShapeOutline(idx);
            const int32_t base = Engine.ObjectBase;

            if (IsRunStyle(style)) {
                WalkFigures(style + 1);
                GlyphRec& rec = Engine.Glyphs[idx];
                SetPart(rec, 0, base, Engine.ObjectStitchCount, Engine.CurrentEntry);
                SetPart(rec, 1, 0, 0, 0);
                SetPart(rec, 2, 0, 0, 0);
            } else if (IsTwoRunStyle(style)) {
                WalkFigures(1);
                const int32_t n = Engine.ObjectStitchCount;
                const int firstEntry = Engine.CurrentEntry;
                OpenColourEntry(c);
                GlyphRec& rec = Engine.Glyphs[idx];
                SetPart(rec, 0, base, n, firstEntry);
                SetPart(rec, 1, base + n, n, Engine.CurrentEntry);
                SetPart(rec, 2, base + 2 * n, 0, 0);
                WalkFigures(1);
                OpenColourEntry(c);
            }

            if (IsCoverStyle(style)) {
                CoverFigures(style);
                GlyphRec& rec = Engine.Glyphs[idx];
                if (IsTwoRunStyle(style)) {
                    rec.PartCount[2] = Engine.ObjectStitchCount - rec.PartCount[0] - rec.PartCount[1];
                    rec.PartColour[2] = static_cast<uint8_t>(Engine.CurrentEntry);
                } else {
                    SetPart(rec, 0, base, Engine.ObjectStitchCount, Engine.CurrentEntry);
                    SetPart(rec, 1, 0, 0, 0);
                    SetPart(rec, 2, 0, 0, 0);
                }
            }

            int32_t box[4];
            WidenBoxes(base, Engine.ObjectStitchCount, box);
            FinishObjectRecord(idx, box);
            Engine.ObjectBase += Engine.ObjectStitchCount;
        }
    }
}

// Second runs of the grouped pass: a copy of each first run in the current entry.
void CopyFirstRun(int idx) {
    GlyphRec rec = Engine.Glyphs[idx];
    const int32_t m = rec.PartCount[0];
    const int32_t base = Engine.ObjectBase;
    CheckStitchCeiling(int64_t{base} + m);
    Engine.Stitches.RedimPreserve(base + m);
    for (int32_t j = 0; j < m; ++j) {
        DesignStitch s = Engine.Stitches[rec.PartStart[0] + j];
        s.ColourSlot = static_cast<uint8_t>(Engine.CurrentEntry);
        Engine.Stitches[base + j] = s;
        if (s.Kind == 1)
            Engine.JumpCount++;
        else
            Engine.StitchCount++;
    }
    SetPart(Engine.Glyphs[idx], 1, base, m, Engine.CurrentEntry);
    Engine.ObjectBase += m;
}

// Cover of the grouped pass, laid along the records of the object's first run.
void CoverFirstRun(int idx, int style) {
    const int32_t p0 = Engine.Glyphs[idx].PartStart[0];
    const int32_t m = Engine.Glyphs[idx].PartCount[0];
    Engine.ObjectStitchCount = 0;
    int32_t f = 0;
    for (int32_t j = 0; j < m; ++j) {
        // Copies: the primitives re-size Stitches while they append.
        const DesignStitch s = Engine.Stitches[p0 + j];
        if (s.Kind != 0 || j == 0) {
            f = j;
            EmitFigureJump(s.X, s.Y);
            continue;
        }
        const DesignStitch prev = Engine.Stitches[p0 + j - 1];
        int32_t next = j + 1;
        if (next == m) {
            next = f + 1;
        } else {
            const DesignStitch& n = Engine.Stitches[p0 + next];
            if ((n.X == s.X && n.Y == s.Y) || n.Kind != 0) next = f + 1;
        }
        const DesignStitch following = Engine.Stitches[p0 + next];
        float x1 = prev.X, y1 = prev.Y;
        const float dx = s.X - prev.X, dy = s.Y - prev.Y;
        const float ndx = following.X - s.X, ndy = following.Y - s.Y;
        if (style == 4)
            EmitColumnSegment(x1, y1, dx, dy, Engine.ColumnStep[1], Engine.ColumnHalfWidth[1], Engine.CurrentEntry,
                              Engine.ObjectBase, Engine.ObjectStitchCount, ndx, ndy);
        else
            EmitBlanketRow(x1, y1, dx, dy, Engine.BlanketStep, Engine.BlanketDepth, Engine.CurrentEntry,
                           Engine.ObjectBase, Engine.ObjectStitchCount);
    }
    int32_t box[4];
    WidenBoxes(Engine.ObjectBase, Engine.ObjectStitchCount, box);
    GlyphRec& rec = Engine.Glyphs[idx];
    SetPart(rec, 2, Engine.ObjectBase, Engine.ObjectStitchCount, Engine.CurrentEntry);
    for (int q = 0; q < 4; ++q) rec.Box[q] = box[q];
    Engine.ObjectBase += Engine.ObjectStitchCount;
}

void GroupedPass(int last) {
    for (int c = 1; c <= Engine.ColourSlotCount; ++c) {
        // Outlines and covers; objects of style 4 or 5 only their first run.
        bool entryOpen = false;
        for (int i = 1; i <= last; ++i) {
            const int idx = Engine.GlyphOrder[i];
            bool drew = false;
            if (PrepareOutline(idx, c, drew) < 1) {
                CopyEntryIdentity(idx);
                if (drew) Engine.Glyphs[idx].PartCount[0] = 0;
                continue;
            }
            if (!entryOpen) {
                OpenColourEntry(c);
                entryOpen = true;
            }
            ShapeOutline(idx);
            const int style = ObjectStyle(idx);
            if (IsRunStyle(style))
                WalkFigures(style + 1);
            else if (IsTwoRunStyle(style))
                WalkFigures(1);
            else if (IsCoverStyle(style))
                CoverFigures(style);
            const int32_t base = Engine.ObjectBase;
            int32_t box[4];
            WidenBoxes(base, Engine.ObjectStitchCount, box);
            GlyphRec& rec = Engine.Glyphs[idx];
            SetPart(rec, 0, base, Engine.ObjectStitchCount, Engine.CurrentEntry);
            SetPart(rec, 1, 0, 0, 0);
            SetPart(rec, 2, 0, 0, 0);
            FinishObjectRecord(idx, box);
            Engine.ObjectBase += Engine.ObjectStitchCount;
        }

        // Second runs, then the covers of the runs, each loop in an entry of its own.
        for (int loop = 0; loop < 2; ++loop) {
            entryOpen = false;
            for (int i = 1; i <= last; ++i) {
                const int idx = Engine.GlyphOrder[i];
                const int style = ObjectStyle(idx);
                if (Engine.GlyphTable[idx].ColourSlot != c || !IsTwoRunStyle(style)) continue;
                if (!entryOpen) {
                    OpenColourEntry(c);
                    entryOpen = true;
                }
                if (loop == 0)
                    CopyFirstRun(idx);
                else
                    CoverFirstRun(idx, style);
            }
        }
    }
}

}  // namespace

void OpenColourEntry(int colour) {
    auto& seq = Engine.ColourSequence;
    const int e = seq[0];
    if (e >= MaxColourEntries) {
        // The entry number must fit the 8-bit colour field of every record.
        Engine.CurrentEntry = static_cast<int16_t>(e);
        return;
    }
    seq.RedimPreserve(e + 1);
    seq[e + 1] = static_cast<int16_t>(colour);
    seq[0] = static_cast<int16_t>(e + 1);
    Engine.CurrentEntry = static_cast<int16_t>(e + 1);
}

void EmitPathPoint(int j) {
    const OutlinePoint& p = Engine.OutlinePoints[j];
    AppendCounted(static_cast<float>(p.X), static_cast<float>(p.Y), Engine.OutlineTypes[j] == PathMoveTo ? 1 : 0);
}

void EmitPathStitch(int j) {
    const OutlinePoint& p = Engine.OutlinePoints[j];
    AppendCounted(static_cast<float>(p.X), static_cast<float>(p.Y), 0);
}

void EmitFigureJump(float x, float y) {
    Engine.CarryDistance = 0;
    AppendCounted(x, y, 1);
}

void WalkFigures(int mode) {
    const int32_t count = Engine.OutlineCount;
    if (count < 1) return;
    int32_t cursor = 0;
    int32_t previous = 0;
    for (;;) {
        bool atEnd = false;
        for (int32_t j = cursor; j <= count - 1; ++j) {
            if (j > cursor && Engine.OutlineTypes[j] == PathMoveTo) {
                previous = cursor;
                cursor = j;
                break;
            }
            EmitPathPoint(j);
            if (j == count - 1) {
                previous = cursor;
                cursor = count;
                atEnd = true;
            }
        }
        // Back along the figure from its last point; the turn repeats that point.
        if (mode == 2 || mode == 3)
            for (int32_t j = cursor - 1; j >= previous; --j) EmitPathStitch(j);
        if (mode == 3)
            for (int32_t j = previous + 1; j <= cursor - 1; ++j) EmitPathStitch(j);
        if (atEnd) return;
    }
}

void CoverFigures(int style) {
    const int32_t count = Engine.OutlineCount;
    const auto& pts = Engine.OutlinePoints;
    const auto& types = Engine.OutlineTypes;
    for (int k = (style == 6 ? 0 : 1); k <= 1; ++k) {
        int32_t f = 0;
        for (int32_t j = 0; j < count; ++j) {
            if (types[j] == PathMoveTo || j == 0) {
                f = j;
                EmitFigureJump(static_cast<float>(pts[j].X), static_cast<float>(pts[j].Y));
                continue;
            }
            float x1 = static_cast<float>(pts[j - 1].X);
            float y1 = static_cast<float>(pts[j - 1].Y);
            float dx = static_cast<float>(pts[j].X - pts[j - 1].X);
            float dy = static_cast<float>(pts[j].Y - pts[j - 1].Y);
            // A closing point that repeats its neighbour, the figure's end or the
            // next figure's start: the corner turns into the figure's first segment.
            int32_t next = j + 1;
            if (next == count || pts[next] == pts[j] || types[next] == PathMoveTo) next = f + 1;
            float ndx = static_cast<float>(pts[next].X - pts[j].X);
            float ndy = static_cast<float>(pts[next].Y - pts[j].Y);
            CoverSegment(style, k, x1, y1, dx, dy, ndx, ndy);
        }
    }
}

void CoverSegment(int style, int k, float& x1, float& y1, float& dx, float& dy, float& ndx, float& ndy) {
    if (style == 3 || style == 4 || style == 6) {
        EmitColumnSegment(x1, y1, dx, dy, Engine.ColumnStep[k], Engine.ColumnHalfWidth[k], Engine.CurrentEntry,
                          Engine.ObjectBase, Engine.ObjectStitchCount, ndx, ndy);
    } else if (style == 5) {
        EmitBlanketRow(x1, y1, dx, dy, Engine.BlanketStep, Engine.BlanketDepth, Engine.CurrentEntry, Engine.ObjectBase,
                       Engine.ObjectStitchCount);
    } else if (style >= 7 && style <= 14) {
        EmitMotif(x1, y1, dx, dy, style - 6, Engine.MotifSize[style - 7], Engine.CurrentEntry, Engine.ObjectBase,
                  Engine.ObjectStitchCount);
    }
}

void WidenRange(int32_t& low, int32_t& high, float v) {
    low = RoundHalfEven(MinOf(static_cast<float>(low), v));
    high = RoundHalfEven(MaxOf(static_cast<float>(high), v));
}

void WidenBoxes(int32_t first, int32_t n, int32_t box[4]) {
    SetEmptyBox(box);
    if (n <= 0) return;
    auto& r = Engine.ObjectRanges;
    // Widening point by point rounds after every point; since the bounds are
    // whole numbers and rounding keeps order, rounding the extremes once gives
    // the same bounds.
    float lowX = static_cast<float>(r[0].X), highX = static_cast<float>(r[1].X);
    float lowY = static_cast<float>(r[0].Y), highY = static_cast<float>(r[1].Y);
    float boxLowX = static_cast<float>(box[0]), boxHighX = static_cast<float>(box[2]);
    float boxLowY = static_cast<float>(box[1]), boxHighY = static_cast<float>(box[3]);
    for (int32_t i = first; i < first + n; ++i) {
        const DesignStitch& s = Engine.Stitches[i];
        lowX = MinOf(lowX, s.X), highX = MaxOf(highX, s.X);
        lowY = MinOf(lowY, s.Y), highY = MaxOf(highY, s.Y);
        boxLowX = MinOf(boxLowX, s.X), boxHighX = MaxOf(boxHighX, s.X);
        boxLowY = MinOf(boxLowY, s.Y), boxHighY = MaxOf(boxHighY, s.Y);
    }
    r[0].X = RoundHalfEven(lowX), r[1].X = RoundHalfEven(highX);
    r[0].Y = RoundHalfEven(lowY), r[1].Y = RoundHalfEven(highY);
    box[0] = RoundHalfEven(boxLowX), box[2] = RoundHalfEven(boxHighX);
    box[1] = RoundHalfEven(boxLowY), box[3] = RoundHalfEven(boxHighY);
}

void EmitDesignObjects() {
    const int last = Engine.GlyphTable.Upper();
    // Records kept from an earlier design may be fewer than the table's entries.
    if (Engine.Glyphs.Upper() < last) Engine.Glyphs.RedimPreserve(last);
    ClearObjectRecords(last);
    // The needle is taken to stand in the middle of the text block before the first figure.
    Engine.NeedleX = Engine.NeedleStartX;
    Engine.NeedleY = Engine.NeedleStartY;
    Engine.ObjectBase = 0;
    Engine.ObjectStitchCount = 0;
    Engine.CurrentEntry = 0;
    // The object fonts stay registered from their first glyph to the end of the pass.
    PrivateFontHold fonts;
    if (Settings.ApplicationMethod == 0)
        PerObjectPass(last);
    else if (Settings.ApplicationMethod == 1)
        GroupedPass(last);
}
