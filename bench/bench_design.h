#pragma once
// The design the drawing benchmarks draw: an 85-character text on three lines,
// zoomed to fit the picture, every letter in one stitch style. Generated once
// per process; the benchmarks of one binary share it.
#include <cstdint>
#include <string>

#include "engine/design_model.h"
#include "engine/thread_palette.h"
#include "platform/surface.h"
#include "services/settings_file.h"
#include "ui/main/generation_driver.h"

// With `colourEach` the letters take the seven thread colours in turn.
inline void GeneratePangramOnce(Surface& prv, float letterHeight, int16_t style, bool colourEach) {
    static bool generated = false;
    if (generated) return;
    Engine = EngineState{};
    InitThreadPalette();
    Engine.FontName = "Liberation Sans";
    Engine.LetterHeight = letterHeight;
    Settings.AutoZoomOn = true;
    Engine.TextAlignment = 1;
    const std::string text =
        "The quick brown fox jumps\r\nover the lazy dog while five\r\nboxing wizards jump quickly now";
    GenerateDesign(&prv, text, nullptr, nullptr, false, 0x1006, nullptr, nullptr);
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) {
        Engine.Glyphs[i].Style = style;
        if (colourEach) Engine.Glyphs[i].ColourSlot = static_cast<uint8_t>(i % 7 + 1);
    }
    GenerateDesign(&prv, text, nullptr, nullptr, true, 0x1006, nullptr, nullptr);
    generated = true;
}
