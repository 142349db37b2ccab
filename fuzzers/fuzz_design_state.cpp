// The design-state file: a failed load changes nothing; a loaded state saves
// and reloads to the same state, which saves to the same bytes again.
#include "fuzz_support.h"

#include "engine/design_model.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

using fuzzsupport::SameBits;

// A snapshot drawn from both Engine and Settings, held by value so that a later load or save can
// be compared with it.
struct StateView {
    BoundedArray<GlyphRec> Glyphs;
    BoundedArray<DesignStitch> Stitches;
    BoundedArray<AddedObject> AddedObjects;
    float LetterHeight, BorderSize, ZoomFactor;
    int16_t TextAlignment, StitchDotMode, RulersMode, AutoScale;
    bool ShowJumps, ShowBoundingBox, AutoZoomOn;
    int32_t ThumbWidth, ThumbHeight, EffectWord;
};

// The initialiser is positional, so its order must follow the fields of StateView; two swapped
// neighbours of one type would still compile.
StateView Current() {
    const EngineState& e = Engine;
    return StateView{e.Glyphs,          e.Stitches,         e.AddedObjects,       e.LetterHeight,
                     e.BorderSize,      e.ZoomFactor,       e.TextAlignment,      Settings.StitchDotMode,
                     Settings.RulersMode, e.AutoScale,      Settings.ShowJumps,   Settings.ShowBoundingBox,
                     Settings.AutoZoomOn, e.ThumbWidth,     e.ThumbHeight,        e.EffectWord};
}

// Bounds are compared first, so an index taken from one list is valid in the other. Coordinates
// match by bits: 0.0 and -0.0 count as different.
bool StitchesSame(const BoundedArray<DesignStitch>& a, const BoundedArray<DesignStitch>& b) {
    if (a.Lower() != b.Lower() || a.Upper() != b.Upper()) return false;
    for (int i = a.Lower(); i <= a.Upper(); ++i) {
        if (!SameBits(a[i].X, b[i].X) || !SameBits(a[i].Y, b[i].Y) || a[i].Kind != b[i].Kind ||
            a[i].ColourSlot != b[i].ColourSlot)
            return false;
    }
    return true;
}

// A field added to StateView must be added here as well, or a difference in it goes unnoticed.
bool Same(const StateView& a, const StateView& b) {
    return a.Glyphs == b.Glyphs && StitchesSame(a.Stitches, b.Stitches) && a.AddedObjects == b.AddedObjects &&
           SameBits(a.LetterHeight, b.LetterHeight) && SameBits(a.BorderSize, b.BorderSize) &&
           SameBits(a.ZoomFactor, b.ZoomFactor) && a.TextAlignment == b.TextAlignment &&
           a.StitchDotMode == b.StitchDotMode && a.RulersMode == b.RulersMode && a.AutoScale == b.AutoScale &&
           a.ShowJumps == b.ShowJumps && a.ShowBoundingBox == b.ShowBoundingBox && a.AutoZoomOn == b.AutoZoomOn &&
           a.ThumbWidth == b.ThumbWidth && a.ThumbHeight == b.ThumbHeight && a.EffectWord == b.EffectWord;
}

// Engine is rebuilt from its defaults, but of the settings only StitchDotMode is set; the others
// keep what an earlier load left.
void Preset() {
    Engine = {};
    Engine.LetterHeight = 0.8f;
    Engine.Stitches.Redim(0, 2);
    Engine.Stitches[1].X = 5;
    AddObject("x", "Font", 0, 1, 2);
    Settings.StitchDotMode = 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.TempFolder = fuzzsupport::Folder();
    fuzzsupport::WriteInput("OrvantelleLet", data, size);
    Preset();
    // Taken after the preset, so a refused load is measured against known non-default content,
    // such as the one added object.
    const StateView before = Current();
    if (!LoadDesignState()) {
        FUZZ_CHECK(Same(Current(), before));
        return 0;
    }
    // Must come before the save: the check below expects the added objects to end at upper bound 0
    // once the save returns, whatever was loaded.
    const StateView loaded = Current();
    FUZZ_CHECK(SaveDesignState());
    // The fuzzed input was written under this same name, so the bytes are read only after the save
    // has replaced them.
    const std::string path = fuzzsupport::Folder() + "/OrvantelleLet";
    const std::string saved = fuzzsupport::ReadAll(path);
    FUZZ_CHECK(Engine.AddedObjects.Upper() == 0);
    // Puts different Engine content in place, so that a match afterwards comes from the reload and
    // not from leftovers.
    Preset();
    FUZZ_CHECK(LoadDesignState());
    FUZZ_CHECK(Same(Current(), loaded));
    // Saved once more, the reloaded state gives the same bytes.
    FUZZ_CHECK(SaveDesignState());
    FUZZ_CHECK(fuzzsupport::ReadAll(path) == saved);
    return 0;
}
