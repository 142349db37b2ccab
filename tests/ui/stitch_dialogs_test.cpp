// The satin, blanket and candlewick dialogs driven through their widgets, and
// the Edit menu entries that open them.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "engine/stitch_primitives.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "ui/dialogs/candle_dialog.h"
#include "ui/dialogs/satin_dialogs.h"
#include "ui/main/dialog_openers.h"
#include "ui/dialog_fixture.h"

namespace {

class StitchDialogTest : public DialogTest {
protected:
    // Entries start with a space, so the text searched for must too: " 10 mm" is found, "10 mm" is
    // not. A text that is on no entry gives -1, and passing that to setCurrentIndex clears the
    // selection instead of failing.
    int Find(QComboBox* list, const std::string& text) { return list->findText(QString::fromStdString(text)); }
};

std::string Label(const QLabel* l) { return l->text().toStdString(); }
// The i-th waiting request.
const Request& Slot(int i) { return Engine.RequestQueue[(Engine.RequestRead + i) % RequestRingSize]; }

}  // namespace

// Both bounds are in tenths of a millimetre and both are included, so row = tenths - first bound:
// in a list from 1 to 100, row 9 is 10 tenths, written " 1 mm".
TEST(SizeLists, EntriesRunInTenthsWithoutTrailingZeros) {
    QComboBox list;
    FillSizeList(&list, 1, 100);
    ASSERT_EQ(list.count(), 100);
    EXPECT_EQ(list.itemText(0).toStdString(), " 0.1 mm");
    EXPECT_EQ(list.itemText(8).toStdString(), " 0.9 mm");
    EXPECT_EQ(list.itemText(9).toStdString(), " 1 mm");
    EXPECT_EQ(list.itemText(10).toStdString(), " 1.1 mm");
    EXPECT_EQ(list.itemText(98).toStdString(), " 9.9 mm");
    EXPECT_EQ(list.itemText(99).toStdString(), " 10 mm");
    EXPECT_EQ(SizeEntryValue(" 10 mm"), 10.0f);
    EXPECT_EQ(SizeEntryValue(" 0.1 mm"), 0.1f);
    struct Case { float mm; int row; };
    // A size is matched to the nearest tenth: 0.46 picks row 4 (0.5 mm), while 0.04 rounds to 0,
    // which has no entry. Because 0.0 follows 10.0, its -1 also shows that an earlier selection is
    // cleared rather than left standing.
    for (const Case& c : {Case{0.4f, 3}, Case{1.0f, 9}, Case{10.0f, 99}, Case{0.0f, -1}, Case{12.0f, -1},
                          Case{0.46f, 4}, Case{0.04f, -1}}) {
        SelectSizeEntry(&list, c.mm);
        EXPECT_EQ(list.currentIndex(), c.row) << c.mm;
    }
    QComboBox motif;
    FillSizeList(&motif, 4, 30);
    ASSERT_EQ(motif.count(), 27);
    EXPECT_EQ(motif.itemText(0).toStdString(), " 0.4 mm");
    EXPECT_EQ(motif.itemText(26).toStdString(), " 3 mm");
}

TEST_F(StitchDialogTest, SatinShowsItsValuesAndTheDerivedWidths) {
    // The numbering is crossed: the first list shows SatinWidth2 and the second SatinWidth1. The
    // values are set before Form_Load, which fills the lists from them.
    Engine.SatinWidth2 = 0.4f;
    Engine.SatinWidth1 = 1.0f;
    Engine.SatinDensity = 1;
    Settings.ApplicationMethod = 0;
    SatinDialog d(window_.get());
    d.Form_Load();
    EXPECT_EQ(d.Sat[0]->currentText().toStdString(), " 0.4 mm");
    EXPECT_EQ(d.Sat[1]->currentText().toStdString(), " 1 mm");
    EXPECT_EQ(d.Sat[2]->count(), 3);
    EXPECT_EQ(d.Sat[2]->currentIndex(), 1);
    EXPECT_EQ(d.Sat[2]->itemText(0).toStdString(), Translate(0x3020, "", "", "", "", false, true));
    // Density level 1 has the factor 0.5, giving 0.4 / 0.5 = 0.8 and 1 x 0.5 = 0.5.
    EXPECT_EQ(Label(d.Lbl[1]), "0.8 mm\n0.5 mm");
    EXPECT_EQ(d.Lbl[2]->text(), QString::fromUtf8("\u2195\n\u2194"));
    EXPECT_EQ(Label(d.Lbl[0]), Translate(0x3010));
    ASSERT_EQ(d.Mth->count(), 2);
    EXPECT_EQ(d.Mth->currentIndex(), 0);
    EXPECT_EQ(d.Mth->itemText(1).toStdString(), Translate(0x3012, "", "", "", "", false, true));
    EXPECT_FALSE(App.Modified);
    EXPECT_EQ(Engine.RequestCount, 0);  // filling posts nothing

    // The density redraws the label: width 2 / k over width 1 x k.
    struct Case { int level; const char* label; };
    // The factors are 0.4, 0.5 and 0.6 for levels 0, 1 and 2, so level 2 gives 0.4 / 0.6, shown as
    // 0.7, over 0.6. Level 1 comes last because the dialog opens on it, and a combo box signals
    // only when its index really changes.
    for (const Case& c : {Case{0, "1 mm\n0.4 mm"}, Case{2, "0.7 mm\n0.6 mm"}, Case{1, "0.8 mm\n0.5 mm"}}) {
        Engine.RequestCount = Engine.RequestRead = Engine.RequestWrite = 0;
        App.Modified = false;
        d.Sat[2]->setCurrentIndex(c.level);
        EXPECT_EQ(Engine.SatinDensity, c.level);
        EXPECT_EQ(Label(d.Lbl[1]), c.label) << c.level;
        EXPECT_TRUE(App.Modified);
        EXPECT_EQ(Engine.RequestCount, 1);
    }
    d.cBtn_Click(0);
}

TEST_F(StitchDialogTest, SatinAndBlanketSizesGoStraightIntoTheEngine) {
    Engine.SatinDensity = 1;
    SatinDialog s(window_.get());
    s.Form_Load();
    s.Sat[0]->setCurrentIndex(Find(s.Sat[0], " 10 mm"));
    EXPECT_EQ(Engine.SatinWidth2, 10.0f);
    s.Sat[1]->setCurrentIndex(Find(s.Sat[1], " 0.1 mm"));
    EXPECT_EQ(Engine.SatinWidth1, 0.1f);
    EXPECT_EQ(Label(s.Lbl[1]), "20 mm\n0.1 mm");  // 10 / 0.5 and 0.1 x 0.5
    EXPECT_EQ(Engine.RequestCount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Slot(i).KeepRecords, true);
    s.cBtn_Click(0);

    BlanketDialog b(window_.get());
    b.Form_Load();
    b.Blk[0]->setCurrentIndex(Find(b.Blk[0], " 2.5 mm"));
    b.Blk[1]->setCurrentIndex(Find(b.Blk[1], " 1.2 mm"));
    EXPECT_EQ(Engine.BlanketSize2, 2.5f);
    EXPECT_EQ(Engine.BlanketSize1, 1.2f);
    // The test does not reset the count after the satin dialog's two requests, so this total also
    // depends on what closing that dialog and opening this one do to the queue.
    EXPECT_EQ(Engine.RequestCount, 2);
    b.cBtn_Click(0);
}

TEST_F(StitchDialogTest, AWidthOffTheListSelectsNothingButKeepsItsValue) {
    Engine.SatinWidth2 = 0;
    Engine.SatinWidth1 = 12;
    Engine.SatinDensity = 2;
    SatinDialog d(window_.get());
    d.Form_Load();
    EXPECT_EQ(d.Sat[0]->currentIndex(), -1);
    EXPECT_EQ(d.Sat[1]->currentIndex(), -1);
    // Level 2 has the factor 0.6: 0 / 0.6 = 0 and 12 x 0.6 = 7.2. The label is worked out from the
    // engine's values, not from the lists, which have nothing selected.
    EXPECT_EQ(Label(d.Lbl[1]), "0 mm\n7.2 mm");
    EXPECT_EQ(Engine.SatinWidth1, 12.0f);
    d.cBtn_Click(0);
}

TEST_F(StitchDialogTest, TheMethodIsSharedAndDrawsNoSample) {
    Settings.ApplicationMethod = 1;
    {
        // The satin dialog is gone before the blanket dialog is built, so the choice can reach the
        // second one only through Settings.ApplicationMethod.
        SatinDialog s(window_.get());
        s.Form_Load();
        EXPECT_EQ(s.Mth->currentIndex(), 1);
        s.Mth->setCurrentIndex(0);
        EXPECT_TRUE(App.Modified);
        EXPECT_EQ(Settings.ApplicationMethod, 0);
        EXPECT_EQ(Engine.RequestCount, 0);
        s.cBtn_Click(0);
    }
    BlanketDialog b(window_.get());
    b.Form_Load();
    EXPECT_EQ(b.Mth->currentIndex(), 0);  // the satin dialog's choice
    App.Modified = false;
    b.Mth->setCurrentIndex(1);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Settings.ApplicationMethod, 1);
    EXPECT_EQ(Engine.RequestCount, 0);
    b.cBtn_Click(0);
}

TEST_F(StitchDialogTest, CandleOpensOnCandlewickAndDrawsItsMotifStrip) {
    Engine.StitchStyle = 0;  // no style chosen yet in this run
    for (float& m : Engine.MotifSizes) m = 0.6f;
    CandleDialog d(window_.get());
    d.Form_Load();
    // Styles count from 1 and the radio buttons from 0, so style 1 is cSty[0]. Loading replaces
    // the unset 0 without marking the design as modified.
    EXPECT_EQ(Engine.StitchStyle, 1);
    EXPECT_TRUE(d.cSty[0]->isChecked());
    EXPECT_EQ(d.Sat[0]->count(), 27);
    EXPECT_EQ(d.Sat[0]->currentText().toStdString(), " 0.6 mm");
    EXPECT_EQ(d.cSty[3]->text().toStdString(), Translate(0x3904));
    EXPECT_FALSE(App.Modified);
    EXPECT_EQ(d.cBtn[0]->pos(), QPoint(3810 / 15, 3570 / 15));  // where the layout puts it
    // The strip: red motif pixels in both 900-twip periods, the period marks at 15 and 915 twips.
    const Surface& s = *d.Stc;
    ASSERT_EQ(s.PixelWidth(), 1845 / 15);
    ASSERT_EQ(s.PixelHeight(), 915 / 15);
    // Scans the full height of columns x1 up to but not including x2. Red sits in the low byte of
    // a pixel value.
    auto redIn = [&](int x1, int x2) {
        for (int y = 0; y < s.PixelHeight(); ++y)
            for (int x = x1; x < x2; ++x)
                if (s.GetPixel(x, y) == 0x0000FF) return true;
        return false;
    };
    // At 15 twips to a pixel a period is 60 pixels wide, with marks at columns 1 and 61. The
    // second period ends at 1815 / 15 = 121, so column 122, the last of 123, must hold no red.
    EXPECT_TRUE(redIn(1, 60));
    EXPECT_TRUE(redIn(61, 120));
    EXPECT_FALSE(redIn(123 - 1, 123));  // nothing past the second period's end
    // Only rows 31 to 60 are checked for the marks.
    for (int y = 465 / 15; y < 915 / 15; ++y) {
        EXPECT_EQ(s.GetPixel(1, y), s.ForeColor) << y;
        EXPECT_EQ(s.GetPixel(61, y), s.ForeColor) << y;
    }
    EXPECT_TRUE(s.HasPicture());
    d.cBtn_Click(0);
}

TEST_F(StitchDialogTest, CandleStyleSwitchesWithoutModifiedAndSizesSetIt) {
    for (int i = 0; i < 8; ++i) Engine.MotifSizes[i] = 0.6f;
    Engine.MotifSizes[3] = 1.5f;  // stem
    Engine.MotifSizes[5] = 0.0f;  // frame: on no entry
    Engine.StitchStyle = 2;
    CandleDialog d(window_.get());
    d.Form_Load();
    EXPECT_TRUE(d.cSty[1]->isChecked());
    // Held by value, so drawing the next strip does not change the pixels compared below.
    const QImage before = d.Stc->Image();
    App.Modified = false;
    d.cSty[3]->setChecked(true);
    EXPECT_EQ(Engine.StitchStyle, 4);
    EXPECT_FALSE(App.Modified);
    EXPECT_EQ(d.Sat[0]->currentText().toStdString(), " 1.5 mm");
    EXPECT_NE(d.Stc->Image(), before);  // the stem motif's strip
    // One switch posts two requests in a fixed order: first the new style for target 1, sent as
    // style + 6, then a request that keeps the records.
    ASSERT_EQ(Engine.RequestCount, 2);
    EXPECT_EQ(Slot(0).Kind, 0);
    EXPECT_EQ(Slot(0).Props.Style, 4 + 6);
    EXPECT_EQ(Slot(0).TargetIndex, 1);
    EXPECT_EQ(Slot(1).Kind, 2);
    EXPECT_TRUE(Slot(1).KeepRecords);

    d.cSty[5]->setChecked(true);
    EXPECT_EQ(d.Sat[0]->currentIndex(), -1);  // frame's size is on no entry
    EXPECT_FALSE(App.Modified);
    // Row 26 is 4 + 26 = 30 tenths, or 3 mm. It must land in the slot of the style now chosen,
    // index style - 1 = 5, and leave the stem's slot 3 alone.
    d.Sat[0]->setCurrentIndex(26);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Engine.MotifSizes[5], 3.0f);
    EXPECT_EQ(Engine.MotifSizes[3], 1.5f);
    d.cBtn_Click(0);
}

TEST_F(StitchDialogTest, EditMenuOpensEachStitchDialogAndRestoresTheDesign) {
    for (int index : {53, 54, 55}) {
        QAction* entry = window_->m_Sel[index];
        ASSERT_TRUE(entry->isEnabled()) << index;
        Engine.ShapeFileName = "_round.txt";
        App.Modified = false;
        const std::string seen[] = {"Satin", "Blanket", "Candle"};
        std::string shown;
        // Neither the empty name nor -1 matches an expected value, so the checks fail if the
        // callback never runs.
        int style = -1;
        // Set up before the trigger, because the callback has to look at the dialog and the sample
        // glyph while the dialog is still open.
        QuitWhenServed(0, [&] {
            shown = OpenPropertyDialog->objectName().toStdString();
            style = Engine.Glyphs[1].Style;
        });
        entry->trigger();
        EXPECT_EQ(shown, seen[index - 53]);
        // StitchStyle is read after the dialog has closed, so a style chosen while loading is the
        // one compared; style 1 gives 7.
        EXPECT_EQ(style, index == 53 ? 4 : index == 54 ? 5 : Engine.StitchStyle + 6);
        EXPECT_FALSE(App.Modified);
        EXPECT_EQ(Engine.ShapeFileName, "_round.txt");
        EXPECT_EQ(Engine.PreviewPicture, nullptr);
        EXPECT_EQ(Engine.Glyphs[1].Character, 'H');
        // The regenerate that keeps the restored records.
        ASSERT_EQ(Engine.RequestCount, 1);
        EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].Kind, 1);
        EXPECT_TRUE(Engine.RequestQueue[Engine.RequestRead].KeepRecords);
        // The request checked above is still waiting here; left in the queue, it could be counted
        // again in the next pass, which expects exactly one.
        Ticks(1);
    }
}
