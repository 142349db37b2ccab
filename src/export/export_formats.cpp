#include "export/export_formats.h"

#include <array>

#include "export/companion_files.h"
#include "export/dst_writer.h"
#include "export/dxf_writer.h"
#include "export/jef_writer.h"
#include "export/move_writers.h"
#include "export/pattern_file_writer.h"
#include "export/pcs_writer.h"

namespace {
bool WritePatternFileOfList(const std::string& path) { return WritePatternFile(path, 2); }

// The record count of a PCS file is a 16-bit field.
constexpr int32_t PcsMaxRecords = 65535;
// Positions are 16-bit counts of 0.05 mm from the design's centre; the
// pattern file adds the design's size to them, so half of that is left.
constexpr float MachineReachMm = 1638.0f;
constexpr float PatternReachMm = 819.0f;

const std::array<ExportFormatRow, 8> Rows = {{
    {1, 1, "Tajima DST", "dst", ColourCompanions, true, false, 0, MachineReachMm, WriteDstFile},
    {2, 2, "Melco EXP", "exp", ColourCompanions, false, false, 0, MachineReachMm, WriteExpFile},
    {3, 4, "Pfaff KSM", "ksm", ColourCompanions, false, false, 0, MachineReachMm, WriteKsmFile},
    {4, 5, "Pfaff PCS", "pcs", NoCompanions, false, false, PcsMaxRecords, MachineReachMm, WritePcsFile},
    {5, 6, "Toyota 10o", "10o", ColourCompanions | ColourTable00o, false, false, 0, MachineReachMm, Write10oFile},
    {6, 7, "Janome JEF", "jef", NoCompanions, false, false, 0, MachineReachMm, WriteJanomeFile},
    {7, 50, "AutoCAD DXF", "dxf", NoCompanions, false, true, 0, MachineReachMm, WriteDxfFile},
    {8, 0, "Orvantelle VAV", "vav", NoCompanions, true, false, 0, PatternReachMm, WritePatternFileOfList},
}};
}  // namespace

std::span<const ExportFormatRow> ExportFormatTable() { return Rows; }

const ExportFormatRow* ExportFormatOf(int16_t index) {
    for (const ExportFormatRow& row : Rows)
        if (row.Index == index) return &row;
    return nullptr;
}

const ExportFormatRow* ExportFormatOfWriter(int16_t code) {
    if (code == 0) return nullptr;  // no writer code: the pattern file is not dispatched
    for (const ExportFormatRow& row : Rows)
        if (row.WriterCode == code) return &row;
    return nullptr;
}

std::vector<std::string> ExportCompanionFiles(const ExportFormatRow& row, const std::string& path) {
    if ((row.Companions & ColourCompanions) == 0) return {};
    return ColourCompanionFiles(path, (row.Companions & ColourTable00o) != 0);
}
