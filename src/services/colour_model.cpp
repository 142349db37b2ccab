/*
 * Converts between packed colours and luma with two colour differences, so that tones and mixes
 * can be computed on brightness apart from hue. SplitRGB leaves its bytes in the shared
 * ColourModel, ColourComponent derives the components from them, and ComposeColour packs the way
 * back. Each SplitRGB call overwrites that state, so code that needs two colours copies the first
 * to locals.
 */
#include "services/colour_model.h"

#include <cmath>

#include "services/core_helpers.h"

ColourModelState ColourModel;

namespace {
// Nearest whole number, halves to the even neighbour, then 0..255.
int16_t RoundComponent(double v) {
    // The clamp has to follow the rounding: pure blue gives a Cb of 255.5, which rounds to 256.
    return static_cast<int16_t>(ClampValue(std::nearbyint(v), 0.0, 255.0));
}

int32_t FloorComponent(double v) {
    return static_cast<int32_t>(ClampValue(std::floor(v), 0.0, 255.0));
}

int32_t RgbOf(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }
}  // namespace

void SplitRGB(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    ColourModel.ColourR = static_cast<int16_t>(c & 0xFF);
    ColourModel.ColourG = static_cast<int16_t>((c >> 8) & 0xFF);
    ColourModel.ColourB = static_cast<int16_t>((c >> 16) & 0xFF);
}

// The weights are evaluated in double, left to right, so that values lying
// exactly on a half (a grey of 150 gives a base luma of 154.5) round as intended.
int16_t ColourComponent(int selector, int r, int g, int b) {
    switch (selector) {
    case 0: return RoundComponent(0.299 * r + 0.587 * g + 0.114 * b);
    case 1: return RoundComponent(-0.168736 * r - 0.331264 * g + 0.5 * b + 128);
    case 2: return RoundComponent(0.5 * r - 0.418688 * g - 0.081312 * b + 128);
    case 3: return RoundComponent(0.222 * r + 0.707 * g + 0.071 * b);
    case 4: return ColourComponent(3, r, g, b) <= 127 ? 255 : 0;
    default: return 0;
    }
}

// Splitting and composing is not an exact round trip: pure red gives 76, 85, 255 and comes back as
// 254, 0, 0.
int32_t ComposeColour(double y, double cb, double cr) {
    const int32_t red = FloorComponent(y + 1.402 * (cr - 128));
    const int32_t green = FloorComponent(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128));
    const int32_t blue = FloorComponent(y + 1.772 * (cb - 128));
    return RgbOf(red, green, blue);
}

int32_t GreyColour(int32_t colour) {
    SplitRGB(colour);
    const int32_t v = ColourComponent(4, ColourModel.ColourR, ColourModel.ColourG, ColourModel.ColourB);
    return RgbOf(v, v, v);
}

int32_t InverseColour(int32_t colour) {
    SplitRGB(colour);
    return RgbOf(255 - ColourModel.ColourR, 255 - ColourModel.ColourG, 255 - ColourModel.ColourB);
}

int32_t ShadeColour(int32_t colour, int flags) {
    SplitRGB(colour);
    const int r = ColourModel.ColourR, g = ColourModel.ColourG, b = ColourModel.ColourB;
    const int16_t y = ColourComponent(0, r, g, b);
    const int16_t cb = ColourComponent(1, r, g, b);
    const int16_t cr = ColourComponent(2, r, g, b);
    double n = 0;
    // Only the luma changes; cb and cr carry the hue over. White (255) becomes 229 for the base
    // tone, 255 for the lighter and 204 for the darker.
    switch (flags) {
    case 1: n = 0.623 * y + 96; break;
    case 2: n = 0.8 * y; break;
    default: n = 0.71 * y + 48; break;
    }
    return ComposeColour(std::nearbyint(n), cb, cr);
}

int32_t ViewColour(int32_t colour) { return colour; }

int32_t MixColours(int32_t colour1, int32_t colour2, int weight) {
    // The ends return early because the trip through luma could alter the colour slightly.
    if (weight <= 0) return colour1;
    if (weight >= 16) return colour2;
    SplitRGB(colour1);
    const int r1 = ColourModel.ColourR, g1 = ColourModel.ColourG, b1 = ColourModel.ColourB;
    SplitRGB(colour2);
    const int r2 = ColourModel.ColourR, g2 = ColourModel.ColourG, b2 = ColourModel.ColourB;
    int mixed[3];
    for (int sel = 0; sel < 3; ++sel) {
        const int c1 = ColourComponent(sel, r1, g1, b1);
        const int c2 = ColourComponent(sel, r2, g2, b2);
        // Black mixed with white at weight 4 gives luma 255 * 4 / 16 = 63, while both differences
        // stay 128.
        mixed[sel] = (c2 * weight + c1 * (16 - weight)) / 16;  // all non-negative: truncation drops the remainder
    }
    return ComposeColour(mixed[0], mixed[1], mixed[2]);
}

// Each new pixel takes half the weight, so the last one read, (7, 7), counts one half and (7, 6) a
// quarter. The blend starts from black and rounds at every step; an all-white area settles at 254,
// because 254.5 rounds to the even 254. A missing pixel counts as white, since SplitRGB ignores
// the high byte.
int32_t SampleBackground(const std::function<uint32_t(int x, int y)>& getPixel) {
    double r = 0, g = 0, b = 0;
    for (int x = 0; x <= 7; ++x) {
        for (int y = 0; y <= 7; ++y) {
            SplitRGB(static_cast<int32_t>(getPixel(x, y)));
            r = std::nearbyint((ColourModel.ColourR + r) * 0.5);
            g = std::nearbyint((ColourModel.ColourG + g) * 0.5);
            b = std::nearbyint((ColourModel.ColourB + b) * 0.5);
        }
    }
    return RgbOf(static_cast<int32_t>(r), static_cast<int32_t>(g), static_cast<int32_t>(b));
}
