/*
 * Keeps the current decorative outline style in Engine.StitchStyle and one motif size for each
 * style in Engine.MotifSizes. Choosing a style redraws the motif strip, shows that style's size in
 * the list and posts a restyled sample; choosing a size stores it under the current style and
 * posts the sample again. StitchStyle runs from 1 to 8 and, less one, indexes both the buttons and
 * the sizes, so FillControls clamps it before anything else uses it.
 */
#include "ui/dialogs/candle_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

#include <cmath>

#include "engine/design_model.h"
#include "engine/stitch_primitives.h"
#include "platform/surface.h"
#include "services/app_globals.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/system_services.h"
#include "ui/dialogs/satin_dialogs.h"

namespace {
// A position in twips of the strip as a pixel: whole twips, integer-divided.
int16_t StripPixel(double twips, int twipsPerPixel) {
    // Rounding comes before the division, which drops the remainder: at 15 twips per pixel 464.6
    // becomes 465 and pixel 31, while 464.4 becomes 464 and pixel 30.
    return static_cast<int16_t>(static_cast<int32_t>(std::nearbyint(twips)) / twipsPerPixel);
}
}  // namespace

QImage DrawKnotPicture(int width, int height) {
    // A width or height of zero or less still gives an image of one pixel, so the painter has
    // something to draw on.
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height * 0.5;
    // At 123 x 19 pixels the needle takes 36.9, so the thread ends at 82.1. The knots stand 17.1
    // apart at 8, 25.1, 42.2, 59.3 and 76.4; the next would pass the end of the thread.
    const double needleLength = std::min(width * 0.3, 60.0);
    const double end = width - needleLength - 4;
    // the thread, with a knot every few pixels, red like the motif above
    p.setPen(QPen(QColor(120, 40, 40), 1.2));
    p.drawLine(QPointF(4, mid), QPointF(end, mid));
    const double step = std::max(8.0, height * 0.9);
    for (double x = 8; x + 4 < end; x += step) {
        p.setPen(QPen(QColor(110, 0, 0), 1));
        p.setBrush(QColor(230, 30, 30));
        const double r = std::max(2.0, height * 0.22);
        p.drawEllipse(QPointF(x, mid), r, r);
        p.setPen(QPen(QColor(255, 160, 160), 1));
        p.drawPoint(QPointF(x - r * 0.35, mid - r * 0.35));  // the knot's shine
    }
    // the needle, its eye towards the thread
    QPainterPath needle;
    needle.moveTo(end, mid - 1.6);
    needle.lineTo(width - 3, mid);
    needle.lineTo(end, mid + 1.6);
    needle.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(QColor(200, 200, 210));
    p.drawPath(needle);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(end + 5, mid), 2.5, 0.9);
    return img;
}

CandleDialog::CandleDialog(QWidget* parent) : PropertyDialog(parent) {
    setObjectName("Candle");
    SetDialogClientSize(this, 5220, 4035);
    const char* captions[8] = {"&Candlewick outline", "&Diamond outline", "&Star outline", "&Stem outline",
                               "&Heart outline",      "&Frame outline",   "&Leafy outline", "&Wave outline"};
    for (int i = 0; i < 8; ++i) {
        cSty[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        cSty[i]->setObjectName(QString("cSty%1").arg(i));
        SetControlTag(cSty[i], QString("390%1").arg(i + 1).toStdString());
        PlaceDialogControl(cSty[i], 150, 150 + 300 * i, 2100, 195);
        // A change of choice toggles two buttons; the one going off is ignored.
        connect(cSty[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) cSty_Click(i);
        });
    }
    strip_ = std::make_unique<Surface>();
    Stc = strip_.get();
    auto* view = new SurfaceView(Stc, this);
    view->setObjectName("Stc");
    Stc->Move(210, 2610, 1845, 915);
    CreatePreview(2250, 150, 2775, 3225);
    Sat[0] = new QComboBox(this);
    Sat[0]->setObjectName("Sat0");
    PlaceDialogControl(Sat[0], 2250, 3585, 1260, 315);
    connect(Sat[0], &QComboBox::currentIndexChanged, this, [this](int) { Sat_Click(0); });
    CreateButton(0, "&Quit", "3001+", 3810, 3570);
    // The layout has room for the fixed picture under the strip, left of the size list.
    Sta = new QLabel(this);
    Sta->setObjectName("Sta");
    PlaceDialogControl(Sta, 210, 3600, 1845, 285);
    Sta->setPixmap(QPixmap::fromImage(DrawKnotPicture(Sta->width(), Sta->height())));
}

CandleDialog::~CandleDialog() = default;

// Styles 1-8 become sample styles 7-14. Form_Activate asks for this after FillControls has clamped
// the style.
int16_t CandleDialog::SampleStyle() const { return static_cast<int16_t>(Engine.StitchStyle + 6); }

void CandleDialog::FillControls() {
    Engine.StitchStyle = std::clamp<int16_t>(Engine.StitchStyle, 1, 8);
    Stc->SetBackColor(static_cast<uint32_t>(ThemeBackColour()));
    Stc->ForeColor = static_cast<uint32_t>(ThemeForeColour());
    // The click handler returns while App.SettingByCode is set, so the strip and the size entry
    // are brought up to date explicitly below.
    cSty[Engine.StitchStyle - 1]->setChecked(true);
    DrawOutlineSample(Engine.StitchStyle);
    FillSizeList(Sat[0], 4, 30);
    SelectSizeEntry(Sat[0], Engine.MotifSizes[Engine.StitchStyle - 1]);
}

void CandleDialog::DrawOutlineSample(int style) {
    Stc->ClearPicture();
    // The pen starts at the left margin on the middle line, which is where a motif point (0, 0)
    // falls.
    Stc->CurrentX = 15;
    Stc->CurrentY = 450;
    Stc->DrawWidth = 3;
    if (!SampleGS) SampleGS = std::make_unique<LineGS>();
    const int tx = App.TwipsPerPixelX, ty = App.TwipsPerPixelY;
    SampleGS->DIB(Stc, static_cast<int32_t>(std::nearbyint(Stc->Width())) / tx,
                  static_cast<int32_t>(std::nearbyint(Stc->Height())) / ty);
    for (int x0 : {0, 900}) {
        for (int k = 1; k <= MotifPointCount(style); ++k) {
            // One period is 900 twips wide after a margin of 15: the point (0.5, -0.25) lands at
            // (465, 225), and in the second period at (1365, 225). CurrentX and CurrentY carry the
            // last point over, so the second period joins on to the first.
            const double x = MotifPointX(style, k) * 900.0 + x0 + 15;
            const double y = (MotifPointY(style, k) + 0.5) * 900.0;
            SampleGS->LineDIB(StripPixel(Stc->CurrentX, tx), StripPixel(Stc->CurrentY, ty), StripPixel(x, tx),
                              StripPixel(y, ty), 255);
            Stc->CurrentX = static_cast<float>(x);
            Stc->CurrentY = static_cast<float>(y);
        }
    }
    SampleGS->Array2Pic(false);
    Stc->DrawWidth = 1;
    // Two thin marks in the lower half show where each period begins, at 15 and 915.
    Stc->Line(15, 465, 15, 915, Stc->ForeColor);
    Stc->Line(915, 465, 915, 915, Stc->ForeColor);
    Stc->MakePersistent();
}

void CandleDialog::cSty_Click(int index) {
    if (App.SettingByCode) return;
    PlaySoundNo(1, false);
    Engine.StitchStyle = static_cast<int16_t>(index + 1);
    DrawOutlineSample(Engine.StitchStyle);
    // Selecting the entry would otherwise run Sat_Click as if the user had picked a size, storing
    // it and posting one more sample. Resetting to false is right because the test at the top let
    // only false through.
    App.SettingByCode = true;
    SelectSizeEntry(Sat[0], Engine.MotifSizes[Engine.StitchStyle - 1]);
    App.SettingByCode = false;
    // The restyling request goes ahead of the kept sample, in the same order as in Form_Activate.
    PostSampleStyle(SampleStyle());
    PostKeptSample();
}

void CandleDialog::Sat_Click(int index) {
    if (index != 0 || !BeginChange()) return;
    // The size belongs to the current style alone; the other seven keep theirs. The style has not
    // changed, so no restyling request is needed.
    Engine.MotifSizes[Engine.StitchStyle - 1] = SizeEntryValue(SelectedEntryText(Sat[0]));
    PostKeptSample();
}
