#pragma once
// Colour arithmetic shared by the preview, the export picture, the form look
// and the export writers. Colours are 32-bit values 0x00BBGGRR (red in the low
// byte); the high byte is ignored on input and 0 in every computed result.
#include <cstdint>
#include <functional>

#include "services/bounded_array.h"

struct ColourModelState {
    // The bytes of the colour last given to SplitRGB; each call overwrites them.
    int16_t ColourR = 0;
    int16_t ColourG = 0;
    int16_t ColourB = 0;
    // The AutoCAD colour palette (indexes 1-255, 0x00BBGGRR), loaded from
    // "AcadFls1.tbl" before a DXF export; all 0 until then.
    BoundedArray<int32_t> AcadColours{1, 255};
};
extern ColourModelState ColourModel;

// Sets ColourR, ColourG and ColourB from the low three bytes of the colour.
void SplitRGB(int32_t colour);

// 0 luma Y, 1 blue difference Cb, 2 red difference Cr (full-range BT.601),
// 3 brightness L, 4 contrast grey (255 when L <= 127, else 0); any other 0.
// Rounded to the nearest whole number (halves to even), then clamped to 0..255.
int16_t ColourComponent(int selector, int r, int g, int b);

// The colour of luma y and colour differences cb, cr; each component is
// floored, then clamped to 0..255.
int32_t ComposeColour(double y, double cb, double cr);

// White on a dark colour, black on a light one.
int32_t GreyColour(int32_t colour);

// 255 minus each of the three low bytes; high byte 0.
int32_t InverseColour(int32_t colour);

// flags 0 the base tone, 1 the lighter tone, 2 the darker tone of the colour.
int32_t ShadeColour(int32_t colour, int flags);

// The colour as the views show thread colours (one view: the colour itself).
int32_t ViewColour(int32_t colour);

// weight sixteenths (0-16) of colour2 mixed into colour1 in luma and colour
// differences; 0 and 16 hand back colour1 and colour2 unchanged.
int32_t MixColours(int32_t colour1, int32_t colour2, int weight);

// Running half-and-half blend over the top-left 8 x 8 pixels, read column by
// column. getPixel gives 0x00BBGGRR, or 0xFFFFFFFF where it has no pixel.
int32_t SampleBackground(const std::function<uint32_t(int x, int y)>& getPixel);
