/*
 * Keeps the shared window state and does the arithmetic for snapping, size conversion, centring
 * and fading. FadeTick picks FadeInStep or FadeOutStep by FadeState; each applies the alpha in
 * FadeLevel, then moves it by 15 for the next tick. FadeTick only continues a fade, so the first
 * step has to be called directly.
 */
#include "platform/window_services.h"

#include <cmath>

WindowServicesState WindowServices;

WindowPos SnapWindowPosition(const WindowPos& pos, const PixelRect& workArea) {
    WindowPos p = pos;
    auto snapAxis = [](int32_t& v, int32_t extent, int32_t lo, int32_t hi) {
        if (std::abs(v - lo) <= SnapDistance) {
            v = lo;
        } else if (std::abs(v + extent - hi) <= SnapDistance) {
            // With hi 1920 and extent 800, v 1115 puts the far edge at 1915, 5 short, so v becomes
            // 1120.
            v = hi - extent;
        }
        // Kept from crossing the screen's own left/top edge and the work area's far edge.
        if (v < 0) v = 0;
        if (v + extent > hi) v = hi - extent;
    };
    snapAxis(p.X, p.Cx, workArea.Left, workArea.Right);
    snapAxis(p.Y, p.Cy, workArea.Top, workArea.Bottom);
    return p;
}

int32_t TwipsToPixelsTrack(float twips, int twipsPerPixel) {
    // Rounding comes before the truncating division: 4814.6 twips at 15 per pixel give 4815 / 15 =
    // 321, not 320.
    const auto t = static_cast<int64_t>(std::nearbyint(twips));
    return static_cast<int32_t>(t / twipsPerPixel);
}

int32_t FadeInStep(QWidget* window, int16_t start) {
    WindowServicesState& w = WindowServices;
    if (start != 0) w.FadeLevel = start;
    w.FadeState = 1;
    SetWindowAlpha(window, w.FadeLevel);
    w.FadeLevel += 15;
    // Returns the next level while fading, then -1 once opaque, or 0 if opacity could not be set.
    if (w.FadeLevel < 256) return w.FadeLevel;
    w.FadeState = 0;
    return MakeOpaque(window) ? -1 : 0;
}

void FadeOutStep(QWidget* window) {
    WindowServicesState& w = WindowServices;
    // A finished fade-in leaves 256 or more, so fading out starts at 255 and last draws at 90.
    if (w.FadeLevel >= 256) {
        w.FadeLevel = 255;
    } else if (w.FadeLevel < 90) {
        w.FadeState = 0;
        return;
    }
    w.FadeState = 2;
    SetWindowAlpha(window, w.FadeLevel);
    w.FadeLevel -= 15;
}

void FadeTick(QWidget* window) {
    const WindowServicesState& w = WindowServices;
    if (w.FadeState == 1 && w.FadeLevel < 256) {
        FadeInStep(window, 0);
    } else if (w.FadeState == 2 && w.FadeLevel >= 90) {
        FadeOutStep(window);
    }
}

void CentredPlacement(const int32_t workArea[4], int32_t width, int32_t height, int32_t& left, int32_t& top) {
    left = workArea[0] + static_cast<int32_t>(std::nearbyint((workArea[2] - workArea[0] - width) / 2.0));
    top = workArea[1] + static_cast<int32_t>(std::nearbyint((workArea[3] - workArea[1] - height) / 2.0));
}
