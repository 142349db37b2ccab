// The window layout on resize and the look.
#include <QCoreApplication>
#include <QMenuBar>
#include <QThread>
#include <QTimer>
#include <QLabel>
#include <QFrame>
#include <QPushButton>
#include <QAction>

#include "services/language_table.h"
#include "ui/main_fixture.h"

class LayoutTest : public MainWindowTest {
protected:
    MainWindow& Shown() {
        MainWindow& w = Load();
        w.show();
        EXPECT_TRUE(PumpUntil("the first activation", [] { return App.MainReady; }));
        w.Tim->stop();  // requests stay in the ring where the test can see them
        return w;
    }
    // Resizes so that the client area is (w, h) pixels.
    // The test screen is smaller than the sizes tried, so the window's
    // screen-size limit is taken off first (a second call does that).
    void ResizeClient(MainWindow& win, int w, int h) {
        SubclassWindow(&win, 0, 0);
        win.resize(w, h + win.menuBar()->height());
        const QSize client(w, h);
        PumpUntil("a client area of " + std::to_string(w) + " x " + std::to_string(h),
                  [&win, client] { return win.Client->size() == client; });
    }
};

TEST_F(LayoutTest, TheGrowingControlsFollowTheClientArea) {
    MainWindow& w = Shown();
    ResizeClient(w, 934, 667);  // 14010 x 10005 twips
    ASSERT_EQ(w.Client->size(), QSize(934, 667));
    EXPECT_EQ(Main.ClientWidthTw, 14010);
    EXPECT_EQ(Main.ClientHeightTw, 10005);
    EXPECT_EQ(w.Cntr->geometry(), QRect(10, 110, 914, 537));  // (150, 1650), CW - 300 x CH - 1950
    EXPECT_EQ(QSize(w.Prv->PixelWidth(), w.Prv->PixelHeight()), QSize(914, 537));
    EXPECT_EQ(w.Rpt->geometry().topLeft(), QPoint(0, 649));  // CH - 270
    EXPECT_EQ(w.Rpt->width(), 934);
    for (TextBox* t : w.Tx) EXPECT_EQ(t->width(), 327);  // CW - 8955 - 150
    EXPECT_EQ(w.imGlass->geometry(), w.Tx[0]->geometry());
    EXPECT_EQ(w.imUpd->geometry(), QRect(0, 0, 934, 667));
    // the wait frame sits in the preview's lower right corner
    EXPECT_EQ(w.imWait->x(), w.Cntr->width() - w.imWait->width());
    EXPECT_EQ(w.imWait->y(), w.Cntr->height() + 100 - w.imWait->height());
    // the magnifier picture is twice the preview, four times with the power glass
    EXPECT_EQ(QSize(w.Glass->PixelWidth(), w.Glass->PixelHeight()), QSize(1828, 1074));
}

TEST_F(LayoutTest, TheWindowKeepsItsMinimumSize) {
    MainWindow& w = Shown();
    // Without the system's own limit the resize handler alone keeps it.
    SubclassWindow(&w, 0, 0);
    ASSERT_LT(w.minimumWidth(), 533);
    ASSERT_LT(w.minimumHeight(), 400);
    w.resize(533, 400);  // 8000 x 6000 twips
    PumpUntil("the resize handler's minimum size", [&w] { return w.size() == QSize(800, 600); });
    EXPECT_EQ(w.size(), QSize(800, 600));  // 12000 x 9000 twips
}

TEST_F(LayoutTest, AResizeBurstPostsOneRequest) {
    MainWindow& w = Shown();
    ASSERT_EQ(Engine.RequestCount, 0);
    ResizeClient(w, 900, 640);
    ASSERT_EQ(Engine.RequestCount, 1);
    EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].ResizeFlag, 1);
    EXPECT_FALSE(Engine.RequestBusy);
    ResizeClient(w, 910, 650);
    ResizeClient(w, 920, 660);
    EXPECT_EQ(Engine.RequestCount, 1);
    w.Tim_Timer();
    ASSERT_EQ(Engine.RequestCount, 0);
    ResizeClient(w, 930, 670);
    EXPECT_EQ(Engine.RequestCount, 1);
}

TEST_F(LayoutTest, TheLookFollowsTheTextureOption) {
    MainWindow& w = Shown();
    struct Case { bool texture; QColor back, fore; };
    for (const Case& c : {Case{false, QColor(0, 0, 0), QColor(0xC0, 0xC0, 0xC0)},
                          Case{true, QColor(0x2F, 0x2F, 0x2F), QColor(0xFF, 0xFF, 0xFF)}}) {
        Settings.BackTexture = c.texture;
        w.ApplyLook(1);
        for (TextBox* t : w.Tx) {
            EXPECT_EQ(t->palette().color(QPalette::Base), c.back);
            EXPECT_EQ(t->palette().color(QPalette::Text), c.fore);
            // What the box shows: the background inside, the text in the text
            // colour, the frame whole along its edges.
            t->SetText("HHHH");
            const QImage shot = t->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() - 12)), c.back);
            EXPECT_EQ(QColor(shot.pixel(12, shot.height() / 2)), c.back);
            EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 1)), c.fore) << "frame";
            EXPECT_EQ(QColor(shot.pixel(1, shot.height() / 2)), c.fore) << "frame";
            // Text pixels (nearer to the text colour than to the background).
            auto distance = [](QColor a, QColor b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            };
            int textPixels = 0;
            for (int y = 6; y < shot.height() - 6; ++y)
                for (int x = 6; x < shot.width() - 6; ++x) {
                    const QColor p(shot.pixel(x, y));
                    textPixels += distance(p, c.fore) < distance(p, c.back);
                }
            EXPECT_GT(textPixels, 20) << t->isVisible();
        }
        EXPECT_EQ(w.Prv->BackColor(), static_cast<uint32_t>(c.back.blue() << 16 | c.back.green() << 8 | c.back.red()));
        for (int i = 0; i < 7; ++i) EXPECT_EQ(w.ColTag(i), "2");
    }
}

TEST_F(LayoutTest, AutoScaleCaptionsFollowTheUnit) {
    MainWindow& w = Load();
    Settings.DisplayUnits = 0;
    w.ApplyLook(2);
    EXPECT_EQ(w.m_AuScl[1]->text(), "25 mm");
    EXPECT_EQ(w.m_AuScl[8]->text(), "200 mm");
    Settings.DisplayUnits = 1;
    w.ApplyLook(2);
    EXPECT_EQ(w.m_AuScl[1]->text().toStdString(), Translate(0x0462, "1"));
    EXPECT_EQ(w.m_AuScl[3]->text().toStdString(), Translate(0x0462, "3"));
}

TEST_F(LayoutTest, TooltipsArePaddedLanguageTexts) {
    MainWindow& w = Load();
    w.ApplyLook(0);
    EXPECT_EQ(w.windowTitle(), "Orvantelle Dezozudud");
    EXPECT_EQ(w.Mvc->toolTip().toStdString(), Translate(0x2002, "", "", "", "", false, true));
    EXPECT_EQ(w.Mv[8]->toolTip().toStdString(), Translate(0x2003, "", "", "", "", false, true));
    EXPECT_EQ(w.Mv[19]->toolTip().toStdString(), Translate(0x200E, "", "", "", "", false, true));
    EXPECT_EQ(w.Mv[20]->toolTip().toStdString(), Translate(0x2022, "", "", "", "", false, true));
    EXPECT_TRUE(w.Mv[0]->toolTip().isEmpty());
    EXPECT_EQ(w.Tx[2]->toolTip().toStdString(), Translate(0x2020, "", "", "", "", false, true));
    EXPECT_EQ(w.Mv[8]->toolTip().front(), ' ');
}

TEST_F(LayoutTest, MenusAreIndexedByCommandCode) {
    MainWindow& w = Load();
    EXPECT_EQ(w.m_Fil.size(), 12u);
    EXPECT_EQ(w.m_Fil[99]->property("tag").toString(), "0121");
    EXPECT_TRUE(w.m_Fil[98]->isSeparator());
    EXPECT_TRUE(w.m_Fil[0]->isEnabled());
    EXPECT_TRUE(w.m_Fil[99]->isEnabled());
    EXPECT_EQ(w.m_Sel[14]->shortcut(), QKeySequence("F3"));
    EXPECT_NE(w.m_Sel[51]->menu(), nullptr);
    EXPECT_EQ(w.m_Prp.size(), 4u);
    EXPECT_EQ(w.m_Zoom[51]->property("tag").toString(), "0391");
    EXPECT_EQ(w.m_CSfx[12]->property("tag").toString(), "045D");
    EXPECT_EQ(w.m_StStyle[8]->property("tag").toString(), "1110");
    EXPECT_EQ(w.m_AuScl.size(), 9u);
    EXPECT_EQ(w.m_Hlp[0]->shortcut(), QKeySequence("F1"));
}
