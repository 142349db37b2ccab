#pragma once
// Reading and patching the big-endian fields of a font file's tables, for
// tests that make copies of a font with other styles or encodings.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fonttable {

inline uint16_t Get16(const std::string& d, size_t at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(d[at]) << 8) | static_cast<uint8_t>(d[at + 1]));
}
inline void Put16(std::string& d, size_t at, uint16_t v) {
    d[at] = static_cast<char>(v >> 8);
    d[at + 1] = static_cast<char>(v & 0xFF);
}
inline uint32_t Get32(const std::string& d, size_t at) { return (uint32_t{Get16(d, at)} << 16) | Get16(d, at + 2); }

}  // namespace fonttable
