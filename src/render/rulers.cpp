#include "services/settings_file.h"
#include "render/rulers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/design_model.h"
#include "platform/surface.h"
#include "services/app_globals.h"

namespace {

struct RulerUnit {
    double step;  // twips between neighbouring ticks
    int skip;     // ticks left out at each end
    int p1, p2, p3;
};

// Round half to even into 16 bits.
int RoundToInt16(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
}

RulerUnit UnitOf(int displayUnits, double zoom) {
    switch (displayUnits) {
    case 1: return {zoom * 144, RoundToInt16(3.375 / zoom), 10, 5, 0};
    case 2: return {zoom * 180, RoundToInt16(2.7 / zoom), 8, 4, 2};
    default: return {zoom * 56.6929133858268, RoundToInt16(10 / zoom), 10, 5, 0};
    }
}

// Tick length (horizontal and vertical ruler) and whether it carries a number.
struct Tick {
    float horizontal;
    float vertical;
    bool numbered;
};
Tick TickOf(int j, const RulerUnit& u) {
    if (j % u.p1 == 0) return {250, 235, true};
    if (j % u.p2 == 0) return {200, 185, false};
    if (u.p3 > 0 && j % u.p3 == 0) return {175, 160, false};
    return {150, 135, false};
}

// The number of ticks on each side; a preview too narrow for the skip gets none.
int64_t TickCount(double half, const RulerUnit& u) {
    if (!(u.step > 0) || !std::isfinite(u.step)) return 0;
    const double whole = std::floor(half / u.step);
    // Never more ticks than the half has pixels: a tiny zoom cannot stall the drawing.
    const double limit = half / std::max(1, App.TwipsPerPixelX) + 1;
    return static_cast<int64_t>(std::min(whole, limit)) - u.skip;
}

int64_t RoundWhole(double v) { return static_cast<int64_t>(std::nearbyint(std::clamp(v, -1e15, 1e15))); }

void PrepareRuler(Surface& ruler, float width, float height) {
    ruler.SetSize(width, height);
    ruler.SetBackColor(0xFFFFFF);
    ruler.ForeColor = 0;
    ruler.DrawMode = DrawModeCopyPen;
    ruler.DrawStyle = DrawStyleSolid;
    ruler.DrawWidth = 1;
    ruler.ClearPicture();
    ruler.Cls();
}

}  // namespace

void DrawRulers(Surface& surface, Surface* hRuler, Surface* vRuler) {
    if (Settings.RulersMode == 0 || !hRuler || !vRuler) return;
    // The rulers need a positive zoom; the start-up sets one before the first design.
    double zoom = Engine.ZoomFactor;
    if (!(zoom > 0) || !std::isfinite(zoom)) zoom = 1;
    const RulerUnit unit = UnitOf(Settings.DisplayUnits, zoom);
    // Each ruler holds two bands of 30 pixels across.
    const float bandsX = 60.0f * App.TwipsPerPixelX;
    const float bandsY = 60.0f * App.TwipsPerPixelY;

    const float width = surface.Width();
    if (width != Engine.RulerDrawnWidth) {
        Surface& r = *hRuler;
        PrepareRuler(r, width, std::max(r.Height(), bandsY));
        const double c = width * 0.5;
        const int64_t count = TickCount(c, unit);
        int label = 0;
        double d = 0;
        for (int64_t j = 0; j <= count; ++j) {
            const Tick t = TickOf(static_cast<int>(j), unit);
            r.Line(static_cast<float>(c - d), 0, static_cast<float>(c - d), t.horizontal, 0);
            r.Line(static_cast<float>(c + d), 0, static_cast<float>(c + d), t.horizontal, 0);
            if (t.numbered) {
                const std::string text = std::to_string(label);
                const float h = r.TextWidth(text) / 2;
                ++label;
                r.CurrentX = static_cast<float>(c - d - h);
                r.CurrentY = 250;
                r.Print(text);
                r.CurrentX = static_cast<float>(c + d - h);
                r.CurrentY = 250;
                r.Print(text);
            }
            d += unit.step;
        }
        r.MakePersistent();
        const int w = static_cast<int>(RoundWhole(width) / App.TwipsPerPixelX);
        r.BitBlt(0, 30, w, 30, r, 0, 0, RasterOp::NotSrcCopy);
        r.MakePersistent();
        Engine.RulerDrawnWidth = width;
    }

    const float height = surface.Height();
    if (height != Engine.RulerDrawnHeight) {
        Surface& r = *vRuler;
        PrepareRuler(r, std::max(r.Width(), bandsX), height);
        const double c = height * 0.5;
        const int64_t count = TickCount(c, unit);
        int label = 0;
        double d = 0;
        for (int64_t j = 0; j <= count; ++j) {
            const Tick t = TickOf(static_cast<int>(j), unit);
            r.Line(0, static_cast<float>(c - d), t.vertical, static_cast<float>(c - d), 0);
            r.Line(0, static_cast<float>(c + d), t.vertical, static_cast<float>(c + d), 0);
            if (t.numbered) {
                const std::string text = std::to_string(label);
                const float h = r.TextHeight(text) / 2;
                ++label;
                r.CurrentX = 235;
                r.CurrentY = static_cast<float>(c - d - h);
                r.Print(text);
                r.CurrentX = 235;
                r.CurrentY = static_cast<float>(c + d - h);
                r.Print(text);
            }
            d += unit.step;
        }
        r.MakePersistent();
        const int h = static_cast<int>(RoundWhole(height) / App.TwipsPerPixelY);
        r.BitBlt(30, 0, 30, h, r, 0, 0, RasterOp::NotSrcCopy);
        r.MakePersistent();
        Engine.RulerDrawnHeight = height;
    }
}
