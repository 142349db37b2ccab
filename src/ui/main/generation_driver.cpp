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
    // build starts a fresh one before it reads any.
    BoundedArray<DesignStitch> stitchesBefore = std::move(Engine.Stitches);
    Engine.Stitches.Redim(0, 0);
    EngineState before = Engine;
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
        Engine = std::move(before);
        Engine.Stitches = std::move(stitchesBefore);
        if (shownHeight > 0) Engine.LetterHeight = shownHeight;
        Engine.KeepGlyphRecords = false;
        ForgetPartsBeyondStitches();
        // A dialog's sample and the design after it can both be refused for
        // the same change: the user reads the note once.
        const std::string note = DesignLimitNote(e);
        if (Engine.GeneratorNotes.find(note) == std::string::npos) Engine.GeneratorNotes += App.LfChar + note;
    }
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
