/*
 * Streams the shared Export state as packed fields: fixed header values, counts and texts, then
 * the colour records, then the machine stitches. WritePatternFile hands that sequence to
 * RunMachineWriter as a callback, and the helpers before it break a colour record into single
 * fields. No offsets are written, so a reader finds each part only by what precedes it: the order
 * and width of the puts are the format.
 */
#include "export/pattern_file_writer.h"

#include "export/machine_stitches.h"
#include "services/byte_files.h"
#include "services/file_fields.h"

namespace {
constexpr int LongPrefix = 3;   // texts of the header
constexpr int ShortPrefix = 2;  // texts of a colour record

// Both threads are written even when the second is unused, so the fields that follow keep their
// place.
void PutThreadPair(const BoundedArray<std::string>& pair) {
    PutFieldString(pair[1], ShortPrefix);
    PutFieldString(pair[2], ShortPrefix);
}

// The array's own size sets how many bytes go out (4, 9 or 2 here); no length is written with
// them.
void PutBytesOf(const auto& bytes) {
    for (uint8_t b : bytes) PutRepeatedByte(1, b);
}

// Field by field in declaration order, packed; the two threads of a blend first thread first.
void PutColourRecord(const ThreadColourRecord& c) {
    PutRepeatedByte(1, c.Reserved1);
    PutThreadPair(c.BrandCode);
    PutThreadPair(c.Reserved2);
    PutBytesOf(c.Reserved3);
    PutThreadPair(c.BrandName);
    PutRepeatedLong(1, c.RGB[1]);
    PutRepeatedLong(1, c.RGB[2]);
    PutThreadPair(c.Code);
    PutThreadPair(c.ColourName);
    PutBytesOf(c.Reserved4);
    PutRepeatedInteger(1, c.SymbolCode[1]);
    PutRepeatedInteger(1, c.SymbolCode[2]);
    PutFieldString(c.SymbolFont, ShortPrefix);
    PutBytesOf(c.Reserved5);
    PutRepeatedByte(1, c.Marker);
    for (int k = 1; k <= 6; ++k) PutRepeatedLong(1, c.DisplayColour[k]);
}
}  // namespace

bool WritePatternFile(const std::string& path, int16_t mode) {
    ExportState& e = Export;
    if (mode != 2) return false;
    return RunMachineWriter(path, [&] {
        e.FileVersion = PatternFileVersion;
        e.HeaderSingle = 1.7f;
        PutFieldString("Orvantelle VAV", 0);
        PutRepeatedLong(1, e.FileVersion);
        PutRepeatedInteger(1, 99);
        PutRepeatedInteger(2, 0);
        PutFieldString(e.PatternTitle, LongPrefix);
        PutRepeatedInteger(1, 0);
        PutFieldString("", LongPrefix);
        OutFile.WriteSingle(e.HeaderSingle);
        PutRepeatedLong(2, 0);
        PutRepeatedInteger(1, e.PatternWidth);
        PutRepeatedInteger(1, e.PatternHeight);
        PutRepeatedInteger(1, e.PatternField3);
        PutRepeatedInteger(1, e.PatternField4);
        PutRepeatedInteger(1, e.PatternColourCount);
        PutRepeatedInteger(1, -1);  // the pattern is a stitch list
        PutRepeatedLong(1, e.MachineStitchCount);
        PutRepeatedLong(1, e.PatternCountA);
        // This order is the file's layout, with text 8 ahead of text 7; sorting the list would
        // swap fields for a reader.
        for (const std::string* text : {&e.PatternAuthor, &e.PatternCopyright, &e.PatternText3, &e.PatternText4,
                                        &e.PatternText5, &e.PatternComments, &e.PatternText6, &e.PatternText8,
                                        &e.PatternText7, &e.PatternHeaderText2})
            PutFieldString(*text, LongPrefix);

        // Runs from entry 0 through the count itself: a count of 3 writes four records, 0 to 3.
        for (int i = 0; i <= e.PatternColourCount; ++i) PutColourRecord(e.ColourTable[i]);

        // Must write exactly as many records as the MachineStitchCount put in the header, each 2 +
        // 2 + 1 + 1 = 6 bytes.
        for (int32_t i = 1; i <= e.MachineStitchCount; ++i) {
            const MachineStitch& rec = e.MachineStitches[i];
            PutRepeatedInteger(1, rec.X);
            PutRepeatedInteger(1, rec.Y);
            PutRepeatedByte(1, rec.Colour);
            PutRepeatedByte(1, rec.Flag);
        }
    });
}
