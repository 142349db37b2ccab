/*
 * Checks how a window is given its look: captions and colours from control tags, focus
 * registration and frame, pointer position, list scrolling, rounded corners and the busy pointer.
 * A tag is a hexadecimal caption number followed by marks, and ApplyFormLook turns it into text,
 * palette and registration. The state shared between calls lives in FormLook, which SetUp resets,
 * so a test starts with no control registered. Sizes are in pixels or twips, depending on the
 * call.
 */
#include "platform/pointer_platform.h"
#include "services/app_globals.h"
#include "ui/dialogs/form_look_qt.h"
#include "common/language_fixture.h"
#include "services/language_table.h"
#include "services/settings_file.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QFrame>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Reads the colour of the active state, so the result does not depend on whether the test window
// has been activated.
QColor TextColour(QWidget* w) { return w->palette().color(QPalette::Active, QPalette::WindowText); }

class FormLookQt : public ::testing::Test {
protected:
    void SetUp() override {
        FormLook = {};
        // The keys are the numbers that the tags spell in hexadecimal: tag "7106" finds entry
        // 0x7106.
        testsupport::SetLanguageTable({{0x1004, "Stop"}, {0x7106, "At startup"}, {0x7201, "Menu entry"}, {0x7202, "&Name & more"}});
    }
    void TearDown() override { Language = {}; }
};

TEST_F(FormLookQt, CaptionsColoursAndFocusRegistration) {
    QWidget window;
    auto* stop = new QPushButton("old", &window);
    // "+" asks for registration in the list of focus windows, "*" for the grey text colour. Both
    // follow the caption number, if there is one.
    SetControlTag(stop, "1004+");
    auto* greyed = new QLabel("old", &window);
    SetControlTag(greyed, "7106*");
    auto* plain = new QLabel("keep", &window);
    SetControlTag(plain, "+");
    auto* untagged = new QLabel("untouched", &window);
    auto* bar = new QMenuBar(&window);
    QMenu* menu = bar->addMenu("File");
    QAction* entry = menu->addAction("old");
    SetControlTag(entry, "7201");

    ApplyFormLook(&window);
    EXPECT_EQ(stop->text(), "Stop");
    // The "+" is used up by the registration, while the "*" below stays in the tag because it is a
    // lasting state.
    EXPECT_EQ(ControlTag(stop), "1004");
    EXPECT_EQ(greyed->text(), "At startup");
    EXPECT_EQ(ControlTag(greyed), "7106*");
    EXPECT_EQ(plain->text(), "keep");  // a tag of marks only sets no caption
    EXPECT_EQ(untagged->text(), "untouched");
    EXPECT_EQ(entry->text(), "Menu entry");
    // The list counts from 1 and holds the controls in the order they were created; the greyed and
    // the untagged label are not in it.
    ASSERT_EQ(FormLook.FocusWindowCount, 2);
    EXPECT_EQ(FormLook.FocusWindows[1], stop);
    EXPECT_EQ(FormLook.FocusWindows[2], plain);

    EXPECT_EQ(TextColour(stop), QColor::fromRgb(QtRgbOf(FormLook.ThemeColour1)));
    EXPECT_EQ(TextColour(plain), QColor::fromRgb(QtRgbOf(FormLook.ThemeColour1)));
    EXPECT_EQ(TextColour(greyed), QColor::fromRgb(QtRgbOf(ThemeGreyColour())));
    EXPECT_EQ(stop->palette().color(QPalette::Button), QColor::fromRgb(QtRgbOf(FormLook.ThemeColour2)));

    ApplyFormLook(&window);  // again: nothing registered twice
    EXPECT_EQ(FormLook.FocusWindowCount, 2);
}

TEST_F(FormLookQt, OnlyTheWindowsOwnControlsLinesAndAccessKeys) {
    QWidget window;
    auto* box = new QTextEdit(&window);
    auto* line = new QFrame(&window);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* label = new QLabel("old", &window);
    SetControlTag(label, "7202");
    // The setting is global and read while the look is applied, so it is switched back right
    // afterwards and cannot reach other tests.
    Settings.ShowHotKeys = true;
    ApplyFormLook(&window);
    Settings.ShowHotKeys = false;
    const QColor back = QColor::fromRgb(QtRgbOf(FormLook.ThemeColour2));
    const QColor fore = QColor::fromRgb(QtRgbOf(FormLook.ThemeColour1));
    // The text box is dressed; its viewport is Qt's part of it and follows it.
    EXPECT_EQ(box->palette().color(QPalette::Base), back);
    // A viewport with a palette of its own would keep the old base colour. That it turns black
    // with the box shows that the look was applied to the box alone.
    QPalette black = box->palette();
    black.setColor(QPalette::Base, Qt::black);
    box->setPalette(black);
    EXPECT_EQ(box->viewport()->palette().color(QPalette::Base), QColor(Qt::black));
    // A line is drawn plain, in the text colour.
    EXPECT_EQ(line->frameShadow(), QFrame::Plain);
    EXPECT_EQ(line->palette().color(QPalette::WindowText), fore);
    // The access key shows as a mark, an "&" before a blank as itself.
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    // "&N" becomes an underlined N. The free "&" must be written as "&amp;" because the label now
    // holds rich text.
    EXPECT_EQ(label->text(), "<u>N</u>ame &amp; more");
}

TEST_F(FormLookQt, SetTagMark) {
    QLabel label;
    SetControlTag(&label, "7106");
    // False greys the control and adds the "*"; true removes it and restores the text colour.
    SetTagMark(&label, false);
    EXPECT_EQ(ControlTag(&label), "7106*");
    EXPECT_TRUE(IsTagMarked(&label));
    EXPECT_EQ(TextColour(&label), QColor::fromRgb(QtRgbOf(ThemeGreyColour())));
    // Repeating the call must not add a second "*", or one later removal would leave the control
    // marked.
    SetTagMark(&label, false);
    EXPECT_EQ(ControlTag(&label), "7106*");
    SetTagMark(&label, true);
    EXPECT_EQ(ControlTag(&label), "7106");
    EXPECT_FALSE(IsTagMarked(&label));
    EXPECT_EQ(TextColour(&label), QColor::fromRgb(QtRgbOf(ThemeForeColour())));
}

TEST_F(FormLookQt, ClientSizeIsOneMoreThanTheExtent) {
    QWidget w;
    w.resize(200, 120);
    // One is added to the size in pixels before the conversion, so 200 gives 201 pixels or 201
    // times the twips of a pixel, not 200 times plus one.
    EXPECT_EQ(ClientWidth(&w, false), 201);
    EXPECT_EQ(ClientWidth(&w, true), 201 * App.TwipsPerPixelX);
    EXPECT_EQ(ClientHeight(&w, false), 121);
}

TEST_F(FormLookQt, PointAtControlPutsFocusAndPointerInTheMiddle) {
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton("b", &window);
    button->setGeometry(40, 50, 100, 30);
    auto* label = new QLabel("l", &window);
    label->setGeometry(150, 100, 60, 20);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    // The two -1 values ask for the middle: half of 100 x 30 is (50, 15) within the button.
    PointAtControl(button, -1, -1);
    EXPECT_EQ(QCursor::pos(), button->mapToGlobal(QPoint(50, 15)));
    EXPECT_EQ(window.focusWidget(), button);
    PointAtControl(label, -1, -1);  // cannot take the focus: the middle within its form
    // The label's corner (150, 100) plus half its size (30, 10) gives (180, 110) in the window.
    EXPECT_EQ(QCursor::pos(), window.mapToGlobal(QPoint(180, 110)));
}

TEST_F(FormLookQt, KeepListSelectionVisible) {
    QListWidget list;
    for (int i = 0; i < 20; ++i) list.addItem(QString("entry %1").arg(i));
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list.setUniformItemSizes(true);
    list.show();
    QApplication::processEvents();
    const int row = list.sizeHintForRow(0);
    // Exactly five rows fit once the frame at top and bottom is added, so with row 3 on top, rows
    // 3 to 7 show.
    list.setFixedHeight(5 * row + 2 * list.frameWidth());
    QApplication::processEvents();
    const float rowTwips = static_cast<float>(row * App.TwipsPerPixelY);
    auto top = [&] { return list.indexAt(QPoint(1, 1)).row(); };
    auto scrollTo = [&](int r) {
        list.scrollToItem(list.item(r), QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
    };
    scrollTo(3);
    ASSERT_EQ(top(), 3);
    list.setCurrentRow(7);
    // Selecting a row may scroll the list by itself, so the starting position is set again before
    // the call under test.
    scrollTo(3);
    KeepListSelectionVisible(&list, rowTwips);
    // The selected row 7 was the last one showing; the list moves on by one so that row 8 shows
    // below it.
    EXPECT_EQ(top(), 4);
    list.setCurrentRow(3);
    scrollTo(3);
    KeepListSelectionVisible(&list, rowTwips);
    // Row 3 was at the top, so the list moves back by one to show row 2 above it.
    EXPECT_EQ(top(), 2);
    list.setCurrentRow(5);
    scrollTo(3);
    KeepListSelectionVisible(&list, rowTwips);
    // Row 5 has neighbours showing on both sides, so nothing moves.
    EXPECT_EQ(top(), 3);
}

TEST_F(FormLookQt, FocusFrameMovesFromControlToControl) {
    QWidget surface;
    surface.resize(300, 100);
    auto* a = new QWidget(&surface);
    a->setGeometry(10, 20, 29, 14);
    auto* b = new QWidget(&surface);
    b->setGeometry(60, 20, 29, 14);
    surface.show();
    FormLook.FocusFramePicture = &surface;
    // Counts visible frames only, since a frame that was hidden rather than deleted is as good as
    // gone.
    auto frames = [&] {
        QList<QWidget*> shown;
        for (QWidget* w : surface.findChildren<QWidget*>("FocusFrame"))
            if (w->isVisible()) shown << w;
        return shown;
    };
    DrawFocusFrame(a);
    ASSERT_EQ(frames().size(), 1);
    // The frame lies 2 pixels outside the control on every side: 10 - 2 = 8, 20 - 2 = 18, 29 + 4 =
    // 33 and 14 + 4 = 18.
    EXPECT_EQ(frames()[0]->geometry(), QRect(8, 18, 33, 18));
    DrawFocusFrame(b);
    ASSERT_EQ(frames().size(), 1);
    EXPECT_EQ(frames()[0]->geometry(), QRect(58, 18, 33, 18));
    EXPECT_EQ(FormLook.FocusFrameControl, b);
    EraseFocusFrame(b);
    EXPECT_TRUE(frames().isEmpty());
    // Erasing also forgets the control, so no pointer to it remains in FocusFrameControl.
    EXPECT_EQ(FormLook.FocusFrameControl, nullptr);
}

TEST_F(FormLookQt, RoundedCorners) {
    QWidget w;
    w.resize(200, 100);
    RoundWindowCorners(&w);
    const QRegion mask = w.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(199, 99)));
    EXPECT_TRUE(mask.contains(QPoint(100, 50)));
    // Close to the top edge but far from the corners: the rounding must not trim the straight
    // edges.
    EXPECT_TRUE(mask.contains(QPoint(100, 1)));
    EXPECT_TRUE(mask.contains(QPoint(10, 10)));
}

TEST_F(FormLookQt, BusyPointerOnTheActiveWindow) {
    QWidget w;
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    // SetBusyPointer is tested on the active window, and some platforms never activate one;
    // without it the checks below would say nothing.
    if (QApplication::activeWindow() != &w) GTEST_SKIP() << "no active window on this platform";
    SetBusyPointer(true);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    SetBusyPointer(false);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
