// The cursor's display counter and the control under the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "platform/pointer_platform.h"

TEST(PointerPlatform, CursorIsBlankedWhileTheCounterIsBelowZero) {
    const int start = CursorDisplayCount();
    ASSERT_GE(start, 0);
    EXPECT_EQ(ShowCursor(true), start + 1);
    EXPECT_EQ(ShowCursor(false), start);
    // Runs start + 1 times, so the counter ends at -1 from any start: from 0 it takes one call,
    // from 2 three.
    for (int i = start; i >= 0; --i) ShowCursor(false);
    EXPECT_EQ(CursorDisplayCount(), -1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    ShowCursor(false);  // deeper down: still one blank cursor to take back
    ShowCursor(true);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    // The counter went from -1 to -2 and back to -1, so this call brings it to 0. Qt stacks
    // override cursors, so a second blank one pushed at -2 would still show here.
    ShowCursor(true);
    EXPECT_EQ(CursorDisplayCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    while (CursorDisplayCount() < start) ShowCursor(true);
}

TEST(PointerPlatform, ControlUnderThePointer) {
    QWidget window;
    window.setGeometry(100, 100, 200, 120);
    QWidget child(&window);
    child.setGeometry(10, 10, 50, 40);
    window.show();
    // (20, 20) lies inside the child, which starts at (10, 10) and is 50 by 40; (150, 100) is
    // outside it but within the 200 by 120 window.
    QCursor::setPos(window.mapToGlobal(QPoint(20, 20)));
    if (QCursor::pos() != window.mapToGlobal(QPoint(20, 20))) GTEST_SKIP() << "no pointer position here";
    EXPECT_EQ(WindowUnderPointer(), &child);
    QCursor::setPos(window.mapToGlobal(QPoint(150, 100)));
    EXPECT_EQ(WindowUnderPointer(), &window);
    QCursor::setPos(QPoint(5000, 5000));
    EXPECT_EQ(WindowUnderPointer(), nullptr);
}
