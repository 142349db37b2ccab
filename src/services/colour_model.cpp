#include "services/colour_model.h"

#include <cmath>

#include "services/core_helpers.h"

ColourModelState ColourModel;

void SplitRGB(uint32_t colour) {
    ColourModel.ColourR = static_cast<int16_t>(colour & 0xFF);
    ColourModel.ColourG = static_cast<int16_t>((colour >> 8) & 0xFF);
    ColourModel.ColourB = static_cast<int16_t>((colour >> 16) & 0xFF);
}

int16_t ColourComponent(int selector, int r, int g, int b) {
    double v = 0;
    switch (selector) {
    case 0: v = 0.299 * r + 0.587 * g + 0.114 * b; break;
    case 1: v = -0.168736 * r - 0.331264 * g + 0.5 * b + 128; break;
    case 2: v = 0.5 * r - 0.418688 * g - 0.081312 * b + 128; break;
    case 3: v = 0.222 * r + 0.707 * g + 0.071 * b; break;
    case 4: return ColourComponent(3, r, g, b) <= 127 ? 255 : 0;
    default: return 0;
    }
    return static_cast<int16_t>(ClampValue(std::nearbyint(v), 0.0, 255.0));
}

uint32_t ComposeColour(double y, double cb, double cr) {
    auto channel = [](double v) { return static_cast<uint32_t>(ClampValue(std::floor(v), 0.0, 255.0)); };
    const uint32_t r = channel(y + 1.402 * (cr - 128));
    const uint32_t g = channel(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128));
    const uint32_t b = channel(y + 1.772 * (cb - 128));
    return r | (g << 8) | (b << 16);
}

uint32_t MixColours(uint32_t colour1, uint32_t colour2, int weight) {
    if (weight <= 0) return colour1;
    if (weight >= 16) return colour2;
    SplitRGB(colour1);
    const int y1 = ColourComponent(0, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    const int cb1 = ColourComponent(1, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    const int cr1 = ColourComponent(2, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    SplitRGB(colour2);
    const int y2 = ColourComponent(0, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    const int cb2 = ColourComponent(1, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    const int cr2 = ColourComponent(2, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    auto mix = [weight](int c1, int c2) { return (c2 * weight + c1 * (16 - weight)) / 16; };
    return ComposeColour(mix(y1, y2), mix(cb1, cb2), mix(cr1, cr2));
}
