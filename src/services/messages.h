#pragma once
// Everything the program tells the user in a box goes through ShowInfoMessage
// (questions, two buttons) and ShowErrorMessage (errors and notices, one
// button; code 1 the About box). Both fill the message variables from the
// language table, show the message box modally and leave the button chosen in
// MsgResult.
#include <cstdint>
#include <string>

class QWidget;

struct MessageState {
    std::string MsgTitle;
    std::string MsgText;        // lines separated by line feeds
    int16_t MsgAlignment = 2;   // 0 left, 2 centred
    int16_t MsgIconKind = 0;    // bit 1: the program's picture; bit 2: About layout
    // Before the box: -1 two buttons, 0 one. After it: -1 first button,
    // 0 second button (also a question closed without a button), -2 Help,
    // -3 Check for updates.
    int16_t MsgResult = 0;
    // Set before a question, cleared after it. MsgCloseCancels: a question
    // whose second button throws something away; closed without a button it
    // answers MsgNoAnswer, so that the caller can call its command off.
    // MsgDefaultSecond: the second button is the one Return presses and the
    // pointer starts on (for a question whose first button destroys).
    bool MsgCloseCancels = false;
    bool MsgDefaultSecond = false;
    std::string MsgCustomText;  // shown by code 99
    double ProgressTimer = 0;   // seconds on the monotonic clock of the last progress refresh
    uint32_t ProgressRecords = 0;  // records ticked by RecordProgressTick
};
extern MessageState Messages;

// MsgResult of a question with MsgCloseCancels closed without a button.
constexpr int16_t MsgNoAnswer = 1;

// The program's own version and the values of its About box.
constexpr int32_t ProgramVersion = 10500;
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

// "«s»" with guillemets (Windows-1252 bytes), else s in double quotes.
std::string QuoteText(const std::string& s, bool useGuillemets);
// 10500 gives "1.05.00": first digit, next two, last two.
std::string FormatVersion(int32_t version);

// Lets the window process its events at most every half second while a file
// writer runs. Uses a monotonic clock, so it keeps working past midnight.
void ProgressTick(int16_t stage, const std::string& text);
// ProgressTick for a caller that ticks after every record of a long file:
// the clock is read once every 128 ticks, so the ticks cost next to nothing
// (inline, so the count is all that runs between those).
inline void RecordProgressTick(int16_t stage, const std::string& text) {
    if (++Messages.ProgressRecords % 128 == 0) ProgressTick(stage, text);
}
void ShowExportProgress(int16_t stage, const std::string& text);
// Seconds on the monotonic clock.
double MonotonicSeconds();
