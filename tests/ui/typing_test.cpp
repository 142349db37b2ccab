// The typing path and the text box stand-in.
#include "ui/main_fixture.h"

#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/paint_counter.h"
#include "services/core_helpers.h"

namespace {

// Types as the user does: the widget's own text changes.
void Type(TextBox* box, const QString& lfText) { box->setPlainText(lfText); }

}  // namespace

TEST(TextBoxTest, ChangeComesOnlyOnARealChange) {
    TextBox box(1, nullptr);
    int changes = 0;
    QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
    box.SetText("Hello");
    EXPECT_EQ(changes, 1);
    box.SetText("Hello");
    box.setPlainText("Hello");
    EXPECT_EQ(changes, 1);
    box.SetText("Hello\r\nWorld");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(box.Text(), "Hello\r\nWorld");
    EXPECT_EQ(box.toPlainText(), "Hello\nWorld");
}

TEST(TextBoxTest, ACopyReplacesOnlyWhatDiffersAndKeepsNoHistory) {
    TextBox box(2, nullptr);
    int changes = 0;
    QObject::connect(&box, &TextBox::Change, [&] { ++changes; });
    // inserts, deletions and replacements anywhere, repeated letters, line breaks, emptying
    const char* const texts[] = {"Hello", "Hello!", "HHello!", "Hllo!", "aaa", "aa", "aaXaa", "a\r\nb", "b\r\na\r\nb",
                                 "", "x", "xyz\r\n", "\r\n\r\n"};
    int expected = 0;
    for (const char* text : texts) {
        box.CopyText(text);
        ++expected;  // one change signal per copy, for the whole new text
        EXPECT_EQ(box.Text(), text);
        EXPECT_EQ(changes, expected) << text;
        EXPECT_FALSE(box.document()->isUndoAvailable()) << text;
    }
    box.CopyText("\r\n\r\n");  // the same text: nothing happens
    EXPECT_EQ(changes, expected);
    EXPECT_TRUE(box.isUndoRedoEnabled());
}

TEST(TextBoxTest, SelectionCountsCrLfAsTwo) {
    TextBox box(0, nullptr);
    box.SetText("ab\r\ncd\r\ne");
    struct Case { int lf, crlf; };
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 4}, Case{5, 6}, Case{6, 8}, Case{7, 9}}) {
        QTextCursor cur = box.textCursor();
        cur.setPosition(c.lf);
        box.setTextCursor(cur);
        EXPECT_EQ(box.SelStart(), c.crlf) << c.lf;
        box.SetSelStart(c.crlf);
        EXPECT_EQ(box.textCursor().position(), c.lf) << c.crlf;
    }
    // a position inside a CR LF pair goes before the line break
    box.SetSelStart(3);
    EXPECT_EQ(box.textCursor().position(), 2);
}

// A hidden box lays a copied text out only once it is shown; what it shows
// then, its caret and selection included, and what it tells before, are what
// a shown box that took every copy at once shows and tells.
TEST(TextBoxTest, AHiddenBoxShowsWhatItWasGivenOnceShown) {
    enum Kind { Copy, Caret, Set, Outside, Format };
    struct Step { Kind kind; const char* text; int caret; };
    struct Case {
        const char* name;
        const char* start;
        int anchor, position;  // the selection before the steps, in the shown text
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"typing at the end", "Hell", 4, 4,
         {{Copy, "Hello", 0}, {Caret, "", 5}, {Copy, "Hello!", 0}, {Caret, "", 6}, {Copy, "Hello!?", 0}, {Caret, "", 7}}},
        {"copies with no caret placed after them", "abcdef", 3, 3,
         {{Copy, "abXYcdef", 0}, {Copy, "aef", 0}, {Copy, "aef\r\nz", 0}, {Copy, "zaef\r\nz", 0}}},
        {"a caret inside the replaced part and at its start", "abcdef", 0, 0,
         {{Caret, "", 2}, {Copy, "aZZf", 0}, {Caret, "", 1}, {Copy, "aQZZf", 0}, {Copy, "aQZZf!", 0}}},
        {"a caret at the start of the replaced part", "abcdef", 1, 1, {{Copy, "aZZf", 0}, {Copy, "aZZf.", 0}}},
        {"a whole text the document still shows", "abc", 3, 3, {{Copy, "abcd", 0}, {Set, "abc", 0}}},
        {"a selection, then copies", "one two", 1, 5, {{Copy, "one, two", 0}, {Copy, "on", 0}, {Copy, "", 0}}},
        {"a backwards selection", "one two", 6, 2, {{Copy, "one twos", 0}, {Copy, "ne twos", 0}}},
        {"line breaks counting two", "a", 1, 1,
         {{Copy, "a\r\nb", 0}, {Caret, "", 4}, {Copy, "a\r\nbc\r\nd", 0}, {Caret, "", 3}, {Copy, "a\r\n\r\nbc\r\nd", 0}}},
        {"a whole text put in between", "abc", 0, 0,
         {{Copy, "abcd", 0}, {Caret, "", 4}, {Set, "xyz", 0}, {Copy, "xyzw", 0}, {Set, "xyzw", 0}, {Caret, "", 2}}},
        {"the toolkit's own setter after a copy", "abc", 3, 3,
         {{Copy, "abcd", 0}, {Outside, "plain", 0}, {Copy, "plainer", 0}, {Caret, "", 3}}},
        {"the formats changed after a copy", "abc", 3, 3, {{Copy, "abcd", 0}, {Format, "", 0}, {Copy, "abcde", 0}}},
        {"a copy back to the text it had", "abc", 1, 1, {{Copy, "abcd", 0}, {Copy, "abc", 0}}},
    };
    for (const Case& c : cases) {
        TextBox shown(0, nullptr), hidden(0, nullptr);
        shown.show();
        ASSERT_FALSE(shown.isHidden());
        ASSERT_TRUE(hidden.isHidden());
        int shownChanges = 0, hiddenChanges = 0;
        QObject::connect(&shown, &TextBox::Change, [&] { ++shownChanges; });
        QObject::connect(&hidden, &TextBox::Change, [&] { ++hiddenChanges; });
        for (TextBox* box : {&shown, &hidden}) {
            box->SetText(c.start);
            QTextCursor cursor = box->textCursor();
            cursor.setPosition(c.anchor);
            cursor.setPosition(c.position, QTextCursor::KeepAnchor);
            box->setTextCursor(cursor);
        }
        for (const Step& step : c.steps) {
            for (TextBox* box : {&shown, &hidden}) {
                switch (step.kind) {
                case Copy: box->CopyText(step.text); break;
                case Caret: box->SetSelStart(step.caret); break;
                case Set: box->SetText(step.text); break;
                case Outside: box->setPlainText(QString::fromLatin1(step.text)); break;
                case Format: {
                    // A change of the document's formats alone, which raises
                    // the toolkit's change signal too.
                    QTextCursor all(box->document());
                    all.select(QTextCursor::Document);
                    QTextCharFormat bold;
                    bold.setFontWeight(QFont::Bold);
                    all.mergeCharFormat(bold);
                    break;
                }
                }
            }
            EXPECT_EQ(hidden.Text(), shown.Text()) << c.name;
            EXPECT_EQ(hidden.SelStart(), shown.SelStart()) << c.name;
            EXPECT_EQ(hiddenChanges, shownChanges) << c.name;
        }
        hidden.show();
        EXPECT_EQ(hidden.toPlainText(), shown.toPlainText()) << c.name;
        EXPECT_EQ(hidden.textCursor().anchor(), shown.textCursor().anchor()) << c.name;
        EXPECT_EQ(hidden.textCursor().position(), shown.textCursor().position()) << c.name;
        EXPECT_EQ(hidden.document()->isUndoAvailable(), shown.document()->isUndoAvailable()) << c.name;
        EXPECT_EQ(hidden.Text(), shown.Text()) << c.name;
        EXPECT_EQ(hiddenChanges, shownChanges) << c.name;
    }
}

class TypingTest : public MainWindowTest {
protected:
    MainWindow& Ready() {
        MainWindow& w = Load();
        Engine.TextAlignment = 1;
        Engine.DesignText = "Hello";
        for (TextBox* t : w.Tx) t->SetText("Hello");
        while (Engine.RequestCount) DropRequest();
        App.Modified = false;
        return w;
    }
    // The window shown and settled, with text in the centred box and every
    // request served.
    TextBox* ShownWithText(MainWindow& w, const std::string& text) {
        w.show();
        Settle();
        while (Engine.RequestCount) w.Tim_Timer();
        TextBox* box = w.Tx[1];
        box->SetText(text);
        while (Engine.RequestCount) w.Tim_Timer();
        Settle();
        return box;
    }
    static void Settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
};

TEST_F(TypingTest, ALetterPostsOneRegenerationThatRebuildsTheRecords) {
    MainWindow& w = Ready();
    Main.NextWordPos = 4;
    Main.NextItemIndex = 2;
    Type(w.Tx[1], "Hellos");
    EXPECT_EQ(Engine.RequestCount, 1);
    const Request& r = Engine.RequestQueue[Engine.RequestRead];
    EXPECT_EQ(r.Kind, 1);
    EXPECT_EQ(r.Text, "Hellos");
    EXPECT_FALSE(r.KeepRecords);
    EXPECT_EQ(r.ResizeFlag, 0);
    EXPECT_TRUE(App.Modified);
    EXPECT_EQ(Main.NextWordPos, 0);
    EXPECT_EQ(Main.NextItemIndex, 0);
    EXPECT_EQ(Main.CurrentCleanText, "Hellos");
    for (TextBox* t : w.Tx) EXPECT_EQ(t->Text(), "Hellos");
    EXPECT_EQ(Engine.DesignText, "Hellos");
}

TEST_F(TypingTest, ChangesThatLeaveTheCleanedTextPostNothing) {
    MainWindow& w = Ready();
    for (const QString& t : {QString("Hello "), QString(" Hello"), QString("Hello\n"), QString("\nHello \n")}) {
        Type(w.Tx[1], t);
        EXPECT_EQ(Engine.RequestCount, 0) << t.toStdString();
        EXPECT_FALSE(App.Modified);
        // The boxes still follow: the hidden one has the text, and shows it
        // once shown.
        EXPECT_EQ(w.Tx[0]->Text(), ReplaceAll("\n", "\r\n", t.toStdString()));
        w.Tx[0]->setVisible(true);
        EXPECT_EQ(w.Tx[0]->toPlainText(), t);
        w.Tx[0]->setVisible(false);
    }
}

TEST_F(TypingTest, CharactersPastThe85thPostNothing) {
    MainWindow& w = Ready();
    const QString long85(85, QChar('x'));
    Type(w.Tx[1], long85);
    EXPECT_EQ(Engine.RequestCount, 1);
    DropRequest();
    App.Modified = false;
    Type(w.Tx[1], long85 + "yz");
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_FALSE(App.Modified);
}

TEST_F(TypingTest, OnlyTheVisibleBoxCounts) {
    MainWindow& w = Ready();
    Type(w.Tx[0], "Other");
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_EQ(Engine.DesignText, "Hello");
}

TEST_F(TypingTest, ClearingTheTextEmptiesTheAddedObjects) {
    MainWindow& w = Ready();
    AddObject("J", "Dingbats", 0, 10, 20);
    ASSERT_EQ(Engine.AddedObjects.Upper(), 1);
    Type(w.Tx[1], "  ");
    EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
    EXPECT_EQ(Engine.RequestCount, 1);
}

TEST_F(TypingTest, AKeystrokeDuringTheEndOfAWaitIsUndone) {
    MainWindow& w = Ready();
    Main.WaitStop = true;
    Type(w.Tx[1], "Help");
    EXPECT_EQ(w.Tx[1]->Text(), "Hello");
    EXPECT_EQ(Engine.DesignText, "Hello");
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(TypingTest, CodeFillingTheBoxesChangesTheTextButPostsNothing) {
    MainWindow& w = Ready();
    App.SettingByCode = true;
    Type(w.Tx[1], "Bye");
    App.SettingByCode = false;
    EXPECT_EQ(Engine.DesignText, "Bye");
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_FALSE(App.Modified);
}

TEST_F(TypingTest, TheCaretIsCopiedToEveryBox) {
    MainWindow& w = Ready();
    w.Tx[1]->setPlainText("ab\ncd");
    QTextCursor c = w.Tx[1]->textCursor();
    c.setPosition(4);
    w.Tx[1]->setTextCursor(c);
    w.Tx[1]->insertPlainText("X");  // typed after the "c"
    EXPECT_EQ(Engine.DesignText, "ab\r\ncXd");
    for (TextBox* t : w.Tx) EXPECT_EQ(t->SelStart(), 6);
}

// A served keystroke shows the new preview with one paint, after the tick:
// the drawing switches its redraw on, frames the selection and puts the ruler
// marks back, and each of these asks for the picture to be shown.
TEST_F(TypingTest, AServedKeystrokePaintsThePreviewOnceAfterTheTick) {
    MainWindow& w = Ready();
    w.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    testsupport::PaintCounter counter;
    w.Prv->View()->installEventFilter(&counter);
    struct Case {
        const char* what;
        bool keep;          // a kept-records regeneration rather than a letter typed
        bool selected;      // letter 1 selected: its frame is drawn over the picture
        int16_t rulers;     // the ruler marks are put back where the pointer was
    };
    const Case cases[] = {{"a letter", false, false, 0},
                          {"a selected letter restyled", true, true, 0},
                          {"a letter with ruler marks", false, false, 1}};
    int k = 0;
    for (const Case& c : cases) {
        Settings.RulersMode = c.rulers;
        Engine.RulerMarkX = c.rulers != 0 ? 3000.0f : 100000.0f;
        Engine.RulerMarkY = c.rulers != 0 ? 2000.0f : 100000.0f;
        if (c.keep) {
            ASSERT_TRUE(Engine.Glyphs.InBounds(1));
            Engine.Glyphs[1].Selected = c.selected ? -1 : 0;
            w.RequestRegenerate(true, 0);
        } else {
            Type(w.Tx[1], (k++ % 2) == 0 ? "Hellox" : "Helloy");
        }
        ASSERT_EQ(Engine.RequestCount, 1) << c.what;
        counter.count = 0;
        const int generations = w.GenerationCount;
        w.Tim_Timer();
        EXPECT_EQ(w.GenerationCount, generations + 1) << c.what;
        EXPECT_EQ(counter.count, 0) << c.what;  // nothing painted inside the tick
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(counter.count, 1) << c.what;
    }
    w.Prv->View()->removeEventFilter(&counter);
}

namespace {

// Paints of a widget that cover less than the whole of it.
struct PartPaintCounter : QObject {
    int partial = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(e)->region() != QRegion(static_cast<QWidget*>(o)->rect()))
            ++partial;
        return false;
    }
};

}  // namespace

// Typing into a line wider than the box changes the scroll bar's range; the
// bar repaints only the part whose look changed, and what the window shows
// of it is what repainting the whole bar shows.
TEST_F(TypingTest, AScrollBarRepaintedInPartsShowsWhatAWholePaintShows) {
    MainWindow& w = Ready();
    TextBox* box = ShownWithText(w, "A line wider than the box: " + std::string(50, 'W'));
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    box->setTextCursor(end);
    Settle();
    QScrollBar* bar = box->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    auto* shown = dynamic_cast<QImage*>(w.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    PartPaintCounter parts;
    bar->installEventFilter(&parts);
    // Letters of other widths at the end and in the middle, and one taken away.
    const struct { const char* what; int key; QString text; bool middle; } keys[] = {
        {"m", Qt::Key_M, "m", false},         {"i", Qt::Key_I, "i", false},   {"W", Qt::Key_W, "W", false},
        {"backspace", Qt::Key_Backspace, "\b", false}, {"l in the middle", Qt::Key_L, "l", true},
        {"M", Qt::Key_M, "M", false}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        QTextCursor c = box->textCursor();
        c.movePosition(k.middle ? QTextCursor::StartOfLine : QTextCursor::End);
        if (k.middle) c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
        box->setTextCursor(c);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, k.text);
        QKeyEvent release(QEvent::KeyRelease, k.key, Qt::NoModifier, k.text);
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
        while (Engine.RequestCount) w.Tim_Timer();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(bar->isVisible());
        const QPoint at = bar->mapTo(&w, QPoint(0, 0));
        const QImage painted = shown->copy(QRect(at, bar->size()));
        bar->repaint();  // the whole bar, with what lies beneath it
        const QImage whole = shown->copy(QRect(at, bar->size()));
        int differing = 0;
        for (const QRect& r : bar->visibleRegion())
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (whole.pixel(x, y) != painted.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
    EXPECT_GT(parts.partial, 0);  // the bar was repainted in parts
    bar->removeEventFilter(&parts);
}

// The box's rounded frame is drawn only by paints that reach it; whatever
// part of the box a paint covers, its pixels are those a whole paint gives.
TEST_F(TypingTest, APartPaintShowsWhatTheWholePaintShowsAroundTheFrame) {
    MainWindow& w = Ready();
    TextBox* box = ShownWithText(w, "A line wider than the box: " + std::string(40, 'W') + "\r\nand a second line");
    ASSERT_TRUE(box->horizontalScrollBar()->isVisible());
    const QColor marker(255, 0, 255);  // where a paint leaves a pixel alone
    QImage whole(box->size(), QImage::Format_RGB32);
    whole.fill(marker);
    box->render(&whole);
    // The frame's line, on the middle of the top and left edges, is solid.
    const QRgb line = box->palette().color(QPalette::Text).rgb();
    EXPECT_EQ(whole.pixel(box->width() / 2, 1), line);
    EXPECT_EQ(whole.pixel(1, box->height() / 2), line);
    // Every pixel within the corners' reach of an edge, one paint each; the
    // box's own, not those of the view and the scroll bar over it.
    constexpr int Reach = 14;
    const QRegion children = box->childrenRegion();
    int differing = 0, painted = 0;
    QImage part(1, 1, QImage::Format_RGB32);
    for (int y = 0; y < box->height(); ++y) {
        for (int x = 0; x < box->width(); ++x) {
            const bool nearEdge = x < Reach || y < Reach || x >= box->width() - Reach || y >= box->height() - Reach;
            if (!nearEdge || children.contains(QPoint(x, y))) continue;
            part.fill(marker);
            box->render(&part, QPoint(0, 0), QRegion(x, y, 1, 1));
            ++painted;
            // The toolkit smooths a clipped curve a shade differently; a
            // frame left out differs by far more.
            const QColor a(part.pixel(0, 0)), b(whole.pixel(x, y));
            const int apart = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
            if (apart > 8) ++differing;
        }
    }
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(differing, 0);
}

// The scroll bar of the text box and the status line paint every pixel of
// their own, so a repaint of either leaves the window beneath unpainted; what
// they show is what the window showed with them painted over it.
TEST_F(TypingTest, TheScrollBarAndTheStatusLineCoverWhatLiesBeneathThem) {
    MainWindow& w = Ready();
    TextBox* box = ShownWithText(w, "A line wider than the box: " + std::string(50, 'W'));
    QScrollBar* bar = box->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_FALSE(w.Rpt->text().isEmpty());
    auto* shown = dynamic_cast<QImage*>(w.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    for (bool texture : {false, true}) {
        Settings.BackTexture = texture;
        w.ApplyLook(1);
        for (QWidget* part : {static_cast<QWidget*>(bar), static_cast<QWidget*>(w.Rpt)}) {
            SCOPED_TRACE(part == bar ? "scroll bar" : "status line");
            const QRect area(part->mapTo(&w, QPoint(0, 0)), part->size());
            w.repaint();  // the whole window, each part over what lies beneath it
            const QImage whole = shown->copy(area);
            // What the window beneath leaves is marked, then only the part is painted.
            {
                QPainter marker(shown);
                marker.fillRect(area, QColor(255, 0, 255));
            }
            part->repaint();
            const QImage alone = shown->copy(area);
            // Its pixels: those of its own the window shows, within the
            // rounded corners of the text box around the bar.
            QRegion own = part->visibleRegion();
            for (QWidget* up = part->parentWidget(); up != nullptr; up = up->parentWidget())
                if (!up->mask().isEmpty()) own &= up->mask().translated(-part->mapTo(up, QPoint(0, 0)));
            ASSERT_FALSE(own.isEmpty());
            int marked = 0, differing = 0;
            for (const QRect& r : own)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        marked += QColor(alone.pixel(x, y)) == QColor(255, 0, 255);
                        differing += alone.pixel(x, y) != whole.pixel(x, y);
                    }
            EXPECT_EQ(marked, 0);
            EXPECT_EQ(differing, 0);
        }
    }
    Settings.BackTexture = false;
    w.ApplyLook(1);
}
