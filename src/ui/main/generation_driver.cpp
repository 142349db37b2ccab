#include "ui/main/generation_driver.h"

#include <utility>

#include "engine/design_limits.h"
#include "engine/design_model.h"
#include "engine/generator.h"
#include "platform/font_surface.h"
#include "platform/surface.h"
#include "render/preview_renderer.h"
#include "render/rulers.h"
#include "services/app_globals.h"
#include "services/bounded_array.h"
#include "services/language_table.h"

namespace {

// The list of the design before the one shown. Each generation builds into
// its memory and leaves the list it replaces here for the next one: steady
// typing then builds every design in memory already in use, rather than in a
// fresh block of tens of megabytes that the system hands out page by page.
BoundedArray<DesignStitch> SpareStitches;

// An empty list (the one zero record) with room for about `expected`
// records, made from the spare list: nothing of the design it held stays.
BoundedArray<DesignStitch> TakeSpareStitches(size_t expected) {
    BoundedArray<DesignStitch> list = std::move(SpareStitches);
    SpareStitches = BoundedArray<DesignStitch>();
    // Memory far beyond what the designs need now (a short text after a
    // large one) goes back to the system.
    if (list.Items().capacity() > 4 * expected + 65536) list = BoundedArray<DesignStitch>();
    list.Redim(0, 0);
    // The designs of a changing text differ by a few stitches either way: a
    // little room over the last one keeps a longer one from moving into a
    // block of twice the size.
    const size_t room = expected + expected / 8;
    if (list.Items().capacity() < room) list.Items().reserve(room);
    return list;
}

// The engine as it is before a build, for a refused design to go back to,
// without the thread palette: the build only reads it, and its records of
// strings and lists would be copied on every keystroke.
EngineState EngineBeforeBuild() {
    BoundedArray<ThreadColourRecord> palette = std::move(Engine.ThreadPalette);
    EngineState before = Engine;
    Engine.ThreadPalette = std::move(palette);
    return before;
}

// Back to the engine before the build, with the palette it has.
void GoBackTo(EngineState&& before) {
    BoundedArray<ThreadColourRecord> palette = std::move(Engine.ThreadPalette);
    Engine = std::move(before);
    Engine.ThreadPalette = std::move(palette);
}

}  // namespace

void GenerateDesign(Surface* surface, const std::string& text, NeedleShape* needle, std::string* report,
                    bool keep, int textCode, Surface* rulerH, Surface* rulerV) {
    Engine.Generating = true;
    Engine.KeepGlyphRecords = keep;
    FontSurface& textSurface = GeneratorSurface();
    // The zoom fit divides the picture's size among the design.
    if (surface != nullptr) {
        textSurface.ScaleWidth = surface->Width();
        textSurface.ScaleHeight = surface->Height();
    }
    const std::string cleaned = CleanText(text);
    // A design past the stitch or size ceiling would exhaust the memory or
    // could not be saved: the generation stops, and the design from before it
    // stays, with a note for the user.
    // The stitch list is set aside rather than copied with the rest: the
    // build starts an empty one before it reads any.
    BoundedArray<DesignStitch> stitchesBefore = std::move(Engine.Stitches);
    Engine.Stitches = TakeSpareStitches(stitchesBefore.Items().size());  // the next design is mostly as long
    EngineState before = EngineBeforeBuild();
    try {
        BuildDezozudud(textSurface, cleaned, 1050);
        if (Engine.GeneratedHeight > 0 && Engine.GeneratedHeight != Engine.LetterHeight) {
            Engine.KeepGlyphRecords = true;
            BuildDezozudud(textSurface, cleaned, 1050);
        }
    } catch (const DesignLimitError& e) {
        // The stitches shown are the last ones made, at the height they were
        // made with (the preview and the export scale them by it).
        const float shownHeight = before.GeneratedHeight;
        BoundedArray<DesignStitch> refused = std::move(Engine.Stitches);
        GoBackTo(std::move(before));
        Engine.Stitches = std::move(stitchesBefore);
        stitchesBefore = std::move(refused);  // its memory is the next spare
        if (shownHeight > 0) Engine.LetterHeight = shownHeight;
        Engine.KeepGlyphRecords = false;
        ForgetPartsBeyondStitches();
        // A dialog's sample and the design after it can both be refused for
        // the same change: the user reads the note once.
        const std::string note = DesignLimitNote(e);
        if (Engine.GeneratorNotes.find(note) == std::string::npos) Engine.GeneratorNotes += App.LfChar + note;
    }
    SpareStitches = std::move(stitchesBefore);
    if (surface != nullptr) {
        DrawRulers(*surface, rulerH, rulerV);
        DrawStitches(*surface, needle, rulerH, rulerV, 1.0f);
    }
    if (report != nullptr) {
        *report = Translate(static_cast<int16_t>(textCode), std::to_string(Engine.StitchCount),
                            std::to_string(Engine.JumpCount), std::to_string(Engine.ColourSequence[0]),
                            StatusLineSize());
    }
    Engine.Generating = false;
}
