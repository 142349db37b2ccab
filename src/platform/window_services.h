#pragma once
// The main window's frame: fading in and out, the minimum and maximum size,
// snapping to the work area's edges while it moves, and the work area in twips.
// The fade and snapping rules are plain logic here; the window operations they
// drive are in platform/window_platform.cpp.
#include <cstdint>

class QWidget;

struct WindowServicesState {
    int32_t FadeLevel = 0;  // alpha of the next fade step; 256 or more: the fade-in is over
    int16_t FadeState = 0;  // 0 none, 1 fading in, 2 fading out
    float MinTrackWidth = 0;   // twips
    float MinTrackHeight = 0;  // twips
    bool WindowProcInstalled = false;  // the move and size rules are active
    bool WindowProcEverInstalled = false;
    QWidget* MainWindow = nullptr;  // set by the main window at load
};
extern WindowServicesState WindowServices;

struct PixelRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const PixelRect&) const = default;
};

struct WindowPos {
    int32_t X = 0, Y = 0, Cx = 0, Cy = 0;  // pixels
    bool operator==(const WindowPos&) const = default;
};

// Distance in pixels within which an edge snaps to the work area's edge.
constexpr int SnapDistance = 8;

// The position a window moving to pos takes: an edge within 8 pixels of the
// work area's edge snaps to it (left before right, top before bottom); then the
// window is kept from crossing the screen's left and top edges (0) and the work
// area's right and bottom edges. The size never changes.
WindowPos SnapWindowPosition(const WindowPos& pos, const PixelRect& workArea);

// Minimum track size in pixels from a size in twips (integer division of
// rounded values).
int32_t TwipsToPixelsTrack(float twips, int twipsPerPixel);

// The default placement of a window of width x height twips, centred on the
// work area (left, top, right, bottom in twips), rounded to whole twips.
void CentredPlacement(const int32_t workArea[4], int32_t width, int32_t height, int32_t& left, int32_t& top);

// True when the windows can be made translucent; asked once and kept.
bool LayeredWindowsSupported();
// The window itself when its parent is hidden (or absent), else the nearest
// ancestor whose own parent is hidden.
QWidget* TopVisibleAncestor(QWidget* window);
// Gives the top visible window of window the alpha 0-255.
bool SetWindowAlpha(QWidget* window, int alpha);
// Full opacity again.
bool MakeOpaque(QWidget* window);

// One fade-in step; start other than 0 becomes FadeLevel first.
int32_t FadeInStep(QWidget* window, int16_t start);
// One fade-out step.
void FadeOutStep(QWidget* window);
// The step of the current fade; called on every timer tick.
void FadeTick(QWidget* window);

// First call: keeps the window between its minimum size (twips) and the screen
// size and makes it snap to the work area while it moves. Later calls take
// those rules off again (the sizes are then ignored) and never put them back.
void SubclassWindow(QWidget* window, float minWidth, float minHeight);

// The desktop work area (primary screen without panels) in twips:
// left, top, right, bottom.
void GetWorkAreaTwips(int32_t rect[4]);
// The primary screen's size in twips.
void GetScreenSizeTwips(int32_t& width, int32_t& height);

// The main window's state for the settings file: whether it is maximised and
// its normal (not maximised, not minimised) rectangle in twips. False when no
// main window is registered.
bool GetMainWindowPlacement(bool& maximized, int32_t rect[4]);
