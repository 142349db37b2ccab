#pragma once
// The form look over Qt Widgets: the operations that dress the windows by the
// rules and the state of services/form_look.h.
#include <cstdint>
#include <string>

#include "services/form_look.h"

class QObject;
class QWidget;
class QAbstractItemView;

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
// Makes window a dialog as the desktop shows one: the dialog window type, a
// title bar with a close button and no minimise or maximise button.
void MakeDialogWindow(QWidget* window);
