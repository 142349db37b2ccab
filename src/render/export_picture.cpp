/*
 * Draws the ready stitch list as coloured line segments on a surface. DrawChart takes records and
 * colours from Export and the look from ExportPicture, scales each position to twips and walks the
 * list with a pen that jumps and stitches move. A stitch becomes up to four overlaid lines through
 * Segment, in colours from Tone. The surface's fill and pen settings are saved first and put back
 * last, because drawing changes them.
 */
#include "render/export_picture.h"

#include "export/machine_stitches.h"
#include "platform/surface.h"
#include "services/core_helpers.h"
#include "platform/pointer_platform.h"

ExportPictureState ExportPicture;

namespace {

struct Point {
    float X = 0;
    float Y = 0;
};

// Display colour n of a machine colour; black for a colour outside the table.
uint32_t Tone(int colour, int n) {
    const auto& table = Export.ColourTable;
    if (!table.InBounds(colour)) return 0;
    return static_cast<uint32_t>(table[colour].DisplayColour[n]);
}

// Leaves DrawWidth changed; DrawChart restores it once at the end.
void Segment(Surface& picture, Point a, Point b, int width, uint32_t colour) {
    picture.DrawWidth = width;
    picture.Line(a.X, a.Y, b.X, b.Y, colour);
}

}  // namespace

void DrawChart(Surface& picture, float& scale, float originX, float originY) {
    // The family's grid, point-list, cache and simulation modes are never
    // switched on in this program; only the ready stitch list is drawn.
    if (!Export.StitchesReady) return;
    const ExportPictureState& view = ExportPicture;

    // Nothing returns between here and the end, so the busy pointer and the suspended redraw are
    // both undone.
    SetBusyPointer(true);
    const uint32_t fillColour = picture.FillColor;
    const int fillStyle = picture.FillStyle;
    const int drawStyle = picture.DrawStyle;
    const int drawWidth = picture.DrawWidth;
    picture.SetRedraw(false);

    // ColourTable2 wins over ColourTable1, and only its width of 5 leaves room for the shaded
    // looks.
    int w = 1;
    if (view.ColourTable2[0] != 0) w = 5;
    else if (view.ColourTable1[0] != 0) w = 2;
    const int scheme = view.ColourScratch[0];
    const bool shaded = view.ColourTable3[0] > 0 && w == 5 && scheme != 2;
    const int16_t look = view.ColourTable4[0];
    const int flatTone = scheme == 2 || scheme == 6 ? 3 : 1;
    const float s2 = 0.5f * scale;  // twips per machine unit

    const auto& list = Export.MachineStitches;
    // The count is capped at the list's upper bound, so a larger stored count cannot index past
    // it.
    const int32_t count = MinOf(Export.MachineStitchCount, list.Upper());
    auto at = [&](int32_t i) {
        return Point{static_cast<float>(list[i].X) * s2 + originX, static_cast<float>(list[i].Y) * s2 + originY};
    };

    picture.FillStyle = FillStyleTransparent;
    if (count >= 1) {
        // Record 1 only places the pen, whatever its flag; drawing starts with record 2.
        Point pen = at(1);
        const float first = 0.1666f, second = 0.3333f;
        for (int32_t i = 2; i <= count; ++i) {
            const MachineStitch& rec = list[i];
            const Point p1 = at(i);
            if (rec.Flag == FlagJump) {
                pen = p1;
                continue;
            }
            if (rec.Flag != FlagStitch) continue;  // trim and lock records: no mark, the pen stays
            const int c = rec.Colour;
            if (look == -1 && shaded) {
                // Dark at both ends and along the middle, light in the middle third.
                const float dx = p1.X - pen.X, dy = p1.Y - pen.Y;
                Segment(picture, pen, p1, w, Tone(c, 6));
                // Later lines cover earlier ones. For a stitch from 0 to 600, tone 6 spans it all,
                // tone 1 about 100 to 500 and tone 5 about 200 to 400.
                Segment(picture, {pen.X + first * dx, pen.Y + first * dy}, {p1.X - first * dx, p1.Y - first * dy}, w,
                        Tone(c, 1));
                Segment(picture, {pen.X + second * dx, pen.Y + second * dy},
                        {p1.X - second * dx, p1.Y - second * dy}, w, Tone(c, 5));
                Segment(picture, pen, p1, 1, Tone(c, 6));
            } else if (look == -1) {
                Segment(picture, pen, p1, 1, Tone(c, flatTone));
            } else if (look == 0 && shaded) {
                // Widths 5, 3 and 1 on the same path leave tone 6 at the rims, tone 1 inside and
                // tone 5 along the centre.
                Segment(picture, pen, p1, w, Tone(c, 6));
                Segment(picture, pen, p1, 3, Tone(c, 1));
                Segment(picture, pen, p1, 1, Tone(c, 5));
            } else if (look == 0) {
                Segment(picture, pen, p1, w, Tone(c, flatTone));
            }
            // The pen advances even when look has another value and nothing was drawn.
            pen = p1;
        }
        // The current point is not restored: it stays at the last pen position.
        picture.CurrentX = pen.X;
        picture.CurrentY = pen.Y;
    }

    picture.SetRedraw(true);
    picture.FillColor = fillColour;
    picture.FillStyle = fillStyle;
    picture.DrawStyle = drawStyle;
    picture.DrawWidth = drawWidth;
    SetBusyPointer(false);
}
