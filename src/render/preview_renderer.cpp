#include "render/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "render/needle_simulation.h"
#include "render/object_frames.h"
#include "engine/design_model.h"
#include "services/app_globals.h"
#include "services/colour_model.h"
#include "services/settings_file.h"
#include "platform/surface.h"

namespace {

int64_t RoundWhole(double v) { return static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e15, 1e15))); }

// Palette entry of a stitch's colour entry; an entry that the sequence does
// not map (a damaged state) is drawn in palette entry 7.
int PaletteEntryOf(int colourEntry) {
    const auto& seq = Engine.ColourSequence;
    if (colourEntry < 1 || !seq.InBounds(colourEntry)) return 7;
    const int e = seq[colourEntry];
    return (e >= 1 && e <= 7) ? e : 7;
}

uint32_t ThreadColourOf(int paletteEntry) { return static_cast<uint32_t>(Engine.ThreadPalette[paletteEntry].RGB[1]); }

// Lays a ruler's two bands over the preview: band 0 with AND, band 1 with OR.
void LayRulers(Surface& surface, Surface& hRuler, Surface& vRuler) {
    const int w = static_cast<int>(RoundWhole(surface.Width()) / App.TwipsPerPixelX);
    surface.BitBlt(0, 0, w, 30, hRuler, 0, 0, RasterOp::SrcAnd);
    surface.BitBlt(0, 0, w, 30, hRuler, 0, 30, RasterOp::SrcPaint);
    Engine.RulerMarkX = 100000;
    const int h = static_cast<int>(RoundWhole(surface.Height()) / App.TwipsPerPixelY);
    // The vertical ruler's bands are as wide as its numbers need.
    const int band = std::max(30, vRuler.PixelWidth() / 2);
    surface.BitBlt(0, 0, band, h, vRuler, 0, 0, RasterOp::SrcAnd);
    surface.BitBlt(0, 0, band, h, vRuler, band, 0, RasterOp::SrcPaint);
    Engine.RulerMarkY = 100000;
}

}  // namespace

void PreparePreview(Surface& surface) {
    uint32_t* greys = PreviewRenderer.PreviewGreys;
    Surface* texture = Engine.TextureControl;
    if (!texture) {
        surface.ClearAll(0);
        greys[0] = 0x404040;
        greys[1] = 0x606060;
        greys[2] = 0x808080;
        greys[3] = 0x303030;
        return;
    }
    surface.ClearAll(0x2F2F2F);
    const int64_t tw = RoundWhole(texture->Width()) / App.TwipsPerPixelX;
    const int64_t th = RoundWhole(texture->Height()) / App.TwipsPerPixelY;
    const int64_t nx = static_cast<int64_t>(std::floor(surface.Width() / RoundWhole(texture->Width()))) + 1;
    const int64_t ny = static_cast<int64_t>(std::floor(surface.Height() / RoundWhole(texture->Height()))) + 1;
    for (int64_t i = 0; i <= nx; ++i)
        for (int64_t j = 0; j <= ny; ++j)
            surface.BitBlt(static_cast<int>(i * tw), static_cast<int>(j * th), texture->PixelWidth(),
                           texture->PixelHeight(), *texture, 0, 0, RasterOp::SrcCopy);
    greys[0] = 0x606060;
    greys[1] = 0x808080;
    greys[2] = 0x909090;
    greys[3] = 0x202020;
}

void DrawStitches(Surface& surface, NeedleShape* needle, Surface* hRuler, Surface* vRuler, float factor) {
    // The shaded look draws each thread from its own colour to a darker tone;
    // the tones live in the preview's own table, apart from the shared one the
    // other drawings fill. Over the background texture the dark tone is a
    // shade lighter.
    GradFillState& shades = PreviewRenderer.PreviewShades;
    const int16_t savedEffect = Settings.Effect3D;
    if (savedEffect != 0) {
        SetGradientColors(0, 0, 0, shades);
        const int darkWeight = Engine.TextureControl ? 10 : 11;
        for (int e = 1; e <= 7; ++e) {
            const uint32_t thread = ThreadColourOf(e);
            SetGradientColors(e, thread, MixColours(thread, 0, darkWeight), shades);
        }
    }
    // The slow redraw draws plain lines, one step at a time; the shaded look
    // is given back at the end.
    if (App.NeedleSimRunning) Settings.Effect3D = 0;
    // Factor 1 is the main preview or a dialog's sample; the magnifier draws
    // enlarged and must leave the preview's hover and selection state alone.
    const bool previewDrawing = factor == 1.0f;

    // A fresh picture carries no frame. Only the main preview's hover
    // state describes this picture; the magnifier leaves it alone.
    PreparePreview(surface);
    if (previewDrawing) Engine.HoverObject = 0;
    // The main window's ruler marks went with the old picture, also when no
    // rulers are laid over an empty design: none may be inverted back in.
    if (Settings.RulersMode != 0 && hRuler && vRuler) Engine.RulerMarkX = Engine.RulerMarkY = 100000;
    // The selection frame went with the old picture: marked as not shown, it
    // is not inverted off the new one.
    if (previewDrawing) ObjectFrames.SelectionState[0].X = -100000;

    // A design of the zero record alone leaves the cleared picture.
    const int n = Engine.Stitches.Upper();
    if (n > 0) {
        // Zeros a caller or an old settings file may leave fall back to the
        // defaults, so the drawing has a size and the slow redraw a pace.
        if (Engine.ShadeWidth == 0) Engine.ShadeWidth = 2;
        if (Settings.SimDelay == 0) Settings.SimDelay = 50;
        if (Engine.ZoomFactor == 0) Engine.ZoomFactor = 1.0f;

        // Twips per design unit at this zoom; the mark radius grows with the
        // zoom and the mark size; the design's origin lies at the centre.
        const float scale = Engine.ZoomFactor * factor;
        const float r = ((scale - 1) * 0.5f + 1) * static_cast<float>((Settings.StitchDotMode / 4) + 1) * 15;
        const float uX = Engine.LetterHeight * App.TwipsPerPixelX * scale;
        const float uY = Engine.LetterHeight * App.TwipsPerPixelY * scale;
        const float x0 = surface.Left(), y0 = surface.Top();
        const float cx0 = surface.Width() * 0.5f, cy0 = surface.Height() * 0.5f;
        const uint32_t* greys = PreviewRenderer.PreviewGreys;

        // The design box, under the stitches.
        if (Settings.ShowBoundingBox) {
            surface.DrawStyle = DrawStyleDot;
            const RangePoint* box = Engine.ObjectRanges;
            surface.Box(uX * box[0].X + cx0, uY * box[0].Y + cy0, uX * box[1].X + cx0, uY * box[1].Y + cy0, greys[0]);
            surface.DrawStyle = DrawStyleSolid;
        }
        // The first record is drawn from the centre.
        surface.CurrentX = cx0;
        surface.CurrentY = cy0;
        // The needle of the slow redraw.
        NeedleRun run;
        NeedlePrepare(run, surface, needle);
        const int markKind = Settings.StitchDotMode & 3;
        auto drawMark = [&](float cx, float cy) {
            if (markKind == 0) return;
            switch (markKind) {
            case 1: surface.Circle(cx, cy, r, greys[2]); break;
            case 2: surface.Box(cx - r, cy - r, cx + r, cy + r, greys[2]); break;
            default:
                surface.Line(cx - r, cy - r, cx + r, cy + r, greys[2]);
                surface.Line(cx + r, cy - r, cx - r, cy + r, greys[2]);
                break;
            }
            surface.CurrentX = cx;
            surface.CurrentY = cy;
        };
        auto drawJump = [&](float cx, float cy) {
            if (Settings.ShowJumps) {
                surface.DrawStyle = DrawStyleDashDotDot;
                surface.LineTo(cx, cy, greys[1]);
                surface.DrawStyle = DrawStyleSolid;
            } else {
                surface.CurrentX = cx;
                surface.CurrentY = cy;
            }
        };
        // The picture is shown once it is complete, not line by line (the
        // slow redraw shows its own steps); the needle's clock starts now.
        surface.SetRedraw(false);
        NeedleClockStart(run);

        // In the simulation a start step comes first and long moves go in pieces.
        const int16_t effect = Settings.Effect3D;
        const int shadeWidth = Engine.ShadeWidth;
        if (App.NeedleSimRunning) {
            NeedleStartStep(run, surface, ThreadColourOf(PaletteEntryOf(Engine.Stitches[0].ColourSlot)));
            NeedleAfterStep(run, surface);
        }
        // The colour of each entry a stitch can name, looked up once the
        // drawing runs at once (no event runs from then on to change them).
        uint8_t entryOfSlot[256];
        uint32_t colourOfEntry[8] = {};
        bool coloursLooked = false;
        // A run of stitches whose points (and the point before them) all lie
        // beyond one edge of what may be drawn (the picture, or its clip) by
        // more than anything drawn at a point reaches (a mark, a band's half
        // width, a wide pen) sets no pixel: it only moves the position to its
        // last point. Most of a large design's stitches lie off the picture in
        // such runs, and most of the magnifier's outside the part it shows.
        const float pixelTwips = static_cast<float>(std::max(App.TwipsPerPixelX, App.TwipsPerPixelY));
        const float reach = std::fabs(r) * 2 +
                            static_cast<float>(std::abs(shadeWidth) + std::max(surface.DrawWidth, 1) + 3) * pixelTwips;
        const PixelBounds drawn = surface.DrawBounds();
        const float tx = static_cast<float>(App.TwipsPerPixelX), ty = static_cast<float>(App.TwipsPerPixelY);
        const float leftEdge = static_cast<float>(drawn.Left) * tx - reach;
        const float topEdge = static_cast<float>(drawn.Top) * ty - reach;
        const float rightEdge = static_cast<float>(drawn.Right) * tx + reach;
        const float bottomEdge = static_cast<float>(drawn.Bottom) * ty + reach;
        auto pointOf = [&](const DesignStitch& st) { return std::pair<float, float>{uX * st.X + cx0, uY * st.Y + cy0}; };
        auto runMissesPicture = [&](int first, int last) {
            bool left = surface.CurrentX < leftEdge, right = surface.CurrentX >= rightEdge;
            bool top = surface.CurrentY < topEdge, bottom = surface.CurrentY >= bottomEdge;
            for (int k = first; k <= last; ++k) {
                const auto [px, py] = pointOf(Engine.Stitches[k]);
                left &= px < leftEdge;
                right &= px >= rightEdge;
                top &= py < topEdge;
                bottom &= py >= bottomEdge;
            }
            return left || right || top || bottom;
        };
        constexpr int RunLength = 64;
        const bool skipRuns = !App.NeedleSimRunning && reach < 1e6f;
        for (int i = 0; i <= n; ++i) {
            if (skipRuns && i % RunLength == 0) {
                const int last = std::min(n, i + RunLength - 1);
                if (runMissesPicture(i, last)) {
                    const auto [lx, ly] = pointOf(Engine.Stitches[last]);
                    surface.CurrentX = lx;
                    surface.CurrentY = ly;
                    i = last;
                    continue;
                }
            }
            const DesignStitch st = Engine.Stitches[i];
            const auto [cx, cy] = pointOf(st);
            if (App.NeedleSimRunning) {
                const std::vector<NeedlePoint> pieces = SplitNeedleMove(surface.CurrentX, surface.CurrentY, cx, cy);
                NeedleRecordPause(run, st.ColourSlot);
                for (size_t j = 0; j < pieces.size(); ++j) {
                    if (j > 0) run.ExtraPause = 0;
                    const NeedlePoint end = pieces[j];
                    if (st.Kind != 0) {
                        drawJump(end.X, end.Y);
                    } else {
                        run.ThreadColour = ThreadColourOf(PaletteEntryOf(st.ColourSlot));
                        surface.LineTo(end.X, end.Y, run.ThreadColour);
                    }
                    const bool lastPiece = j + 1 == pieces.size();
                    if (lastPiece && st.Kind == 0) drawMark(cx, cy);
                    if (lastPiece && i == n && Settings.PauseAtColour) run.ExtraPause = 500;
                    // A stop during a wait draws the pieces already planned at once.
                    if (App.NeedleSimRunning) NeedleAfterStep(run, surface);
                }
                continue;
            }
            if (st.Kind != 0) {
                drawJump(cx, cy);
                continue;
            }
            if (!coloursLooked) {
                for (int slot = 0; slot < 256; ++slot) entryOfSlot[slot] = static_cast<uint8_t>(PaletteEntryOf(slot));
                for (int e = 1; e <= 7; ++e) colourOfEntry[e] = ThreadColourOf(e);
                coloursLooked = true;
            }
            const int e = entryOfSlot[st.ColourSlot];
            if (effect != 0) {
                DrawShadedSegment(surface, surface.CurrentX, surface.CurrentY, cx, cy, e, shadeWidth, effect, shades);
                // A zero-length or unshaded segment leaves the position; the next one starts here.
                surface.CurrentX = cx;
                surface.CurrentY = cy;
            } else {
                surface.LineTo(cx, cy, colourOfEntry[e]);
            }
            drawMark(cx, cy);
        }
        // The needle's clock given back, and the picture back at its own place
        // after sliding under the needle.
        NeedleFinish(run, surface);
        surface.Move(x0, y0);

        // The end marker: the outline of a plus sign around the last point.
        if (Settings.ShowJumps) {
            const float px = static_cast<float>(App.TwipsPerPixelX), py = static_cast<float>(App.TwipsPerPixelY);
            surface.DrawStyle = DrawStyleSolid;
            surface.CurrentX += 2 * px;
            surface.CurrentY += 2 * py;
            static constexpr int steps[12][2] = {{0, 8}, {-4, 0}, {0, -8}, {-8, 0}, {0, -4}, {8, 0},
                                                 {0, -8}, {4, 0}, {0, 8},  {8, 0},  {0, 4},  {-8, 0}};
            for (const auto& s : steps) surface.LineStep(s[0] * px, s[1] * py, 0xFFFFFF);
        }
        // The rulers' marks follow the design just drawn.
        if (Settings.RulersMode != 0 && hRuler && vRuler) LayRulers(surface, *hRuler, *vRuler);
        // Show the finished picture at once; then the needle can go.
        surface.SetRedraw(true);
        NeedleHide(run);
        // The main preview's selection frames go over the new picture.
        if (previewDrawing) RefreshSelection(surface, 2);
    }
    // The shaded look given back after a slow redraw, and the table's
    // entry 0 back to black.
    if (savedEffect != 0) {
        Settings.Effect3D = savedEffect;
        SetGradientColors(0, 0, 0, shades);
    }
    // The drawing becomes the picture a repaint shows, without drawing again.
    if (n > 0) surface.MakePersistent();
}
