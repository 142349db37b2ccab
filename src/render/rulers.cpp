#include "render/rulers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/design_model.h"
#include "services/app_globals.h"
#include "services/settings_file.h"
#include "platform/surface.h"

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

// The last tick of each half, counted in ticks of the unit from the centre;
// negative when the preview is too narrow for the skip.
int64_t LastTick(double half, const RulerUnit& u) {
    if (!(u.step > 0) || !std::isfinite(u.step) || !(half >= 0)) return -1;
    return static_cast<int64_t>(std::floor(std::min(half / u.step, 4e15))) - u.skip;
}

// The coarser steps a ruler falls back to, in ticks of the unit: 1, 2, 5, 10,
// 20, 50 ... for the decimal units, 1, 2, 4, 8, 16 ... for eighths, so that a
// coarse tick always lands on a finer tick of the same kind.
int64_t NextCoarser(int64_t every, const RulerUnit& u) {
    if (u.p1 == 8) return every * 2;
    int64_t decade = 1;
    while (every >= decade * 10) decade *= 10;
    const int64_t lead = every / decade;
    return lead == 1 ? 2 * decade : lead == 2 ? 5 * decade : 10 * decade;
}

// Ticks closer than this merge into a band (pixels between neighbours).
constexpr double MinTickPitchPx = 2;
// Room left free between two neighbouring numbers (pixels).
constexpr double MinLabelGapPx = 4;

// What a ruler draws: a tick every tickEvery ticks of the unit, a number every
// labelEvery (a multiple of both tickEvery and the unit's period p1), up to lastTick.
struct RulerPlan {
    int64_t tickEvery = 1;
    int64_t labelEvery = 10;
    int64_t lastTick = -1;
};

// The unit's own steps where they leave ticks apart and numbers apart; the
// next coarser ones where they would not. extent gives the room the widest
// number takes along the ruler (twips); pixel is one pixel along it.
template <typename Extent>
RulerPlan PlanRuler(double half, const RulerUnit& u, double pixel, Extent extent) {
    RulerPlan plan;
    plan.lastTick = LastTick(half, u);
    while (plan.tickEvery < (int64_t{1} << 50) && plan.tickEvery * u.step < MinTickPitchPx * pixel)
        plan.tickEvery = NextCoarser(plan.tickEvery, u);
    // The widest number the ruler can carry: as many digits as its last whole unit.
    const int64_t topNumber = std::max<int64_t>(0, plan.lastTick) / u.p1;
    const double room = extent(static_cast<int>(std::to_string(topNumber).size()));
    int64_t numbers = 1;  // whole centimetres or inches between numbers
    for (;;) {
        plan.labelEvery = numbers * u.p1;
        const bool onTick = plan.labelEvery % plan.tickEvery == 0;
        if (onTick && plan.labelEvery * u.step - room >= MinLabelGapPx * pixel) break;
        if (numbers >= (int64_t{1} << 50)) break;
        numbers = u.p1 == 8 ? numbers * 2 : NextCoarser(numbers, RulerUnit{1, 0, 10, 5, 0});
    }
    return plan;
}

// The room of the widest number with the given count of digits: no digit
// string of that length is wider in the ruler's font.
double WidestNumber(const Surface& ruler, int digits, bool horizontal) {
    double widest = 0;
    for (char d = '0'; d <= '9'; ++d) {
        const std::string text(static_cast<size_t>(digits), d);
        widest = std::max<double>(widest, horizontal ? ruler.TextWidth(text) : ruler.TextHeight(text));
    }
    return widest;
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
        const RulerPlan plan = PlanRuler(c, unit, App.TwipsPerPixelX,
                                         [&r](int digits) { return WidestNumber(r, digits, true); });
        for (int64_t j = 0; j <= plan.lastTick; j += plan.tickEvery) {
            const double d = static_cast<double>(j) * unit.step;
            const Tick t = TickOf(static_cast<int>(j % 40320), unit);
            r.Line(static_cast<float>(c - d), 0, static_cast<float>(c - d), t.horizontal, 0);
            r.Line(static_cast<float>(c + d), 0, static_cast<float>(c + d), t.horizontal, 0);
            if (j % plan.labelEvery == 0) {
                // the whole centimetres or inches from the centre
                const std::string text = std::to_string(j / unit.p1);
                const float h = r.TextWidth(text) / 2;
                r.CurrentX = static_cast<float>(c - d - h);
                r.CurrentY = 250;
                r.Print(text);
                r.CurrentX = static_cast<float>(c + d - h);
                r.CurrentY = 250;
                r.Print(text);
            }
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
        const double c = height * 0.5;
        const RulerPlan plan = PlanRuler(c, unit, App.TwipsPerPixelY,
                                         [&r](int digits) { return WidestNumber(r, digits, false); });
        // The numbers stand across this ruler: each band is made as wide as
        // its widest number needs, so that no number loses digits at the edge.
        const int64_t topLabel = plan.lastTick >= 0 ? plan.lastTick / plan.labelEvery * plan.labelEvery / unit.p1 : 0;
        const double widest = WidestNumber(r, static_cast<int>(std::to_string(topLabel).size()), true);
        const int band = std::max(30, static_cast<int>(std::ceil((235 + widest) / App.TwipsPerPixelX)) + 1);
        PrepareRuler(r, std::max(static_cast<float>(2 * band) * App.TwipsPerPixelX, bandsX), height);
        for (int64_t j = 0; j <= plan.lastTick; j += plan.tickEvery) {
            const double d = static_cast<double>(j) * unit.step;
            const Tick t = TickOf(static_cast<int>(j % 40320), unit);
            r.Line(0, static_cast<float>(c - d), t.vertical, static_cast<float>(c - d), 0);
            r.Line(0, static_cast<float>(c + d), t.vertical, static_cast<float>(c + d), 0);
            if (j % plan.labelEvery == 0) {
                const std::string text = std::to_string(j / unit.p1);
                const float h = r.TextHeight(text) / 2;
                r.CurrentX = 235;
                r.CurrentY = static_cast<float>(c - d - h);
                r.Print(text);
                r.CurrentX = 235;
                r.CurrentY = static_cast<float>(c + d - h);
                r.Print(text);
            }
        }
        r.MakePersistent();
        const int h = static_cast<int>(RoundWhole(height) / App.TwipsPerPixelY);
        r.BitBlt(band, 0, band, h, r, 0, 0, RasterOp::NotSrcCopy);
        r.MakePersistent();
        Engine.RulerDrawnHeight = height;
    }
}
