// The pattern properties dialog: its statistics tables by object and by
// thread colour, their lengths, and the dialog driven from the File menu.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "engine/generator.h"
#include "platform/qt_text.h"
#include "services/core_helpers.h"
#include "engine/thread_palette.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "ui/dialogs/prop_dialog.h"
#include "ui/main_fixture.h"

namespace {

// A stitch that S makes is sewn, and its distance from the previous point counts towards a length.
// J sets the third field to 1, which makes it a jump: it moves the current point but adds nothing.
DesignStitch S(float x, float y) { return DesignStitch{x, y, 0, 1}; }
DesignStitch J(float x, float y) { return DesignStitch{x, y, 1, 1}; }

// Fills one colour block of a record and leaves the record's other blocks alone. start is an index
// into Engine.Stitches. entry is a position in Engine.ColourSequence, not a thread number, and is
// stored in a byte, so it has to stay within 0 to 255.
void Block(GlyphRec& rec, int part, int start, int count, int entry) {
    rec.PartStart[part] = start;
    rec.PartCount[part] = count;
    rec.PartColour[part] = static_cast<uint8_t>(entry);
}

// A design whose numbers are known: letter A (two runs) with blocks 0 and 1,
// a blank, added object 1, a letter whose colour entry the design lacks, a
// letter whose block runs past the stitch list, and a border.
class PropTables : public MainWindowTest {
protected:
    // Load comes first and the known design is written over the engine state afterwards, so every
    // test starts from the same records. Tests that need something else change single blocks or
    // resize the arrays themselves.
    void SetUp() override {
        MainWindowTest::SetUp();
        Load();
        // Units 0 gives lengths in millimetres, and a letter height of 1 keeps the scale equal to
        // the one in Factor. Changing either breaks every expected length text.
        Settings.DisplayUnits = 0;
        Engine.LetterHeight = 1.0f;
        Engine.Stitches.Redim(0, 8);
        // The points are chosen so that most steps have whole lengths: (10,0) to (13,4) is 5, on
        // to (13,10) is 6, to (13,13) is 3, to (17,16) is 5 and to (20,20) is 5.
        const DesignStitch list[9] = {S(0, 0),   J(10, 0),  S(13, 4), S(13, 10), S(13, 13),
                                      S(17, 16), S(20, 20), J(0, 0),  S(0, 7)};
        for (int i = 0; i <= 8; ++i) Engine.Stitches[i] = list[i];
        Engine.Glyphs.Redim(-1, 5);
        // The loop begins at -1 because that slot holds the border, which lives in the same array
        // as the letters and objects.
        for (int i = -1; i <= 5; ++i) Engine.Glyphs[i] = GlyphRec{};
        GlyphRec& a = Engine.Glyphs[1];
        a.Character = 'A';
        a.LineNo = 1;
        // Style 4 gives the line texts by block: block 0 reads "Outline run", block 1 "Second run"
        // and block 2 "Satin cover".
        a.Style = 4;
        Block(a, 0, 1, 3, 1);
        Block(a, 1, 4, 2, 2);
        Engine.Glyphs[2].Character = ' ';
        Engine.Glyphs[2].LineNo = 1;
        Block(Engine.Glyphs[2], 0, 0, 0, 1);
        GlyphRec& object = Engine.Glyphs[3];
        object.Character = 'x';
        // A negative line number marks an added object rather than a letter, and the tables number
        // it separately through AddedObjectNo.
        object.LineNo = -1;
        Block(object, 0, 6, 1, 2);
        GlyphRec& foreign = Engine.Glyphs[4];
        foreign.Character = 'B';
        foreign.LineNo = 1;
        // Start 1000 lies far outside the nine stitches, but entry 9 is not among the design's
        // three colours, so the record gives no line and adds to no sum.
        Block(foreign, 0, 1000, 4, 9);
        GlyphRec& past = Engine.Glyphs[5];
        past.Character = 'C';
        past.LineNo = 1;
        past.Style = 3;
        // Start 8 with 5 stitches would need indices 8 to 12, while the list ends at 8. The line
        // still shows the stated count of 5, but only one stitch can be measured.
        Block(past, 0, 8, 5, 3);
        Block(Engine.Glyphs[-1], 0, 7, 2, 3);
        Engine.BorderOptions = 0;
        Engine.ShapeMode = 1;
        // Element 0 holds the number of entries, and elements 1 to 3 hold their thread numbers.
        // Entry 3 therefore means thread 5, not thread 3.
        Engine.ColourSequence.Redim(0, 3);
        Engine.ColourSequence[0] = 3;
        Engine.ColourSequence[1] = 1;
        Engine.ColourSequence[2] = 2;
        Engine.ColourSequence[3] = 5;
        Engine.GlyphOrder.Redim(0, 5);
        // The stitching order puts object 3 before letter 1. The table by colour follows it, while
        // the table by object keeps to the record index, so the two tests can tell the orders
        // apart.
        const int16_t order[6] = {0, 3, 1, 2, 5, 4};
        for (int i = 0; i <= 5; ++i) Engine.GlyphOrder[i] = order[i];
    }
    // Millimetres for one design unit: 15 twips to a pixel, the letter height of 1, then 25.4 mm
    // over 1440 twips to the inch. That is about 0.2646, so 11 units come to 2.91 and print as
    // "2.9 mm".
    static float Factor() { return 15.0f * 1.0f * 25.4f / 1440.0f; }
    // Packs each row into one number, object index times ten plus block, so a whole table compares
    // as a list: 11 is block 1 of record 1, and -10 is block 0 of the border. The last row is the
    // spare and is left out. Writing the bound as r + 1 < size also keeps an empty table from
    // wrapping the unsigned subtraction.
    static std::vector<int> Objects(const StatTables& t) {
        std::vector<int> v;
        for (size_t r = 0; r + 1 < t.StatRows.size(); ++r)
            v.push_back(t.StatRows[r].ObjectIndex * 10 + t.StatRows[r].Part);
        return v;
    }
};

}  // namespace

TEST_F(PropTables, ByObjectListsEveryBlockWithItsLengthAndTheBorderLast) {
    StatTables t = BuildStatTables(0);
    // A(0), A(1), object x, C, border; the blank and B (entry 9) give none.
    EXPECT_EQ(Objects(t), (std::vector<int>{10, 11, 30, 50, -10}));
    EXPECT_EQ(t.StatRows.back().Char, 0);  // the spare
    EXPECT_EQ(t.StatRows[2].AddedObjectNo, 1);
    EXPECT_EQ(t.StatRows[4].Char, '*');
    // Four sums for three colours, because the index is the entry number and entries start at 1.
    ASSERT_EQ(t.ColourSums.size(), 4u);
    EXPECT_EQ(t.ColourSums[1].Count, 3);
    EXPECT_EQ(t.ColourSums[2].Count, 3);
    // C counts with its stated 5 stitches, although only one of them exists in the list, plus 2
    // for the border.
    EXPECT_EQ(t.ColourSums[3].Count, 5 + 2);

    const StatLists lists = FillStatLines(t);
    // J(10,0), S(13,4), S(13,10): the jump ends the run, 5 + 6 = 11 units.
    ASSERT_EQ(lists.Blocks.size(), 5u);
    EXPECT_EQ(lists.Blocks[0], " Outline run\t1\t3\t" + FormatLength(11 * Factor()));
    EXPECT_EQ(FormatLength(11 * Factor()), "2.9 mm");
    EXPECT_EQ(lists.Blocks[1], " Second run\t1\t2\t" + FormatLength(8 * Factor()));
    EXPECT_EQ(lists.Blocks[2], " Running stitch\t1\t1\t" + FormatLength(5 * Factor()));
    // C's block runs past the list: only the stitch there is measured, from (20, 20).
    EXPECT_EQ(lists.Blocks[3], " Satin stitch\t1\t5\t" + FormatLength(std::sqrt(400.0f + 169.0f) * Factor()));
    // The plain border outline shows one pass.
    EXPECT_EQ(lists.Blocks[4], " Running stitch\t1\t2\t" + FormatLength(7 * Factor()));
    EXPECT_FLOAT_EQ(t.ColourSums[1].Length, 11);
    // Entry 2 collects two objects: 8 from A's second block and 5 from the added object.
    EXPECT_FLOAT_EQ(t.ColourSums[2].Length, 13);
    ASSERT_EQ(lists.Threads.size(), 3u);
    EXPECT_EQ(lists.Threads[0], " " + ThreadBrand(1, true) + " " + ThreadCode(1, true) + " " + ThreadName(1, true) +
                                    "\t3\t" + FormatLength(11 * Factor()));
    EXPECT_EQ(lists.Threads[2].substr(lists.Threads[2].find('\t')), "\t7\t" + FormatLength((std::sqrt(569.0f) + 7) * Factor()));
}

// Rows are grouped by colour entry, then by block number, then by stitching order. Entry 2 shows
// this: block 0 of the object comes before block 1 of the letter.
TEST_F(PropTables, ByColourGroupsEntriesThenBlocksInStitchingOrder) {
    // A second letter of entry 2 in block 0, stitched after the object.
    StatTables t = BuildStatTables(1);
    // entry 1: A(0); entry 2: x(0) then A(1); entry 3: C(0); then the border.
    EXPECT_EQ(Objects(t), (std::vector<int>{10, 30, 11, 50, -10}));
    const StatLists lists = FillStatLines(t);
    // The previous point carries across the lines in their new order.
    EXPECT_EQ(lists.Blocks[1].substr(lists.Blocks[1].rfind('\t') + 1),
              FormatLength(std::sqrt(49.0f + 100.0f) * Factor()));
    // A's second block now follows the object, so its first stitch is measured from (20,20) to
    // (13,13), the root of 98, and the next one adds 5. In the order by object the same block
    // measured 3 + 5.
    EXPECT_EQ(lists.Blocks[2].substr(lists.Blocks[2].rfind('\t') + 1),
              FormatLength((std::sqrt(98.0f) + 5) * Factor()));
    // The second row is the spare that Objects leaves out elsewhere.
    EXPECT_TRUE(BuildStatTables(2).StatRows.size() == 2u);  // only the border
}

// With ShapeMode 3 the border line names the filled shape. With ShapeMode 1 the text follows
// BorderOptions.
TEST_F(PropTables, ABorderOfAFilledShapeAndOutlineStylesHaveTheirTexts) {
    struct Case {
        int16_t shapeMode, options;
        const char* first;
    };
    for (const Case& c : {Case{3, 4, " Filled shape"}, Case{1, 1, " Satin stitch"}, Case{1, 2, " Blanket outline"},
                          Case{1, 3, " Candlewick outline"}, Case{1, 10 + 16, " Wave outline"}}) {
        Engine.ShapeMode = c.shapeMode;
        Engine.BorderOptions = c.options;
        StatTables t = BuildStatTables(0);
        const std::string line = FillStatLines(t).Blocks.back();
        EXPECT_EQ(line.substr(0, line.find('\t')), c.first) << c.options;
    }
}

// Only the border slot is left, and a freshly reset border adds no line. The threads are still
// listed, because their lines come from the colour sequence and not from the blocks.
TEST_F(PropTables, AnEmptyDesignListsNoBlocksAndEveryThreadWithNothing) {
    Engine.Glyphs.Redim(-1, 0);
    Engine.Glyphs[-1] = GlyphRec{};
    StatTables t = BuildStatTables(0);
    const StatLists lists = FillStatLines(t);
    EXPECT_TRUE(lists.Blocks.empty());
    ASSERT_EQ(lists.Threads.size(), 3u);
    EXPECT_EQ(lists.Threads[1].substr(lists.Threads[1].find('\t')), "\t0\t0 mm");
}

// The dialog is modal, so trigger returns only once it has closed. The function handed to Await is
// set up beforehand, waits until the dialog is active, works its controls and presses the button;
// the results are kept in locals and checked afterwards.
TEST_F(PropTables, TheFileMenuShowsTheDesignsTablesAndTakesItsCredits) {
    QAction* entry = window_->m_Fil[81];
    ASSERT_TRUE(entry->isEnabled());
    Settings.PropSortOrder = 0;
    Engine.DesignAuthor.clear();
    Engine.DesignCopyright.clear();
    Engine.DesignComments = "one\r\ntwo";
    App.Modified = false;
    std::vector<std::string> blocks, threads;
    // The starting values of these locals differ from the expected ones, so the checks fail if the
    // dialog was never reached.
    int threadRow = -2;
    bool modifiedByDefaults = true;
    std::string author, copyright, comments;
    int sortedRows = 0;
    int hoverOnBorder = 0, hoverAfterSort = -2;
    int commentsLength = 0, lineLimit = 0;
    testsupport::Await("the design's tables to be active", [&] {
        auto* d = dynamic_cast<PropDialog*>(OpenPropertyDialog);
        if (!d || !d->Activated) return false;
        modifiedByDefaults = App.Modified;
        author = d->TxtLine[0]->text().toStdString();
        copyright = FromQString(d->TxtLine[1]->text());
        comments = d->TxtComments->toPlainText().toStdString();
        for (int i = 0; i < d->Lst[0]->count(); ++i) blocks.push_back(FromQString(d->Lst[0]->item(i)->text()));
        for (int i = 0; i < d->Lst[1]->count(); ++i) threads.push_back(FromQString(d->Lst[1]->item(i)->text()));
        d->Lst[0]->setCurrentRow(4);  // the border line selects the border's thread
        threadRow = d->Lst[1]->currentRow();
        hoverOnBorder = Engine.HoverObject;
        d->Mth->setCurrentIndex(1);
        hoverAfterSort = Engine.HoverObject;
        sortedRows = d->Lst[0]->count();
        d->TxtComments->setPlainText(QString(1100, 'c'));
        commentsLength = static_cast<int>(d->TxtComments->toPlainText().size());
        lineLimit = d->TxtLine[1]->maxLength();
        d->TxtLine[0]->setText("  Ann  ");
        d->cBtn[0]->click();
        return true;
    });
    entry->trigger();
    EXPECT_FALSE(modifiedByDefaults);
    EXPECT_EQ(author, "Orvantelle Dezozudud version 1.05.00");
    EXPECT_EQ(copyright, "\xA9 " + std::to_string(QDate::currentDate().year()));
    // The engine keeps line ends as CR LF, while the edit control gives back a bare LF.
    EXPECT_EQ(comments, "one\ntwo");
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0], " Outline run\t1\t3\t2.9 mm");
    EXPECT_EQ(threads.size(), 3u);
    // The border uses colour entry 3, which is row 2 in the list counted from zero.
    EXPECT_EQ(threadRow, 2);
    EXPECT_EQ(sortedRows, 5);
    EXPECT_EQ(Settings.PropSortOrder, 1);
    // The spaces typed around the name are trimmed when the dialog is accepted.
    EXPECT_EQ(Engine.DesignAuthor, "Ann");
    EXPECT_EQ(commentsLength, 1024);
    EXPECT_EQ(Engine.DesignComments, std::string(1024, 'c'));
    EXPECT_EQ(lineLimit, 255);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(hoverOnBorder, -1);  // the border framed in the main preview
    EXPECT_EQ(hoverAfterSort, 0);  // the sort change took the frame away
    EXPECT_EQ(OpenPropertyDialog, nullptr);
}

// The engine's texts are single-byte, so the fields drop characters that have no Windows-1252
// code. On the way back é becomes E9, © becomes A9 and € becomes 80.
TEST_F(PropTables, TheCreditFieldsRefuseWhatWindows1252CannotHoldAsTheTextBoxDoes) {
    Engine.DesignAuthor = "A";
    Engine.DesignCopyright = "C";
    Engine.DesignComments = "";
    QString typed, pasted, comments;
    int caret = -1;
    testsupport::Await("the design's tables to be active", [&] {
        auto* d = dynamic_cast<PropDialog*>(OpenPropertyDialog);
        if (!d || !d->Activated) return false;
        // Typed: the Cyrillic and CJK keys do not enter, the others do.
        d->TxtLine[0]->setFocus();
        // Puts the caret behind the existing "A" without selecting it, so the keys add to the
        // text.
        d->TxtLine[0]->end(false);
        TypeKeys(d->TxtLine[0], QString::fromUtf8("nя\xe4\xb8\xad" "é"));
        typed = d->TxtLine[0]->text();
        caret = d->TxtLine[0]->cursorPosition();
        // Pasted or set: only the characters that fit remain.
        d->TxtLine[1]->setText(QString::fromUtf8("© Иван 2026"));
        pasted = d->TxtLine[1]->text();
        d->TxtComments->setPlainText(QString::fromUtf8("ok ж\nnext €"));
        comments = d->TxtComments->toPlainText();
        d->cBtn[0]->click();
        return true;
    });
    window_->m_Fil[81]->trigger();
    EXPECT_EQ(typed, QString::fromUtf8("Ané"));
    // The four Cyrillic letters go, but the spaces on both sides of them stay, hence two in a row.
    EXPECT_EQ(pasted, QString::fromUtf8("©  2026"));
    EXPECT_EQ(comments, QString::fromUtf8("ok \nnext €"));
    EXPECT_EQ(caret, 3);  // typing goes on where it was
    EXPECT_EQ(Engine.DesignAuthor, "An\xE9");
    EXPECT_EQ(Engine.DesignCopyright, "\xA9  2026");
    EXPECT_EQ(Engine.DesignComments, "ok \r\nnext \x80");
}

// With no jump in front, the very first stitch has no earlier point, so its length is taken from
// (0, 0): the root of 169 + 16, then 6 more.
TEST_F(PropTables, FirstStitchIsMeasuredFromTheOrigin) {
    // A's block 0 starts on the stitch at (13, 4): from (0, 0), then 6 to (13, 10).
    Block(Engine.Glyphs[1], 0, 2, 2, 1);
    StatTables t = BuildStatTables(0);
    const StatLists lists = FillStatLines(t);
    ASSERT_FALSE(lists.Blocks.empty());
    EXPECT_EQ(lists.Blocks[0], " Outline run\t1\t2\t" + FormatLength((std::sqrt(13.0f * 13 + 4 * 4) + 6) * Factor()));
    EXPECT_FLOAT_EQ(t.ColourSums[1].Length, std::sqrt(185.0f) + 6);
}

// In the table by object a letter's blocks are followed only as far as the first empty one, so
// block 2 with its 2 stitches stays hidden while block 1 has none.
TEST_F(PropTables, BlockTwoWithoutBlockOneGivesOnlyTheFirstLine) {
    GlyphRec& a = Engine.Glyphs[1];
    Block(a, 1, 4, 0, 2);
    Block(a, 2, 4, 2, 2);
    EXPECT_EQ(Objects(BuildStatTables(0)), (std::vector<int>{10, 30, 50, -10}));
    // with block 1 stitched, block 2 follows it
    Block(a, 1, 4, 1, 2);
    EXPECT_EQ(Objects(BuildStatTables(0)), (std::vector<int>{10, 11, 12, 30, 50, -10}));
}

TEST_F(PropTables, AnEmptyBlockIsListedByItsColourWithNothing) {
    // A's block 2 has no stitches but colour entry 3: listed among entry 3's blocks 2.
    Block(Engine.Glyphs[1], 2, 0, 0, 3);
    StatTables t = BuildStatTables(1);
    // The empty block (12) comes after C (50), since within entry 3 the blocks numbered 0 are
    // listed before those numbered 2.
    EXPECT_EQ(Objects(t), (std::vector<int>{10, 30, 11, 50, 12, -10}));
    const StatLists lists = FillStatLines(t);
    ASSERT_EQ(lists.Blocks.size(), 6u);
    EXPECT_EQ(lists.Blocks[4], " Satin cover\t1\t0\t0 mm");
    EXPECT_EQ(t.ColourSums[3].Count, 5 + 2);
}

TEST_F(PropTables, ChangingTheSortOrderStartsBothListsFromTheirFirstLine) {
    // Enough lines in both lists to scroll them to their ends.
    Engine.ColourSequence.Redim(0, 14);
    Engine.ColourSequence[0] = 14;
    // The threads repeat after seven entries, yet the list still has 14 lines: one for each entry,
    // not for each different thread.
    for (int c = 1; c <= 14; ++c) Engine.ColourSequence[c] = static_cast<uint8_t>(1 + c % 7);
    Engine.Glyphs.Redim(-1, 60);
    Engine.GlyphOrder.Redim(0, 60);
    for (int i = -1; i <= 60; ++i) Engine.Glyphs[i] = GlyphRec{};
    for (int i = 1; i <= 60; ++i) {
        Engine.Glyphs[i].Character = static_cast<char>('a' + i % 26);
        Engine.Glyphs[i].LineNo = 1;
        // None of these letters has a stitch, but a letter that is not a blank still gets a line
        // for block 0, which yields the 60 lines. The entries run from 1 to 14, so all of them
        // exist.
        Block(Engine.Glyphs[i], 0, 0, 0, 1 + i % 14);
        Engine.GlyphOrder[i] = static_cast<int16_t>(i);
    }
    Settings.PropSortOrder = 0;
    // The dialog is built and stepped through directly instead of from the menu, so the test can
    // look at it between actions without a modal loop.
    PropDialog d(window_.get(), window_->Prv, window_->imFont);
    d.Form_Load();
    d.show();
    d.Form_Activate();
    // The scroll bars get their ranges only once the pending layout events have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(d.Lst[0]->count(), 60);
    ASSERT_EQ(d.Lst[1]->count(), 14);
    for (QListWidget* list : d.Lst) {
        list->scrollToBottom();
        QCoreApplication::processEvents();
        // Both lists must really have left the top, or finding them at 0 after the sort change
        // would prove nothing.
        ASSERT_GT(list->verticalScrollBar()->value(), 0);
    }
    d.Mth->setCurrentIndex(1);
    EXPECT_EQ(Settings.PropSortOrder, 1);
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d.Lst[i]->verticalScrollBar()->value(), 0) << i;
        EXPECT_EQ(d.LastTopIndex[i], 0) << i;  // the drawn column starts there too
    }
    d.cBtn[0]->click();
}
