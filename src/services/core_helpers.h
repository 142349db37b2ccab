#pragma once
// Small shared routines: value comparisons, text trimming and padding,
// number texts and path handling. Texts are Windows-1252 byte strings.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/number_rounding.h"

// ---- value routines -------------------------------------------------------

// a when a > b, otherwise b (so b when they are equal).
template <typename A, typename B>
constexpr std::common_type_t<A, B> MaxOf(const A& a, const B& b) {
    if (a > b) return a;
    return b;
}

// a when a < b, otherwise b (so b when they are equal).
template <typename A, typename B>
constexpr std::common_type_t<A, B> MinOf(const A& a, const B& b) {
    if (a < b) return a;
    return b;
}

// MaxOf(lo, MinOf(x, hi)): with lo > hi the lower bound wins.
template <typename X, typename L, typename H>
constexpr std::common_type_t<X, L, H> ClampValue(const X& x, const L& lo, const H& hi) {
    return MaxOf(lo, MinOf(x, hi));
}

// True when x lies between a and b (either order), both ends included.
template <typename X, typename A, typename B>
constexpr bool IsBetween(const X& x, const A& a, const B& b) {
    return MinOf(a, b) <= x && x <= MaxOf(a, b);
}

template <typename V, typename M>
constexpr bool HasAllBits(V value, M mask) {
    return (static_cast<int64_t>(value) & static_cast<int64_t>(mask)) == static_cast<int64_t>(mask);
}

template <typename T>
void SwapValues(T& a, T& b) {
    std::swap(a, b);
}

// n + (n-1) + ... + 1 in 32 bits; 0 for n < 1.
int32_t SumToN(int32_t n);

// ---- text routines --------------------------------------------------------

// Digits of value (decimal for width >= 0, upper-case hexadecimal of the
// two's complement for width < 0) right-aligned in |width| fill characters;
// longer numbers lose their leading digits. bits is the width of the value's
// type, which decides the hexadecimal digits of a negative value (4 or 8).
std::string FixedWidthNumberBits(int64_t value, int width, int fill, int bits);

template <typename T>
std::string FixedWidthNumber(T value, int width, int fill) {
    static_assert(std::is_integral_v<T>, "whole numbers only");
    return FixedWidthNumberBits(static_cast<int64_t>(value), width, fill, sizeof(T) <= 2 ? 16 : 32);
}

// Blanks off both ends, then NULs off both ends, then cut before the first NUL.
// With emptyIfLeadingNul a text that starts with NUL (after the blanks) is empty.
std::string TrimNulls(const std::string& text, bool emptyIfLeadingNul);

// Right-aligned: rightmost n of (n fills + text); else leftmost n of (text + n fills).
std::string PadText(const std::string& text, int n, int fill, bool rightAlign);

// Blanks off both ends once, then leading CR LF pairs, then trailing CR LF pairs.
std::string TrimLineBreaks(const std::string& text);

// Every occurrence of find replaced, left to right; inserted text is not searched again.
std::string ReplaceAll(const std::string& find, const std::string& replaceWith, const std::string& text);

// x rounded to n decimals (halves away from zero) with "." whatever the locale;
// the sign comes from x, so -0.001 with two decimals gives "-0".
std::string FormatDecimals(float x, int n);
// FormatDecimals into out, which holds FormatDecimalsSize bytes (no NUL is
// added); gives the length. For writers that format many numbers.
constexpr int FormatDecimalsSize = 64;
int FormatDecimalsTo(char* out, float x, int n);

// Blanks (character 32 only) off both ends.
std::string TrimBlanks(const std::string& text);

// ASCII upper and lower case of a Windows-1252 text (other bytes unchanged).
std::string UpperText(const std::string& text);
std::string LowerText(const std::string& text);

// ---- path and file routines -----------------------------------------------

// Flag bits: 1 name after the last "/", 2 folder before it, 4 without the
// extension, 8 extension only, 16 the path itself when it exists (there are no
// short names here), else ""; 1+4+32 also gives a lower-case name with
// every character outside "()-.0123456789[]abcdefghijklmnopqrstuvwxyz{}" as "_".
std::string FileNamePart(int flags, const std::string& path);

// The path with "/" appended unless it already ends with one ("" gives "/").
std::string WithBackslash(const std::string& path);

// Stores path in LastTestedFile; true when the path is a regular file that opens for reading.
bool FileExists(const std::string& path);

// True when path is an absolute path of an existing, listable folder.
bool FolderExists(const std::string& path);

// Creates the folder named by path with its missing parents; every error is ignored.
void MakeFolder(const std::string& path);

struct CoreHelpersState {
    std::string LastTestedFile;
};
extern CoreHelpersState CoreHelpers;
