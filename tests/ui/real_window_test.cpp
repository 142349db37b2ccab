// The whole window as the user meets it: shown, typed into, stitched by its
// own timer and drawn into the preview in the threads' colours.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <chrono>
#include <set>

#include "ui/main_fixture.h"

namespace {

// Colours of the preview's pixels.
std::set<uint32_t> PreviewColours(const Surface& s) {
    std::set<uint32_t> colours;
    for (int y = 0; y < s.PixelHeight(); ++y)
        for (int x = 0; x < s.PixelWidth(); ++x) colours.insert(s.GetPixel(x, y));
    return colours;
}

}  // namespace

TEST_F(MainWindowTest, TypingHelloStitchesItAndShowsItInThreadColours) {
    MainWindow& w = Load();
    w.show();
    PumpUntil("the first activation and its design",
              [] { return App.MainReady && Engine.RequestCount == 0 && !Engine.Generating; });
    ASSERT_TRUE(App.MainReady);
    ASSERT_FALSE(Engine.FontName.empty());

    // the welcome text is stitched already; the user replaces it
    EXPECT_GT(Engine.StitchCount, 0);
    // the three boxes hold the text for the three alignments; the user types
    // into the one that shows
    TextBox* box = w.Tx[Engine.TextAlignment];
    ASSERT_TRUE(box->isVisible());
    box->setFocus();
    box->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &del);
    PumpUntil("the emptied text's design", [] { return Engine.RequestCount == 0 && !Engine.Generating; });
    TypeKeys(box, "Hello");
    EXPECT_EQ(box->Text(), "Hello");
    PumpUntil("the design of the typed \"Hello\"",
              [] { return Engine.RequestCount == 0 && !Engine.Generating && Main.CurrentCleanText == "Hello"; });
    EXPECT_EQ(Main.CurrentCleanText, "Hello");
    EXPECT_EQ(Engine.RequestCount, 0);

    ASSERT_GT(Engine.StitchCount, 0);
    EXPECT_EQ(Engine.DesignText, "Hello");

    // Every colour entry the stitches use is drawn in its thread's colour.
    const std::set<uint32_t> shown = PreviewColours(*w.Prv);
    std::set<int> entries;
    for (int i = 1; i <= Engine.StitchCount && i <= Engine.Stitches.Upper(); ++i)
        if (Engine.Stitches[i].Kind == 0) entries.insert(Engine.Stitches[i].ColourSlot);
    ASSERT_FALSE(entries.empty());
    for (int entry : entries) {
        int e = entry >= 1 && Engine.ColourSequence.InBounds(entry) ? Engine.ColourSequence[entry] : 7;
        if (e < 1 || e > 7) e = 7;
        const uint32_t thread = static_cast<uint32_t>(Engine.ThreadPalette[e].RGB[1]);
        EXPECT_TRUE(shown.count(thread)) << "thread colour " << std::hex << thread << " missing";
    }
}
