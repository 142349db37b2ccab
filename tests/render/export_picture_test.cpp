#include "render/export_picture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "export/machine_stitches.h"
#include "platform/surface.h"

namespace {

constexpr uint32_t Base = 0x0000AA, Light = 0x00FFFF, Dark = 0x000044;

class ExportPictureDraw : public ::testing::Test {
protected:
    void SetUp() override {
        Export = {};
        ExportPicture = {};
        // The export picture's view settings.
        ExportPicture.ColourTable2[0] = -1;
        ExportPicture.ColourTable3[0] = 1;
        ExportPicture.ColourTable4[0] = -1;
        ExportPicture.ViewMode = -1;
        ExportPicture.ExportDrawing = -1;
        Export.ColourTable.Redim(0, 1);
        Export.ColourTable[1].DisplayColour[1] = Base;
        Export.ColourTable[1].DisplayColour[5] = Light;
        Export.ColourTable[1].DisplayColour[6] = Dark;
        Export.StitchesReady = true;
    }
    void Records(std::initializer_list<MachineStitch> recs) {
        Export.MachineStitches.Redim(0, static_cast<int>(recs.size()));
        int i = 1;
        for (const MachineStitch& r : recs) Export.MachineStitches[i++] = r;
        Export.MachineStitchCount = static_cast<int32_t>(recs.size());
    }
};

}  // namespace

TEST_F(ExportPictureDraw, StitchIsABandDarkAtTheEndsAndLightInTheMiddle) {
    Surface pic(40, 30);
    pic.DrawWidth = 2;
    pic.FillStyle = FillStyleSolid;
    pic.FillColor = 0x123456;
    Records({{0, 0, 1, FlagStitch}, {600, 0, 1, FlagStitch}});
    float scale = 1;
    DrawChart(pic, scale, 150, 150);

    // (150, 150)-(450, 150) twips: pixels 10 to 30 of row 10, a band 5 pixels
    // wide with round ends; the inner lines start at 199.98 and 249.99 twips.
    EXPECT_EQ(pic.GetPixel(9, 9), Dark);    // dark end
    EXPECT_EQ(pic.GetPixel(12, 9), Base);
    EXPECT_EQ(pic.GetPixel(19, 9), Light);
    EXPECT_EQ(pic.GetPixel(27, 9), Base);
    EXPECT_EQ(pic.GetPixel(30, 9), Dark);   // dark end
    EXPECT_EQ(pic.GetPixel(19, 10), Dark);  // the thin middle line over it all
    EXPECT_EQ(pic.GetPixel(19, 8), Light);
    EXPECT_EQ(pic.GetPixel(19, 13), 0u);    // outside the band
    EXPECT_EQ(pic.GetPixel(35, 10), 0u);    // beyond the end

    EXPECT_EQ(pic.DrawWidth, 2);  // the picture's settings come back
    EXPECT_EQ(pic.FillStyle, FillStyleSolid);
    EXPECT_EQ(pic.FillColor, 0x123456u);
    EXPECT_FLOAT_EQ(pic.CurrentX, 450);
    EXPECT_FLOAT_EQ(pic.CurrentY, 150);
}

TEST_F(ExportPictureDraw, JumpsLeaveAGapAndTrimOrLockRecordsNoMark) {
    Surface pic(60, 40);
    Records({{0, 0, 1, FlagStitch},
             {200, 0, 1, FlagStitch},
             {600, 0, 1, FlagJump},
             {1000, 0, 1, FlagStitch},
             {1000, 600, 1, FlagTrimFirst},
             {1000, 600, 1, FlagTrimSecond},
             {0, 600, 1, FlagLockOdd},
             {1000, 600, 1, FlagLockEven}});
    float scale = 1;
    DrawChart(pic, scale, 150, 150);
    EXPECT_EQ(pic.GetPixel(12, 10), Dark);  // first stitch, 150 to 250 twips
    EXPECT_EQ(pic.GetPixel(23, 10), 0u);    // the jump, 250 to 450 twips
    EXPECT_EQ(pic.GetPixel(36, 10), Dark);  // second stitch, 450 to 650 twips
    for (int y = 13; y < 40; ++y)  // below the band: the trim and lock records drew nothing
        for (int x = 0; x < 60; ++x) ASSERT_EQ(pic.GetPixel(x, y), 0u) << x << "," << y;
}

TEST_F(ExportPictureDraw, NothingIsDrawnBeforeTheListIsReadyOrForOneRecord) {
    Surface pic(40, 30);
    Records({{0, 0, 1, FlagStitch}, {600, 0, 1, FlagStitch}});
    Export.StitchesReady = false;
    float scale = 1;
    DrawChart(pic, scale, 150, 150);
    EXPECT_EQ(pic.GetPixel(19, 10), 0u);

    Export.StitchesReady = true;
    Records({{0, 0, 1, FlagStitch}});
    DrawChart(pic, scale, 150, 150);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(pic.GetPixel(x, 10), 0u);
}

TEST_F(ExportPictureDraw, FlatAndConcentricLooks) {
    Records({{0, 0, 1, FlagStitch}, {600, 0, 1, FlagStitch}});
    float scale = 1;
    {
        Surface pic(40, 30);
        ExportPicture.ColourTable3[0] = 0;  // segmented look, flat: one thin line in the base tone
        DrawChart(pic, scale, 150, 150);
        EXPECT_EQ(pic.GetPixel(19, 10), Base);
        EXPECT_EQ(pic.GetPixel(19, 9), 0u);
    }
    {
        Surface pic(40, 30);
        ExportPicture.ColourTable3[0] = 1;
        ExportPicture.ColourTable4[0] = 0;  // concentric: dark outside, base, light core
        DrawChart(pic, scale, 150, 150);
        EXPECT_EQ(pic.GetPixel(14, 8), Dark);
        EXPECT_EQ(pic.GetPixel(14, 9), Base);
        EXPECT_EQ(pic.GetPixel(14, 10), Light);
    }
    {
        Surface pic(40, 30);
        ExportPicture.ColourTable4[0] = 3;  // any other look draws no stitches
        DrawChart(pic, scale, 150, 150);
        EXPECT_EQ(pic.GetPixel(19, 10), 0u);
    }
}

TEST_F(ExportPictureDraw, BusyPointerWhileDrawing) {
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_EQ(QApplication::activeWindow(), &window);
    Surface pic(40, 30);
    Records({{0, 0, 1, FlagStitch}, {600, 0, 1, FlagStitch}});
    // The drawing lets pending events run when it switches the redrawing off.
    Qt::CursorShape during = Qt::ArrowCursor;
    bool sampled = false;
    QTimer::singleShot(0, &window, [&] {
        during = window.cursor().shape();
        sampled = true;
    });
    float scale = 1;
    DrawChart(pic, scale, 150, 150);
    EXPECT_TRUE(sampled);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);  // the normal pointer afterwards
}
