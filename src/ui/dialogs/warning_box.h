#pragma once
// The program's own message box, as the message procedures use it.
class QWidget;

// Loads the box "Warning" from the message variables, shows it modally and
// unloads it; MsgResult then holds the button chosen.
void RunWarningBox();

// The box as the message procedures show it: the focus-follow entries it
// registers are dropped again afterwards, the form of ctl is repainted and
// ctl gets the focus and the pointer back.
void ShowWarningBoxFor(QWidget* ctl);

// Makes the message procedures show their boxes with ShowWarningBoxFor.
void InstallWarningBox();
