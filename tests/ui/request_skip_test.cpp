// Typing faster than the design is built: the waiting rebuilds that a later
// one replaces are skipped, and the design ends as if each had been served.
#include "ui/main_fixture.h"

#include <QLabel>
#include <vector>

namespace {

class RequestSkipTest : public MainWindowTest {
protected:
    MainWindow& Ready() {
        MainWindow& w = Load();
        Engine.TextAlignment = 1;
        while (Engine.RequestCount) DropRequest();
        return w;
    }
    static std::vector<DesignStitch> Stitches() {
        std::vector<DesignStitch> all;
        for (int i = 0; i <= Engine.Stitches.Upper(); ++i) all.push_back(Engine.Stitches[i]);
        return all;
    }
    void ServeAll() {
        while (Engine.RequestCount) window_->Tim_Timer();
    }
};

TEST_F(RequestSkipTest, ABurstOfTypingEndsInTheSameDesignWithFewerGenerations) {
    MainWindow& w = Ready();
    const QString steps[] = {"H", "He", "Hel", "Hell", "Hello"};

    // Served one by one.
    for (const QString& t : steps) {
        w.Tx[1]->setPlainText(t);
        ServeAll();
    }
    const std::vector<DesignStitch> oneByOne = Stitches();
    const std::string report = w.Rpt->text().toStdString();
    const int oneByOneGenerations = w.GenerationCount;

    // The same keystrokes all waiting in the ring at once.
    w.Tx[1]->setPlainText("");
    ServeAll();
    const int before = w.GenerationCount;
    for (const QString& t : steps) w.Tx[1]->setPlainText(t);
    ASSERT_EQ(Engine.RequestCount, 5);
    w.Tim_Timer();
    EXPECT_EQ(Engine.RequestCount, 0);  // the latest text was served in the first tick
    EXPECT_EQ(w.GenerationCount - before, 1);
    EXPECT_LT(w.GenerationCount - before, oneByOneGenerations);
    const std::vector<DesignStitch> burst = Stitches();
    EXPECT_EQ(burst, oneByOne);
    EXPECT_EQ(w.Rpt->text().toStdString(), report);
}

}  // namespace
