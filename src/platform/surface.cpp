#include "platform/surface.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/event_pump.h"
#include "platform/qt_text.h"
#include "platform/screen_metrics.h"
#include "platform/number_rounding.h"
#include "platform/safe_save.h"

namespace {

// Coordinates are clamped to this many pixels either way before any
// arithmetic, so products of two differences stay well inside 64 bits.
constexpr int64_t CoordinateLimit = int64_t(1) << 28;

constexpr int DotsPerMetre96 = 3780;  // 96 dpi

int64_t ClampCoordinate(int64_t v) { return std::clamp(v, -CoordinateLimit, CoordinateLimit); }

// One pixel in the draw mode: copy, XOR with the pen, or invert.
inline void PutPixel(uint32_t* p, int drawMode, uint32_t pixelColour) {
    switch (drawMode) {
    case DrawModeInvert: *p = ~*p | 0xFF000000u; break;
    case DrawModeXorPen: *p = (*p ^ pixelColour) | 0xFF000000u; break;
    default: *p = pixelColour; break;
    }
}

[[gnu::always_inline]] inline int64_t TwipsToPixel(double twips, int twipsPerPixel) {
    if (std::isnan(twips)) return 0;
    const double limited = std::clamp(twips, -1e15, 1e15);
    const auto whole = static_cast<int64_t>(RoundToEven(limited));
    // 15 twips a pixel (96 dpi) is the common case: a division by a constant.
    if (twipsPerPixel == 15) return ClampCoordinate(whole / 15);  // truncates toward zero
    const int64_t per = twipsPerPixel > 0 ? twipsPerPixel : 1;
    return ClampCoordinate(whole / per);
}

// Cosmetic pen patterns: lengths of alternating on and off runs in pixels.
struct DashPattern {
    int runs[6];
    int count;
    int period;
};
constexpr DashPattern PatternDash{{18, 6, 0, 0, 0, 0}, 2, 24};
constexpr DashPattern PatternDot{{3, 3, 0, 0, 0, 0}, 2, 6};
constexpr DashPattern PatternDashDot{{9, 6, 3, 6, 0, 0}, 4, 24};
constexpr DashPattern PatternDashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};
constexpr int LongestPatternPeriod = 32;  // a thin line keeps one period's pixels at hand
static_assert(PatternDash.period <= LongestPatternPeriod && PatternDot.period <= LongestPatternPeriod &&
              PatternDashDot.period <= LongestPatternPeriod && PatternDashDotDot.period <= LongestPatternPeriod);

// Whether step k of a pattern's period draws.
bool PatternStepOn(const DashPattern& pat, int64_t step) {
    int pos = static_cast<int>(step % pat.period);
    for (int i = 0; i < pat.count; ++i) {
        if (pos < pat.runs[i]) return (i % 2) == 0;
        pos -= pat.runs[i];
    }
    return true;
}
void FillMask(const DashPattern& pat, bool* mask) {
    for (int k = 0; k < pat.period; ++k) mask[k] = PatternStepOn(pat, k);
}
// The pixels of one period of a pattern, on or off, worked out once.
struct PatternMasks {
    bool dash[LongestPatternPeriod] = {}, dot[LongestPatternPeriod] = {}, dashDot[LongestPatternPeriod] = {},
         dashDotDot[LongestPatternPeriod] = {};
};
const bool* PatternMask(const DashPattern& pat) {
    static const PatternMasks masks = [] {
        PatternMasks m;
        FillMask(PatternDash, m.dash);
        FillMask(PatternDot, m.dot);
        FillMask(PatternDashDot, m.dashDot);
        FillMask(PatternDashDotDot, m.dashDotDot);
        return m;
    }();
    if (&pat == &PatternDash) return masks.dash;
    if (&pat == &PatternDot) return masks.dot;
    if (&pat == &PatternDashDot) return masks.dashDot;
    return masks.dashDotDot;
}

const DashPattern* PatternOf(int style) {
    switch (style) {
    case DrawStyleDash: return &PatternDash;
    case DrawStyleDot: return &PatternDot;
    case DrawStyleDashDot: return &PatternDashDot;
    case DrawStyleDashDotDot: return &PatternDashDotDot;
    default: return nullptr;
    }
}

QImage NewImage(int w, int h, uint32_t colour) {
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    img.setDotsPerMeterX(DotsPerMetre96);
    img.setDotsPerMeterY(DotsPerMetre96);
    img.fill(ColourToPixel(colour));
    return img;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    lines.push_back(cur);
    return lines;
}

}  // namespace

uint32_t TranslateColour(uint32_t colour) {
    if ((colour & 0x80000000u) == 0) return colour & 0x00FFFFFFu;
    const QPalette pal = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    QColor c;
    switch (colour & 0xFFu) {
    case 0x05: c = pal.color(QPalette::Base); break;           // window background
    case 0x08: c = pal.color(QPalette::Text); break;           // window text
    case 0x0F: c = pal.color(QPalette::Button); break;         // button face
    case 0x12: c = pal.color(QPalette::ButtonText); break;     // button text
    case 0x0D: c = pal.color(QPalette::Highlight); break;      // selection
    case 0x0E: c = pal.color(QPalette::HighlightedText); break;
    case 0x10: c = pal.color(QPalette::Dark); break;           // button shadow
    case 0x14: c = pal.color(QPalette::Light); break;          // button highlight
    case 0x11: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case 0x18: c = pal.color(QPalette::ToolTipBase); break;
    case 0x17: c = pal.color(QPalette::ToolTipText); break;
    default: return 0;
    }
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// ---------------------------------------------------------------------------

Surface::Surface() : Surface(1, 1) {}

Surface::Surface(int pixelWidth, int pixelHeight) {
    image_ = NewImage(pixelWidth, pixelHeight, backColour_);
    UpdateBounds();
    Font = QFont(QGuiApplication::instance() ? QGuiApplication::font().family() : QString("DejaVu Sans"));
    Font.setPointSizeF(8.25);
}

Surface::~Surface() {
    if (view_) view_->surface_ = nullptr;
}

int64_t Surface::TwipsToPixelX(double twips) { return TwipsToPixel(twips, Screen.TwipsPerPixelX); }
int64_t Surface::TwipsToPixelY(double twips) { return TwipsToPixel(twips, Screen.TwipsPerPixelY); }

float Surface::Width() const { return static_cast<float>(image_.width()) * static_cast<float>(Screen.TwipsPerPixelX); }
float Surface::Height() const { return static_cast<float>(image_.height()) * static_cast<float>(Screen.TwipsPerPixelY); }

void Surface::SetSize(float width, float height) {
    const int64_t w = std::clamp<int64_t>(TwipsToPixelX(width), 1, 32767);
    const int64_t h = std::clamp<int64_t>(TwipsToPixelY(height), 1, 32767);
    SetPixelSize(static_cast<int>(w), static_cast<int>(h));
}

void Surface::SetPixelSize(int width, int height) {
    width = std::clamp(width, 1, 32767);
    height = std::clamp(height, 1, 32767);
    if (width == image_.width() && height == image_.height()) return;
    QImage next = NewImage(width, height, backColour_);
    {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
    UpdateBounds();
    if (view_) view_->Follow();
    Changed();
}

void Surface::SetClip(int left, int top, int width, int height) {
    clipped_ = true;
    clip_ = {left, top, static_cast<int64_t>(left) + std::max(width, 0), static_cast<int64_t>(top) + std::max(height, 0)};
    UpdateBounds();
}

void Surface::ClearClip() {
    clipped_ = false;
    UpdateBounds();
}

void Surface::UpdateBounds() {
    bounds_ = {0, 0, image_.width(), image_.height()};
    if (!clipped_) return;
    bounds_.Left = std::clamp(clip_.Left, bounds_.Left, bounds_.Right);
    bounds_.Right = std::clamp(clip_.Right, bounds_.Left, bounds_.Right);
    bounds_.Top = std::clamp(clip_.Top, bounds_.Top, bounds_.Bottom);
    bounds_.Bottom = std::clamp(clip_.Bottom, bounds_.Top, bounds_.Bottom);
}

void Surface::Move(float left, float top) {
    left_ = left;
    top_ = top;
    if (view_) view_->Follow();
}

void Surface::Move(float left, float top, float width, float height) {
    left_ = left;
    top_ = top;
    SetSize(width, height);
    if (view_) view_->Follow();
}

void Surface::SetBackColor(uint32_t colour) {
    backColour_ = TranslateColour(colour);
    Erase();
}

// ---- pixels ---------------------------------------------------------------

void Surface::Plot(int64_t x, int64_t y, uint32_t pixelColour) {
    if (x < bounds_.Left || y < bounds_.Top || x >= bounds_.Right || y >= bounds_.Bottom) return;
    PutPixel(reinterpret_cast<uint32_t*>(image_.scanLine(static_cast<int>(y))) + x, DrawMode, pixelColour);
}

bool Surface::PatternOn(int64_t step) const {
    const DashPattern* pat = PatternOf(DrawStyle);
    return !pat || PatternStepOn(*pat, step);
}

namespace {

// The walk of a thin line's pixels k = kmin..kmax: k steps along the major
// axis (which kmin and kmax keep inside what may be drawn: the image, or its
// clip), the minor step is carried as a quotient and remainder, and a pattern
// of period pixels (mask[k mod period]) leaves gaps. One copy per axis, pattern use and draw mode, so the
// loop for a plain solid line is a few instructions a pixel.
struct LineWalk {
    uint32_t* bits;
    int64_t stride, left, top, right, bottom;  // [left, right) x [top, bottom) may be drawn
    int64_t x1, y1, sx, sy;
    int64_t kmin, kmax;
    int64_t minorStep, rem, stepQ, stepR, den;
    const bool* mask;  // the pattern's pixels, on or off; null for a solid pen
    int period;
};

template <bool XMajor, bool Patterned, typename Put>
inline void WalkLine(const LineWalk& l, Put put) {
    int64_t minorStep = l.minorStep, rem = l.rem;
    int pos = Patterned ? static_cast<int>(l.kmin % l.period) : 0;
    for (int64_t k = l.kmin; k <= l.kmax; ++k) {
        bool on = true;
        if constexpr (Patterned) {
            on = l.mask[pos];
            if (++pos == l.period) pos = 0;
        }
        if constexpr (XMajor) {
            const int64_t y = l.y1 + l.sy * minorStep;
            if (on && y >= l.top && y < l.bottom) put(l.bits + y * l.stride + (l.x1 + k * l.sx));
        } else {
            const int64_t x = l.x1 + l.sx * minorStep;
            if (on && x >= l.left && x < l.right) put(l.bits + (l.y1 + k * l.sy) * l.stride + x);
        }
        minorStep += l.stepQ;
        rem += l.stepR;
        if (rem >= l.den) {
            rem -= l.den;
            ++minorStep;
        }
    }
}

template <bool Patterned, typename Put>
inline void WalkLineOnAxis(const LineWalk& l, bool xMajor, Put put) {
    if (xMajor)
        WalkLine<true, Patterned>(l, put);
    else
        WalkLine<false, Patterned>(l, put);
}

template <bool Patterned>
void WalkLineInMode(const LineWalk& l, bool xMajor, int drawMode, uint32_t pix) {
    switch (drawMode) {
    case DrawModeInvert:
        WalkLineOnAxis<Patterned>(l, xMajor, [](uint32_t* p) { *p = ~*p | 0xFF000000u; });
        break;
    case DrawModeXorPen:
        WalkLineOnAxis<Patterned>(l, xMajor, [pix](uint32_t* p) { *p = (*p ^ pix) | 0xFF000000u; });
        break;
    default: WalkLineOnAxis<Patterned>(l, xMajor, [pix](uint32_t* p) { *p = pix; }); break;
    }
}

}  // namespace

// Thin line over whole pixels, last pixel left out, pixel k computed directly
// so that only the part inside the image is walked.
void Surface::PixelLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour) {
    if (DrawStyle == DrawStyleTransparent) return;
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int64_t n = std::max(adx, ady);
    if (n == 0) return;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const uint32_t pix = ColourToPixel(colour);
    const int64_t left = bounds_.Left, top = bounds_.Top, right = bounds_.Right, bottom = bounds_.Bottom;
    const bool xMajor = adx >= ady;
    const int64_t major0 = xMajor ? x1 : y1;
    const int64_t smajor = xMajor ? sx : sy;
    const int64_t low = xMajor ? left : top, high = xMajor ? right : bottom;  // [low, high)
    int64_t kmin = 0, kmax = n - 1;
    if (smajor > 0) {
        kmin = std::max<int64_t>(kmin, low - major0);
        kmax = std::min<int64_t>(kmax, high - 1 - major0);
    } else {
        kmin = std::max<int64_t>(kmin, major0 - (high - 1));
        kmax = std::min<int64_t>(kmax, major0 - low);
    }
    const int64_t amaj = xMajor ? adx : ady, amin = xMajor ? ady : adx;
    if (kmin > kmax) return;
    // The minor step of pixel k is (2 k amin + amaj) div (2 amaj), kept here as
    // a quotient and remainder advanced by 2 amin per pixel.
    const int64_t den = 2 * amaj;
    const int64_t num = 2 * kmin * amin + amaj;
    LineWalk walk{};
    walk.bits = reinterpret_cast<uint32_t*>(image_.bits());  // detaches once, not per pixel
    walk.stride = image_.bytesPerLine() / 4;
    walk.left = left;
    walk.top = top;
    walk.right = right;
    walk.bottom = bottom;
    walk.x1 = x1;
    walk.y1 = y1;
    walk.sx = sx;
    walk.sy = sy;
    walk.kmin = kmin;
    walk.kmax = kmax;
    walk.minorStep = num / den;
    walk.rem = num % den;
    walk.stepQ = (2 * amin) / den;
    walk.stepR = (2 * amin) % den;
    walk.den = den;
    const DashPattern* pattern = PatternOf(DrawStyle);
    if (pattern == nullptr) {
        WalkLineInMode<false>(walk, xMajor, DrawMode, pix);
        return;
    }
    walk.mask = PatternMask(*pattern);
    walk.period = pattern->period;
    WalkLineInMode<true>(walk, xMajor, DrawMode, pix);
}

// Wide pens draw solid with round ends (both ends included); each pixel is
// touched once, so XOR and invert stay reversible.
void Surface::WideLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour) {
    if (DrawStyle == DrawStyleTransparent) return;
    const int width = std::min(DrawWidth, 200);
    const double r = width / 2.0;
    const int64_t pad = width;
    const int64_t minX = std::max<int64_t>(bounds_.Left, std::min(x1, x2) - pad);
    const int64_t maxX = std::min<int64_t>(bounds_.Right - 1, std::max(x1, x2) + pad);
    const int64_t minY = std::max<int64_t>(bounds_.Top, std::min(y1, y2) - pad);
    const int64_t maxY = std::min<int64_t>(bounds_.Bottom - 1, std::max(y1, y2) + pad);
    if (minX > maxX || minY > maxY) return;
    const double ax = static_cast<double>(x1), ay = static_cast<double>(y1);
    const double vx = static_cast<double>(x2 - x1), vy = static_cast<double>(y2 - y1);
    const double len2 = vx * vx + vy * vy;
    const double lim = r * r;
    const uint32_t pix = ColourToPixel(colour);
    for (int64_t y = minY; y <= maxY; ++y) {
        for (int64_t x = minX; x <= maxX; ++x) {
            const double px = static_cast<double>(x) - ax, py = static_cast<double>(y) - ay;
            double t = len2 > 0 ? (px * vx + py * vy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = px - t * vx, ey = py - t * vy;
            if (ex * ex + ey * ey < lim) Plot(x, y, pix);
        }
    }
}

// ---- figures --------------------------------------------------------------

void Surface::Line(float x1, float y1, float x2, float y2, uint32_t colour) {
    const int tx = Screen.TwipsPerPixelX, ty = Screen.TwipsPerPixelY;
    // Both ends beyond one edge of what may be drawn: no pixel of a thin line
    // can be set (an end lands on pixel L - 1 or less below (L - 1) tx - 1
    // twips, the truncation toward zero included, on pixel R or more from
    // R tx + 1 twips). Far-off stitches of a large design mostly end here.
    if (DrawWidth <= 1 && tx > 0 && ty > 0) {
        const float right = static_cast<float>(bounds_.Right) * static_cast<float>(tx) + 1.0f;
        const float bottom = static_cast<float>(bounds_.Bottom) * static_cast<float>(ty) + 1.0f;
        const float left = static_cast<float>(bounds_.Left - 1) * static_cast<float>(tx) - 1.0f;
        const float top = static_cast<float>(bounds_.Top - 1) * static_cast<float>(ty) - 1.0f;
        if ((x1 < left && x2 < left) || (y1 < top && y2 < top) || (x1 >= right && x2 >= right) ||
            (y1 >= bottom && y2 >= bottom)) {
            CurrentX = x2;
            CurrentY = y2;
            Changed();
            return;
        }
    }
    colour = TranslateColour(colour);
    const int64_t px1 = TwipsToPixel(x1, tx), py1 = TwipsToPixel(y1, ty);
    const int64_t px2 = TwipsToPixel(x2, tx), py2 = TwipsToPixel(y2, ty);
    if (DrawWidth > 1)
        WideLine(px1, py1, px2, py2, colour);
    else
        PixelLine(px1, py1, px2, py2, colour);
    CurrentX = x2;
    CurrentY = y2;
    Changed();
}

void Surface::LineTo(float x2, float y2, uint32_t colour) { Line(CurrentX, CurrentY, x2, y2, colour); }

void Surface::LineStep(float dx, float dy, uint32_t colour) {
    Line(CurrentX, CurrentY, CurrentX + dx, CurrentY + dy, colour);
}

void Surface::Box(float x1, float y1, float x2, float y2, uint32_t colour) {
    colour = TranslateColour(colour);
    int64_t xa = TwipsToPixelX(x1), ya = TwipsToPixelY(y1);
    int64_t xb = TwipsToPixelX(x2), yb = TwipsToPixelY(y2);
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    const PixelBounds b = bounds_;
    if (FillStyle == FillStyleSolid && xb - xa >= 2 && yb - ya >= 2) {
        const uint32_t fill = ColourToPixel(TranslateColour(FillColor));
        const int64_t fx0 = std::max<int64_t>(xa + 1, b.Left), fx1 = std::min<int64_t>(xb - 1, b.Right - 1);
        const int64_t fy0 = std::max<int64_t>(ya + 1, b.Top), fy1 = std::min<int64_t>(yb - 1, b.Bottom - 1);
        for (int64_t y = fy0; y <= fy1; ++y)
            for (int64_t x = fx0; x <= fx1; ++x) Plot(x, y, fill);
    }
    if (DrawStyle != DrawStyleTransparent) {
        const uint32_t pix = ColourToPixel(colour);
        const int64_t bw = xb - xa;  // edge lengths in steps
        const int64_t bh = yb - ya;
        // Walk the outline clockwise, each pixel once, the pattern running on.
        auto edge = [&](int64_t fixed, int64_t from, int64_t count, bool horizontal, int64_t dir, int64_t phase) {
            if (count <= 0) return;
            const int64_t low = horizontal ? b.Left : b.Top, high = horizontal ? b.Right : b.Bottom;
            const int64_t otherLow = horizontal ? b.Top : b.Left, otherHigh = horizontal ? b.Bottom : b.Right;
            if (fixed < otherLow || fixed >= otherHigh) return;
            // steps k in [0, count) at from + dir*k; clip to [low, high)
            int64_t kmin = 0, kmax = count - 1;
            if (dir > 0) {
                kmin = std::max(kmin, low - from);
                kmax = std::min(kmax, high - 1 - from);
            } else {
                kmin = std::max(kmin, from - (high - 1));
                kmax = std::min(kmax, from - low);
            }
            for (int64_t k = kmin; k <= kmax; ++k) {
                if (!PatternOn(phase + k)) continue;
                const int64_t v = from + dir * k;
                if (horizontal)
                    Plot(v, fixed, pix);
                else
                    Plot(fixed, v, pix);
            }
        };
        if (bw == 0 || bh == 0) {
            // A degenerate box is a single run of pixels.
            if (bh == 0)
                edge(ya, xa, bw + 1, true, 1, 0);
            else
                edge(xa, ya, bh + 1, false, 1, 0);
        } else {
            edge(ya, xa, bw, true, 1, 0);                 // top, left to right, without the top-right corner
            edge(xb, ya, bh, false, 1, bw);               // right, top down
            edge(yb, xb, bw, true, -1, bw + bh);          // bottom, right to left
            edge(xa, yb, bh, false, -1, 2 * bw + bh);     // left, bottom up
        }
    }
    CurrentX = x2;
    CurrentY = y2;
    Changed();
}

void Surface::FilledBox(float x1, float y1, float x2, float y2, uint32_t colour) {
    colour = TranslateColour(colour);
    int64_t xa = TwipsToPixelX(x1), ya = TwipsToPixelY(y1);
    int64_t xb = TwipsToPixelX(x2), yb = TwipsToPixelY(y2);
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    const int64_t x0 = std::max<int64_t>(xa, bounds_.Left), x1c = std::min<int64_t>(xb, bounds_.Right - 1);
    const int64_t y0 = std::max<int64_t>(ya, bounds_.Top), y1c = std::min<int64_t>(yb, bounds_.Bottom - 1);
    const uint32_t pix = ColourToPixel(colour);
    for (int64_t y = y0; y <= y1c; ++y)
        for (int64_t x = x0; x <= x1c; ++x) Plot(x, y, pix);
    CurrentX = x2;
    CurrentY = y2;
    Changed();
}

void Surface::Circle(float x, float y, float radius, uint32_t colour) {
    colour = TranslateColour(colour);
    const int64_t cx = TwipsToPixelX(x), cy = TwipsToPixelY(y);
    const int64_t r = std::llabs(TwipsToPixelX(radius));
    CurrentX = x;
    CurrentY = y;
    if (cx + r < bounds_.Left || cy + r < bounds_.Top || cx - r >= bounds_.Right || cy - r >= bounds_.Bottom ||
        r > 65535) {
        Changed();
        return;
    }
    // Midpoint circle; the octants meet on shared pixels, which are kept once.
    std::vector<std::pair<int64_t, int64_t>> pts;
    int64_t px = 0, py = r, d = 1 - r;
    while (px <= py) {
        const int64_t ox[8] = {px, -px, px, -px, py, -py, py, -py};
        const int64_t oy[8] = {py, py, -py, -py, px, px, -px, -px};
        for (int i = 0; i < 8; ++i) pts.emplace_back(ox[i], oy[i]);
        if (d < 0) {
            d += 2 * px + 3;
        } else {
            d += 2 * (px - py) + 5;
            --py;
        }
        ++px;
    }
    std::sort(pts.begin(), pts.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (FillStyle == FillStyleSolid) {
        // Inside: between the leftmost and rightmost outline pixel of each row.
        const uint32_t fill = ColourToPixel(TranslateColour(FillColor));
        size_t i = 0;
        while (i < pts.size()) {
            size_t j = i;
            while (j + 1 < pts.size() && pts[j + 1].second == pts[i].second) ++j;
            const int64_t row = pts[i].second;
            if (row != -r && row != r) {
                for (int64_t xx = pts[i].first + 1; xx < pts[j].first; ++xx) {
                    bool outline = false;
                    for (size_t k = i; k <= j; ++k) outline = outline || pts[k].first == xx;
                    if (!outline) Plot(cx + xx, cy + row, fill);
                }
            }
            i = j + 1;
        }
    }
    if (DrawStyle != DrawStyleTransparent) {
        const uint32_t pix = ColourToPixel(colour);
        for (const auto& p : pts) Plot(cx + p.first, cy + p.second, pix);
    }
    Changed();
}

void Surface::PSet(float x, float y, uint32_t colour) {
    Plot(TwipsToPixelX(x), TwipsToPixelY(y), ColourToPixel(TranslateColour(colour)));
    CurrentX = x;
    CurrentY = y;
    Changed();
}

// ---- text -----------------------------------------------------------------

void Surface::Print(const std::string& text) {
    const std::vector<std::string> lines = SplitLines(text);
    {
        QPainter p(&image_);
        if (clipped_)
            p.setClipRect(QRect(static_cast<int>(bounds_.Left), static_cast<int>(bounds_.Top),
                                static_cast<int>(bounds_.Right - bounds_.Left), static_cast<int>(bounds_.Bottom - bounds_.Top)));
        p.setFont(Font);
        p.setPen(QColor(ColourToPixel(TranslateColour(ForeColor))));
        const QFontMetricsF fm(Font, &image_);
        double y = static_cast<double>(TwipsToPixelY(CurrentY));
        const double x = static_cast<double>(TwipsToPixelX(CurrentX));
        for (const std::string& line : lines) {
            p.drawText(QPointF(x, y + fm.ascent()), ToQString(line));
            y += std::ceil(fm.height());
        }
    }
    CurrentY += TextHeight(text);
    CurrentX = 0;
    Changed();
}

float Surface::TextWidth(const std::string& text) const {
    const QFontMetricsF fm(Font, &image_);
    double widest = 0;
    for (const std::string& line : SplitLines(text)) widest = std::max(widest, fm.horizontalAdvance(ToQString(line)));
    return static_cast<float>(widest * Screen.TwipsPerPixelX);
}

float Surface::TextHeight(const std::string& text) const {
    const QFontMetricsF fm(Font, &image_);
    const double lines = static_cast<double>(SplitLines(text).size());
    return static_cast<float>(std::ceil(fm.height()) * lines * Screen.TwipsPerPixelY);
}

// ---- picture --------------------------------------------------------------

void Surface::Erase() {
    if (clipped_) {
        // Only the clip's pixels change: the others are kept, so a shared
        // picture is copied first.
        const uint32_t back = ColourToPixel(backColour_);
        uchar* bits = image_.bits();
        const qsizetype stride = image_.bytesPerLine();
        for (int64_t y = bounds_.Top; y < bounds_.Bottom; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * stride);
            std::fill(row + bounds_.Left, row + bounds_.Right, back);
        }
        if (!picture_.isNull()) {
            QPainter p(&image_);
            p.setClipRect(QRect(static_cast<int>(bounds_.Left), static_cast<int>(bounds_.Top),
                                static_cast<int>(bounds_.Right - bounds_.Left), static_cast<int>(bounds_.Bottom - bounds_.Top)));
            p.drawImage(0, 0, picture_);
        }
        Changed();
        return;
    }
    // A picture shared with a copy (the persistent picture, the frozen screen,
    // the window system's cache) is replaced rather than detached: filling a
    // shared image would first copy every pixel only to overwrite it.
    if (!image_.isNull() && !image_.isDetached()) {
        QImage fresh(image_.size(), image_.format());
        fresh.setDotsPerMeterX(image_.dotsPerMeterX());
        fresh.setDotsPerMeterY(image_.dotsPerMeterY());
        image_ = fresh;
    }
    image_.fill(ColourToPixel(backColour_));
    if (!picture_.isNull()) {
        QPainter p(&image_);
        p.drawImage(0, 0, picture_);
    }
    Changed();
}

void Surface::Cls() {
    Erase();
    CurrentX = 0;
    CurrentY = 0;
}

void Surface::ClearPicture() {
    picture_ = QImage();
    Erase();
}

void Surface::ClearAll(uint32_t backColour) {
    backColour_ = TranslateColour(backColour);
    picture_ = QImage();
    Erase();
    CurrentX = 0;
    CurrentY = 0;
}

void Surface::MakePersistent() {
    // The view shows the drawing, which this leaves as it is: nothing to repaint.
    picture_ = image_;
}

bool Surface::SavePicture(const std::string& path) const {
    // Encoded in memory first, so the file on disk is replaced only by a whole picture.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image_.save(&buffer, "BMP")) return false;
    return SaveFileSafely(path, bytes.toStdString());
}

// ---- screen ---------------------------------------------------------------

void Surface::Changed() {
    if (view_ && redrawOn_) view_->update();
}

namespace {

// Runs the pending events except user input and the windows' repaints: a
// drawing switches its redraw twice, and each repaint there would paint and
// copy out every changed control of the window again before the drawing is
// even shown. The repaint requests it holds back are posted again at its
// end, so they run once the caller returns to the event loop, and nothing
// that was to be painted is lost.
class RepaintsHeldBack : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return false;
        for (const QPointer<QObject>& w : held_)
            if (w == watched) return true;
        held_.emplace_back(watched);
        return true;
    }
    void PostAgain() {
        for (const QPointer<QObject>& w : held_)
            if (w) QCoreApplication::postEvent(w, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        held_.clear();
    }

private:
    std::vector<QPointer<QObject>> held_;
};

void PumpWithoutRepaints() {
    RepaintsHeldBack filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
    filter.PostAgain();
}

}  // namespace

void Surface::SetRedraw(bool on) {
    // While the redraw is off the screen keeps what it showed: the view's
    // paints leave the window's pixels alone (nothing is copied for them).
    redrawOn_ = on;
    if (pumpOnRedraw_ && QCoreApplication::instance()) PumpWithoutRepaints();
    if (on) {
        if (view_) {
            view_->frozen_ = QImage();
            RepaintView();
        }
    }
}

void Surface::Refresh() {
    if (view_ && redrawOn_) RepaintView();
}

void Surface::RepaintView() {
    // A tick of the main timer returns to the event loop, which paints before
    // the next tick: a repaint asked for inside one waits for that paint, so
    // a drawing that shows itself more than once in a tick (the redraw
    // switched on, then the frames drawn over it) is painted and copied out
    // once, together with whatever else the tick changed.
    if (Pump.TickDepth > 0)
        view_->update();
    else
        view_->repaint();
}

void Surface::ShowDrawing() {
    if (!view_) return;
    if (!redrawOn_) view_->frozen_ = image_;
    view_->update();
}

void Surface::SetVisible(bool visible) {
    visible_ = visible;
    if (view_) view_->setVisible(visible);
}

void Surface::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (view_) view_->setEnabled(enabled);
}

void Surface::ApplyCursor() {
    if (!view_) return;
    switch (mousePointer_) {
    case MousePointerDefault: view_->unsetCursor(); break;
    case MousePointerArrow: view_->setCursor(Qt::ArrowCursor); break;
    case MousePointerCross: view_->setCursor(Qt::CrossCursor); break;
    case MousePointerHourglass: view_->setCursor(Qt::WaitCursor); break;
    case MousePointerCustom: view_->setCursor(mouseIcon_); break;
    default: view_->setCursor(Qt::ArrowCursor); break;
    }
}

void Surface::SetMousePointer(int pointer) {
    if (pointer == mousePointer_) return;
    mousePointer_ = pointer;
    ApplyCursor();
}

void Surface::SetMouseIcon(const QCursor& cursor) {
    mouseIcon_ = cursor;
    ApplyCursor();
}

void Surface::SetToolTipText(const std::string& text) {
    toolTip_ = text;
    if (view_) view_->setToolTip(ToQString(text));
}

// ---- raw operations -------------------------------------------------------

uint32_t Surface::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return InvalidColour;
    return PixelToColour(reinterpret_cast<const uint32_t*>(image_.constScanLine(y))[x]);
}

void Surface::SetPixel(int x, int y, uint32_t colour) {
    if (x < bounds_.Left || y < bounds_.Top || x >= bounds_.Right || y >= bounds_.Bottom) return;
    reinterpret_cast<uint32_t*>(image_.scanLine(y))[x] = ColourToPixel(TranslateColour(colour));
    Changed();
}

namespace {
void BlitImage(QImage& dst, const PixelBounds& bounds, int dx, int dy, const QImage& src, int sx, int sy, int w, int h,
               RasterOp op) {
    // Clip against the source, then what may be drawn of the destination.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min(w, src.width() - sx);
    h = std::min(h, src.height() - sy);
    const int left = static_cast<int>(bounds.Left), top = static_cast<int>(bounds.Top);
    if (dx < left) { sx += left - dx; w -= left - dx; dx = left; }
    if (dy < top) { sy += top - dy; h -= top - dy; dy = top; }
    w = static_cast<int>(std::min<int64_t>(w, bounds.Right - dx));
    h = static_cast<int>(std::min<int64_t>(h, bounds.Bottom - dy));
    if (w <= 0 || h <= 0) return;
    uchar* dstBits = dst.bits();  // detaches once, not per row
    const qsizetype dstStride = dst.bytesPerLine();
    const auto rows = [&](auto pixel) {
        for (int y = 0; y < h; ++y) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(src.constScanLine(sy + y)) + sx;
            uint32_t* d = reinterpret_cast<uint32_t*>(dstBits + (dy + y) * dstStride) + dx;
            for (int x = 0; x < w; ++x) d[x] = pixel(d[x], s[x]);
        }
    };
    switch (op) {
    case RasterOp::SrcCopy:
        for (int y = 0; y < h; ++y)
            std::memmove(dstBits + (dy + y) * dstStride + dx * 4, src.constScanLine(sy + y) + sx * 4,
                         static_cast<size_t>(w) * 4);
        break;
    case RasterOp::SrcAnd: rows([](uint32_t d, uint32_t s) { return (d & s) | 0xFF000000u; }); break;
    case RasterOp::SrcPaint: rows([](uint32_t d, uint32_t s) { return (d | s) | 0xFF000000u; }); break;
    case RasterOp::NotSrcCopy: rows([](uint32_t, uint32_t s) { return ~s | 0xFF000000u; }); break;
    case RasterOp::SrcInvert: rows([](uint32_t d, uint32_t s) { return (d ^ s) | 0xFF000000u; }); break;
    }
}
}  // namespace

void Surface::BitBlt(int dx, int dy, int w, int h, const Surface& src, int sx, int sy, RasterOp op) {
    if (w <= 0 || h <= 0) return;
    if (&src == this) {
        // Read from a snapshot so that overlapping copies are exact.
        const QImage snapshot = image_;
        BlitImage(image_, bounds_, dx, dy, snapshot, sx, sy, w, h, op);
    } else {
        BlitImage(image_, bounds_, dx, dy, src.image_, sx, sy, w, h, op);
    }
    Changed();
}

void Surface::StretchBlt(int dx, int dy, int dw, int dh, const Surface& src, int sx, int sy, int sw, int sh,
                         RasterOp op, bool halftone) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dw > 32767 || dh > 32767) return;
    const QImage part = src.image_.copy(sx, sy, sw, sh);  // outside the source reads as black
    const QImage scaled = part.scaled(dw, dh, Qt::IgnoreAspectRatio,
                                      halftone ? Qt::SmoothTransformation : Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    BlitImage(image_, bounds_, dx, dy, scaled, 0, 0, dw, dh, op);
    Changed();
}

// ---- Gouraud fill ---------------------------------------------------------

namespace {

// Floor of n / d for d > 0.
template <typename Wide>
inline Wide FloorDiv(Wide n, Wide d) {
    Wide q = n / d;
    if ((n % d) < 0) --q;
    return q;
}

// The floating-point colour rule of one channel: the weights over the area
// (fa, fb, fc) times the corners' channels, summed, over 256, plus one half,
// truncated. Inside a triangle the weights are fractions >= 0 of one, so the
// sum lies in 0..65280 (give or take rounding) and the byte in 0..255.
inline int FloatingChannel(double fa, double fb, double fc, double ca, double cb, double cc) {
    const double v = fa * ca + fb * cb + fc * cc;
    return static_cast<int>(v / 256.0 + 0.5);
}

// Fills one triangle row span by span. Weights are the signed areas of the
// sub-triangles opposite each corner, taken with the triangle's orientation,
// so a pixel is inside when all three are >= 0; along a row they change by a
// constant step, so each channel is an exact integer sum updated per pixel.
// The colour rule is the floating-point one: each weight over the area times
// the corner's channel, summed, over 256, plus one half, truncated. It equals
// the exact floor((n + d / 2) / d), n the integer sum and d = 256 x |area|,
// except where that value lies within rounding error of a whole number; the
// remainder carried with the quotient tells those pixels, which take the
// floating-point rule itself.
template <typename Wide>
void FillTriangle(QImage& img, const TriVertex& a, const TriVertex& b, const TriVertex& c, int64_t ax, int64_t ay,
                  int64_t bx, int64_t by, int64_t cx, int64_t cy, int64_t area, int64_t minX, int64_t maxX,
                  int64_t minY, int64_t maxY, GradientFillRecord* record) {
    const int64_t sign = area > 0 ? 1 : -1;
    const Wide absArea = static_cast<Wide>(area * sign);
    const Wide d = absArea * 256;
    const Wide half = d / 2;
    // Per-pixel steps of the three weights (pixel centres are 2 apart in doubled units).
    const int64_t stepA = -2 * (cy - by) * sign, stepB = -2 * (ay - cy) * sign, stepC = -2 * (by - ay) * sign;
    const Wide chA[3] = {a.Red, a.Green, a.Blue}, chB[3] = {b.Red, b.Green, b.Blue}, chC[3] = {c.Red, c.Green, c.Blue};
    Wide stepQ[3], stepR[3];
    for (int k = 0; k < 3; ++k) {
        const Wide stepN = chA[k] * stepA + chB[k] * stepB + chC[k] * stepC;
        stepQ[k] = FloorDiv(stepN, d);
        stepR[k] = stepN - stepQ[k] * d;  // 0 <= stepR < d
    }
    uchar* bits = img.bits();  // detaches once, not per row
    const qsizetype stride = img.bytesPerLine();
    // Remainders this close to 0 or d may round the other way in floating point
    // (its error stays below 2^-40 of a step; this allows 2^-38).
    const Wide tolerance = d >> 38;
    const double inverse = 1.0 / static_cast<double>(area);

    const int64_t px0 = 2 * minX + 1;
    for (int64_t y = minY; y <= maxY; ++y) {
        const int64_t py = 2 * y + 1;
        const int64_t w0[3] = {((cx - bx) * (py - by) - (cy - by) * (px0 - bx)) * sign,
                               ((ax - cx) * (py - cy) - (ay - cy) * (px0 - cx)) * sign,
                               ((bx - ax) * (py - ay) - (by - ay) * (px0 - ax)) * sign};
        const int64_t steps[3] = {stepA, stepB, stepC};
        // The span of x offsets from minX where every weight is >= 0.
        int64_t lo = 0, hi = maxX - minX;
        for (int k = 0; k < 3 && lo <= hi; ++k) {
            const int64_t w = w0[k], s = steps[k];
            if (s == 0) {
                if (w < 0) hi = -1;
            } else if (s > 0) {
                if (w < 0) lo = std::max(lo, (-w + s - 1) / s);
            } else {
                if (w < 0) hi = -1;
                else hi = std::min(hi, w / -s);
            }
        }
        if (lo > hi) continue;
        const Wide wa = static_cast<Wide>(w0[0]) + static_cast<Wide>(stepA) * lo;
        const Wide wb = static_cast<Wide>(w0[1]) + static_cast<Wide>(stepB) * lo;
        const Wide wc = static_cast<Wide>(w0[2]) + static_cast<Wide>(stepC) * lo;
        Wide q[3], r[3];
        for (int k = 0; k < 3; ++k) {
            const Wide biased = wa * chA[k] + wb * chB[k] + wc * chC[k] + half;
            q[k] = FloorDiv(biased, d);
            r[k] = biased - q[k] * d;
        }
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * stride);
        for (int64_t x = minX + lo; x <= minX + hi; ++x) {
            uint32_t channel[3];
            bool onTie[3], tie = false;
            for (int k = 0; k < 3; ++k) {
                channel[k] = static_cast<uint32_t>(q[k] < 0 ? 0 : (q[k] > 255 ? 255 : q[k]));
                onTie[k] = r[k] <= tolerance || r[k] >= d - tolerance;
                tie = tie || onTie[k];
            }
            if (tie) {
                // The floating-point rule for the channels on a tie.
                const int64_t i = x - minX;
                const int64_t wa = (w0[0] + stepA * i) * sign, wb = (w0[1] + stepB * i) * sign,
                              wc = (w0[2] + stepC * i) * sign;
                const double fa = wa * inverse, fb = wb * inverse, fc = wc * inverse;
                for (int k = 0; k < 3; ++k) {
                    if (!onTie[k]) continue;
                    const int byte = FloatingChannel(fa, fb, fc, static_cast<double>(chA[k]),
                                                     static_cast<double>(chB[k]), static_cast<double>(chC[k]));
                    channel[k] = static_cast<uint32_t>(std::clamp(byte, 0, 255));
                }
            }
            row[x] = 0xFF000000u | (channel[0] << 16) | (channel[1] << 8) | channel[2];
            if (record) record->Add(x, y, row[x]);
            for (int k = 0; k < 3; ++k) {
                q[k] += stepQ[k];
                r[k] += stepR[k];
                if (r[k] >= d) {
                    r[k] -= d;
                    ++q[k];
                }
            }
        }
    }
}

// The pixels of a small box, one by one, by the floating-point rule itself.
constexpr int64_t SmallTriangleBox = 32;
void FillSmallTriangle(QImage& img, const TriVertex& a, const TriVertex& b, const TriVertex& c, int64_t ax,
                       int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy, int64_t area, int64_t minX,
                       int64_t maxX, int64_t minY, int64_t maxY, GradientFillRecord* record) {
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const double inverse = 1.0 / static_cast<double>(area);
    const double ca[3] = {static_cast<double>(a.Red), static_cast<double>(a.Green), static_cast<double>(a.Blue)};
    const double cb[3] = {static_cast<double>(b.Red), static_cast<double>(b.Green), static_cast<double>(b.Blue)};
    const double cc[3] = {static_cast<double>(c.Red), static_cast<double>(c.Green), static_cast<double>(c.Blue)};
    // Along a row the weights change by constant steps (pixel centres are 2 apart).
    const int64_t stepA = -2 * (cy - by), stepB = -2 * (ay - cy), stepC = -2 * (by - ay);
    const int64_t px0 = 2 * minX + 1;
    for (int64_t y = minY; y <= maxY; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(bits + y * stride);
        const int64_t py = 2 * y + 1;
        int64_t wa = (cx - bx) * (py - by) - (cy - by) * (px0 - bx);
        int64_t wb = (ax - cx) * (py - cy) - (ay - cy) * (px0 - cx);
        int64_t wc = (bx - ax) * (py - ay) - (by - ay) * (px0 - ax);
        for (int64_t x = minX; x <= maxX; ++x, wa += stepA, wb += stepB, wc += stepC) {
            const bool inside = area > 0 ? (wa >= 0 && wb >= 0 && wc >= 0) : (wa <= 0 && wb <= 0 && wc <= 0);
            if (!inside) continue;
            const double fa = wa * inverse, fb = wb * inverse, fc = wc * inverse;
            const auto channel = [&](int k) {
                return static_cast<uint32_t>(FloatingChannel(fa, fb, fc, ca[k], cb[k], cc[k]));
            };
            const uint32_t pixel = 0xFF000000u | (channel(0) << 16) | (channel(1) << 8) | channel(2);
            row[x] = pixel;
            if (record) record->Add(x, y, pixel);
        }
    }
}

}  // namespace

bool GradientFill(Surface& target, const TriVertex* vertices, int vertexCount, const GradientTriangleMesh* mesh,
                  int meshCount, GradientFillRecord* record) {
    if (!vertices || !mesh || vertexCount <= 0 || meshCount < 0) return false;
    QImage& img = target.Image();
    const int64_t w = img.width(), h = img.height();
    const PixelBounds clip = target.DrawBounds();
    for (int t = 0; t < meshCount; ++t) {
        const uint32_t idx[3] = {mesh[t].Vertex1, mesh[t].Vertex2, mesh[t].Vertex3};
        for (uint32_t i : idx)
            if (i >= static_cast<uint32_t>(vertexCount)) return false;
        const TriVertex& a = vertices[idx[0]];
        const TriVertex& b = vertices[idx[1]];
        const TriVertex& c = vertices[idx[2]];
        // Doubled coordinates, so pixel centres (x + 0.5) are whole numbers.
        const int64_t ax = ClampCoordinate(a.x) * 2, ay = ClampCoordinate(a.y) * 2;
        const int64_t bx = ClampCoordinate(b.x) * 2, by = ClampCoordinate(b.y) * 2;
        const int64_t cx = ClampCoordinate(c.x) * 2, cy = ClampCoordinate(c.y) * 2;
        const int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (area == 0) continue;
        // The pixels whose centres (2 x + 1 in doubled units) lie within the corners' reach.
        const auto first = [](int64_t v) { return FloorDiv<int64_t>(v, 2); };    // ceil((v - 1) / 2)
        const auto last = [](int64_t v) { return FloorDiv<int64_t>(v - 1, 2); };  // floor((v - 1) / 2)
        const int64_t minX = std::max<int64_t>(0, first(std::min({ax, bx, cx})));
        const int64_t maxX = std::min<int64_t>(w - 1, last(std::max({ax, bx, cx})));
        const int64_t minY = std::max<int64_t>(0, first(std::min({ay, by, cy})));
        const int64_t maxY = std::min<int64_t>(h - 1, last(std::max({ay, by, cy})));
        if (minX > maxX || minY > maxY) continue;
        // A clip drops rows and columns; the fill is chosen by the box within
        // the image, so each pixel kept is computed as without the clip.
        const bool small = (maxX - minX + 1) * (maxY - minY + 1) <= SmallTriangleBox;
        const int64_t keptMinX = std::max(minX, clip.Left), keptMaxX = std::min(maxX, clip.Right - 1);
        const int64_t keptMinY = std::max(minY, clip.Top), keptMaxY = std::min(maxY, clip.Bottom - 1);
        if (keptMinX > keptMaxX || keptMinY > keptMaxY) continue;
        // A triangle of a few pixels (most of a shaded stitch's) is cheapest
        // pixel by pixel; larger ones go span by span.
        if (small)
            FillSmallTriangle(img, a, b, c, ax, ay, bx, by, cx, cy, area, keptMinX, keptMaxX, keptMinY, keptMaxY, record);
        // Channel sums reach |area| x 65280 x 3: 64 bits hold them for every
        // triangle a stitch makes; only huge ones need 128.
        else if (std::abs(area) < (int64_t(1) << 40))
            FillTriangle<int64_t>(img, a, b, c, ax, ay, bx, by, cx, cy, area, keptMinX, keptMaxX, keptMinY, keptMaxY, record);
        else
            FillTriangle<__int128>(img, a, b, c, ax, ay, bx, by, cx, cy, area, keptMinX, keptMaxX, keptMinY, keptMaxY, record);
    }
    target.Changed();
    return true;
}

// ---- view -----------------------------------------------------------------

SurfaceView::SurfaceView(Surface* surface, QWidget* parent) : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    if (surface_) {
        if (surface_->view_) surface_->view_->surface_ = nullptr;
        surface_->view_ = this;
        Follow();
        setVisible(surface_->visible_);
        setEnabled(surface_->enabled_);
        setToolTip(ToQString(surface_->toolTip_));
        surface_->ApplyCursor();
    }
}

SurfaceView::~SurfaceView() {
    if (surface_ && surface_->view_ == this) surface_->view_ = nullptr;
}

void SurfaceView::changeEvent(QEvent* event) {
    // A picture looks the same enabled or not: switching costs no repaint
    // (the preview is switched off and on around every drawing).
    if (event->type() == QEvent::EnabledChange) return;
    QWidget::changeEvent(event);
}

QSize SurfaceView::sizeHint() const {
    return surface_ ? surface_->image_.size() : QSize(1, 1);
}

void SurfaceView::Follow() {
    if (!surface_) return;
    const int x = static_cast<int>(Surface::TwipsToPixelX(surface_->left_));
    const int y = static_cast<int>(Surface::TwipsToPixelY(surface_->top_));
    setGeometry(x, y, surface_->image_.width(), surface_->image_.height());
}

void SurfaceView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (!surface_) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // Redraw off and no drawing shown on purpose: the window keeps its pixels
    // (the view paints opaquely, so nothing is erased beneath it).
    if (!surface_->redrawOn_ && frozen_.isNull()) return;
    const QImage& shown = surface_->redrawOn_ ? surface_->image_ : frozen_;
    // Only what the picture does not cover takes the back colour.
    const QRegion uncovered = QRegion(rect()) - QRegion(0, 0, shown.width(), shown.height());
    for (const QRect& r : uncovered) p.fillRect(r, QColor(ColourToPixel(surface_->backColour_)));
    // In bands of a few dozen rows: the toolkit hands a taller copy to its
    // thread pool, whose wake-up costs more than copying a preview's rows.
    const QRect area = event->rect() & QRect(0, 0, shown.width(), shown.height());
    constexpr int BandRows = 64;
    for (int top = area.top(); top <= area.bottom(); top += BandRows) {
        const QRect band(area.left(), top, area.width(), std::min(BandRows, area.bottom() - top + 1));
        p.drawImage(band, shown, band);
    }
}

namespace {
int ButtonsOf(Qt::MouseButtons b) {
    int v = 0;
    if (b & Qt::LeftButton) v |= 1;
    if (b & Qt::RightButton) v |= 2;
    if (b & Qt::MiddleButton) v |= 4;
    return v;
}
int ShiftOf(Qt::KeyboardModifiers m) {
    int v = 0;
    if (m & Qt::ShiftModifier) v |= 1;
    if (m & Qt::ControlModifier) v |= 2;
    if (m & Qt::AltModifier) v |= 4;
    return v;
}
}  // namespace

void SurfaceView::mousePressEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseDown(ButtonsOf(e->button()), ShiftOf(e->modifiers()), static_cast<float>(p.x() * Screen.TwipsPerPixelX),
                   static_cast<float>(p.y() * Screen.TwipsPerPixelY));
}

void SurfaceView::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseMove(ButtonsOf(e->buttons()), ShiftOf(e->modifiers()), static_cast<float>(p.x() * Screen.TwipsPerPixelX),
                   static_cast<float>(p.y() * Screen.TwipsPerPixelY));
}

void SurfaceView::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    emit MouseUp(ButtonsOf(e->button()), ShiftOf(e->modifiers()), static_cast<float>(p.x() * Screen.TwipsPerPixelX),
                 static_cast<float>(p.y() * Screen.TwipsPerPixelY));
}

void SurfaceView::mouseDoubleClickEvent(QMouseEvent*) { emit DblClick(); }
