/*
 * Checks on live Qt widgets that SubclassWindow limits a window's size and snaps its moves to the
 * work area, and that GetWorkAreaTwips gives that area's edges in twips. Sizes go in as twips, 15
 * to the pixel here, and are read back from the widget in pixels. The rules' state sits in the
 * global WindowServices, so the window test clears it before its first call.
 */
#include "services/app_globals.h"
#include "platform/window_services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One event can post another, such as a move that answers a move, so several rounds run before a
// position is read.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(SubclassWindow, SizeLimitsAndSnappingOnMove) {
    WindowServices = {};
    QWidget window;
    SubclassWindow(&window, 6000, 4500);  // 400 x 300 pixels
    EXPECT_EQ(window.minimumSize(), QSize(400, 300));
    EXPECT_EQ(window.maximumSize(), QGuiApplication::primaryScreen()->geometry().size());
    EXPECT_TRUE(WindowServices.WindowProcInstalled);

    const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
    window.resize(400, 300);
    window.show();
    Settle();
    // 6 pixels from the left edge is near enough to snap, while 50 from the top is not, so x alone
    // changes.
    window.move(wa.left() + 6, wa.top() + 50);
    Settle();
    EXPECT_EQ(window.pos(), QPoint(wa.left(), wa.top() + 50));
    window.move(wa.left() + 20, wa.top() + 50);
    Settle();
    EXPECT_EQ(window.pos(), QPoint(wa.left() + 20, wa.top() + 50));

    // The second call takes the rules off; a third does not put them back.
    SubclassWindow(&window, 0, 0);
    Settle();
    EXPECT_FALSE(WindowServices.WindowProcInstalled);
    EXPECT_EQ(window.minimumSize(), QSize(0, 0));
    SubclassWindow(&window, 6000, 4500);
    Settle();
    EXPECT_FALSE(WindowServices.WindowProcInstalled);
    window.move(wa.left() + 6, wa.top() + 50);
    Settle();
    EXPECT_EQ(window.pos(), QPoint(wa.left() + 6, wa.top() + 50));
    EXPECT_EQ(WindowServices.MinTrackWidth, 6000);  // sizes of later calls are ignored
}

TEST(WorkArea, InTwips) {
    const QRect wa = QGuiApplication::primaryScreen()->availableGeometry();
    int32_t r[4];
    GetWorkAreaTwips(r);
    EXPECT_EQ(r[0], wa.left() * App.TwipsPerPixelX);
    // The far edge is left plus width because QRect::right() gives one pixel less.
    EXPECT_EQ(r[2], (wa.left() + wa.width()) * App.TwipsPerPixelX);
    EXPECT_EQ(r[3], (wa.top() + wa.height()) * App.TwipsPerPixelY);
}

}  // namespace
