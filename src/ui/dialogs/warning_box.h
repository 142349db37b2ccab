#pragma once
// The program's own message box, as the message procedures use it.

// Loads the box "Warning" from the message variables, shows it modally and
// unloads it; MsgResult then holds the button chosen.
void RunWarningBox();
