#pragma once
// The mouse pointer as the desktop keeps it: a display counter for the cursor
// (shown while it is 0 or more) and the control under the pointer.
class QWidget;

// Raises (show) or lowers the cursor's display counter by one and returns the
// new count. The cursor is blanked over the whole program while the count is
// below 0.
int ShowCursor(bool show);
// The current display counter.
int CursorDisplayCount();
// The program's control under the mouse pointer; none over other programs or
// the desktop.
QWidget* WindowUnderPointer();
// Hourglass (on) or the default pointer over the active window.
void SetBusyPointer(bool on);
