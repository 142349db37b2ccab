#pragma once
// A small DST reader of our own for the tests: it turns the records of a
// file back into moves, independently of the writer's code table.
#include <cstdint>
#include <string>
#include <vector>

namespace dsttest {

struct DecodedRecord {
    int dx = 0;
    int dy = 0;  // DST's own y: positive is north
    bool jump = false;
    bool colourChange = false;
};

struct DecodedFile {
    std::string header;  // the 512 header bytes
    std::vector<DecodedRecord> records;
    bool ended = false;  // an end record 00 00 F3 followed by 1A closed the file
};

inline DecodedFile DecodeDst(const std::string& bytes) {
    DecodedFile out;
    if (bytes.size() < 512) return out;
    out.header = bytes.substr(0, 512);
    size_t pos = 512;
    while (pos + 3 <= bytes.size()) {
        const auto b1 = static_cast<uint8_t>(bytes[pos]);
        const auto b2 = static_cast<uint8_t>(bytes[pos + 1]);
        const auto b3 = static_cast<uint8_t>(bytes[pos + 2]);
        pos += 3;
        if (b3 == 0xF3) {
            out.ended = pos < bytes.size() && static_cast<uint8_t>(bytes[pos]) == 0x1A && pos + 1 == bytes.size();
            break;
        }
        auto bit = [](uint8_t b, int n) { return (b >> n) & 1; };
        DecodedRecord r;
        r.dx = bit(b1, 0) - bit(b1, 1) + 9 * (bit(b1, 2) - bit(b1, 3)) + 3 * (bit(b2, 0) - bit(b2, 1)) +
               27 * (bit(b2, 2) - bit(b2, 3)) + 81 * (bit(b3, 2) - bit(b3, 3));
        r.dy = bit(b1, 7) - bit(b1, 6) + 9 * (bit(b1, 5) - bit(b1, 4)) + 3 * (bit(b2, 7) - bit(b2, 6)) +
               27 * (bit(b2, 5) - bit(b2, 4)) + 81 * (bit(b3, 5) - bit(b3, 4));
        r.jump = bit(b3, 7);
        r.colourChange = bit(b3, 7) && bit(b3, 6);
        out.records.push_back(r);
    }
    return out;
}

// The value of a header field such as "ST:" (the text up to its CR).
inline std::string HeaderField(const std::string& header, const std::string& key) {
    const size_t at = header.find(key);
    if (at == std::string::npos) return "";
    const size_t end = header.find('\r', at);
    return header.substr(at + key.size(), end - at - key.size());
}

}  // namespace dsttest
