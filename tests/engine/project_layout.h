#pragma once
// Project files laid out by hand from the documented file format, version by
// version, independent of the program's writer: for the loader's tests and
// the fuzz seeds.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/design_model.h"

namespace projectlayout {

// Bytes laid out by hand from the documented file format, independent of the
// program's writer.
struct Layout {
    std::string b;
    Layout& i8(int v) {
        b.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Layout& i16(int v) { return i8(v).i8(v >> 8); }
    Layout& i32(int64_t v) { return i16(static_cast<int>(v & 0xFFFF)).i16(static_cast<int>((v >> 16) & 0xFFFF)); }
    Layout& f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(u);
    }
    Layout& raw(const std::string& s) {
        b += s;
        return *this;
    }
    Layout& str(const std::string& s) { return i16(static_cast<int>(s.size())).raw(s); }
    // A 59-byte letter record at the documented offsets.
    Layout& glyph(const GlyphRec& g) {
        i8(g.Character).i16(g.LineNo);
        for (int v : g.PartStart) i32(v);
        for (int v : g.PartCount) i32(v);
        for (int v : g.Box) i32(v);
        i16(g.Selected).i16(g.Style).i16(g.OffsetX).i16(g.OffsetY).i16(g.Rotation).i16(g.SizeStep);
        i8(g.ColourSlot);
        for (int v : g.PartColour) i8(v);
        return *this;
    }
    // A 512-byte added object.
    Layout& object(int x, int y, char c, const std::string& font, const std::string& reserved) {
        i32(x).i32(y).i8(c);
        std::string f = font;
        f.resize(128, ' ');
        std::string r = reserved;
        r.resize(375, ' ');
        return raw(f).raw(r);
    }
};

inline GlyphRec Letter(char c, int style, int slot) {
    GlyphRec g;
    g.Character = c;
    g.LineNo = 1;
    g.PartStart[0] = 1;
    g.PartCount[0] = 40;
    g.Box[0] = -30;
    g.Box[1] = -40;
    g.Box[2] = 30;
    g.Box[3] = 41;
    g.Selected = -1;
    g.Style = static_cast<int16_t>(style);
    g.OffsetX = -3;
    g.OffsetY = 4;
    g.Rotation = 12;
    g.SizeStep = -5;
    g.ColourSlot = static_cast<uint8_t>(slot);
    g.PartColour[0] = 1;
    return g;
}

inline const std::string Reserved375 = std::string(375, 'r');

// A project of the given version holding the text "AB" (and, from 10004 on,
// one added object), laid out by the version gates of the format.
inline std::string MakeProject(int version) {
    Layout l;
    l.raw("Orvantelle Dezozudud").i32(version);
    const bool hasObjects = version >= 10004;
    const int n = hasObjects ? 3 : 2;
    l.i16(n);
    if (version > 10002) {
        GlyphRec border;
        border.OffsetX = 7;
        GlyphRec text;
        text.LineNo = 1;
        text.OffsetY = 120;
        l.glyph(border).glyph(text);
    }
    l.glyph(Letter('A', 3, 2)).glyph(Letter('B', 5, 6));
    if (hasObjects) {
        GlyphRec obj = Letter('J', 0, 4);
        obj.LineNo = -1;
        l.glyph(obj);
    }
    l.f32(1.25f).i16(3).f32(1.5f).f32(1.2f).i16(2).str("Liberation Sans").i16(-1).i16(0).i32(456).i32(123);
    if (version >= 10006) l.i16(3);
    l.i16(0).f32(1.5f).f32(0.3f);
    if (version >= 10005) l.i16(0);
    l.f32(2.0f).f32(0.5f);
    if (version >= 10007) l.f32(0.9f);
    if (version >= 10008)
        for (int i = 1; i <= 14; ++i) l.f32(1.0f + 0.1f * i);
    if (version == 10000) l.i16(77);
    else l.str("_Heart.txt");
    l.i16(4).f32(1.3f);
    if (version < 10002) l.i32(0x12345678);
    else l.i16(17);
    l.i32(0x00020103).i16(1).i16(-1).str("AB");
    if (hasObjects) l.i16(1).object(10, -20, 'J', "Dingbats", Reserved375);
    if (version >= 10009) l.str("Ann").str("(c) 2020").str("Hello\r\nWorld");
    return l.b;
}

// The smallest project a writer can make: no letters, empty texts, no objects.
inline std::string MinimalProject() {
    Layout l;
    l.raw("Orvantelle Dezozudud").i32(10009).i16(0).glyph(GlyphRec{}).glyph(GlyphRec{});
    l.f32(0).i16(0).f32(0).f32(0).i16(0).str("").i16(0).i16(0).i32(0).i32(0).i16(0).i16(0);
    l.f32(0).f32(0).i16(0).f32(0).f32(0);
    for (int i = 0; i < 15; ++i) l.f32(0);
    l.str("").i16(0).f32(0).i16(0).i32(0).i16(0).i16(0).str("").i16(0).str("").str("").str("");
    return l.b;
}

}  // namespace projectlayout
