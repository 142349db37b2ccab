/*
 * Reads, skips and writes length-prefixed text fields, and builds a key-sorted text map from such
 * fields. ReadFieldString and SkipField both get their sizes from ReadFieldLength, so they agree
 * on every single-field length code, while PutFieldString writes the matching prefixes.
 * LoadThreadMap fills a private table, uses the shared XferList to work out the key order, and
 * hands the table over only when the whole map has been read.
 */
#include "services/file_fields.h"

#include "services/core_helpers.h"
#include "services/sorted_list.h"

#include <limits>
#include <stdexcept>

FileFieldsState FileFields;

std::string ReadTextLine(InputFile& file) {
    std::string line;
    int count = 0;
    while (!file.AtEnd()) {
        const char c = static_cast<char>(file.ReadByte());
        line += c;
        ++count;
        if (c == '\n' || count >= 256) break;
    }
    const size_t n = line.size();
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') return line.substr(0, n - 2);
    if (n >= 1 && line[n - 1] == '\n') return line.substr(0, n - 1);
    // Only a piece without a line feed comes here, so the outer blanks of a last line are lost
    // while a line ended by LF keeps its own.
    return TrimNulls(line, true);
}

int16_t SwapBytes16(int16_t value) {
    // The unsigned copy keeps sign bits out of the right shift: 0xFF01 gives 0x01FF.
    const auto u = static_cast<uint16_t>(value);
    return static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
}

int32_t SwapBytes32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    return static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

namespace {
// The length of a counted field; what is then read is checked against what remains.
int64_t ReadFieldLength(int code, InputFile& file, bool bigEndian) {
    switch (code) {
        case -3:
            return file.ReadByte();
        case -1: {
            int16_t v = file.ReadInt16();
            // The swap must come before the sign test: a big-endian 128 reads as 0x8000, negative,
            // until it is swapped to 0x0080.
            if (bigEndian) v = SwapBytes16(v);
            if (v < 0) throw FileReadError("negative field length");
            return v;
        }
        case -2: {
            int32_t v = file.ReadInt32();
            if (bigEndian) v = SwapBytes32(v);
            if (v < 0) throw FileReadError("negative field length");
            return v;
        }
        default:
            if (code >= 0) return code;
            throw std::invalid_argument("unknown field length code");
    }
}
}  // namespace

std::string ReadFieldString(int code, InputFile& file, bool bigEndian) {
    const int64_t start = file.Position();
    const int64_t len = ReadFieldLength(code, file, bigEndian);
    if (len == 0) return {};
    if (len > file.Remaining()) {
        // Back to the length prefix, so the position is as before the call; a negative length
        // raises without this rewind.
        file.Seek(start);
        throw FileReadError("field longer than the rest of the file");
    }
    return file.ReadBytes(len);
}

void SkipField(int code, InputFile& file, bool bigEndian) {
    int fields = 1;
    int single = code;
    // The largest range is tested first, because -1000 would also pass the two tests below. Code
    // -25 gives two fields of -1.
    if (code <= -1000) {
        fields = -code / 1000, single = -3;
    } else if (code <= -100) {
        fields = -code / 100, single = -2;
    } else if (code <= -10) {
        fields = -code / 10, single = -1;
    } else if (code <= -4) {
        throw std::invalid_argument("unknown field length code");
    }
    for (int i = 0; i < fields; ++i) file.Skip(ReadFieldLength(single, file, bigEndian));
}

// Size codes 1, 2 and 3 are read back with length codes -3, -1 and -2; the 32767 limit keeps the
// 16-bit length from turning negative there.
void PutFieldString(const std::string& text, int sizeCode) {
    const size_t len = text.size();
    switch (sizeCode) {
        case 1:
            if (len > 255) throw FileWriteError("text too long for a 1-byte length");
            PutRepeatedByte(1, static_cast<int>(len));
            break;
        case 2:
            if (len > 32767) throw FileWriteError("text too long for a 2-byte length");
            PutRepeatedInteger(1, static_cast<int16_t>(len));
            break;
        case 3:
            if (len > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
                throw FileWriteError("text too long for a 4-byte length");
            PutRepeatedLong(1, static_cast<int32_t>(len));
            break;
        default:
            break;
    }
    OutFile.WriteBytes(text);
}

bool LoadThreadMap(const std::string& path, BoundedArray<ThreadMapEntry>& table, int16_t& count, bool textKeys,
                   bool valueFirst) {
    if (!textKeys) throw std::invalid_argument("thread-code maps have text keys");
    if (!FileExists(path)) return false;
    InputFile file;
    if (!file.Open(CoreHelpers.LastTestedFile)) return false;
    BoundedArray<ThreadMapEntry> loaded;
    int16_t n = 0;
    try {
        n = file.ReadInt16();
        if (n < 0) return false;
        // Each entry takes at least two 2-byte lengths: a count beyond that is damage.
        if (n > file.Remaining() / 4) return false;
        loaded.Redim(1, n);
        for (int i = 1; i <= n; ++i) {
            std::string first = ReadFieldString(-1, file, false);
            std::string second = ReadFieldString(-1, file, false);
            loaded[i].Key = valueFirst ? std::move(second) : std::move(first);
            loaded[i].Value = valueFirst ? std::move(first) : std::move(second);
        }
    } catch (const FileReadError&) {
        return false;
    }
    file.Close();

    // The list sorts the keys and carries each entry's index along: keys b, a, c give SortIndex 2,
    // 1, 3. Leftover items would shift these positions, hence the clearing first.
    XferList.Clear();
    for (int i = 1; i <= n; ++i) XferList.AppendItem(loaded[i].Key, i);
    for (int i = 1; i <= n; ++i) loaded[i].SortIndex = static_cast<int16_t>(XferList.ItemData(i - 1));
    XferList.Clear();

    table = std::move(loaded);
    count = n;
    return true;
}
