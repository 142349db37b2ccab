/*
 * Prepares the colour state that the writers read, finds the format's row and runs its writer and
 * then its companion files, stopping at the first step that fails.
 */
#include "export/export_dispatch.h"

#include "export/companion_files.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "services/core_helpers.h"

bool ExportMachineFile(int16_t code, int16_t option, const std::string& path) {
    ExportState& e = Export;
    e.CurrentColour = e.PatternColourCount;
    e.ColourMap.Redim(0, MaxOf(0, static_cast<int>(e.PatternColourCount)));
    for (int i = 0; i <= e.ColourMap.Upper(); ++i) e.ColourMap[i] = static_cast<int16_t>(i);

    const ExportFormatRow* row = ExportFormatOfWriter(code);
    if (!row) return false;  // no such format
    // MaxRecords 0 means no limit, hence the first test; a list of exactly MaxRecords still
    // passes.
    if (row->MaxRecords > 0 && e.MachineStitchCount > row->MaxRecords) {
        e.Refusal = ExportRefusal::TooManyStitches;
        return false;
    }
    if (!row->Write(path)) return false;
    if ((row->Companions & ColourCompanions) == 0) return true;
    return WriteColourCompanionFiles(path, (row->Companions & ColourTable00o) != 0);
}
