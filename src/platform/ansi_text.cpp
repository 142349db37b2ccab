/*
 * Converts texts between Windows-1252 and UTF-8 one character at a time through iconv, and handles
 * messages that mix Windows-1252 text with file system paths. PathForMessage encloses a path in
 * two control bytes; MessageTextToUtf8 later splits the message at those bytes, converts what lies
 * outside them and keeps what lies inside, apart from steering characters. TextForMessage turns
 * control bytes into "?", so a text passed through it cannot carry a path mark of its own.
 */
#include "platform/ansi_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

// The five bytes Windows-1252 gives no character.
bool IsUndefinedAnsiByte(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// One converter per direction, opened on first use; the program has one thread.
iconv_t Converter(bool toUtf8) {
    // The first call opens both directions. A failed open stays as (iconv_t)-1 for the whole run,
    // so callers compare against that before converting.
    static iconv_t toU = iconv_open("UTF-8", "WINDOWS-1252");
    static iconv_t fromU = iconv_open("WINDOWS-1252", "UTF-8");
    return toUtf8 ? toU : fromU;
}

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Converts one character at a time so that a byte iconv refuses can be
// replaced without losing the rest of the text.
bool ConvertOne(iconv_t cd, const char* in, size_t inLen, std::string& out, size_t& used) {
    char buf[8];
    char* inp = const_cast<char*>(in);
    size_t inLeft = inLen;
    char* outp = buf;
    size_t outLeft = sizeof buf;
    // Puts the shared converter back in its initial state, so a character refused earlier cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // Nothing has been added to out at this point, so after a refusal the caller can append its
    // own replacement.
    if (r == static_cast<size_t>(-1) && errno != E2BIG && inLeft == inLen) return false;
    used = inLen - inLeft;
    if (used == 0) return false;
    out.append(buf, static_cast<size_t>(outp - buf));
    return true;
}

// A continuation byte or an impossible lead counts as 1, so the caller still moves on.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    iconv_t cd = Converter(true);
    for (size_t i = 0; i < ansi.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        size_t used = 0;
        // Undefined bytes end up in AppendUtf8, as does every byte from 0x80 up when no converter
        // could be opened: the byte's number becomes the code point, so 0x81 gives C2 81.
        if (cd == reinterpret_cast<iconv_t>(-1) || !ConvertOne(cd, &ansi[i], 1, out, used)) AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToAnsi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    iconv_t cd = Converter(false);
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t len = Utf8Length(c);
        // A sequence cut off by the end of the text shrinks to what is left: E2 82 at the end
        // gives len 2 and a single "?".
        if (i + len > utf8.size()) len = utf8.size() - i;
        // The undefined bytes come back from their C1 control characters.
        if (len == 2 && c == 0xC2) {
            const unsigned char d = static_cast<unsigned char>(utf8[i + 1]);
            if (IsUndefinedAnsiByte(d)) {
                out += static_cast<char>(d);
                i += 2;
                continue;
            }
        }
        size_t used = 0;
        std::string one;
        if (cd != reinterpret_cast<iconv_t>(-1) && ConvertOne(cd, &utf8[i], len, one, used) && used == len) {
            out += one;
        } else {
            out += '?';
        }
        i += len;
    }
    return out;
}

namespace {

// The length of a steering character of UTF-8 text at i, 0 when there is none.
size_t SteeringLength(const std::string& s, size_t i) {
    // Reading past the end gives 0, which matches none of the later bytes tested below, so a
    // cut-off sequence needs no bounds checks of its own.
    const auto at = [&s](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = at(i);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && at(i + 1) >= 0x80 && at(i + 1) <= 0x9F) return 2;  // C1 controls
    if (c == 0xE2 && at(i + 1) == 0x80) {
        const unsigned d = at(i + 2);
        if (d == 0x8E || d == 0x8F) return 3;               // U+200E, U+200F
        if (d >= 0xA8 && d <= 0xAE) return 3;               // U+2028-U+202E
    }
    if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) >= 0xA6 && at(i + 2) <= 0xA9) return 3;  // U+2066-U+2069
    return 0;
}

std::string WithoutSteering(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = SteeringLength(utf8, i);
        if (n > 0) {
            out += '?';
            i += n;
        } else {
            out += utf8[i++];
        }
    }
    return out;
}

}  // namespace

std::string PathForMessage(const std::string& path) {
    // A 0x01 or 0x02 inside the path becomes "?" before the marks go on, so the path cannot close
    // its own span early.
    return MessagePathStart + WithoutSteering(path) + MessagePathEnd;
}

std::string TextForMessage(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || IsUndefinedAnsiByte(b)) c = '?';
    }
    return out;
}

std::string MessageTextToUtf8(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = text.find(MessagePathStart, i);
        out += AnsiToUtf8(text.substr(i, start == std::string::npos ? std::string::npos : start - i));
        if (start == std::string::npos) break;
        const size_t end = text.find(MessagePathEnd, start + 1);
        // Not converted, since a path already holds the file system's bytes. In "Open
        // \x01/tmp/a\x02" start is 5 and end is 12, so 12 - 5 - 1 = 6 bytes lie between the marks.
        // Without an end mark the whole rest counts as path.
        out += WithoutSteering(text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return out;
}
