// Font lists ("content.txt"): any content lists only fonts whose files exist.
#include "fuzz_support.h"

#include "engine/design_model.h"
#include "engine/private_fonts.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool fontFile = [] {
        // One file a line can name, so the listing path is taken too.
        fuzzsupport::WriteInput("face.ttf", reinterpret_cast<const uint8_t*>("x"), 1);
        return true;
    }();
    (void)fontFile;
    App.FontsFolder = fuzzsupport::Folder();
    fuzzsupport::WriteInput("content.txt", data, size);
    Engine.ContentFonts.Redim(0, 0);
    ReadContentList(true, "*", true, false);
    ReadContentList(true, "O", true, false);
    for (int i = 1; i <= Engine.ContentFonts.Upper(); ++i) FUZZ_CHECK(FileExists(Engine.ContentFonts[i].FontFile));
    return 0;
}
