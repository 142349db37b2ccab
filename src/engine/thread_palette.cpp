#include "engine/thread_palette.h"

#include <cmath>

#include "engine/design_model.h"

namespace {
struct DefaultThread {
    const char* code;
    int32_t rgb;
    const char* name;
};
constexpr DefaultThread DefaultThreads[7] = {
    {"007", 0x804D5A, "Prussian Blue"}, {"800", 0x404DC4, "Red"},     {"507", 0x4D8157, "Emerald Green"},
    {"205", 0x71E0E1, "Yellow"},        {"620", 0x926CA2, "Magenta"}, {"017", 0xE0E0B9, "Blue lt"},
    {"323", 0x5A7F9C, "Brown lt"}};
}  // namespace

void InitThreadPalette() {
    Engine.ColourSequence.Redim(0, 7);
    Engine.ColourSequence[0] = 7;
    for (int i = 1; i <= 7; ++i) {
        ThreadColourRecord& rec = Engine.ThreadPalette[i];
        rec.BrandCode[1] = "BRP";
        rec.Code[1] = DefaultThreads[i - 1].code;
        rec.RGB[1] = DefaultThreads[i - 1].rgb;
        rec.ColourName[1] = DefaultThreads[i - 1].name;
        rec.BrandName[1] = "Brother Polyester";
        Engine.ColourSequence[i] = static_cast<int16_t>(i);
    }
}

int32_t ThreadRGB(double slot, bool mapped) {
    int entry = static_cast<int>(std::nearbyint(slot));
    if (mapped) {
        if (!Engine.ColourSequence.InBounds(entry)) return 0;
        entry = Engine.ColourSequence[entry];
    }
    if (entry < 0 || entry > 7) return 0;
    return Engine.ThreadPalette[entry].RGB[1];
}
