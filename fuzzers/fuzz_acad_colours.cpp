// The AutoCAD colour table ("AcadFls1.tbl"): a short file changes nothing.
#include "fuzz_support.h"

#include "services/app_globals.h"
#include "services/colour_model.h"
#include "ui/main/file_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.FlossFolder = fuzzsupport::Folder();
    fuzzsupport::WriteInput("AcadFls1.tbl", data, size);
    // Filled with the identity, so entry 7 holds 7, and an entry overwritten by a refused read
    // differs from the copy unless it received that same number.
    ColourModel.AcadColours.Redim(1, 255);
    for (int i = 1; i <= 255; ++i) ColourModel.AcadColours[i] = i;
    const BoundedArray<int32_t> before = ColourModel.AcadColours;
    if (!ReadAcadColours()) {
        FUZZ_CHECK(ColourModel.AcadColours == before);
        return 0;
    }
    // Success requires four bytes for each of 255 entries, so at least 1020 bytes.
    FUZZ_CHECK(size >= 255 * 4);
    FUZZ_CHECK(ColourModel.AcadColours.Lower() == 1 && ColourModel.AcadColours.Upper() == 255);
    return 0;
}
