#pragma once
// Candle: the current decorative outline style (Candlewick, Diamond, Star,
// Stem, Heart, Frame, Leafy, Wave) and the motif size of each, with two
// periods of the chosen motif drawn in a strip and a stitched "A" in it.
#include <QImage>
#include <memory>

#include "render/line_gs.h"
#include "ui/dialogs/dialog_frame.h"

class QComboBox;
class QLabel;
class QRadioButton;

// The dialog's fixed picture: a row of candlewick knots along a thread with the
// needle that works them, width x height pixels on a transparent ground.
QImage DrawKnotPicture(int width, int height);

class CandleDialog : public PropertyDialog {
public:
    explicit CandleDialog(QWidget* parent = nullptr);
    ~CandleDialog() override;

    void cSty_Click(int index);
    void Sat_Click(int index);
    // Two periods of the style's motif, 900 twips each, in the strip.
    void DrawOutlineSample(int style);

    QRadioButton* cSty[8] = {};
    Surface* Stc = nullptr;       // the motif strip
    QComboBox* Sat[1] = {};       // motif size of the current style
    QLabel* Sta = nullptr;        // the fixed picture under the strip: knots along a thread
    std::unique_ptr<LineGS> SampleGS;

protected:
    int16_t CaptionCode() const override { return 0x3900; }
    int16_t SampleStyle() const override;
    void FillControls() override;
    void PlaceButtons() override {}  // Quit stays where the layout puts it

private:
    std::unique_ptr<Surface> strip_;
};
