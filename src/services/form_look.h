#pragma once
// The common look of every window and the small control helpers the windows
// share. A control carries its tag in the Qt property "tag": the number of its
// caption text as four hexadecimal digits, optionally "+" (the control takes
// the focus when the mouse passes over it) and "*" at the end (greyed look).
// The widget operations are in platform/form_look_qt.cpp; the rules they
// follow are plain functions here.
#include <cstdint>
#include <string>

#include "services/bounded_array.h"
#include "services/window_services.h"

class QObject;
class QWidget;
class QAbstractItemView;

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

// ---- operations on the windows ----------------------------------------------

std::string ControlTag(const QObject* control);
void SetControlTag(QObject* control, const std::string& tag);

// Colours, captions and focus-follow registration of every control of window
// (menu entries included), in the window's own order; a property a control
// lacks is skipped for that control.
void ApplyFormLook(QWidget* window);

int32_t ThemeBackColour();
int32_t ThemeForeColour();
// The system's colour for grey (disabled) text.
int32_t ThemeGreyColour();

bool IsTagMarked(const QObject* control);
// normal: the theme's text colour and no "*"; otherwise grey and one "*".
void SetTagMark(QObject* control, bool normal);

// Focus on the control and the mouse pointer onto it; x and y in twips
// within the control, -1 for its middle.
void PointAtControl(QWidget* control, float x, float y);
// Scrolls the list by one row when its selection sits on the first or last
// visible row; rowHeight in twips.
void KeepListSelectionVisible(QAbstractItemView* list, float rowHeight);
// Hourglass (on) or the default pointer over the active window.
void SetBusyPointer(bool on);
// Switches a control's redrawing off or on; lets pending events run.
void SetRedraw(QWidget* control, bool on);
// Client size plus one, in pixels or (inTwips) in twips.
int32_t ClientWidth(QWidget* window, bool inTwips);
int32_t ClientHeight(QWidget* window, bool inTwips);
// The dotted focus rectangle around a control that draws none of its own, on
// FocusFrameForm when set, else on FocusFramePicture.
void DrawFocusFrame(QWidget* control);
void EraseFocusFrame(QWidget* control = nullptr);
// How much taller (twips) the caption bar is than 18 pixels.
float ExtraCaptionHeight();
// Rounded corners (20-pixel ellipses) for the window's current size.
void RoundWindowCorners(QWidget* window);

// 0x00BBGGRR colours for Qt.
uint32_t QtRgbOf(int32_t colour);
