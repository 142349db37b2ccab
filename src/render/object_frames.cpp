/*
 * Lays dotted frames and four guide lines over the finished preview by XOR and maps mouse
 * positions back to design units. Since a second drawing erases the first, Engine.HoverObject, the
 * Selected flags and SelectionState together must tell exactly what is on the picture.
 * DrawStitches resets the hover index and the guide marker with each new main picture, then calls
 * RefreshSelection to lay the selection over it. Index 0 stands for no object, -1 for the border
 * record and 1 upwards for the objects.
 */
#include "render/object_frames.h"

#include <cmath>

#include "render/preview_state.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"
#include "platform/surface.h"

ObjectFramesState ObjectFrames;

namespace {

// Marks a box without stitches, and doubles as the start value of the minimum search in
// UpdateSelectionGuide.
constexpr int32_t EmptyBox = 100000;

// Twips per design unit and the surface centre in twips: with uX = 15 and halfW = 3000, unit 10
// lies at 3150.
struct Mapping {
    float uX, uY, halfW, halfH;
};

// Read afresh for each figure, so a figure only comes off if zoom and surface size are still those
// it was drawn with.
Mapping MappingOf(const Surface& surface) {
    const float zoom = Engine.ZoomFactor;
    return {App.TwipsPerPixelX * Engine.LetterHeight * zoom, App.TwipsPerPixelY * Engine.LetterHeight * zoom,
            surface.Width() * 0.5f, surface.Height() * 0.5f};
}

bool IsSelected(int index) { return Engine.Glyphs.InBounds(index) && Engine.Glyphs[index].Selected != 0; }

// The absolute value covers both markers: 100000 from UpdateSelectionGuide and -100000 from
// DrawStitches.
bool GuideDrawn() { return std::abs(static_cast<int64_t>(ObjectFrames.SelectionState[0].X)) != EmptyBox; }

void FrameBox(Surface& surface, const Mapping& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The frame stands two pixels outside the box on each side.
    const float px = 2.0f * App.TwipsPerPixelX, py = 2.0f * App.TwipsPerPixelY;
    surface.Box(m.uX * x1 + m.halfW - px, m.uY * y1 + m.halfH - py, m.uX * x2 + m.halfW + px,
                m.uY * y2 + m.halfH + py, ObjectFrameColour);
}

// The design unit under a twips position: rounded to the nearest unit, halves upward.
int32_t DesignUnitAt(double twips, double half, double twipsPerUnit, double zoom) {
    if (twipsPerUnit == 0 || zoom == 0) return 0;
    // 2.5 becomes 3 and -2.5 becomes -2.
    const double u = std::floor((twips - half) / twipsPerUnit / zoom + 0.5);
    // The clamp would let NaN through, and converting it to an integer is undefined.
    if (std::isnan(u)) return 0;
    return static_cast<int32_t>(std::clamp(u, -2147483648.0, 2147483647.0));
}

}  // namespace

void DrawObjectFrame(Surface& surface, int index) {
    if (!Engine.Glyphs.InBounds(index)) return;
    const Mapping m = MappingOf(surface);
    surface.DrawMode = DrawModeXorPen;
    surface.DrawStyle = DrawStyleDot;
    const GlyphRec& g = Engine.Glyphs[index];
    FrameBox(surface, m, g.Box[0], g.Box[1], g.Box[2], g.Box[3]);
    if (index == -1) {
        // The design box usually is the border's own box: the same rectangle
        // drawn twice in XOR would wipe the frame out.
        const RangePoint* r = Engine.ObjectRanges;
        if (r[0].X != g.Box[0] || r[0].Y != g.Box[1] || r[1].X != g.Box[2] || r[1].Y != g.Box[3])
            FrameBox(surface, m, r[0].X, r[0].Y, r[1].X, r[1].Y);
    }
    // Later drawing on this surface would otherwise be dotted and inverted.
    surface.DrawStyle = DrawStyleSolid;
    surface.DrawMode = DrawModeCopyPen;
}

void DrawObjectFrameFor(Surface& surface, int index) {
    // The old frame has to go before the index is overwritten, as nothing else remembers where it
    // is. The same index twice takes the frame off and puts it back.
    if (Engine.HoverObject != 0) DrawObjectFrame(surface, Engine.HoverObject);
    Engine.HoverObject = index;
    if (index != 0) DrawObjectFrame(surface, index);
}

bool HitTestObject(Surface& surface, float x, float y, bool toggle) {
    const int upper = Engine.Glyphs.Upper();
    // Without objects the hover state and the pointer stay as they are.
    if (upper <= 0) return false;
    const double zoom = Engine.ZoomFactor;
    const int32_t u = DesignUnitAt(x, surface.Width() * 0.5, App.TwipsPerPixelX * static_cast<double>(Engine.LetterHeight), zoom);
    const int32_t v = DesignUnitAt(y, surface.Height() * 0.5, App.TwipsPerPixelY * static_cast<double>(Engine.LetterHeight), zoom);
    const RangePoint* r = Engine.ObjectRanges;
    const bool inside = u >= r[0].X && u <= r[1].X && v >= r[0].Y && v <= r[1].Y;

    int hit = 0;
    if (inside) {
        for (int i = 1; i <= upper; ++i) {
            const GlyphRec& g = Engine.Glyphs[i];
            // Where boxes overlap, the lowest index wins.
            if (g.Box[0] != EmptyBox && IsBetween(u, g.Box[0], g.Box[2]) && IsBetween(v, g.Box[1], g.Box[3])) {
                hit = i;
                break;
            }
        }
        if (hit == 0 && !Engine.ShapeFileName.empty() && Engine.Glyphs.InBounds(-1)) {
            const int32_t* b = Engine.Glyphs[-1].Box;
            // The border is hit outside its box or within its rim: for a box from 0 to 100, units
            // 3 to 97 are inner and 2 is a hit. The 64-bit sums cannot overflow.
            const bool inner = u >= int64_t(b[0]) + 3 && u <= int64_t(b[2]) - 3 && v >= int64_t(b[1]) + 3 &&
                               v <= int64_t(b[3]) - 3;
            if (!inner) hit = -1;
        }
    }
    // A selected object's frame must outlast the hover, so it is not inverted here.
    if (Engine.HoverObject != 0 && !IsSelected(Engine.HoverObject)) {
        DrawObjectFrame(surface, Engine.HoverObject);
        Engine.HoverObject = 0;
    }
    if (hit != 0) {
        Engine.HoverObject = hit;
        GlyphRec& g = Engine.Glyphs[hit];
        if (g.Selected == 0) DrawObjectFrame(surface, hit);
        // No drawing is needed: the frame now on the picture serves as hover or selection frame
        // alike.
        if (toggle) g.Selected = g.Selected != 0 ? 0 : -1;
        surface.SetMousePointer(MousePointerCustom);
    } else {
        surface.SetMousePointer(MousePointerDefault);
    }
    return inside;
}

void RefreshSelection(Surface& surface, int mode) {
    if (GuideDrawn()) UpdateSelectionGuide(surface);
    const int hover = Engine.HoverObject;
    // The hover frame comes off only when it is not also a selection frame.
    const bool hoverFrameRemoved = hover != 0 && !IsSelected(hover);
    if (hoverFrameRemoved) DrawObjectFrame(surface, hover);
    bool anySelected = false;
    for (int i = MaxOf(-1, Engine.Glyphs.Lower()); i <= Engine.Glyphs.Upper(); ++i) {
        GlyphRec& g = Engine.Glyphs[i];
        if (g.Selected != 0) {
            anySelected = true;
            // One XOR puts the frame on a fresh picture, or takes a shown one off before mode 1
            // clears its flag. The hovered record is left to the code around the loop.
            if (i != hover) DrawObjectFrame(surface, i);
        }
        if (mode == 1) g.Selected = 0;
    }
    // A hovered object whose selection was just cleared keeps its frame as
    // the hover frame; only a frame taken off above is put back.
    if (hoverFrameRemoved && !IsSelected(hover)) DrawObjectFrame(surface, hover);
    // After mode 1 no flag is left, so this only takes the guide off.
    if (anySelected) UpdateSelectionGuide(surface);
    surface.Refresh();
}

void UpdateSelectionGuide(Surface& surface) {
    // Must come before the reset below, which loses the corners needed to erase the old guide.
    if (GuideDrawn()) DrawSelectionGuide(surface);
    RangePoint* s = ObjectFrames.SelectionState;
    // Also marks the guide as not drawn, which holds if the function ends without drawing one.
    s[0] = {EmptyBox, EmptyBox};
    s[1] = {-EmptyBox, -EmptyBox};
    if (!Settings.AxesShown) return;
    bool any = false;
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        const GlyphRec& g = Engine.Glyphs[i];
        // A selected object without stitches (a blank) has no box to add.
        if (g.Selected == 0 || g.Box[0] == EmptyBox) continue;
        // Boxes spanning X 10 to 40 and 30 to 90 give a guide from 10 to 90.
        s[0].X = MinOf(s[0].X, g.Box[0]);
        s[1].X = MaxOf(s[1].X, g.Box[2]);
        s[0].Y = MinOf(s[0].Y, g.Box[1]);
        s[1].Y = MaxOf(s[1].Y, g.Box[3]);
        any = true;
    }
    if (any) DrawSelectionGuide(surface);
}

void DrawSelectionGuide(Surface& surface) {
    const Mapping m = MappingOf(surface);
    const RangePoint* s = ObjectFrames.SelectionState;
    // Erasing needs the same grey as drawing; PreparePreview changes it only while clearing the
    // picture.
    const uint32_t grey = PreviewRenderer.PreviewGreys[3];
    const float w = surface.Width(), h = surface.Height();
    surface.DrawMode = DrawModeXorPen;
    surface.Line(0, m.uY * s[0].Y + m.halfH, w, m.uY * s[0].Y + m.halfH, grey);
    surface.Line(0, m.uY * s[1].Y + m.halfH, w, m.uY * s[1].Y + m.halfH, grey);
    surface.Line(m.uX * s[0].X + m.halfW, 0, m.uX * s[0].X + m.halfW, h, grey);
    surface.Line(m.uX * s[1].X + m.halfW, 0, m.uX * s[1].X + m.halfW, h, grey);
    surface.DrawMode = DrawModeCopyPen;
}
