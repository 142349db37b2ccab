#pragma once
// Colour arithmetic on 0x00BBGGRR values: splitting, luma and colour
// differences, and mixing two colours.
#include <cstdint>

struct ColourModelState {
    // Bytes of the colour last given to SplitRGB.
    int16_t ColourR = 0;
    int16_t ColourG = 0;
    int16_t ColourB = 0;
};
extern ColourModelState ColourModel;

// ColourR, ColourG, ColourB = the low, second and third byte of colour.
void SplitRGB(uint32_t colour);
// 0 luma, 1 blue difference, 2 red difference, 3 brightness, 4 contrast
// (255 on dark colours); rounded half to even and clamped to 0..255; other selectors 0.
int16_t ColourComponent(int selector, int r, int g, int b);
// The colour of luma y and colour differences cb, cr (each channel floored and clamped).
uint32_t ComposeColour(double y, double cb, double cr);
// weight sixteenths of colour2 mixed into colour1 (0 gives colour1, 16 colour2, unchanged).
uint32_t MixColours(uint32_t colour1, uint32_t colour2, int weight);
