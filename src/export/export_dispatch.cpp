/*
 * Readies the shared colour state in Export for one export, then hands over to the writer that the
 * format code selects and passes its result back.
 */
#include "export/export_dispatch.h"

#include "export/dst_writer.h"
#include "export/dxf_writer.h"
#include "export/jef_writer.h"
#include "export/machine_stitches.h"
#include "export/move_writers.h"
#include "export/pcs_writer.h"
#include "services/core_helpers.h"

bool ExportMachineFile(int16_t code, int16_t option) {
    ExportState& e = Export;
    e.CurrentColour = e.PatternColourCount;
    // Entry 0 exists even with no colours; three colours give entries 0 to 3, each mapped to
    // itself.
    e.ColourMap.Redim(0, MaxOf(0, static_cast<int>(e.PatternColourCount)));
    for (int i = 0; i <= e.ColourMap.Upper(); ++i) e.ColourMap[i] = static_cast<int16_t>(i);

    switch (code) {
    case 1: return WriteDstFile();
    case 2: return WriteExpFile();
    case 4: return WriteKsmFile();
    case 5: return WritePcsFile();
    case 6: return Write10oFile();
    case 7: return WriteJanomeFile();
    case 50: return WriteDxfFile();
    default: return false;  // no such format
    }
}
