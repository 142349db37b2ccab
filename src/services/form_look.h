#pragma once
// The common look of every window and the small control helpers the windows
// share. A control carries its tag in the Qt property "tag": the number of its
// caption text as four hexadecimal digits, optionally "+" (the control takes
// the focus when the mouse passes over it) and "*" at the end (greyed look).
// The widget operations are in ui/dialogs/form_look_qt.h; the rules they
// follow are plain functions here.
#include <cstdint>
#include <string>

#include "services/bounded_array.h"
#include "platform/window_services.h"

class QWidget;

struct FormLookState {
    int32_t ThemeColour1 = 0x404000;  // text and line colour, 0x00BBGGRR
    int32_t ThemeColour2 = 0xFFC0C0;  // background colour
    // The controls that take the focus under the mouse, from index 1.
    BoundedArray<QWidget*> FocusWindows{0, 0};
    int16_t FocusWindowCount = 0;
    int16_t FocusWindowCountSaved = 0;
    // Where the program's own focus rectangle is drawn, and around which control.
    QWidget* FocusFrameForm = nullptr;
    QWidget* FocusFramePicture = nullptr;
    QWidget* FocusFrameControl = nullptr;
};
extern FormLookState FormLook;

constexpr const char* TagProperty = "tag";

// ---- rules ------------------------------------------------------------------

// The caption code of a tag: "+" removed, cut before the first "*", the rest
// read as a hexadecimal number (wrapped to 16 bits). False when nothing is
// left, so the caption stays as it is.
bool TagCaptionCode(const std::string& tag, int16_t& code);
// The tag with its first "*" and everything after it cut off, and "*"
// appended when the look is not normal.
std::string MarkedTag(const std::string& tag, bool normal);
// The first visible row a list should show so that the selection keeps a
// neighbour in view; -1 when it stays. s selected row, t first visible row,
// rows visible rows, count entries.
int NewTopRow(int s, int t, int rows, int count);
// The focus rectangle (pixels, right and bottom exclusive) 2 pixels outside a
// control given in twips.
PixelRect FocusFrameRect(float leftTw, float topTw, float widthTw, float heightTw);
// (caption height in pixels - 18) in twips.
float ExtraCaptionHeightFor(int captionPixels);

// 0x00BBGGRR colours for Qt.
uint32_t QtRgbOf(int32_t colour);
