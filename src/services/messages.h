#pragma once
// Small text services of the messages that other modules share.
#include <cstdint>
#include <string>

// "«s»" with guillemets (Windows-1252 bytes), else s in double quotes.
std::string QuoteText(const std::string& s, bool useGuillemets);
// 10500 gives "1.05.00": first digit, next two, last two.
std::string FormatVersion(int32_t version);
