/*
 * Draws anti-aliased lines, ellipses and arcs into a private copy of a picture's pixels. DIB fills
 * the copy through Pic2Array, the drawing calls change only DibPixels, and nothing shows until
 * Array2Pic copies them back. Lines step along their longer axis in integers, while curves place
 * points through DibSpreadPoint; both end in DibPlotPixel, which clips and blends with the pen
 * left by SetRGBComponents. Drawing without loaded pixels reports an error and does nothing.
 */
#include "render/line_gs.h"

#include <cmath>
#include <cstdlib>

#include "platform/desktop_platform.h"
#include "platform/surface.h"

namespace {
constexpr const char* DibErrorText = "DIB error";
constexpr float QuarterTurn = 1.570796f;
constexpr float DegreesToRadians = 0.017453289f;

// A coordinate that falls on a whole pixel is moved off it a little, so that
// the spreading never divides a point evenly by accident of rounding.
float OffWhole(float v) { return v == std::floor(v) ? v + 0.001f : v; }
}  // namespace

LineGS::LineGS() : ErrorBox([](const std::string& text) { ShowSystemMessageBox(text); }) {}

LineGS::~LineGS() { DibPixels.clear(); }

void LineGS::DIB(Surface* picture, int32_t width, int32_t height) {
    // Only the pointer is kept, so the picture must stay alive until the last Array2Pic.
    DibSurface = picture;
    DibWidth = width;
    DibHeight = height;
    Pic2Array();
}

uint32_t LineGS::DibTranslateColor(uint32_t colour) { return TranslateColour(colour); }

void LineGS::Pic2Array() {
    const int32_t w = std::max(0, DibWidth);
    const int32_t h = std::max(0, DibHeight);
    DibPixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    DibHeader = DibHeaderRec{};
    DibHeader.Width = DibWidth;
    DibHeader.Height = -DibHeight;
    DibHeader.SizeImage = static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    if (DibSurface != nullptr) {
        // Straight from the picture's own pixels, which are already 32-bit BGRx rows.
        const QImage& image = DibSurface->Image();
        // Only the overlap is copied: a buffer 100 wide over a picture 80 wide keeps 20 zero
        // pixels at the end of each row. Rows are placed by w, not cols, to stay aligned.
        const int32_t rows = std::min(h, static_cast<int32_t>(image.height()));
        const int32_t cols = std::min(w, static_cast<int32_t>(image.width()));
        for (int32_t y = 0; y < rows; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            std::copy(src, src + cols, DibPixels.begin() + static_cast<size_t>(y) * static_cast<size_t>(w));
        }
    }
    // Set even without a picture: drawing then works on a zeroed buffer and Array2Pic has nowhere
    // to copy it.
    DibLoaded = true;
}

void LineGS::SetRGBComponents(uint32_t colour) {
    PenColour = DibTranslateColor(colour);
    if (PenColour != 0) {
        // Red is the low byte here, whereas DibPixels has blue lowest: 0x00FF8040 gives PenR 0x40,
        // PenG 0x80 and PenB 0xFF.
        PenR = static_cast<int32_t>(PenColour & 255u);
        PenG = static_cast<int32_t>((PenColour / 256u) & 255u);
        PenB = static_cast<int32_t>(PenColour / 65536u);
    } else {
        PenR = PenG = PenB = 0;
    }
}

// Pixels outside the buffer are dropped, so callers may pass end caps and curve points beyond its
// edges.
void LineGS::DibPlotPixel(int32_t x, int32_t y, int32_t alpha) {
    if (x < 0 || x >= DibWidth || y < 0 || y >= DibHeight) return;
    uint32_t& p = DibPixels[static_cast<size_t>(y) * static_cast<size_t>(DibWidth) + static_cast<size_t>(x)];
    auto blend = [alpha](int32_t pen, uint32_t old) {
        return static_cast<uint32_t>((pen * alpha + static_cast<int32_t>(old) * (255 - alpha)) / 256) & 255u;
    };
    uint32_t b = p & 255u, g = (p >> 8) & 255u, r = (p >> 16) & 255u;
    // Near-full alpha stores the pen as it is, since the blend divides by 256 and would turn pen
    // 255 at alpha 255 into 254.
    if (alpha > 252) {
        b = static_cast<uint32_t>(PenB);
        g = static_cast<uint32_t>(PenG);
        r = static_cast<uint32_t>(PenR);
    } else {
        b = blend(PenB, b);
        g = blend(PenG, g);
        r = blend(PenR, r);
    }
    p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

void LineGS::LineDIB(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t colour) {
    if (!DibLoaded) {
        if (ErrorBox) ErrorBox(DibErrorText);
        return;
    }
    const int32_t dx = x2 - x1, dy = y2 - y1;
    const int32_t sx = dx >= 0 ? 1 : -1, sy = dy >= 0 ? 1 : -1;
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    // A single point draws nothing; going on would divide by ay = 0.
    if (ax + ay == 0) return;
    SetRGBComponents(colour);
    int32_t x = x1, y = y1;
    if (ax <= ay) {
        // Steep (the diagonal too): the side pixels lie left and right.
        const int32_t a = ax * 85 / ay;
        // Caps one row beyond each end: 127 straight on and up to 85 beside it, the full 85 only
        // on a diagonal.
        DibPlotPixel(x1 - sx, y1 - sy, a);
        DibPlotPixel(x1, y1 - sy, 127);
        DibPlotPixel(x2 + sx, y2 + sy, a);
        DibPlotPixel(x2, y2 + sy, 127);
        // e is the sideways error, kept within 0 to ay - 1, and starting at half centres the
        // steps. For dx 2 and dy 4, e = 2 gives s = 127, so the sides get 128 and 127; e then
        // reaches 4, drops to 0 and x moves on. As ax <= ay, one subtraction per row is enough.
        int32_t e = ay / 2;
        for (int32_t i = 0; i <= ay; ++i) {
            DibPlotPixel(x, y, 255);
            const int32_t s = e * 255 / ay;
            DibPlotPixel(x - sx, y, 255 - s);
            DibPlotPixel(x + sx, y, s);
            e += ax;
            if (e >= ay) {
                e -= ay;
                x += sx;
            }
            y += sy;
        }
    } else {
        // The steep case with the axes swapped: x advances each step and the soft pixels lie above
        // and below. ax is greater than ay here, so it is never 0.
        const int32_t a = ay * 85 / ax;
        DibPlotPixel(x1 - sx, y1 - sy, a);
        DibPlotPixel(x1 - sx, y1, 127);
        DibPlotPixel(x2 + sx, y2 + sy, a);
        DibPlotPixel(x2 + sx, y2, 127);
        int32_t e = ax / 2;
        for (int32_t i = 0; i <= ax; ++i) {
            DibPlotPixel(x, y, 255);
            const int32_t s = e * 255 / ax;
            DibPlotPixel(x, y - sy, 255 - s);
            DibPlotPixel(x, y + sy, s);
            e += ay;
            if (e >= ax) {
                e -= ax;
                y += sy;
            }
            x += sx;
        }
    }
}

// Copies the whole overlap, so whatever was drawn straight onto the picture since DIB is
// overwritten there.
void LineGS::Array2Pic(bool release) {
    if (!DibLoaded) return;
    if (DibSurface != nullptr) {
        QImage& image = DibSurface->Image();
        const int32_t w = std::max(0, DibWidth);
        const int32_t rows = std::min(std::max(0, DibHeight), static_cast<int32_t>(image.height()));
        const int32_t cols = std::min(w, static_cast<int32_t>(image.width()));
        for (int32_t y = 0; y < rows; ++y) {
            auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(y));
            const auto src = DibPixels.begin() + static_cast<size_t>(y) * static_cast<size_t>(w);
            std::copy(src, src + cols, dst);
        }
        DibSurface->Changed();
    }
    // Without release, drawing can go on in the same buffer. Release only drops the flag; the
    // pixels stay allocated until the next DIB or destruction.
    if (release) DibLoaded = false;
}

// Dividing by the radius keeps points about 0.53 pixels apart in mode 1 and 1.07 otherwise; radius
// 50 in another mode gives 0.0214 radians. Handling 0 and taking the absolute value keep the step
// positive, so the callers' loops end.
float LineGS::DibAngleStep(int32_t radius, int32_t mode) {
    const float c = mode == 1 ? 0.5340707f : 1.0681413f;
    if (radius == 0) return c;
    return c / static_cast<float>(std::abs(radius));
}

// The half-pixel shift measures from pixel centres. For (10.75, 20.5), wx is 0.25 and wy 0, so
// pixel (10, 20) gets alpha 191 and (11, 20) gets 63. floor keeps the weights within 0 to 1 for
// negative coordinates too.
void LineGS::DibSpreadPoint(float x, float y) {
    x -= 0.5f;
    y -= 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float wx = x - fx, wy = y - fy;
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    DibPlotPixel(ix, iy, static_cast<int32_t>((1 - wx) * (1 - wy) * 255));
    DibPlotPixel(ix + 1, iy, static_cast<int32_t>(wx * (1 - wy) * 255));
    DibPlotPixel(ix, iy + 1, static_cast<int32_t>((1 - wx) * wy * 255));
    DibPlotPixel(ix + 1, iy + 1, static_cast<int32_t>(wx * wy * 255));
}

void LineGS::CircleDIB(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour, int32_t mode) {
    if (!DibLoaded) {
        if (ErrorBox) ErrorBox(DibErrorText);
        return;
    }
    SetRGBComponents(colour);
    const float step = DibAngleStep(std::max(rx, ry), mode);
    const auto fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    // Only a quarter is computed; each point is mirrored into the other three. The step comes from
    // the larger radius, so the longer axis gets no gaps.
    for (float t = 0; t <= QuarterTurn; t += step) {
        const float px = OffWhole(static_cast<float>(rx) * std::cos(t));
        const float py = OffWhole(static_cast<float>(ry) * std::sin(t));
        DibSpreadPoint(fcx + px, fcy - py);
        DibSpreadPoint(fcx + px, fcy + py);
        DibSpreadPoint(fcx - px, fcy + py);
        DibSpreadPoint(fcx - px, fcy - py);
    }
}

void LineGS::ArcDIB(int32_t cx, int32_t cy, int32_t rx, int32_t ry, float startAngle, float endAngle,
                    uint32_t colour, int32_t mode) {
    if (!DibLoaded) {
        if (ErrorBox) ErrorBox(DibErrorText);
        return;
    }
    SetRGBComponents(colour);
    // 350 to 10 becomes 350 to 370, so the loop runs forward through 0.
    if (startAngle > endAngle) endAngle += 360;
    const float from = startAngle * DegreesToRadians, to = endAngle * DegreesToRadians;
    const float step = DibAngleStep(std::max(rx, ry), mode);
    for (float t = from; t <= to; t += step) {
        // The quarter-turn shifts make x follow sin t and y follow cos t. With y growing
        // downwards, 0 degrees lands at (cx, cy + ry) and 90 at (cx + rx, cy).
        const float x = OffWhole(static_cast<float>(cx) + static_cast<float>(rx) * std::cos(t - QuarterTurn));
        const float y = OffWhole(static_cast<float>(cy) + static_cast<float>(ry) * std::sin(t + QuarterTurn));
        DibSpreadPoint(x, y);
    }
}
