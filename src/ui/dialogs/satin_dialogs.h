#pragma once
// Satin and Blanket: the satin widths and density and the blanket tooth
// spacing and depth, with the application method both share, over a
// stitched capital "A". Every value goes straight into the engine.
#include <string>

#include "ui/dialogs/dialog_frame.h"

class QComboBox;
class QLabel;

// The text of a size list entry: a blank, the size with one decimal at most, " mm".
std::string SizeEntryText(float mm);
// The size an entry's text names (" mm" removed, "." as decimal point).
float SizeEntryValue(const std::string& text);
// Fills list with the entries of i x 0.1 mm for i = first to last.
void FillSizeList(QComboBox* list, int first, int last);
// Selects the entry whose text is the text of mm; no selection when none is.
void SelectSizeEntry(QComboBox* list, float mm);
// The selected entry's text.
std::string SelectedEntryText(const QComboBox* list);

class SatinDialog : public PropertyDialog {
public:
    explicit SatinDialog(QWidget* parent = nullptr);

    void Sat_Click(int index);
    void Mth_Click();
    void UpdateSatinInfo();

    QComboBox* Sat[3] = {};  // 0 SatinWidth2, 1 SatinWidth1, 2 SatinDensity
    QComboBox* Mth = nullptr;
    QLabel* Lbl[3] = {};     // 0 the method's caption, 1 the derived widths, 2 their arrows
    QLabel* Ico = nullptr;

protected:
    int16_t CaptionCode() const override { return 0x3000; }
    int16_t SampleStyle() const override { return 4; }
    void FillControls() override;
};

class BlanketDialog : public PropertyDialog {
public:
    explicit BlanketDialog(QWidget* parent = nullptr);

    void Blk_Click(int index);
    void Mth_Click();

    QComboBox* Blk[2] = {};  // 0 BlanketSize2 (tooth spacing), 1 BlanketSize1 (depth)
    QComboBox* Mth = nullptr;
    QLabel* Lbl = nullptr;
    QLabel* Ico = nullptr;

protected:
    int16_t CaptionCode() const override { return 0x3800; }
    int16_t SampleStyle() const override { return 5; }
    void FillControls() override;
};

// Fills a method list with its two entries and selects the current method.
void FillMethodList(QComboBox* list);
// A method list's change: click sound, Modified, the method stored; no sample.
void MethodChosen(const QComboBox* list);
