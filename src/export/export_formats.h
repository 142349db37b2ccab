#pragma once
// Every export format in one table: the number the settings and the export
// dialog know it by, the writer code of the dispatch, the extension, the files
// written beside it, what the stitch list needs for it, the limits of the
// format and its writer. A further format is a writer and one row here.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The files an export writes beside its own file.
enum ExportCompanions : uint8_t {
    NoCompanions = 0,
    ColourCompanions = 1,  // ".edr", ".rgb" and the ".txt" summary
    ColourTable00o = 2,    // also the ".00o" colour table (with ColourCompanions)
};

struct ExportFormatRow {
    int16_t Index;           // ExportFormat ("SaveType"), also the export dialog's 1-based filter order
    int16_t WriterCode;      // the code the dispatch runs; 0: not run by the hand-off, the caller writes it
    const char* Label;       // the dialog's filter label
    const char* Extension;   // of the file, lower case, without the dot
    uint8_t Companions;      // ExportCompanions
    bool TrimPairs;          // the machine stitch list gets trim pairs before its lock blocks
    bool AcadColours;        // the layer colours come from the AutoCAD palette file
    int32_t MaxRecords;      // the most records of the machine stitch list the file can count; 0 no limit
    float ReachMm;           // about how far from the design's centre a stitch may lie, in millimetres
    bool (*Write)(const std::string& path);  // writes the machine stitch list to path, without companions

    // The hand-off runs the writer itself (machine and drawing formats); the
    // pattern file's list is moved into its own frame and written by the caller.
    bool WrittenByHandOff() const { return WriterCode != 0; }
};

// The rows in the export dialog's order.
std::span<const ExportFormatRow> ExportFormatTable();

// The row of an ExportFormat; nullptr when there is none.
const ExportFormatRow* ExportFormatOf(int16_t index);
// The row of a writer code; nullptr when there is none.
const ExportFormatRow* ExportFormatOfWriter(int16_t code);

// The companion files an export of row to path writes, in the order they are written.
std::vector<std::string> ExportCompanionFiles(const ExportFormatRow& row, const std::string& path);
