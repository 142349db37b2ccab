// The slow-redraw button in the main window: the needle on the preview, a stop
// click and a close during the run. The simulation's clock is the test's own.
#include <QLabel>

#include "platform/needle_shape.h"
#include "render/needle_simulation.h"
#include "services/language_table.h"
#include "ui/main_fixture.h"

namespace {

class SlowRedrawTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        NeedleSimulation.Clock = [this] { return clock_++; };
    }
    MainWindow& Ready() {
        MainWindow& w = Load();
        w.Form_Activate();  // the welcome design is generated
        return w;
    }
    int64_t clock_ = 0;
};

}  // namespace

TEST_F(SlowRedrawTest, TheNeedleWalksOverThePreviewAndAStopClickEndsTheRun) {
    MainWindow& w = Ready();
    ASSERT_GT(Engine.Stitches.Upper(), 20);
    Settings.ShowNeedle = true;
    int pumps = 0;
    bool needleOnPreview = true;
    std::string caption;
    NeedleSimulation.Pump = [&] {
        ++pumps;
        needleOnPreview = needleOnPreview && w.Ndl->Visible() && w.Ndl->Widget()->isVisibleTo(w.Prv->View());
        if (pumps == 10) {
            caption = w.sr->text().toStdString();
            w.sr_Click();  // the button clicked during a wait
        }
    };
    w.sr_Click();
    EXPECT_EQ(pumps, 10);  // nothing waited after the stop
    EXPECT_TRUE(needleOnPreview);
    EXPECT_EQ(caption, Translate(0x1005));
    EXPECT_EQ(w.sr->text().toStdString(), Translate(0x1004));
    EXPECT_FALSE(App.NeedleSimRunning);
    EXPECT_FALSE(w.Ndl->Visible());
    EXPECT_FALSE(w.Ndl->Widget()->isVisibleTo(w.Prv->View()));
}

TEST_F(SlowRedrawTest, ClosingTheWindowDuringTheRunStopsItAndTheWindowStays) {
    MainWindow& w = Ready();
    int pumps = 0;
    NeedleSimulation.Pump = [&] {
        if (++pumps == 5) w.close();
    };
    w.sr_Click();
    EXPECT_EQ(pumps, 5);
    EXPECT_FALSE(App.NeedleSimRunning);
    EXPECT_FALSE(App.Exiting);
    EXPECT_FALSE(Main.Unloaded);
    // once the run is over, the window closes as usual
    w.close();
    EXPECT_TRUE(App.Exiting);
}
