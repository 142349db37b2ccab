#pragma once
// The bytes of an update catalogue as the update folder holds it, for the
// catalogue tests and the fuzz seeds: little-endian fields, texts with a
// 16-bit length before them.
#include <cstdint>
#include <string>
#include <vector>

namespace catalogue {

inline void Put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, int64_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutText(std::string& out, const std::string& s) {
    Put16(out, static_cast<int>(s.size()));
    out += s;
}

// One catalogue entry: product, version, extra data, the two notes; the two
// texts the reader skips follow it.
struct Entry {
    int16_t Product = 10;
    int32_t Version = 10501;
    std::string Extra;  // the extra data, E bytes
    std::string Notes1, Notes2;
};

inline std::string EntryBytes(const Entry& e) {
    std::string out;
    Put16(out, e.Product);
    Put32(out, e.Version);
    Put16(out, static_cast<int>(e.Extra.size()));
    out += e.Extra;
    PutText(out, e.Notes1);
    PutText(out, e.Notes2);
    PutText(out, "skipped");
    PutText(out, "");
    return out;
}

inline std::string Catalogue(const std::vector<Entry>& entries) {
    std::string out;
    Put16(out, static_cast<int>(entries.size()));
    for (const Entry& e : entries) out += EntryBytes(e);
    return out;
}

}  // namespace catalogue
