#pragma once
// The product family's own pattern file ".vav": the title "Orvantelle VAV",
// the pattern header, the exported colours and the machine stitch list as it
// stands after the hand-off for the pattern file (moved into the pattern's
// frame, y downwards as in the design).
#include <cstdint>
#include <string>

constexpr int32_t PatternFileVersion = 10700;

// Writes path as a pattern file of the stitch-list kind; mode 2 is the only
// mode there is, anything else writes nothing (false). False too when the
// file could not be written; the previous file of that name then stays as it was.
[[nodiscard]] bool WritePatternFile(const std::string& path, int16_t mode);
