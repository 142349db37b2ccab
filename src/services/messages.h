#pragma once
// Everything the program tells the user in a box goes through ShowInfoMessage
// (questions, two buttons) and ShowErrorMessage (errors and notices, one
// button; code 1 the About box). Both fill the message variables from the
// language table, show the message box modally and leave the button chosen in
// MsgResult.
#include <cstdint>
#include <functional>
#include <string>

#include "services/message_helpers.h"

class QWidget;

// The values of the About box.
extern const char* const MakerWebAddress;
extern const char* const MakerMailAddress;

// Code 0: the update offer; 99: MsgCustomText. Returns MsgResult.
int16_t ShowInfoMessage(int16_t code, QWidget* ctl);
// Codes 99 (MsgCustomText), -97 (setup download failed), -96 (no newer
// version), -35 (setup fails its digest test), 1 (About).
void ShowErrorMessage(int16_t code, QWidget* ctl);

// The About text of code 1.
std::string AboutText();
// The notes block of the update offer for the language code ("en", "fr", ...).
std::string UpdateNotesBlock(const std::string& languageCode);

// How the message procedures show their box. The window installs the
// program's own box at start (ui/dialogs/warning_box.h); ctl is the control
// that gets the focus back, or null. Without a box a question counts as
// closed without an answer: its second button.
extern std::function<void(QWidget* ctl)> MessageBoxHook;
