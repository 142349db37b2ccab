// The add-object dialog: the ranges field, the grid's cells and height, its
// results, and a glyph of a shipped symbol font added through the Edit menu.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "engine/generator.h"
#include "platform/qt_text.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"
#include "ui/dialogs/add_obj_dialog.h"
#include "ui/main_fixture.h"

namespace {

std::vector<int> Codes(const std::string& field) {
    std::vector<int> v;
    for (uint8_t c : ParseCharRanges(field)) v.push_back(c);
    return v;
}

std::vector<int> Span(int first, int last) {
    std::vector<int> v;
    for (int c = first; c <= last; ++c) v.push_back(c);
    return v;
}

// Sends the pointer to (x, y) twips of the grid and, with press, presses there.
void PointAt(QWidget* grid, float x, float y, bool press) {
    const QPointF at(x / 15.0, y / 15.0);
    QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    if (!press) return;
    QMouseEvent down(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid, &down);
}

class AddObjTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Load();
        Settings.SoundsOn = false;
        window_->Tx[0]->SetText("Hi");
        window_->RequestRegenerate(false, 0);
        Ticks(1);
    }
    // Opens the dialog from the Edit menu and runs act on it once it is active.
    void Open(const std::function<void(AddObjDialog&)>& act) {
        testsupport::Await("the add-object dialog to be active", [act] {
            auto* d = dynamic_cast<AddObjDialog*>(OpenPropertyDialog);
            if (!d || !d->Activated) return false;
            act(*d);
            return true;
        });
        window_->m_Sel[61]->trigger();
    }
};

}  // namespace

TEST(CharRanges, ItemsAreRangesOrSingleCodes) {
    struct Case {
        const char* field;
        std::vector<int> codes;
    };
    std::vector<int> both = Span(0x21, 0x3C);
    for (int c : Span(0xA1, 0xC8)) both.push_back(c);
    const Case cases[] = {
        {"21-23;30", {0x21, 0x22, 0x23, 0x30}},
        {"41-3F", {}},
        {"41-5A", Span(0x41, 0x5A)},
        {"21-3C;A1-C8", both},
        {"81", {0x81}},
        {"81;8D", {0x81, 0x8D}},
        {"", {0}},
        {"21;", {0x21, 0}},
        {"41;;43", {0x41, 0, 0x43}},
        {"41;41", {0x41, 0x41}},
        {"1FF;G1;4-5", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Codes(c.field), c.codes) << c.field;
    EXPECT_EQ(ParseCharRanges("21-3C;A1-C8").size(), 68u);
}

TEST(CharRanges, TheShippedListParsesWhole) {
    EXPECT_EQ(Codes("21-6D;6F-72;76-77;7B-7E;81;8D;A1-CB").size(), 77u + 4 + 2 + 4 + 2 + 43);
}

TEST(AddObjGrid, HeightRowsAndCells) {
    EXPECT_EQ(GridRows(12), 1);
    EXPECT_EQ(GridRows(13), 2);
    EXPECT_EQ(GridRows(37), 4);
    EXPECT_EQ(GridRows(0), 0);
    EXPECT_EQ(AddObjDialogHeight(12), 3000);
    EXPECT_EQ(AddObjDialogHeight(13), 3000);
    EXPECT_EQ(AddObjDialogHeight(37), 3600);
    struct Case {
        float x, y;
        int cell;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{899, 599, 1}, Case{900, 0, 2}, Case{0, 600, 13}, Case{10799, 0, 12},
                          Case{-1, 0, 0}, Case{0, -1, -11}})
        EXPECT_EQ(GridCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST_F(AddObjTest, QuitGivesNoPickAndTheDesignBack) {
    AddObjResults.AddObjPick = "old";
    AddObjResults.AddObjResult = -1;
    int cells = 0;
    std::string font;
    Open([&](AddObjDialog& d) {
        cells = d.GlyphCount;
        font = Settings.AddObjFont;
        d.cBtn[0]->click();
    });
    EXPECT_GT(cells, 0);
    EXPECT_EQ(font, "D050000L");  // the first object font in list order
    EXPECT_EQ(AddObjResults.AddObjResult, 0);
    EXPECT_EQ(AddObjResults.AddObjPick, "");
    EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
    EXPECT_EQ(Engine.Glyphs[1].Character, 'H');
    EXPECT_EQ(Engine.PreviewPicture, nullptr);
}

TEST_F(AddObjTest, NextFontWrapsAndOnlyUserFontsCanBeRemoved) {
    std::vector<std::string> seen;
    bool removable = true;
    Open([&](AddObjDialog& d) {
        removable = d.Buttons[3]->isEnabled();
        for (int i = 0; i <= d.cFnt->count(); ++i) {
            seen.push_back(Settings.AddObjFont);
            d.Buttons[1]->click();
        }
        d.cBtn[0]->click();
    });
    EXPECT_FALSE(removable);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "D050000L");
    EXPECT_EQ(seen[1], "Standard Symbols PS");
    EXPECT_EQ(seen[2], "D050000L");
    // The next opening starts on the font shown last (the third click's).
    EXPECT_EQ(Settings.AddObjFont, "Standard Symbols PS");
    std::string opened;
    Open([&](AddObjDialog& d) {
        opened = FromQString(d.cFnt->currentText());
        d.cBtn[0]->click();
    });
    EXPECT_EQ(opened, " Standard Symbols PS");
    // A font no longer listed opens on the first one.
    Settings.AddObjFont = "Gone";
    Open([&](AddObjDialog& d) {
        opened = FromQString(d.cFnt->currentText());
        d.cBtn[0]->click();
    });
    EXPECT_EQ(opened, " D050000L");
}

TEST_F(AddObjTest, AClickedGlyphIsStitchedIntoTheDesignAtItsOrigin) {
    Settings.AddObjFont = "Standard Symbols PS";
    const float height = Engine.LetterHeight;
    int samples = 0;
    char first = 0;
    int32_t origin[2] = {};
    int32_t sampleBox[2] = {-1, -1};
    char sampleChar = 0;
    int sampleLine = 0;
    Open([&](AddObjDialog& d) {
        QWidget* grid = d.Grid->View();
        first = static_cast<char>(d.GlyphCodes[2]);
        // Across two cells and back: one sample request per new glyph at most waits.
        PointAt(grid, 450, 300, false);
        PointAt(grid, 1350, 300, false);
        samples = Engine.RequestCount;
        PointAt(grid, 1350, 300, true);  // waits for the sample of this glyph
        sampleChar = Engine.Glyphs[1].Character;
        sampleLine = Engine.Glyphs[1].LineNo;
        sampleBox[0] = Engine.Glyphs[1].Box[0];
        sampleBox[1] = Engine.Glyphs[1].Box[1];
        origin[0] = AddObjResults.AddObjOrigin[0];
        origin[1] = AddObjResults.AddObjOrigin[1];
    });
    EXPECT_EQ(samples, 1);
    // The click found the sample of its own glyph done.
    EXPECT_EQ(sampleChar, first);
    EXPECT_EQ(sampleLine, -1);
    EXPECT_EQ(origin[0], sampleBox[0]);
    EXPECT_EQ(origin[1], sampleBox[1]);
    EXPECT_EQ(AddObjResults.AddObjResult, 0);
    EXPECT_EQ(AddObjResults.AddObjPick, std::string(1, first) + "Standard Symbols PS");
    ASSERT_EQ(Engine.AddedObjects.Upper(), 1);
    const AddedObject& added = Engine.AddedObjects[1];
    EXPECT_EQ(added.Character, first);
    EXPECT_EQ(TrimBlanks(added.FontName), "Standard Symbols PS");
    EXPECT_EQ(added.X, AddedObjectPosition(height, origin[0]));
    EXPECT_EQ(added.Y, AddedObjectPosition(height, origin[1]));
    // The two regenerate requests stitch it into the design.
    Ticks(3);
    int object = 0;
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i)
        if (Engine.Glyphs[i].LineNo == -1) object = i;
    ASSERT_GT(object, 0);
    EXPECT_EQ(Engine.Glyphs[object].Character, first);
    EXPECT_GT(Engine.Glyphs[object].PartCount[0], 10);
    EXPECT_EQ(Engine.Glyphs[object].Selected, -1);
}

TEST_F(AddObjTest, TheMagnifierChangesSidesAndNoGlyphHidesIt) {
    float sides[3] = {};
    bool shownOverNothing = true, markOverNothing = true;
    int requestsOverNothing = -1;
    std::string hoverAfterLeaving = "x";
    int requestsBack = 0;
    Engine.TextAlignment = 2;
    Settings.ShowJumps = false;
    Engine.LetterHeight = 1.5f;
    bool jumps = false;
    int16_t alignment = -1;
    float height = 0;
    Open([&](AddObjDialog& d) {
        QWidget* grid = d.Grid->View();
        PointAt(grid, 10350, 300, false);  // cell 12, under the magnifier's right place
        // The sample values: its jumps shown, the alignment left alone.
        jumps = Settings.ShowJumps;
        alignment = Engine.TextAlignment;
        height = Engine.LetterHeight;
        sides[0] = d.Gls->Left();
        PointAt(grid, 450, 300, false);  // cell 1, under its left place
        sides[1] = d.Gls->Left();
        PointAt(grid, 5000, 300, false);  // under neither
        sides[2] = d.Gls->Left();
        WaitForRequests(nullptr);
        // Beyond the last cell (the pointer held down after a press below the grid).
        d.Prv_MouseMove(1, 0, 450, static_cast<float>(GridRows(d.GlyphCount) * 600 + 600));
        shownOverNothing = d.Gls->Visible();
        markOverNothing = d.cSld->isVisible();
        requestsOverNothing = Engine.RequestCount;
        // Leaving the grid for the dialog's background forgets the glyph: coming back asks again.
        PointAt(grid, 5000, 300, false);
        WaitForRequests(nullptr);
        d.Form_MouseMove();
        hoverAfterLeaving = d.HoverGlyph;
        PointAt(grid, 5000, 300, false);
        requestsBack = Engine.RequestCount;
        d.cBtn[0]->click();
    });
    EXPECT_TRUE(jumps);
    EXPECT_EQ(alignment, 2);
    EXPECT_EQ(height, 1.0f);
    EXPECT_EQ(sides[0], 150);
    EXPECT_EQ(sides[1], 8250);
    EXPECT_EQ(sides[2], 8250);
    EXPECT_FALSE(shownOverNothing);
    EXPECT_FALSE(markOverNothing);
    EXPECT_EQ(requestsOverNothing, 0);
    EXPECT_EQ(hoverAfterLeaving, "");
    EXPECT_EQ(requestsBack, 1);
}

TEST_F(AddObjTest, ACodeTheFaceLacksGetsNoCellAndTheNextMovesUp) {
    Settings.AddObjFont = "D050000L";
    AddObjDialog d(window_.get(), window_->imFont);
    d.Form_Load();
    const int index = d.cFnt->currentData().toInt();
    ASSERT_EQ(Engine.ContentFonts[index].Name, "D050000L");
    // The face has no glyph for 90.
    Engine.ContentFonts[index].Extra = "6D;90;6F";
    d.cFnt_Click();
    ASSERT_EQ(d.GlyphCount, 2);
    EXPECT_EQ(d.GlyphCodes[1], 0x6D);
    EXPECT_EQ(d.GlyphCodes[2], 0x6F);
    EXPECT_EQ(d.Grid->Height(), 600);
    // The second cell addresses the glyph drawn there.
    d.Prv_MouseDown(1, 0, 1350, 300);
    EXPECT_EQ(AddObjResults.AddObjPick, "\x6F" "D050000L");
    d.Form_Unload();
}

TEST(AddObjFontList, SortsWithoutRegardToCaseAndKeepsEachEntry) {
    QComboBox list;
    FillObjectFontList(&list, {"Bee", "apple", "Zapf", "bee", "Apple"});
    ASSERT_EQ(list.count(), 5);
    const char* texts[5] = {" Apple", " apple", " Bee", " bee", " Zapf"};
    const int data[5] = {5, 2, 1, 4, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.itemText(i).toStdString(), texts[i]) << i;
        EXPECT_EQ(list.itemData(i).toInt(), data[i]) << i;
    }
}

TEST_F(AddObjTest, NextFontFollowsTheListOrderAndTheHeightIsTheOuterOne) {
    AddObjDialog d(window_.get(), window_->imFont);
    d.Form_Load();
    d.show();
    QCoreApplication::processEvents();
    ASSERT_GT(d.cFnt->count(), 1);
    // ">" walks the list as it is sorted: each next entry is the next in the list
    d.cFnt->setCurrentIndex(0);
    for (int i = 1; i <= d.cFnt->count(); ++i) {
        const QString before = d.cFnt->currentText();
        d.cBtn_Click(1);
        EXPECT_EQ(d.cFnt->currentIndex(), i % d.cFnt->count());
        if (i < d.cFnt->count()) EXPECT_LE(before.compare(d.cFnt->currentText(), Qt::CaseInsensitive), 0);
        QCoreApplication::processEvents();
        // the outer height, frame included, is the grid's rows (at least three) and 1200 twips
        const int rows = static_cast<int>(d.Grid->Height()) / 600;
        const int outer = d.frameGeometry().height() * 15;
        EXPECT_NEAR(outer, std::max(rows, 3) * 600 + 1200, 15) << d.cFnt->currentText().toStdString();
    }
    d.cBtn[0]->click();
    d.Form_Unload();
}
