#include "export/companion_files.h"

#include <cstdlib>
#include <vector>

#include "export/machine_stitches.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/language_table.h"
#include "platform/ansi_text.h"

namespace {
// The export path without the extension of its file name. A dot in a folder
// name is no extension: the companions stay beside the export.
std::string CompanionBase(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

bool WriteCompanion(const std::string& path, const std::function<void()>& body) {
    int16_t stage = 0;
    return RunFileWriter(path, stage, body, OutputFile::Mode::Replace);
}

void PutLine(const std::string& text) { PutFieldString(text + "\r\n", 0); }

// The brand name as the thread-code map gives it; the name itself when the map lacks it.
std::string MappedBrand(const std::string& brand) {
    const int index = FindInTable(11, brand, 1, FileFields.ThreadMapCount);
    if (index >= 1 && index <= FileFields.ThreadMap.Upper()) return FileFields.ThreadMap[index].Value;
    return brand;
}

// Width and height of the list in tenths of a millimetre, lock offsets and
// the framing origin records included.
void ListSize(int32_t& width, int32_t& height) {
    const ExportState& e = Export;
    width = height = 0;
    if (e.MachineStitchCount < 1) return;
    int32_t minX = e.MachineStitches[1].X, maxX = minX;
    int32_t minY = e.MachineStitches[1].Y, maxY = minY;
    for (int32_t i = 2; i <= e.MachineStitchCount; ++i) {
        const MachineStitch& rec = e.MachineStitches[i];
        minX = MinOf(minX, static_cast<int32_t>(rec.X));
        maxX = MaxOf(maxX, static_cast<int32_t>(rec.X));
        minY = MinOf(minY, static_cast<int32_t>(rec.Y));
        maxY = MaxOf(maxY, static_cast<int32_t>(rec.Y));
    }
    width = (maxX - minX) / 2;
    height = (maxY - minY) / 2;
}

void WriteSummary(int n, const std::string& productName) {
    const ExportState& e = Export;
    PutLine("Product Name: " + productName);
    PutLine("Number of colors used in sewout:" + PrintedNumber(n));
    int32_t w = 0, h = 0;
    ListSize(w, h);
    PutLine("Size: " + FormatDecimals(w / 254.0f, 2) + "(w) X " + FormatDecimals(h / 254.0f, 2) + "(h) (" +
            FormatDecimals(w * 0.1f, 1) + " X " + FormatDecimals(h * 0.1f, 1) + "mm)");
    PutLine("Stitches:" + PrintedNumber(e.MachineStitchCount));
    for (int i = 1; i <= n; ++i) {
        const ThreadColourRecord& c = ExportedColour(i);
        PutLine("CC" + std::to_string(i) + ": " + c.ColourName[1] + " " + MappedBrand(c.BrandName[1]) + " " +
                c.Code[1]);
    }
    if (!e.PatternAuthor.empty() || !e.PatternCopyright.empty()) {
        PutLine("");
        if (!e.PatternAuthor.empty()) PutLine("Author:  " + e.PatternAuthor);
        if (!e.PatternCopyright.empty()) PutLine("Copyright:  " + e.PatternCopyright);
    }
}

void WriteColourTable00o(int n) {
    PutRepeatedByte(75, 0);
    PutRepeatedLong(1, Export.MachineStitchCount);
    PutRepeatedLong(1, n);
    PutRepeatedByte(47, 0);
    for (int i = 1; i <= n; ++i) {
        const ThreadColourRecord& c = ExportedColour(i);
        std::string text = c.Code[1];
        if (!c.ColourName[1].empty()) text += " " + c.ColourName[1];
        PutFieldString(PadText(text, 31, ' ', false), 0);
        PutRepeatedLong(1, c.RGB[1]);
        PutRepeatedByte(8, 0);
    }
}
}  // namespace

std::string PrintedNumber(long long value) {
    return (value < 0 ? "-" : " ") + std::to_string(std::llabs(value)) + " ";
}

std::vector<std::string> ColourCompanionFiles(const std::string& path, bool with00o) {
    const std::string base = CompanionBase(path);
    std::vector<std::string> files{base + ".edr", base + ".rgb", base + ".txt"};
    if (with00o) files.push_back(base + ".00o");
    return files;
}

bool WriteColourCompanionFiles(const std::string& path, bool with00o) {
    const ExportState& e = Export;
    const std::vector<std::string> files = ColourCompanionFiles(path, with00o);
    // The file name is the file system's (UTF-8); the summary is Windows-1252
    // throughout, so a character it has no byte for is written as "?".
    const std::string productName = Utf8ToAnsi(FileNamePart(1 + 4, path));
    const int n = e.CurrentColour;
    // Every colour must be known before anything is written.
    for (int i = 1; i <= n; ++i) {
        if (!e.ColourMap.InBounds(i) || !e.ColourTable.InBounds(e.ColourMap[i])) return false;
    }

    auto colours = [&] {
        for (int i = 1; i <= n; ++i) PutRepeatedLong(1, ExportedColour(i).RGB[1]);
    };
    if (!WriteCompanion(files[0], colours)) return false;
    if (!WriteCompanion(files[1], colours)) return false;

    LoadThreadMap(App.FlossFolder + "/SwpMap1.tbl", FileFields.ThreadMap, FileFields.ThreadMapCount, true, false);
    if (!WriteCompanion(files[2], [&] { WriteSummary(n, productName); })) return false;

    if (with00o && !WriteCompanion(files[3], [&] { WriteColourTable00o(n); })) return false;
    return true;
}
