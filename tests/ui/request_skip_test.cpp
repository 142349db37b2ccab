// Typing faster than the design is built: the waiting rebuilds that a later
// one replaces are skipped, and the design ends as if each had been served.
#include "ui/main_fixture.h"

#include <QLabel>
#include <QTimer>
#include <chrono>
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

TEST_F(RequestSkipTest, KeptRecordsRegenerationsPostedEvery5MsStayAtMostTwoBehind) {
    MainWindow& w = Ready();
    w.Tx[1]->setPlainText("Double satin, kept records");
    ServeAll();
    for (int i = 1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Style = 6;
    w.RequestRegenerate(true, 0);
    ServeAll();
    const std::vector<DesignStitch> served = Stitches();
    const std::string report = w.Rpt->text().toStdString();
    ASSERT_TRUE(w.Tim->isActive());

    // Restyles posted every 5 ms while the window's own timer serves them;
    // at each of several moments the posting stops, and the design must
    // catch up with at most two more regenerations.
    int posted = 0;
    QTimer poster;
    poster.setTimerType(Qt::PreciseTimer);
    poster.setInterval(5);
    QObject::connect(&poster, &QTimer::timeout, [&] {
        w.RequestRegenerate(true, 0);
        ++posted;
    });
    const int generationsBefore = w.GenerationCount;
    for (int round = 0; round < 6; ++round) {
        poster.start();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60 + 17 * round);
        PumpUntil("the end of the posting round", [&] { return std::chrono::steady_clock::now() >= until; }, 2000);
        poster.stop();
        const int waiting = w.GenerationCount;
        PumpUntil("the queue served", [&] { return Engine.RequestCount == 0 && !Main.Serving; }, 10000);
        ASSERT_EQ(Engine.RequestCount, 0);
        EXPECT_LE(w.GenerationCount - waiting, 2) << "round " << round;
    }
    EXPECT_GT(posted, 20);
    EXPECT_LT(w.GenerationCount - generationsBefore, posted);
    EXPECT_EQ(Stitches(), served);
    EXPECT_EQ(w.Rpt->text().toStdString(), report);
}

// A property copy between two restyles is served between them: the first
// regeneration stays, and the design ends as when each is served alone.
TEST_F(RequestSkipTest, AKeptRegenerationBeforeAPropertyCopyIsServed) {
    MainWindow& w = Ready();
    w.Tx[1]->setPlainText("Ab");
    ServeAll();
    GlyphRec props = Engine.Glyphs[1];
    props.Style = 6;
    const std::string text = w.Tx[0]->Text();
    auto post = [&] {
        w.RequestRegenerate(true, 0);
        PostRequest(0, "", props, false, 1, 0);
        w.RequestRegenerate(true, 0);
        w.RequestRegenerate(true, 0);
    };
    post();
    ASSERT_EQ(Engine.RequestCount, 4);
    const int before = w.GenerationCount;
    ServeAll();
    EXPECT_EQ(w.GenerationCount - before, 2);  // the last two are one
    const std::vector<DesignStitch> burst = Stitches();
    EXPECT_EQ(Engine.Glyphs[1].Style, 6);

    // Served one at a time, nothing to skip.
    w.Tx[1]->setPlainText("");
    ServeAll();
    w.Tx[1]->setPlainText("Ab");
    ServeAll();
    w.RequestRegenerate(true, 0);
    ServeAll();
    PostRequest(0, "", props, false, 1, 0);
    ServeAll();
    w.RequestRegenerate(true, 0);
    ServeAll();
    w.RequestRegenerate(true, 0);
    ServeAll();
    EXPECT_EQ(Stitches(), burst);
}

}  // namespace
