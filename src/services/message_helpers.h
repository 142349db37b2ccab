#pragma once
// The message variables and the small services the messages share with the
// settings file, the update check and the file writers: quoting, version
// texts and the progress tick of a running writer.
#include <cstdint>
#include <string>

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

// The program's own version.
constexpr int32_t ProgramVersion = 10500;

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
