#pragma once
// Readers of the exported formats for the tests, written from the formats'
// public descriptions as other embroidery programs read them, not from our
// writers: each turns a file back into absolute stitches, jumps and colour
// changes in millimetres, in the file's own frame with +y to the north.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace decoders {

enum class EventKind { Stitch, Jump, ColourChange };

struct Event {
    EventKind Kind = EventKind::Stitch;
    double X = 0, Y = 0;  // the needle's position after the event, mm
};

struct Decoded {
    std::vector<Event> Events;
    bool Ended = false;  // the format's end code closed the data
    std::string Error;   // empty when the file read cleanly
    std::map<std::string, std::string> Fields;  // header fields by name, as text
    std::vector<int32_t> Colours;               // thread colours the file names, 0x00BBGGRR
};

namespace detail {

inline uint8_t U8(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }
inline int8_t S8(const std::string& b, size_t at) { return static_cast<int8_t>(b[at]); }
inline int32_t S32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | U8(b, at + static_cast<size_t>(k));
    return static_cast<int32_t>(v);
}
inline int32_t S24(const std::string& b, size_t at) {
    uint32_t v = U8(b, at) | (U8(b, at + 1) << 8) | (U8(b, at + 2) << 16);
    if (v & 0x800000) v |= 0xFF000000u;
    return static_cast<int32_t>(v);
}
inline int16_t S16(const std::string& b, size_t at) {
    return static_cast<int16_t>(U8(b, at) | (U8(b, at + 1) << 8));
}

// False, with the error noted, when the file cannot hold a header of n bytes.
inline bool HasHeader(Decoded& out, const std::string& b, size_t n) {
    if (b.size() >= n) return true;
    out.Error = "shorter than the header";
    return false;
}

// A stream of relative moves in 0.1 mm, +y north.
struct Pen {
    Decoded& out;
    int32_t x = 0, y = 0;
    void Move(EventKind kind, int dx, int dy) {
        x += dx;
        y += dy;
        out.Events.push_back({kind, x * 0.1, y * 0.1});
    }
    void ColourChange() { out.Events.push_back({EventKind::ColourChange, x * 0.1, y * 0.1}); }
};

}  // namespace detail

// Tajima DST: a 512-byte header of "KEY:value" fields ended by CR, then
// three-byte records in balanced ternary. Byte 3 bit 7 marks a jump, bits 7
// and 6 together a colour change; 00 00 F3 ends the design.
inline Decoded DecodeDst(const std::string& b) {
    Decoded out;
    if (!detail::HasHeader(out, b, 512)) return out;
    const std::string header = b.substr(0, 512);
    for (size_t at = 0; at < header.size();) {
        const size_t cr = header.find('\r', at);
        if (cr == std::string::npos || header[at] == '\x1A') break;
        const std::string line = header.substr(at, cr - at);
        if (line.size() >= 3 && line[2] == ':') out.Fields[line.substr(0, 2)] = line.substr(3);
        at = cr + 1;
    }
    detail::Pen pen{out};
    size_t at = 512;
    for (; at + 3 <= b.size(); at += 3) {
        const uint8_t b1 = detail::U8(b, at), b2 = detail::U8(b, at + 1), b3 = detail::U8(b, at + 2);
        if (b3 == 0xF3) {
            out.Ended = true;
            break;
        }
        auto bit = [](uint8_t v, int n) { return (v >> n) & 1; };
        const int dx = bit(b1, 0) - bit(b1, 1) + 9 * (bit(b1, 2) - bit(b1, 3)) + 3 * (bit(b2, 0) - bit(b2, 1)) +
                       27 * (bit(b2, 2) - bit(b2, 3)) + 81 * (bit(b3, 2) - bit(b3, 3));
        const int dy = bit(b1, 7) - bit(b1, 6) + 9 * (bit(b1, 5) - bit(b1, 4)) + 3 * (bit(b2, 7) - bit(b2, 6)) +
                       27 * (bit(b2, 5) - bit(b2, 4)) + 81 * (bit(b3, 5) - bit(b3, 4));
        if ((b3 & 0xC0) == 0xC0) {
            pen.ColourChange();
            if (dx != 0 || dy != 0) pen.Move(EventKind::Jump, dx, dy);
        } else {
            pen.Move((b3 & 0x80) ? EventKind::Jump : EventKind::Stitch, dx, dy);
        }
    }
    if (!out.Ended) out.Error = "no end record";
    return out;
}

// Melco EXP: two signed bytes per stitch, +y north. The byte 80 starts a
// control pair: 80 01 colour change, 80 04 jump, 80 80 trim, each followed by
// a move of two signed bytes; the common readers sew anything else (80 02
// among it) as a stitch.
inline Decoded DecodeExp(const std::string& b) {
    Decoded out;
    detail::Pen pen{out};
    size_t at = 0;
    while (at + 2 <= b.size()) {
        if (detail::U8(b, at) != 0x80) {
            pen.Move(EventKind::Stitch, detail::S8(b, at), detail::S8(b, at + 1));
            at += 2;
            continue;
        }
        const uint8_t control = detail::U8(b, at + 1);
        if (at + 4 > b.size()) {
            out.Error = "control pair without its move";
            break;
        }
        const int dx = detail::S8(b, at + 2), dy = detail::S8(b, at + 3);
        at += 4;
        if (control == 0x01) {
            pen.ColourChange();
            if (dx != 0 || dy != 0) pen.Move(EventKind::Jump, dx, dy);
        } else if (control == 0x04 || control == 0x80) {
            pen.Move(EventKind::Jump, dx, dy);
        } else {
            pen.Move(EventKind::Stitch, dx, dy);
        }
    }
    out.Ended = at == b.size();
    return out;
}

// Pfaff KSM: a 512-byte header, then triples of the magnitudes of dy and dx
// and a control byte: 80 with 40 for a negative x and 20 for a negative y.
// Triples 00 00 xx with a code in the low bits of xx are controls: 87 start,
// 97 and 9B 9C (colour change) open a run of jumps that 99 closes, 88 ends.
inline Decoded DecodeKsm(const std::string& b) {
    Decoded out;
    if (!detail::HasHeader(out, b, 512)) return out;
    detail::Pen pen{out};
    bool jumps = false;
    for (size_t at = 512; at + 3 <= b.size(); at += 3) {
        const uint8_t c = detail::U8(b, at + 2);
        if ((c & 0x1F) != 0) {
            switch (c) {
            case 0x87: case 0x97: case 0x9C: jumps = true; break;
            case 0x9B: pen.ColourChange(); break;
            case 0x99: jumps = false; break;
            case 0x88: out.Ended = true; break;
            default: out.Error = "unknown control"; break;
            }
            if (out.Ended || !out.Error.empty()) break;
            continue;
        }
        const int dy = detail::U8(b, at) * ((c & 0x20) ? -1 : 1);
        const int dx = detail::U8(b, at + 1) * ((c & 0x40) ? -1 : 1);
        pen.Move(jumps ? EventKind::Jump : EventKind::Stitch, dx, dy);
    }
    if (!out.Ended && out.Error.empty()) out.Error = "no end code";
    return out;
}

// Toyota 10o: triples of a control byte and the magnitudes of dy and dx. A
// control byte 80 moves, with 10 for a jump, 20 for a negative x and 40 for a
// negative y; 8A starts the design, 85 changes the colour, 81 opens the
// bracket of a jump that 80 00 00 right after it closes, 87 ends.
inline Decoded Decode10o(const std::string& b) {
    Decoded out;
    detail::Pen pen{out};
    bool afterJump = false;
    for (size_t at = 0; at + 3 <= b.size(); at += 3) {
        const uint8_t c = detail::U8(b, at);
        const int dy = detail::U8(b, at + 1), dx = detail::U8(b, at + 2);
        if ((c & 0x0F) != 0) {
            if (c == 0x87) {
                out.Ended = true;
                break;
            }
            if (c == 0x85) pen.ColourChange();
            else if (c != 0x8A && c != 0x81) {
                out.Error = "unknown control";
                break;
            }
            continue;
        }
        if (c == 0x80 && dx == 0 && dy == 0 && afterJump) {  // the bracket's close
            afterJump = false;
            continue;
        }
        const bool jump = (c & 0x10) != 0;
        pen.Move(jump ? EventKind::Jump : EventKind::Stitch, (c & 0x20) ? -dx : dx, (c & 0x40) ? -dy : dy);
        afterJump = jump;
    }
    if (!out.Ended && out.Error.empty()) out.Error = "no end code";
    return out;
}

// Janome JEF: a header (offset of the stitch data, colour count, point count,
// hoop code, the design's left, top, right and bottom reach, the edge
// distances to four hoops, a thread number per colour), then two-byte units:
// a stitch is dx, dy as signed bytes (+y north); 80 starts a control of four
// bytes: 80 01 x y colour change, 80 02 x y jump, 80 10 the end.
inline Decoded DecodeJef(const std::string& b) {
    Decoded out;
    if (!detail::HasHeader(out, b, 116)) return out;
    const int32_t data = detail::S32(b, 0);
    const int32_t colours = detail::S32(b, 24);
    out.Fields["colours"] = std::to_string(colours);
    out.Fields["points"] = std::to_string(detail::S32(b, 28));
    out.Fields["hoop"] = std::to_string(detail::S32(b, 32));
    const char* reach[4] = {"left", "top", "right", "bottom"};
    for (int k = 0; k < 4; ++k) out.Fields[reach[k]] = std::to_string(detail::S32(b, 36 + 4 * static_cast<size_t>(k)));
    for (int k = 0; k < 16; ++k)
        out.Fields["edge" + std::to_string(k)] = std::to_string(detail::S32(b, 52 + 4 * static_cast<size_t>(k)));
    if (colours < 0 || data < 116 + 8 * colours || static_cast<size_t>(data) > b.size()) {
        out.Error = "stitch data outside the file";
        return out;
    }
    for (int32_t k = 0; k < colours; ++k) out.Colours.push_back(detail::S32(b, 116 + 4 * static_cast<size_t>(k)));
    detail::Pen pen{out};
    int32_t units = 0;
    size_t at = static_cast<size_t>(data);
    while (at + 2 <= b.size()) {
        if (detail::U8(b, at) != 0x80) {
            pen.Move(EventKind::Stitch, detail::S8(b, at), detail::S8(b, at + 1));
            at += 2;
            ++units;
            continue;
        }
        const uint8_t control = detail::U8(b, at + 1);
        if (control == 0x10) {
            out.Ended = true;
            ++units;
            at += 2;
            break;
        }
        if (at + 4 > b.size()) {
            out.Error = "control without its two bytes";
            break;
        }
        const int dx = detail::S8(b, at + 2), dy = detail::S8(b, at + 3);
        at += 4;
        units += 2;
        if (control == 0x01) pen.ColourChange();
        else if (control == 0x02) pen.Move(EventKind::Jump, dx, dy);
        else {
            out.Error = "unknown control";
            break;
        }
    }
    out.Fields["units"] = std::to_string(units);
    if (!out.Ended && out.Error.empty()) out.Error = "no end code";
    else if (at != b.size() && out.Error.empty()) out.Error = "bytes after the end code";
    return out;
}

// Pfaff PCS: version byte, hoop byte, the number of colour slots and their
// colours (four bytes each: red, green, blue, 0), the number of records, then
// nine-byte records of absolute positions in 1/6 mm: a fraction byte and a
// 24-bit x, a fraction byte and a 24-bit y (+y north), a flag byte: 01 a
// colour record (the next thread), 04 a jump, 00 a stitch.
inline Decoded DecodePcs(const std::string& b) {
    Decoded out;
    if (!detail::HasHeader(out, b, 4)) return out;
    const int slotCount = detail::S16(b, 2);
    const size_t countAt = 4 + 4 * static_cast<size_t>(slotCount);
    if (slotCount < 0 || countAt + 2 > b.size()) {
        out.Error = "colours outside the file";
        return out;
    }
    for (int k = 0; k < slotCount; ++k) out.Colours.push_back(detail::S32(b, 4 + 4 * static_cast<size_t>(k)));
    const auto records = static_cast<uint16_t>(detail::S16(b, countAt));
    out.Fields["records"] = std::to_string(records);
    bool colourSet = false;
    size_t at = countAt + 2;
    int stitchRecords = 0;
    for (; at + 9 <= b.size() && stitchRecords < records; at += 9) {
        const double x = detail::S24(b, at + 1) / 6.0, y = detail::S24(b, at + 5) / 6.0;
        const uint8_t flag = detail::U8(b, at + 8);
        if (flag & 0x01) {
            // The first colour record names the starting thread; each later one changes it.
            if (colourSet) out.Events.push_back({EventKind::ColourChange, out.Events.empty() ? 0 : out.Events.back().X,
                                                 out.Events.empty() ? 0 : out.Events.back().Y});
            colourSet = true;
            continue;
        }
        out.Events.push_back({(flag & 0x04) ? EventKind::Jump : EventKind::Stitch, x, y});
        ++stitchRecords;
    }
    out.Ended = stitchRecords == records;
    if (!out.Ended) out.Error = "fewer records than the header counts";
    return out;
}

// A DXF number: "." as separator whatever the locale; NaN when it is none.
inline double Number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    return ec == std::errc() && ptr == end ? v : std::nan("");
}

// AutoCAD DXF: pairs of a group code line and a value line. The stitches are
// the LINE entities (layer 8, start 10/20, end 11/21); a line that starts
// away from where the last one ended is reached by a jump, and a change of
// layer is a change of thread. The header's $EXTMIN and $EXTMAX and the
// order and names of the tables are kept as fields.
inline Decoded DecodeDxf(const std::string& text) {
    Decoded out;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    if (lines.size() % 2 != 0) out.Error = "a group code without its value";
    auto trim = [](std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    for (size_t i = 0; i + 1 < lines.size(); i += 2) pairs.emplace_back(trim(lines[i]), lines[i + 1]);

    std::string section, table, variable, tableOrder, layers;
    double lastX = 0, lastY = 0;
    bool anyLine = false;
    std::string lastLayer;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const auto& [code, value] = pairs[i];
        if (code == "0" && value == "SECTION" && i + 1 < pairs.size()) section = pairs[i + 1].second;
        if (code == "0" && value == "TABLE" && i + 1 < pairs.size()) tableOrder += pairs[i + 1].second + " ";
        if (code == "0" && value == "EOF") out.Ended = true;
        if (section == "HEADER" && code == "9") variable = value;
        if (section == "HEADER" && (code == "10" || code == "20"))
            out.Fields[variable + (code == "10" ? ".x" : ".y")] = value;
        if (section == "TABLES" && code == "0" && value == "LAYER" && i + 1 < pairs.size())
            layers += pairs[i + 1].second + "|";
        if (section == "ENTITIES" && code == "0" && value == "LINE") {
            std::map<std::string, std::string> g;
            for (size_t j = i + 1; j < pairs.size() && pairs[j].first != "0"; ++j) g[pairs[j].first] = pairs[j].second;
            const double x1 = Number(g["10"]), y1 = Number(g["20"]);
            const double x2 = Number(g["11"]), y2 = Number(g["21"]);
            if (anyLine && g["8"] != lastLayer) out.Events.push_back({EventKind::ColourChange, lastX, lastY});
            if (!anyLine || std::fabs(x1 - lastX) > 1e-9 || std::fabs(y1 - lastY) > 1e-9)
                out.Events.push_back({EventKind::Jump, x1, y1});
            out.Events.push_back({EventKind::Stitch, x2, y2});
            lastX = x2;
            lastY = y2;
            lastLayer = g["8"];
            anyLine = true;
            out.Fields["layers used"] += g["8"] + "|";
        }
    }
    out.Fields["tables"] = tableOrder;
    out.Fields["layers"] = layers;
    if (!out.Ended && out.Error.empty()) out.Error = "no EOF";
    return out;
}

// The family's VAV pattern file: "Orvantelle VAV", the version, the pattern
// header (sizes in 0.1 mm, the colour count, the kind, the record count),
// ten texts, the colour records, then six-byte records of absolute positions
// in 0.05 mm in the pattern's frame (y downwards, as on its grid), a colour
// byte and a flag byte (0, 4, 5 sewn; 1, 2, 3 moved). Returned with +y north
// like every other reader: y negated.
inline Decoded DecodeVav(const std::string& b) {
    Decoded out;
    size_t at = 0;
    auto need = [&](size_t n) {
        if (at + n > b.size()) {
            if (out.Error.empty()) out.Error = "cut short";
            return false;
        }
        return true;
    };
    auto text = [&](int prefix) {
        if (!need(static_cast<size_t>(prefix))) return std::string();
        const int32_t n = prefix == 4 ? detail::S32(b, at) : detail::S16(b, at);
        at += static_cast<size_t>(prefix);
        if (n < 0 || !need(static_cast<size_t>(n))) return std::string();
        std::string s = b.substr(at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return s;
    };
    if (!need(14) || b.substr(0, 14) != "Orvantelle VAV") {
        out.Error = "not a pattern file";
        return out;
    }
    at = 14;
    if (!need(4 + 6)) return out;
    out.Fields["version"] = std::to_string(detail::S32(b, at));
    at += 4 + 6;
    text(4);
    at += 2;
    text(4);
    if (!need(4 + 8 + 12 + 8)) return out;
    at += 4 + 8;
    out.Fields["width"] = std::to_string(detail::S16(b, at));
    out.Fields["height"] = std::to_string(detail::S16(b, at + 2));
    const int colours = detail::S16(b, at + 8);
    out.Fields["kind"] = std::to_string(detail::S16(b, at + 10));
    at += 12;
    const int32_t records = detail::S32(b, at);
    out.Fields["records"] = std::to_string(records);
    at += 8;
    for (int k = 0; k < 10; ++k) text(4);
    for (int c = 0; c <= colours && out.Error.empty(); ++c) {
        at += 1;
        text(2), text(2), text(2), text(2);
        at += 4;
        text(2), text(2);
        if (!need(8)) break;
        if (c > 0) out.Colours.push_back(detail::S32(b, at));
        at += 8;
        text(2), text(2), text(2), text(2);
        at += 9 + 4;
        text(2);
        at += 2 + 1 + 24;
    }
    if (!out.Error.empty() || records < 0 || !need(6 * static_cast<size_t>(records))) return out;
    int colour = -1;
    for (int32_t i = 0; i < records; ++i, at += 6) {
        const double x = detail::S16(b, at) * 0.05, y = -detail::S16(b, at + 2) * 0.05;
        const int recColour = detail::U8(b, at + 4), flag = detail::U8(b, at + 5);
        if (colour >= 0 && recColour != colour) out.Events.push_back({EventKind::ColourChange, x, y});
        colour = recColour;
        const bool sewn = flag == 0 || flag == 4 || flag == 5;
        out.Events.push_back({sewn ? EventKind::Stitch : EventKind::Jump, x, y});
    }
    out.Ended = at == b.size();
    if (!out.Ended) out.Error = "bytes after the last record";
    return out;
}

}  // namespace decoders
