#pragma once
// What the preview answers to the mouse: the hover frame, the stitch-count
// tooltip or the idle hint, the magnifier and the ruler marks or crosshair.
// The rules are plain functions here; the handlers are MainWindow members
// (Prv_MouseMove, LeavePreview, imSize_MouseMove).
#include <QRect>
#include <cstdint>
#include <string>

struct EngineState;

constexpr int16_t HintCycleTicks = 1000;   // a move with the clock at 0 restarts it
constexpr int16_t HintShownAbove = 700;    // the hint shows during the first 300 ticks
constexpr float RulerMarkLength = 450;     // twips: the thickness of the ruler bands
constexpr float GlassCursorHalf = 75;      // half the marker square in the magnifier

// The preview's tooltip for the record under the pointer (HoverObject), or
// outside the design box the idle hint while the clock is above 700; padded.
std::string PreviewToolTip(const EngineState& design, bool inside, int hintCountdown);

// Whether the magnifier shows for the mode in flags (bits 0-1).
bool MagnifierShown(int magGlassFlags, int hoverObject, bool inside);

// Where the magnified picture and its marker go for the pointer at (x, y)
// twips of the preview, in a frame of frameWidth x frameHeight twips.
struct MagnifierPlace {
    int Power = 2;
    float GlassLeft = 0;
    float GlassTop = 0;
    float CursorLeft = 0;
    float CursorTop = 0;
};
MagnifierPlace MagnifierPlaceFor(int magGlassFlags, float x, float y, float frameWidth, float frameHeight);

// The pixels of a glassWidth x glassHeight picture that a frame of frameWidth x
// frameHeight pixels shows with the picture's top-left corner at (glassX, glassY)
// pixels of the frame (an empty rectangle when it shows none).
QRect MagnifierShownArea(int glassX, int glassY, int frameWidth, int frameHeight, int glassWidth, int glassHeight);
// What a drawing of the magnifier for a moving pointer covers: the shown area
// widened by half the frame each way, within the picture, so that the pointer
// moves a little before the picture needs drawing again.
QRect MagnifierDrawArea(int glassX, int glassY, int frameWidth, int frameHeight, int glassWidth, int glassHeight);
// Whether a drawing of the area drawn holds every pixel of shown (an empty
// shown needs none).
bool MagnifierCovers(const QRect& drawn, const QRect& shown);

// The toolbar zone (0-4, left to right) under x of a picture width twips wide.
int ToolbarZone(float x, float width);

// Hides (false) or shows (true) the mouse cursor whatever the display counter
// was before, and keeps Main.CursorHidden.
void ShowMouseCursor(bool show);
