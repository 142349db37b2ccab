/*
 * Builds the Satin and Blanket dialogs and keeps them in step with the engine's stitch sizes. Each
 * constructor lays out the lists, labels, picture and preview and connects the lists; FillControls
 * later loads the entries and selects the current values, which can raise the same change signals
 * as a user's choice. A size travels as text: SizeEntryText writes the entry, SelectSizeEntry
 * finds it again and SizeEntryValue reads it back, so the three must agree on the format. Size and
 * density choices go to Engine and post a sample, while the method goes to Settings without one.
 */
#include "ui/dialogs/satin_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <charconv>

#include "engine/design_model.h"
#include "platform/qt_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/system_services.h"

namespace {

QComboBox* NewList(QWidget* parent, const QString& name, int left, int top, int width) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    PlaceDialogControl(list, left, top, width, 315);
    return list;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const char* tag, int left, int top, int width, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    if (tag) SetControlTag(label, tag);
    PlaceDialogControl(label, left, top, width, height);
    return label;
}

// The explanatory pictures: a satin column with its two widths, and a row of
// blanket teeth with their spacing and depth.
QPixmap ExplanatoryPicture(bool blanket, int w, int h) {
    QPixmap pm(w, h);
    pm.fill(QColor::fromRgb(QtRgbOf(ThemeBackColour())));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor thread(200, 40, 60);
    const QColor marks = QColor::fromRgb(QtRgbOf(ThemeForeColour()));
    p.setPen(QPen(thread, 1.5));
    const int left = w / 5, right = w * 4 / 5, top = h / 6, bottom = h * 5 / 6;
    if (!blanket) {
        // Stroke k starts on the side where stroke k - 1 ended, so the strokes join into one
        // zigzag. A stroke that would run past bottom is left out.
        for (int y = top, k = 0; y + 8 <= bottom; y += 8, ++k)
            p.drawLine(k % 2 ? right : left, y, k % 2 ? left : right, y + 8);
    } else {
        p.drawLine(left, bottom, left, top);
        for (int y = top; y <= bottom; y += 14) p.drawLine(left, y, right, y);
    }
    p.setPen(QPen(marks, 1));
    p.drawLine(left, bottom + 6, right, bottom + 6);       // the width, or the tooth depth
    // The blanket mark spans one 14-pixel tooth gap; the satin mark spans two 8-pixel strokes, one
    // full zigzag back to the same side.
    p.drawLine(right + 6, top, right + 6, top + (blanket ? 14 : 16));  // the step along the column
    return pm;
}

QLabel* NewIco(QWidget* parent, bool blanket) {
    // The picture is drawn to the label's pixel size, so the label has to be placed first.
    auto* ico = NewLabel(parent, "Ico", nullptr, 150, 255, 1350, 1800);
    ico->setPixmap(ExplanatoryPicture(blanket, ico->width(), ico->height()));
    return ico;
}

}  // namespace

std::string SizeEntryText(float mm) { return " " + FormatDecimals(mm, 1) + " mm"; }

float SizeEntryValue(const std::string& text) {
    // from_chars skips no leading blanks, so the blank that SizeEntryText puts in front must be
    // trimmed. It ignores the locale, and text without a leading number leaves value at 0.
    const std::string number = TrimBlanks(ReplaceAll(" mm", "", text));
    float value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

// Appends without clearing the list. With first 1 and last 100 the entries run from 0.1 to 10 mm.
void FillSizeList(QComboBox* list, int first, int last) {
    for (int i = first; i <= last; ++i)
        list->addItem(ToQString(SizeEntryText(static_cast<float>(i * 0.1))));
}

void SelectSizeEntry(QComboBox* list, float mm) {
    // Comparing texts instead of floats keeps tiny differences, such as 0.3f against 3 * 0.1, from
    // missing the entry. findText gives -1 when nothing matches, which clears the selection.
    list->setCurrentIndex(list->findText(ToQString(SizeEntryText(mm)), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

std::string SelectedEntryText(const QComboBox* list) { return FromQString(list->currentText()); }

void FillMethodList(QComboBox* list) {
    list->clear();
    for (int16_t code : {0x3011, 0x3012}) list->addItem(ToQString(Translate(code, "", "", "", "", false, true)));
    // The index in the list is the stored method, so the two codes above must keep their order. A
    // setting outside 0 to 1 leaves the list without a selection.
    list->setCurrentIndex(Settings.ApplicationMethod >= 0 && Settings.ApplicationMethod <= 1
                              ? Settings.ApplicationMethod : -1);
}

void MethodChosen(const QComboBox* list) {
    // Changes made while the program itself sets controls must not click or mark the design as
    // modified.
    if (App.SettingByCode) return;
    PlaySoundNo(1, false);
    App.Modified = true;
    // An empty selection has index -1 and is stored as method 0.
    Settings.ApplicationMethod = static_cast<int16_t>(std::max(0, list->currentIndex()));
    // No sample request: the sample keeps its picture.
}

// ---- Satin ------------------------------------------------------------------

SatinDialog::SatinDialog(QWidget* parent) : PropertyDialog(parent) {
    setObjectName("Satin");
    SetDialogClientSize(this, 5220, 3615);
    Sat[2] = NewList(this, "Sat2", 1650, 255, 1260);
    Sat[0] = NewList(this, "Sat0", 1650, 1350, 1260);
    Sat[1] = NewList(this, "Sat1", 1650, 1740, 1260);
    Lbl[1] = NewLabel(this, "Lbl1", nullptr, 1755, 615, 870, 450);
    Lbl[2] = NewLabel(this, "Lbl2", nullptr, 2655, 600, 330, 450);
    Lbl[0] = NewLabel(this, "Lbl0", "3010", 150, 2280, 4905, 255);
    Mth = NewList(this, "Mth", 150, 2550, 4905);
    Ico = NewIco(this, false);
    CreatePreview(3120, 150, 1935, 1935);
    CreateButton(0, "&Quit", "3001+", 0, 3150);
    // currentIndexChanged also fires when code changes the selection, so filling the lists reaches
    // Sat_Click too; BeginChange there decides whether the change counts.
    for (int i = 0; i < 3; ++i)
        connect(Sat[i], &QComboBox::currentIndexChanged, this, [this, i](int) { Sat_Click(i); });
    connect(Mth, &QComboBox::currentIndexChanged, this, [this](int) { Mth_Click(); });
}

void SatinDialog::FillControls() {
    // The arrows of the two derived widths: along the column, then across it.
    Lbl[2]->setText(QString(QChar(0x2195)) + "\n" + QChar(0x2194));
    // The density list and the label know three levels.
    Engine.SatinDensity = std::clamp<int16_t>(Engine.SatinDensity, 0, 2);
    // Entry order is the density value: index 0, 1 or 2 goes into the engine unchanged.
    for (int16_t code : {0x3020, 0x3021, 0x3022})
        Sat[2]->addItem(ToQString(Translate(code, "", "", "", "", false, true)));
    Sat[2]->setCurrentIndex(Engine.SatinDensity);
    FillSizeList(Sat[0], 1, 100);
    FillSizeList(Sat[1], 1, 100);
    SelectSizeEntry(Sat[0], Engine.SatinWidth2);
    SelectSizeEntry(Sat[1], Engine.SatinWidth1);
    // Called directly because Sat_Click returns before its own update when BeginChange refuses the
    // change.
    UpdateSatinInfo();
    FillMethodList(Mth);
}

// The density picks a factor k of 0.4, 0.5 or 0.6; one width is divided by it and the other
// multiplied. With density 1, SatinWidth2 = 2 and SatinWidth1 = 3 the label shows 2 / 0.5 = 4 mm
// above 3 * 0.5 = 1.5 mm. The line order must match the arrows in Lbl[2].
void SatinDialog::UpdateSatinInfo() {
    const float k = Engine.SatinDensity == 0 ? 0.4f : Engine.SatinDensity == 1 ? 0.5f : 0.6f;
    const auto step = static_cast<float>(Engine.SatinWidth2 / k);
    const auto width = static_cast<float>(Engine.SatinWidth1 * k);
    Lbl[1]->setText(ToQString(FormatDecimals(step, 1) + " mm" + App.LfChar + FormatDecimals(width, 1) + " mm"));
}

void SatinDialog::Sat_Click(int index) {
    if (!BeginChange()) return;
    if (index == 2) {
        // The density is taken from the position in the list, the two widths below from the
        // entry's text.
        Engine.SatinDensity = static_cast<int16_t>(std::max(0, Sat[2]->currentIndex()));
    } else {
        const float value = SizeEntryValue(SelectedEntryText(Sat[index]));
        (index == 0 ? Engine.SatinWidth2 : Engine.SatinWidth1) = value;
    }
    UpdateSatinInfo();
    PostKeptSample();
}

void SatinDialog::Mth_Click() { MethodChosen(Mth); }

// ---- Blanket ----------------------------------------------------------------

BlanketDialog::BlanketDialog(QWidget* parent) : PropertyDialog(parent) {
    setObjectName("Blanket");
    SetDialogClientSize(this, 5220, 3615);
    Blk[0] = NewList(this, "Blk0", 1650, 1080, 1260);
    Blk[1] = NewList(this, "Blk1", 1650, 1740, 1260);
    Lbl = NewLabel(this, "Lbl", "3010", 150, 2280, 4905, 255);
    Mth = NewList(this, "Mth", 150, 2550, 4905);
    Ico = NewIco(this, true);
    CreatePreview(3120, 150, 1935, 1935);
    CreateButton(0, "&Quit", "3801+", 0, 3150);
    for (int i = 0; i < 2; ++i)
        connect(Blk[i], &QComboBox::currentIndexChanged, this, [this, i](int) { Blk_Click(i); });
    connect(Mth, &QComboBox::currentIndexChanged, this, [this](int) { Mth_Click(); });
}

void BlanketDialog::FillControls() {
    FillSizeList(Blk[0], 1, 100);
    FillSizeList(Blk[1], 1, 100);
    // List numbers and engine numbers run crosswise: Blk[0] holds BlanketSize2. Blk_Click uses the
    // same pairing, and both must change together.
    SelectSizeEntry(Blk[0], Engine.BlanketSize2);
    SelectSizeEntry(Blk[1], Engine.BlanketSize1);
    FillMethodList(Mth);
}

void BlanketDialog::Blk_Click(int index) {
    // Nothing is written to the engine and no sample is posted when BeginChange refuses.
    if (!BeginChange()) return;
    (index == 0 ? Engine.BlanketSize2 : Engine.BlanketSize1) = SizeEntryValue(SelectedEntryText(Blk[index]));
    PostKeptSample();
}

void BlanketDialog::Mth_Click() { MethodChosen(Mth); }
