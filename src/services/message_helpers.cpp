// Small services the messages share with the settings file, the update check
// and the file writers.
#include "services/message_helpers.h"

#include "platform/event_pump.h"

#include <chrono>

MessageState Messages;

std::string QuoteText(const std::string& s, bool useGuillemets) {
    if (useGuillemets) return "\xAB" + s + "\xBB";  // « » in Windows-1252
    return "\"" + s + "\"";
}

std::string FormatVersion(int32_t version) {
    const std::string d = std::to_string(version);
    if (d.size() < 3) return d;  // not a version number; nothing sensible to split
    return d.substr(0, 1) + "." + d.substr(1, 2) + "." + d.substr(d.size() - 2);
}

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ProgressTick(int16_t stage, const std::string& text) {
    const double now = MonotonicSeconds();
    if (now - Messages.ProgressTimer >= 0.5) {
        ShowExportProgress(stage, text);
        Messages.ProgressTimer = now;
    }
}

void ShowExportProgress(int16_t stage, const std::string& text) { PumpMessages(); }
