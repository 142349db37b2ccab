/*
 * Pins exact integer results of the colour arithmetic: splitting and composing, contrast grey,
 * inversion, shade tones, mixing and background sampling. Colours are 32-bit integers with red in
 * the low byte, then green, then blue. SplitRGB leaves its results in the shared ColourModel
 * object, and the display colour test fills the shared Export table before calling
 * BuildDisplayColours, so both rest on global state. Some expected values include a rounding loss
 * of one, so a change of rounding in the arithmetic shows up here.
 */
#include "services/colour_model.h"

#include <gtest/gtest.h>

#include "export/machine_stitches.h"

namespace {
int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
}  // namespace

TEST(ColourModel, SplitRgbIgnoresTheHighByte) {
    SplitRGB(0x12345678);
    EXPECT_EQ(ColourModel.ColourR, 0x78);
    EXPECT_EQ(ColourModel.ColourG, 0x56);
    EXPECT_EQ(ColourModel.ColourB, 0x34);
}

TEST(ColourModel, ComponentsOfPureRedAndTheirComposition) {
    // Component 0 is the lightness, 0.299 x 255 = 76.2 for pure red; 1 and 2 hold colour
    // differences around a neutral 128. Composing the rounded parts gives red 254, not 255, so a
    // round trip may lose one.
    EXPECT_EQ(ColourComponent(0, 255, 0, 0), 76);
    EXPECT_EQ(ColourComponent(1, 255, 0, 0), 85);
    EXPECT_EQ(ColourComponent(2, 255, 0, 0), 255);
    EXPECT_EQ(ComposeColour(76, 85, 255), Rgb(254, 0, 0));
    // A selector such as 7 or -1 gives 0 rather than an error.
    EXPECT_EQ(ColourComponent(7, 10, 20, 30), 0);
    EXPECT_EQ(ColourComponent(-1, 10, 20, 30), 0);
}

TEST(ColourModel, ComposeClampsEveryComponent) {
    // Red would fall below 0 and blue rise above 255 here, so each is held at its limit instead of
    // spilling into the neighbouring byte.
    EXPECT_EQ(ComposeColour(128, 255, 0), Rgb(0, 175, 255));
    EXPECT_EQ(ComposeColour(-1000, 128, 128), 0);
    EXPECT_EQ(ComposeColour(1000, 128, 128), Rgb(255, 255, 255));
}

TEST(ColourModel, GreyStandsOutOnTheColour) {
    const int32_t white = Rgb(255, 255, 255);
    // The answer is black or white, and the switch lies between grey 127 and 128.
    EXPECT_EQ(GreyColour(Rgb(127, 127, 127)), white);
    EXPECT_EQ(GreyColour(Rgb(128, 128, 128)), 0);
    EXPECT_EQ(GreyColour(Rgb(255, 0, 0)), white);  // L 57
    EXPECT_EQ(GreyColour(Rgb(0, 0, 255)), white);  // L 18
    EXPECT_EQ(GreyColour(Rgb(0, 255, 0)), 0);      // L 180
}

TEST(ColourModel, InverseDropsTheHighByte) {
    EXPECT_EQ(InverseColour(static_cast<int32_t>(0xFF000000u)), Rgb(255, 255, 255));
    EXPECT_EQ(InverseColour(Rgb(1, 2, 3)), Rgb(254, 253, 252));
}

TEST(ColourModel, ShadeTonesOfWhiteBlackAndRed) {
    struct Case {
        int32_t colour;
        int32_t base, lighter, darker;
    };
    // The red row shows that a tone is not a plain scaling of each channel: 0.8 x 255 would be
    // 204, yet its darker tone has red 239.
    const Case cases[] = {
        {Rgb(255, 255, 255), Rgb(229, 229, 229), Rgb(255, 255, 255), Rgb(204, 204, 204)},
        {Rgb(0, 0, 0), Rgb(48, 48, 48), Rgb(96, 96, 96), Rgb(0, 0, 0)},
        {Rgb(255, 0, 0), Rgb(255, 26, 25), Rgb(255, 67, 66), Rgb(239, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShadeColour(c.colour, 0), c.base) << std::hex << c.colour;
        EXPECT_EQ(ShadeColour(c.colour, 1), c.lighter) << std::hex << c.colour;
        EXPECT_EQ(ShadeColour(c.colour, 2), c.darker) << std::hex << c.colour;
    }
}

TEST(ColourModel, ShadeOfGrey150RoundsTheExactHalfToEven) {
    // 0.71 x 150 + 48 is exactly 154.5: the even neighbour 154, not 155.
    EXPECT_EQ(ShadeColour(Rgb(150, 150, 150), 0), Rgb(154, 154, 154));
    // 0.623 x 150 + 96 = 189.45 and 0.8 x 150 = 120.
    EXPECT_EQ(ShadeColour(Rgb(150, 150, 150), 1), Rgb(189, 189, 189));
    EXPECT_EQ(ShadeColour(Rgb(150, 150, 150), 2), Rgb(120, 120, 120));
}

TEST(ColourModel, MixColours) {
    // The weight counts sixteenths of the second colour: 255 x 8 / 16 = 127.5 is cut to 127.
    EXPECT_EQ(MixColours(0, Rgb(255, 255, 255), 8), Rgb(127, 127, 127));
    EXPECT_EQ(MixColours(Rgb(255, 0, 0), Rgb(0, 0, 255), 8), Rgb(126, 0, 126));
    const int32_t withHigh = static_cast<int32_t>(0xAB123456u);
    // Weights 0 and 16 hand back one input whole, high byte included.
    EXPECT_EQ(MixColours(withHigh, 0, 0), withHigh);
    EXPECT_EQ(MixColours(0, withHigh, 16), withHigh);
    EXPECT_EQ(ViewColour(withHigh), withHigh);
}

TEST(ColourModel, SampleBackgroundIsARunningBlend) {
    EXPECT_EQ(SampleBackground([](int, int) { return 0x00FFFFFFu; }), Rgb(254, 254, 254));
    EXPECT_EQ(SampleBackground([](int, int) { return 0xFFFFFFFFu; }), Rgb(254, 254, 254));  // no pixel: white
    EXPECT_EQ(SampleBackground([](int, int) { return 0x00010101u; }), 0);
    EXPECT_EQ(SampleBackground([](int, int) { return static_cast<uint32_t>(Rgb(100, 50, 200)); }),
              Rgb(100, 50, 200));
    // The last pixel read (7, 7) counts half.
    EXPECT_EQ(SampleBackground([](int x, int y) { return x == 7 && y == 7 ? 0x00FFFFFFu : 0u; }), Rgb(128, 128, 128));
}

TEST(ColourModel, DisplayColoursOfTheExportTable) {
    // Start from a zeroed record: without a second thread, slot 2 is shaded from its previous
    // content, so leftovers would change the result.
    Export = {};
    Export.PatternColourCount = 2;
    Export.ColourTable.Redim(0, 2);
    Export.ColourTable[1].RGB[1] = 0;  // black, no second thread
    Export.ColourTable[1].RGB[2] = -1;
    Export.ColourTable[2].RGB[1] = Rgb(255, 0, 0);
    Export.ColourTable[2].RGB[2] = Rgb(255, 255, 255);
    BuildDisplayColours(true, 0);

    const int32_t white = Rgb(255, 255, 255);
    const ThreadColourRecord& black = Export.ColourTable[1];
    EXPECT_EQ(black.DisplayColour[1], Rgb(48, 48, 48));
    EXPECT_EQ(black.DisplayColour[5], Rgb(96, 96, 96));
    // The darker tone is taken from the base tone in slot 1, not from the thread colour: 0.8 x 48
    // = 38.4 gives 38, while black itself would give 0.
    EXPECT_EQ(black.DisplayColour[6], Rgb(38, 38, 38));
    EXPECT_EQ(black.DisplayColour[3], white);
    EXPECT_EQ(black.DisplayColour[4], white);
    EXPECT_EQ(black.DisplayColour[2], Rgb(48, 48, 48));  // the base tone of what it held (0)

    const ThreadColourRecord& red = Export.ColourTable[2];
    EXPECT_EQ(red.DisplayColour[1], Rgb(255, 26, 25));
    EXPECT_EQ(red.DisplayColour[5], Rgb(255, 67, 66));
    EXPECT_EQ(red.DisplayColour[2], Rgb(229, 229, 229));  // base tone of the second thread
    EXPECT_EQ(red.DisplayColour[6], ShadeColour(Rgb(255, 26, 25), 2));
    EXPECT_EQ(red.DisplayColour[4], GreyColour(Rgb(255, 67, 66)));

    const ThreadColourRecord& empty = Export.ColourTable[0];
    // Entry 0 keeps 0 here, where shading black would give 48, but its contrast colour is still
    // filled in.
    EXPECT_EQ(empty.DisplayColour[1], 0);
    EXPECT_EQ(empty.DisplayColour[3], white);
    // Export outlives the test, so it is emptied for whatever runs next.
    Export = {};
}
