// The border dialog: its shape list from the shape files' titles, the enabled
// states, the option bits, the colour swatches, Quit and Cancel, and the
// wait for the sample after a shape change.
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <fstream>

#include "engine/thread_palette.h"
#include "services/language_table.h"
#include "ui/dialogs/border_dialog.h"
#include "ui/dialog_fixture.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

constexpr uint32_t LightBlue = 0xFFC0C0;

class BorderDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        shapes_ = home_ + "/shapes";
        QDir().mkpath(QString::fromStdString(shapes_));
        App.ShapesFolder = shapes_;
        // Written in an order that is not the titles' order.
        WriteFile(shapes_ + "/_zig.txt", "2,\"fr:Zigzag\",\"en:Zigzag frame\"\r\nPOLAR,4\r\n1<0,1<90,1<180,1<270\r\n");
        WriteFile(shapes_ + "/_apple.txt", "1,en: apple \r\nPOLAR,3\r\n1<0,1<120,1<240\r\n");
        WriteFile(shapes_ + "/_french.txt", "1,fr:Seulement\r\nPOLAR,3\r\n1<0,1<120,1<240\r\n");
        WriteFile(shapes_ + "/_band.txt", "1,en:Band\r\nFILL,4\r\n-0.5;-0.5,0.5;-0.5,0.5;0.5,-0.5;0.5\r\n");
        WriteFile(shapes_ + "/other.txt", "1,en:Not a shape\r\n");
        WriteFile(shapes_ + "/_wrong.dat", "1,en:Not a shape either\r\n");
    }
    std::vector<std::string> Entries(const BorderDialog& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.cShp->count(); ++i) out.push_back(d.cShp->item(i)->text().toStdString());
        return out;
    }
    int RowOf(const BorderDialog& d, const std::string& title) {
        for (int i = 0; i < d.cShp->count(); ++i)
            if (d.cShp->item(i)->text().toStdString().find(title) != std::string::npos) return i;
        return -1;
    }
    bool AllStyles(const BorderDialog& d, bool enabled) {
        for (QRadioButton* b : d.cSty)
            if (b->isEnabled() != enabled) return false;
        return true;
    }
    std::string shapes_;
};

}  // namespace

TEST(ShapeFileTitles, TheFieldOfTheLanguageGivesTheTitle) {
    struct Case { const char* content; const char* title; };
    const Case cases[] = {
        {"2,fr:Rond,en:Round\r\nPOLAR,1\r\n1<0", "Round"},
        {"2,\"fr:Rond, joli\",\"en:Round, nice\"\nPOLAR", "Round, nice"},  // quoted fields keep commas
        {"1\r\nen:  Heart  \r\n", "Heart"},                                // a line end separates too
        {"2,en:First,en:Second", "First"},
        {"1,fr:Rond,en:Round", ""},          // only N title fields count
        {"1,EN:Round", ""},                  // the code compares case-sensitively
        {"x,en:Round", ""},                  // no count
        {"-1,en:Round", ""},
        {"99999999999,en:Round", ""},       // a count beyond any file
        {"2,en:Round", "Round"},             // ends before its N fields
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShapeFileTitle(c.content, "en"), c.title) << c.content;
}

TEST_F(BorderDialogTest, ShapesAreListedByTitleNumberedAndKeepTheirFiles) {
    BorderDialog d(window_.get());
    d.Form_Load();
    const std::vector<std::string> want = {Translate(0x4010, "", "", "", "", false, true), " 01 - (_french.txt)",
                                           " 02 - apple", " 03 - Band", " 04 - Zigzag frame"};
    EXPECT_EQ(Entries(d), want);
    EXPECT_EQ(BorderShapes.ShapeFileCount, 4);
    const char* files[] = {"", "_french.txt", "_apple.txt", "_band.txt", "_zig.txt"};
    for (int row = 1; row < 5; ++row) {
        const int i = d.cShp->item(row)->data(Qt::UserRole).toInt();
        EXPECT_EQ(BorderShapes.ShapeFiles[i].FileName, files[row]) << row;
    }
    EXPECT_EQ(d.cShp->currentRow(), 0);
    // Cancel left of the centre, Quit right of it, 300 twips apart.
    EXPECT_NEAR(d.cBtn[0]->x() - (d.cBtn[1]->x() + d.cBtn[1]->width()), 300 / 15, 1);
    d.cBtn_Click(0);
}

TEST_F(BorderDialogTest, WithoutAShapeEverythingButTheListIsOff) {
    Engine.ShapeFileName.clear();
    BorderDialog d(window_.get());
    d.Form_Load();
    EXPECT_TRUE(AllStyles(d, false));
    EXPECT_FALSE(d.cOpt[0]->isEnabled());
    for (Surface* c : d.Col) {
        EXPECT_FALSE(c->Enabled());
        EXPECT_EQ(c->GetPixel(15, 7), LightBlue);
    }

    Engine.ShapeMode = 1;
    d.cShp->setCurrentRow(RowOf(d, "apple"));
    EXPECT_EQ(Engine.ShapeFileName, "_apple.txt");
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Engine.RequestCount, 0);  // the handler waited for its sample
    EXPECT_TRUE(AllStyles(d, true));
    EXPECT_TRUE(d.cOpt[0]->isEnabled());
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(d.Col[i]->Enabled());
        EXPECT_NE(d.Col[i]->GetPixel(15, 7), LightBlue) << i;  // the shaded thread band
        EXPECT_EQ(d.Col[i]->ToolTipText(), ThreadLabel(i + 1, false));
    }

    // A filled shape takes no outline style, but may be deformed and coloured.
    Engine.ShapeMode = 3;
    d.cShp->setCurrentRow(RowOf(d, "Band"));
    EXPECT_TRUE(AllStyles(d, false));
    EXPECT_TRUE(d.cOpt[0]->isEnabled());
    EXPECT_TRUE(d.Col[0]->Enabled());

    d.cShp->setCurrentRow(0);
    EXPECT_TRUE(Engine.ShapeFileName.empty());
    EXPECT_FALSE(d.cOpt[0]->isEnabled());
    EXPECT_EQ(d.Col[3]->GetPixel(15, 7), LightBlue);
    d.cBtn_Click(0);
}

TEST_F(BorderDialogTest, StylesAndDeformationKeepEachOthersBits) {
    Engine.ShapeFileName = "_zig.txt";
    Engine.ShapeMode = 1;
    Engine.BorderOptions = 0x13;
    Engine.StitchStyle = 5;
    BorderDialog d(window_.get());
    d.Form_Load();
    EXPECT_EQ(d.cShp->currentRow(), RowOf(d, "Zigzag"));
    EXPECT_TRUE(d.cSty[3]->isChecked());
    EXPECT_TRUE(d.cOpt[0]->isChecked());
    EXPECT_FALSE(App.Modified);
    struct Step { std::function<void()> act; int16_t options; int16_t stitchStyle; };
    const Step steps[] = {
        {[&] { d.cSty[7]->setChecked(true); }, 0x17, 5},   // heart: decorative outline 5
        {[&] { d.cSty[10]->setChecked(true); }, 0x1A, 8},  // wave
        {[&] { d.cSty[1]->setChecked(true); }, 0x11, 8},   // satin leaves the current style alone
        {[&] { d.cOpt[0]->setChecked(false); }, 0x01, 8},
        {[&] { d.cSty[4]->setChecked(true); }, 0x04, 2},
        {[&] { d.cOpt[0]->setChecked(true); }, 0x14, 2},
    };
    for (const Step& s : steps) {
        const int before = Engine.RequestCount;
        s.act();
        EXPECT_EQ(Engine.BorderOptions, s.options);
        EXPECT_EQ(Engine.StitchStyle, s.stitchStyle);
        EXPECT_EQ(Engine.RequestCount, before + 1);
    }
    EXPECT_TRUE(App.Modified);
    d.cBtn_Click(0);  // Quit keeps the choices
    EXPECT_EQ(Engine.BorderOptions, 0x14);
    EXPECT_EQ(Engine.ShapeFileName, "_zig.txt");
}

TEST_F(BorderDialogTest, CancelPutsShapeOptionsAndColourBackQuitKeepsThem) {
    for (int button : {1, 0}) {
        Engine.ShapeFileName = "_apple.txt";
        Engine.ShapeMode = 1;
        Engine.BorderOptions = 0x02;
        Engine.BorderColour = 3;
        Engine.StitchStyle = 1;
        BorderDialog d(window_.get());
        d.Form_Load();
        d.cShp->setCurrentRow(RowOf(d, "Zigzag"));
        d.cSty[6]->setChecked(true);
        d.cOpt[0]->setChecked(true);
        emit d.Col[5]->View()->MouseDown(2, 0, 10, 10);  // any button
        EXPECT_EQ(Engine.BorderColour, 6);
        d.cBtn[button]->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(Engine.PreviewPicture, nullptr);
        EXPECT_EQ(Engine.StitchStyle, 4) << button;  // Cancel does not put the current style back
        if (button == 1) {
            EXPECT_EQ(Engine.ShapeFileName, "_apple.txt");
            EXPECT_EQ(Engine.BorderOptions, 0x02);
            EXPECT_EQ(Engine.BorderColour, 3);
        } else {
            EXPECT_EQ(Engine.ShapeFileName, "_zig.txt");
            EXPECT_EQ(Engine.BorderOptions, 0x16);
            EXPECT_EQ(Engine.BorderColour, 6);
        }
    }
}

TEST_F(BorderDialogTest, AStoredShapeNotAmongTheFilesIsDroppedUntilCancel) {
    Engine.ShapeFileName = "_gone.txt";
    Engine.BorderOptions = 0x4B;  // style 11 and a bit above 4: out of range
    BorderDialog d(window_.get());
    d.Form_Load();
    EXPECT_TRUE(Engine.ShapeFileName.empty());
    EXPECT_EQ(d.cShp->currentRow(), 0);
    EXPECT_EQ(Engine.BorderOptions & ~0x1F, 0);
    EXPECT_LE(Engine.BorderOptions & 15, 10);
    d.cBtn[1]->click();
    EXPECT_EQ(Engine.ShapeFileName, "_gone.txt");
    EXPECT_EQ(Engine.BorderOptions, 0x4B);
}

TEST_F(BorderDialogTest, TheSampleWaitNeitherHangsNorOutlivesTheDialog) {
    BorderDialog d(window_.get());
    d.Form_Load();
    d.show();
    // Inside a generation the queue cannot move: the handler returns at once.
    Engine.Generating = true;
    QElapsedTimer clock;
    clock.start();
    d.cShp->setCurrentRow(RowOf(d, "apple"));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(Engine.RequestCount, 1);
    Engine.Generating = false;
    DropRequest();

    // The dialog closed by the window manager while the handler waits: the
    // wait ends and the handler touches nothing of the quit dialog.
    window_->Tim->stop();  // nothing serves the queue
    PostRequest(1, "Hello", Engine.RequestProps, true, 0, 0);  // and the main window's request stays in it
    QTimer::singleShot(30, &d, [&d] { d.close(); });
    clock.restart();
    d.cShp->setCurrentRow(RowOf(d, "Band"));
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Engine.PreviewPicture, nullptr);
    ASSERT_EQ(Engine.RequestCount, 1);  // Quit took the waiting sample out
    EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].Kind, 1);
    window_->Tim->start();
}

TEST_F(BorderDialogTest, EditMenuOpensTheBorderDialogAroundTheDesignState) {
    QAction* entry = window_->m_Sel[52];
    ASSERT_TRUE(entry->isEnabled());
    Engine.Glyphs[-1].Selected = -1;
    Main.NextItemIndex = 4;
    Engine.ShapeFileName = "_apple.txt";
    Engine.LetterHeight = 1.5f;
    float sampleHeight = 0, sampleBorder = 0;
    std::string shapeSeen;
    QuitWhenServed(0, [&] {
        sampleHeight = Engine.LetterHeight;
        sampleBorder = Engine.BorderSize;
        shapeSeen = Engine.ShapeFileName;
    });
    entry->trigger();
    EXPECT_EQ(sampleHeight, 1.9f);
    EXPECT_EQ(sampleBorder, 1.2f);
    EXPECT_EQ(shapeSeen, "_apple.txt");  // the border dialog keeps the shape while open
    EXPECT_EQ(Engine.LetterHeight, 1.5f);
    EXPECT_EQ(Engine.Glyphs[-1].Selected, 0);
    EXPECT_EQ(Main.NextItemIndex, 0);
    EXPECT_FALSE(App.Modified);
    ASSERT_EQ(Engine.RequestCount, 1);
    EXPECT_TRUE(Engine.RequestQueue[Engine.RequestRead].KeepRecords);
}

TEST_F(BorderDialogTest, AShapePastTheStitchCeilingKeepsTheWholeDesignFromBeforeTheDialog) {
    // A band whose rails swing two thousand box widths: millions of rungs.
    std::string band = "1,en:Huge band\r\nFILL\r\n100\r\n";
    for (int rail = 0; rail < 2; ++rail)
        for (int k = 1; k <= 50; ++k) band += std::string(k % 2 ? "" : "-") + "2000" + (rail ? ";-0.5\r\n" : ";0.5\r\n");
    WriteFile(shapes_ + "/_Zig100x2000.txt", band);
    const EngineState before = Engine;
    ASSERT_GT(before.StitchCount, 100);
    Engine.GeneratorNotes.clear();
    // The sample is stitched with a small shape first; then the huge band is chosen.
    Engine.ShapeFileName = "_apple.txt";
    int sampleStitches = 0;
    QuitWhenServed(0, [&] {
        sampleStitches = Engine.StitchCount;
        auto* d = static_cast<BorderDialog*>(OpenPropertyDialog);
        d->cShp->setCurrentRow(RowOf(*d, "Huge band"));
    });
    window_->m_Sel[52]->trigger();
    ASSERT_NE(sampleStitches, before.StitchCount);  // the sample was another design
    EXPECT_EQ(Engine.ShapeFileName, "_Zig100x2000.txt");
    ASSERT_GE(Engine.RequestCount, 1);
    Ticks(Engine.RequestCount);  // the regeneration with the huge band is refused
    EXPECT_EQ(Engine.RequestCount, 0);
    // The note, once, though the sample was refused too.
    const std::string note = Translate(0x73F8, "4000000");
    const size_t at = Engine.GeneratorNotes.find(note);
    EXPECT_NE(at, std::string::npos) << Engine.GeneratorNotes;
    EXPECT_EQ(Engine.GeneratorNotes.find(note, at + 1), std::string::npos) << Engine.GeneratorNotes;
    // The design from before the dialog, whole: stitches, counts, threads and height.
    EXPECT_TRUE(Engine.Stitches == before.Stitches);
    EXPECT_EQ(Engine.StitchCount, before.StitchCount);
    EXPECT_EQ(Engine.JumpCount, before.JumpCount);
    EXPECT_TRUE(Engine.ColourSequence == before.ColourSequence);
    EXPECT_EQ(Engine.LetterHeight, before.LetterHeight);
    EXPECT_EQ(Engine.ThumbWidth, before.ThumbWidth);
    EXPECT_EQ(Engine.Glyphs, before.Glyphs);
}
