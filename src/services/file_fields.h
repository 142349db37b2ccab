#pragma once
// File fields: text lines of byte files, length-prefixed text fields (read,
// skip, write), runs of equal values written to the output file, and the
// thread-code map table "SwpMap1.tbl".
//
// Readers work on an InputFile and raise FileReadError for a damaged field (a
// negative length, a length beyond what remains). Writers write to OutFile,
// the one open output file, and raise FileWriteError.
#include "services/bounded_array.h"
#include "services/byte_files.h"

#include <cstdint>
#include <string>

// Length codes of a text field.
//   -3  1-byte length (0..255), then the bytes
//   -1  2-byte signed length (0..32767), then the bytes
//   -2  4-byte signed length, then the bytes
//   n>0 exactly n bytes, no length
//   0   nothing (an empty text)
// SkipField also takes repeat codes: -10..-99 skip |code| \ 10 fields of -1,
// -100..-999 |code| \ 100 fields of -2, -1000 and below |code| \ 1000 fields of -3.
// Codes -4 to -9 mean nothing and are refused (std::invalid_argument).

// The next line of file: at most 256 bytes are taken at a time, its LF or CR LF
// removed; a piece without a line feed (the last line, or 256 bytes without one)
// comes back through TrimNulls(piece, true). At the end of the file: "".
std::string ReadTextLine(InputFile& file);

int16_t SwapBytes16(int16_t value);
int32_t SwapBytes32(int32_t value);

// One text field; bigEndian applies to the 2- and 4-byte lengths. NULs are kept.
std::string ReadFieldString(int code, InputFile& file, bool bigEndian);
// Moves past one field (or the fields a repeat code names) without reading the text.
void SkipField(int code, InputFile& file, bool bigEndian);

// The writers put most fields one at a time, a few per record of a long
// list: these stay inline.
// count bytes of value modulo 256 (nothing for count < 1).
inline void PutRepeatedByte(int count, int value) {
    for (int i = 0; i < count; ++i) OutFile.WriteByte(static_cast<uint8_t>(value & 0xFF));
}
// count 16-bit values; nothing for count < 1.
inline void PutRepeatedInteger(int count, int16_t value) {
    for (int i = 0; i < count; ++i) OutFile.WriteInt16(value);
}
// count 32-bit values; nothing for count < 1.
inline void PutRepeatedLong(int count, int32_t value) {
    for (int i = 0; i < count; ++i) OutFile.WriteInt32(value);
}
// The prefix of sizeCode (1: 1-byte length, 2: 16-bit length, 3: 32-bit length,
// any other: none), then the text's bytes. A text too long for its prefix
// (over 255 for code 1, over 32767 for code 2) is refused with a
// FileWriteError before anything is written: a wrapped length would make the
// rest of the file unreadable.
void PutFieldString(const std::string& text, int sizeCode);

struct ThreadMapEntry {
    std::string Key;
    std::string Value;
    // In entry i: the index of the entry whose key stands i-th in sorted order.
    int16_t SortIndex = 0;
    bool operator==(const ThreadMapEntry&) const = default;
};

// Fills table (indices 1..count) from a thread-code map file: a 16-bit count,
// then per entry two texts with 2-byte lengths (the key first; valueFirst swaps
// them). Keys are always texts; textKeys must be true. Then SortIndex gives
// the case-insensitive key order (CompareTextNoCase). A missing or damaged file
// (negative count, ends early, a bad length) changes nothing; the result says
// whether the table was loaded.
bool LoadThreadMap(const std::string& path, BoundedArray<ThreadMapEntry>& table, int16_t& count, bool textKeys,
                   bool valueFirst);

// The thread-code map that the export writers load and FindInTable (table code 11) searches.
struct FileFieldsState {
    BoundedArray<ThreadMapEntry> ThreadMap{1, 0};
    int16_t ThreadMapCount = 0;
};
extern FileFieldsState FileFields;
