// Project files (".ovn"): a failed load changes nothing; a loaded project
// saves and reloads to the same design, which saves to the same bytes again;
// the font look-up never fails.
#include "fuzz_support.h"

#include "engine/design_model.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

using fuzzsupport::SameBits;

// Gives the fields recognisable values, so a failed load that touched one would show.
// ApplicationMethod lives in Settings and is therefore set apart from Engine.
void Preset() {
    Engine = {};
    Engine.DesignText = "Before";
    Engine.LetterHeight = 0.8f;
    Engine.SatinDensity = 2;
    Engine.BorderOptions = 3;
    Engine.DesignComments = "kept";
    for (float& m : Engine.MotifSizes) m = 0.7f;
    AddObject("x", "Font", 0, 1, 2);
    Settings.ApplicationMethod = 1;
}

// The application method is passed beside each state because an EngineState copy does not carry
// it. Stitches are not compared here, only the records, added objects and design parameters.
bool SameProject(const EngineState& a, int16_t methodA, const EngineState& b, int16_t methodB) {
    bool same = a.Glyphs == b.Glyphs && a.AddedObjects == b.AddedObjects && a.DesignText == b.DesignText &&
                a.FontName == b.FontName && a.FontBold == b.FontBold && a.FontItalic == b.FontItalic &&
                a.LetterSpacing == b.LetterSpacing && a.TextAlignment == b.TextAlignment &&
                a.ThumbWidth == b.ThumbWidth && a.ThumbHeight == b.ThumbHeight && a.AutoScale == b.AutoScale &&
                methodA == methodB && a.SatinDensity == b.SatinDensity && a.ShapeFileName == b.ShapeFileName &&
                a.BorderColour == b.BorderColour && a.BorderOptions == b.BorderOptions &&
                a.EffectWord == b.EffectWord && a.AngleEffectLevel == b.AngleEffectLevel &&
                a.SizeEffectLevel == b.SizeEffectLevel && a.DesignAuthor == b.DesignAuthor &&
                a.DesignCopyright == b.DesignCopyright && a.DesignComments == b.DesignComments;
    // Floats go by their bits, since a NaN read from a file would fail == even against its own
    // copy.
    same = same && SameBits(a.LineSpacing, b.LineSpacing) && SameBits(a.WidthFactor, b.WidthFactor) &&
           SameBits(a.LetterHeight, b.LetterHeight) && SameBits(a.SatinWidth1, b.SatinWidth1) &&
           SameBits(a.SatinWidth2, b.SatinWidth2) && SameBits(a.BlanketSize1, b.BlanketSize1) &&
           SameBits(a.BlanketSize2, b.BlanketSize2) && SameBits(a.BorderSize, b.BorderSize);
    // The count is fixed at 15, while Preset fills the whole array by range; if the array grows,
    // this bound must follow.
    for (int i = 0; i < 15; ++i) same = same && SameBits(a.MotifSizes[i], b.MotifSizes[i]);
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.TempFolder = fuzzsupport::Folder();
    const std::string path = fuzzsupport::WriteInput("in.ovn", data, size);
    Preset();
    // Copied after the preset and before the load, so it is the state a refused file must leave
    // behind.
    const EngineState before = Engine;
    const int16_t result = LoadProject(path);
    (void)ProjectUsesFont(path, "Font");
    // Relies on the order of the result constants, with ProjectForeign the lowest and
    // ProjectLoaded the highest.
    FUZZ_CHECK(result >= ProjectForeign && result <= ProjectLoaded);
    // Any result short of ProjectLoaded counts as a failure; the 1 passed below is the method
    // Preset stored.
    if (result != ProjectLoaded) {
        FUZZ_CHECK(SameProject(Engine, Settings.ApplicationMethod, before, 1));
        return 0;
    }
    // Engine and the method are kept together, as the second Preset overwrites both.
    const EngineState loaded = Engine;
    const int16_t method = Settings.ApplicationMethod;
    // A second name keeps the fuzzed input apart from what the save writes.
    const std::string again = fuzzsupport::Folder() + "/again.ovn";
    FUZZ_CHECK(SaveProject(again));
    const std::string saved = fuzzsupport::ReadAll(again);
    // Clears the loaded values, so the comparison cannot pass on leftovers.
    Preset();
    FUZZ_CHECK(LoadProject(again) == ProjectLoaded);
    FUZZ_CHECK(SameProject(Engine, Settings.ApplicationMethod, loaded, method));
    // Saved once more, the reopened project gives the same bytes.
    FUZZ_CHECK(SaveProject(again));
    // Comparing bytes also catches a saved value that SameProject does not list, if it changes
    // between the two saves.
    FUZZ_CHECK(fuzzsupport::ReadAll(again) == saved);
    return 0;
}
