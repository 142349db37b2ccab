#include "engine/design_measure.h"

#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/emission.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

namespace {

// Tenths of a millimetre per design unit: a unit is LetterHeight x twips-per-pixel
// twips, and 1440 twips are 254 tenths of a millimetre.
double TenthsPerUnit(int twipsPerPixel) {
    return static_cast<double>(Engine.LetterHeight) * twipsPerPixel * 254 / 1440;
}

}  // namespace

void MeasureThumb() {
    const auto& r = Engine.ObjectRanges;
    const double width = TenthsPerUnit(App.TwipsPerPixelX) * (static_cast<double>(r[1].X) - r[0].X);
    const double height = TenthsPerUnit(App.TwipsPerPixelY) * (static_cast<double>(r[1].Y) - r[0].Y);
    // A size past the ceiling stops the generation before anything is stored
    // (or converted to 32 bits); the size is kept as a float, as it was.
    DesignSizeTenths(width, false);
    DesignSizeTenths(height, false);
    const int32_t thumbWidth = DesignSizeTenths(static_cast<float>(width), false);
    const int32_t thumbHeight = DesignSizeTenths(static_cast<float>(height), false);
    Engine.MeasuredWidth = static_cast<float>(width);
    Engine.MeasuredHeight = static_cast<float>(height);
    Engine.ThumbWidth = thumbWidth;
    Engine.ThumbHeight = thumbHeight;
}

void MeasureDesign(bool doX, bool doY) {
    auto& r = Engine.ObjectRanges;
    const auto& st = Engine.Stitches;
    const int32_t inUse = st.Upper();  // the spare or closing record is left out
    if (doX) {
        r[0].X = 100000;
        r[1].X = -100000;
    }
    if (doY) {
        r[0].Y = 100000;
        r[1].Y = -100000;
    }
    for (int32_t i = 0; i < inUse; ++i) {
        const DesignStitch& s = st[i];
        if (doX) WidenRange(r[0].X, r[1].X, s.X);
        if (doY) WidenRange(r[0].Y, r[1].Y, s.Y);
    }
    // Without a record there is no extent; the empty-box markers would give a
    // negative size.
    if (inUse < 1) {
        if (doX) r[0].X = r[1].X = 0;
        if (doY) r[0].Y = r[1].Y = 0;
    }
    if (doX)
        Engine.ThumbWidth = DesignSizeTenths(TenthsPerUnit(App.TwipsPerPixelX) * (static_cast<double>(r[1].X) - r[0].X), true);
    if (doY)
        Engine.ThumbHeight = DesignSizeTenths(TenthsPerUnit(App.TwipsPerPixelY) * (static_cast<double>(r[1].Y) - r[0].Y), true);
}
