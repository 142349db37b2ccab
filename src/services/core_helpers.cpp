/*
 * Small text, number and path helpers that mostly work on their arguments alone; FileExists also
 * records the tested path in the shared CoreHelpers. Texts are handled byte by byte without regard
 * to the locale, and the text helpers return new strings. The path tests ask the file system at
 * the moment of the call, so their answers can go out of date.
 */
#include "services/core_helpers.h"

#include "platform/ansi_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>

CoreHelpersState CoreHelpers;

int32_t SumToN(int32_t n) {
    if (n < 1) return 0;
    // Multiplied in 64 bits because the product overflows before the half does: for n = 65535 it
    // is 4294901760, the result 2147450880. That is the largest n whose sum fits the return type.
    return static_cast<int32_t>((static_cast<int64_t>(n) * (n + 1)) / 2);
}

// A negative width asks for hexadecimal: 255 at width -4 with fill '0' gives "00FF", and -1 with
// bits 16 gives "FFFF". Longer numbers lose their leading digits, so 12345 at width 3 gives "345".
std::string FixedWidthNumberBits(int64_t value, int width, int fill, int bits) {
    std::string digits;
    int w = width;
    if (width >= 0) {
        digits = std::to_string(value);
    } else {
        w = -width;
        uint64_t u = static_cast<uint64_t>(value);
        if (value < 0) u &= (bits <= 16 ? 0xFFFFull : 0xFFFFFFFFull);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
        digits = buf;
    }
    // A full width of fill goes in front, so the cut below always has enough characters.
    std::string s(static_cast<size_t>(w), static_cast<char>(fill));
    s += digits;
    return s.substr(s.size() - static_cast<size_t>(w));
}

std::string TrimBlanks(const std::string& text) {
    size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(' ');
    return text.substr(a, b - a + 1);
}

// Strips blanks, then NULs at both ends, then cuts at the first NUL inside: NUL "AB" NUL "C" gives
// "AB", or nothing when emptyIfLeadingNul is set. Blanks that lay behind trailing NULs stay.
std::string TrimNulls(const std::string& text, bool emptyIfLeadingNul) {
    std::string s = TrimBlanks(text);
    if (emptyIfLeadingNul && !s.empty() && s[0] == '\0') return {};
    size_t a = s.find_first_not_of('\0');
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of('\0');
    s = s.substr(a, b - a + 1);
    size_t z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    return s;
}

// Text that is too long is cut on the side of the padding: "12345" at n = 3 keeps "345" when
// right-aligned, else "123".
std::string PadText(const std::string& text, int n, int fill, bool rightAlign) {
    if (n <= 0) return {};
    const size_t len = static_cast<size_t>(n);
    std::string pad(len, static_cast<char>(fill));
    if (rightAlign) {
        std::string s = pad + text;
        return s.substr(s.size() - len);
    }
    std::string s = text + pad;
    return s.substr(0, len);
}

// Removes whole CR LF pairs only; a lone CR or LF stays, as do blanks inside the outer line
// breaks.
std::string TrimLineBreaks(const std::string& text) {
    std::string s = TrimBlanks(text);
    size_t a = 0;
    while (s.size() - a >= 2 && s[a] == '\r' && s[a + 1] == '\n') a += 2;
    size_t b = s.size();
    while (b - a >= 2 && s[b - 2] == '\r' && s[b - 1] == '\n') b -= 2;
    return s.substr(a, b - a);
}

std::string ReplaceAll(const std::string& find, const std::string& replaceWith, const std::string& text) {
    // An empty search text would match without advancing, and the loop would never end.
    if (find.empty()) return text;
    // Built anew in one pass; the search resumes after each match, so the
    // inserted text is never searched again.
    size_t p = text.find(find);
    if (p == std::string::npos) return text;
    std::string s;
    s.reserve(text.size());
    size_t start = 0;
    for (; p != std::string::npos; p = text.find(find, start)) {
        s.append(text, start, p - start);
        s.append(replaceWith);
        start = p + find.size();
    }
    s.append(text, start, std::string::npos);
    return s;
}

int FormatDecimalsTo(char* out, float x, int n) {
    if (n < 0) n = 0;
    // Ten to the ninth is the largest power of ten that fits factor.
    if (n > 9) n = 9;
    int32_t factor = 1;
    for (int i = 0; i < n; ++i) factor *= 10;
    const double q = std::floor(std::fabs(static_cast<double>(x)) * factor + 0.5);
    const double v = q / factor;
    char* s = out;
    if (x < 0) *s++ = '-';
    // The whole number q with the point n places from the right is what
    // printing v with n decimals gives, as long as q is exact: its whole part,
    // then its n decimals without their trailing zeros. The drawing writers
    // format hundreds of thousands of numbers this way.
    if (q < 1e15) {
        const auto scaled = static_cast<int64_t>(q);
        s = std::to_chars(s, out + FormatDecimalsSize, scaled / factor).ptr;
        auto decimals = static_cast<int32_t>(scaled % factor);
        if (decimals != 0) {
            int places = n;
            while (decimals % 10 == 0) {
                decimals /= 10;
                --places;
            }
            *s++ = '.';
            // Filled from the right over a fixed number of places, so leading zeros survive: 0.05
            // with n = 2 leaves decimals 5 and places 2, giving "05".
            char* digits = s + places;
            for (char* d = digits; d > s;) {
                *--d = static_cast<char>('0' + decimals % 10);
                decimals /= 10;
            }
            s = digits;
        }
        return static_cast<int>(s - out);
    }
    // Shortest text that reads back as v: at most n decimals, trailing zeros dropped.
    // to_chars ignores the process locale (Qt sets it from the environment).
    char* end = std::to_chars(s, out + FormatDecimalsSize, v, std::chars_format::fixed, n).ptr;
    // Without a point the trailing zeros belong to the whole number and must stay.
    if (std::find(s, end, '.') != end) {
        while (end > s && end[-1] == '0') --end;
        if (end > s && end[-1] == '.') --end;
    }
    return static_cast<int>(end - out);
}

std::string FormatDecimals(float x, int n) {
    char text[FormatDecimalsSize];
    return std::string(text, static_cast<size_t>(FormatDecimalsTo(text, x, n)));
}

// Changes ASCII letters only; accented characters keep their bytes.
std::string UpperText(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LowerText(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The flags apply in order: 16 empties a path that does not exist, 1 keeps the name or 2 the
// folder, 8 keeps the extension or 4 drops it. 1 wins over 2, and 8 over 4. With 1, 4 and 32
// together, "/a/B c.txt" becomes "b_c".
std::string FileNamePart(int flags, const std::string& path) {
    std::string s = path;
    if (flags & 16) {
        struct stat st {};
        if (s.empty() || ::stat(s.c_str(), &st) != 0) s.clear();
    }
    if (flags & 3) {
        size_t p = s.rfind('/');
        if (flags & 1) {
            if (p != std::string::npos) s = s.substr(p + 1);
        } else {
            s = (p == std::string::npos) ? std::string() : s.substr(0, p);
        }
    }
    if (flags & 12) {
        size_t p = s.rfind('.');
        if (p != std::string::npos) s = (flags & 8) ? s.substr(p + 1) : s.substr(0, p);
    }
    if ((flags & (1 | 4 | 32)) == (1 | 4 | 32)) {
        static const std::string allowed = "()-.0123456789[]abcdefghijklmnopqrstuvwxyz{}";
        s = LowerText(s);
        for (char& c : s)
            if (allowed.find(c) == std::string::npos) c = '_';
    }
    return s;
}

std::string WithBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

bool FileExists(const std::string& path) {
    // Recorded before any test, so failed and empty paths are remembered too.
    CoreHelpers.LastTestedFile = path;
    if (path.empty()) return false;
    struct stat st {};
    // The type is checked before opening, since a folder can be opened for reading on Linux and a
    // pipe could block. The open then proves read access.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool FolderExists(const std::string& path) {
    // Only local absolute paths count; "//server/share" forms do not.
    if (path.empty() || path[0] != '/' || (path.size() > 1 && path[1] == '/')) return false;
    DIR* d = ::opendir(WithBackslash(path).c_str());
    if (!d) return false;
    // The entries "." and ".." count, so a folder without files normally passes.
    bool any = ::readdir(d) != nullptr;
    ::closedir(d);
    return any;
}

// Creates one level per "/": "/a/b" makes "/a", then "/a/b". Results of mkdir are ignored, so
// existing levels do no harm, but a failure goes unreported.
void MakeFolder(const std::string& path) {
    // The missing parents too: a fresh account may lack even its documents folder.
    for (size_t end = path.find('/', 1); !path.empty(); end = path.find('/', end + 1)) {
        ::mkdir(path.substr(0, end).c_str(), 0755);
        // Must leave here: npos + 1 wraps to 0 and the search would start over.
        if (end == std::string::npos) break;
    }
}
