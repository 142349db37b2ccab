#include "services/messages.h"

std::string QuoteText(const std::string& s, bool useGuillemets) {
    if (useGuillemets) return "\xAB" + s + "\xBB";  // « » in Windows-1252
    return "\"" + s + "\"";
}

std::string FormatVersion(int32_t version) {
    const std::string d = std::to_string(version);
    if (d.size() < 3) return d;  // not a version number; nothing sensible to split
    return d.substr(0, 1) + "." + d.substr(1, 2) + "." + d.substr(d.size() - 2);
}
