// A design generated with a fuzzed border shape file: whatever the shape,
// the generation ends inside the stitch ceiling and the ranges a design
// holds (a refused border leaves the design before it with a note), and the
// design saves as a design state that reloads to the same stitches and
// saves again to the same bytes.
#include "fuzz_support.h"

#include <QGuiApplication>
#include <cmath>

#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

using fuzzsupport::SameBits;

bool SameStitches(const BoundedArray<DesignStitch>& a, const BoundedArray<DesignStitch>& b) {
    if (a.Lower() != b.Lower() || a.Upper() != b.Upper()) return false;
    for (int i = a.Lower(); i <= a.Upper(); ++i)
        if (!SameBits(a[i].X, b[i].X) || !SameBits(a[i].Y, b[i].Y) || a[i].Kind != b[i].Kind ||
            a[i].ColourSlot != b[i].ColourSlot)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The generator takes its letters from the font system.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.ShapesFolder = fuzzsupport::Folder();
    App.TempFolder = fuzzsupport::Folder();
    fuzzsupport::WriteInput("_Fuzz.txt", data, size);
    Engine = {};
    Settings = {};
    Settings.AutoZoomOn = false;
    Engine.DesignText = "Ab";
    Engine.LetterHeight = 0.8f;
    Engine.ShapeFileName = "_Fuzz.txt";
    Engine.BorderColour = 3;
    // Every outline style, with and without deformation, as the input's length says.
    Engine.BorderOptions = static_cast<int16_t>(size % 11 + (size / 11 % 2) * 16);
    GenerateDesign(nullptr, Engine.DesignText, nullptr, nullptr, false, 0x1006, nullptr, nullptr);

    const EngineState& e = Engine;
    FUZZ_CHECK(!e.Generating);
    FUZZ_CHECK(e.Stitches.Lower() == 0 && e.Stitches.Upper() >= 0 && e.Stitches.Upper() <= MaxDesignStitches);
    for (int i = 0; i <= e.Stitches.Upper(); ++i) {
        const DesignStitch& s = e.Stitches[i];
        FUZZ_CHECK(std::isfinite(s.X) && std::isfinite(s.Y) && s.Kind <= 1);
        FUZZ_CHECK(std::fabs(s.X) <= MaxStitchCoordinate && std::fabs(s.Y) <= MaxStitchCoordinate);
    }
    const GlyphRec& border = e.Glyphs[-1];
    FUZZ_CHECK(border.PartStart[0] >= 0 && border.PartCount[0] >= 0 &&
               int64_t{border.PartStart[0]} + border.PartCount[0] <= e.Stitches.Upper() + 1);
    FUZZ_CHECK(e.ThumbWidth >= 0 && e.ThumbWidth <= MaxDesignSize);
    FUZZ_CHECK(e.ThumbHeight >= 0 && e.ThumbHeight <= MaxDesignSize);

    // The design state of the dialogs: saved, reloaded, saved again.
    const BoundedArray<DesignStitch> made = e.Stitches;
    const BoundedArray<GlyphRec> records = e.Glyphs;
    FUZZ_CHECK(SaveDesignState());
    const std::string path = fuzzsupport::Folder() + "/OrvantelleLet";
    const std::string first = fuzzsupport::ReadAll(path);
    Engine.Stitches.Redim(0, 0);
    Engine.Glyphs.Redim(-1, 0);
    FUZZ_CHECK(LoadDesignState());
    FUZZ_CHECK(SameStitches(Engine.Stitches, made));
    FUZZ_CHECK(Engine.Glyphs == records);
    FUZZ_CHECK(SaveDesignState());
    FUZZ_CHECK(fuzzsupport::ReadAll(path) == first);
    return 0;
}
