#pragma once
// Shared set-up for the rendering tests: a clean engine with the default
// palette and small hand-made designs.
#include <QImage>
#include <initializer_list>

#include "common/test_support.h"
#include "engine/design_model.h"
#include "engine/thread_palette.h"
#include "platform/surface.h"
#include "render/object_frames.h"
#include "render/preview_renderer.h"
#include "render/shaded_segment.h"

namespace rendertest {

inline void ResetAll() {
    Engine = EngineState{};
    testsupport::ZeroViewOptions();
    PreviewRenderer = PreviewRendererState{};
    ObjectFrames = ObjectFramesState{};
    GradFill = GradFillState{};
    InitThreadPalette();
    Engine.LetterHeight = 1.0f;  // one design unit is one pixel at zoom 1
    Engine.ZoomFactor = 1.0f;
}

struct StitchSpec {
    float x, y;
    int kind;
    int colourEntry;
};

// Record 0 is the zero record at the origin; the given ones follow.
inline void SetStitches(std::initializer_list<StitchSpec> list) {
    Engine.Stitches.Redim(0, static_cast<int>(list.size()));
    int i = 1;
    for (const StitchSpec& s : list) {
        DesignStitch& d = Engine.Stitches[i++];
        d.X = s.x;
        d.Y = s.y;
        d.Kind = static_cast<uint8_t>(s.kind);
        d.ColourSlot = static_cast<uint8_t>(s.colourEntry);
    }
}

inline QImage Snapshot(const Surface& s) { return s.Image().copy(); }

inline int CountColour(const Surface& s, uint32_t colour) {
    int n = 0;
    for (int y = 0; y < s.PixelHeight(); ++y)
        for (int x = 0; x < s.PixelWidth(); ++x) n += s.GetPixel(x, y) == colour;
    return n;
}

}  // namespace rendertest
