// The View, Options, Language and Startup entries on a live window, the
// tenth-tick mirror of their check marks and enabled states, and the swatches.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <filesystem>

#include "engine/thread_palette.h"
#include "render/rulers.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/menu_state.h"
#include "ui/main/settings_menus.h"
#include "ui/main_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs each test on a live window with a program folder of its own. Ready() loads and activates
// the window, the test then triggers entries or writes to the globals, and Refresh() brings the
// design and the menus up to date before the checks.
class SettingsMenusTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A program folder of its own, with a second language beside English.
        const std::string program = testsupport::ProgramDir();
        const std::string app = testsupport::MakeTempDir();
        // The large folders are only linked. Languages is a real folder because a file is added to
        // it, and the program's own folder must stay as it is.
        for (const char* sub : {"Floss", "Fonts", "Help", "Shapes", "Sounds"})
            fs::create_directory_symlink(program + "/" + sub, app + "/" + sub);
        fs::create_directory(app + "/Languages");
        std::string english = testsupport::ReadAll(program + "/Languages/English.lng");
        ASSERT_FALSE(english.empty());
        testsupport::WriteAll(app + "/Languages/English.lng", english);
        // Replaces the first match only. ASSERT leaves just the lambda, so a missing text is
        // reported by name and the replace with an invalid position is skipped.
        auto replace = [&english](const std::string& from, const std::string& to) {
            const size_t p = english.find(from);
            ASSERT_NE(p, std::string::npos) << from;
            english.replace(p, from.size(), to);
        };
        // The search text includes the entry's number and line breaks, so it hits that entry and
        // not the same word elsewhere. English.lng is already written, so the two languages differ
        // in just these two entries.
        replace("0FFE\nOrvantelle\nDezozudud\n", "0FFE\nTesting\nwelcome\n");
        replace("0003\n&View\n", "0003\n&Look\n");
        testsupport::WriteAll(app + "/Languages/Testish.lng", english);
        options_.AppFolder = app;
    }
    MainWindow& Ready() {
        MainWindow& w = Load();
        Settings.SoundsOn = true;
        // The player is replaced before the window is activated, so sounds are counted instead of
        // played. The count may already be above zero when Ready() returns, and tests that check
        // it set it to zero first.
        SystemServices.SoundPlayer = [this](const std::string&, bool) { ++clicks; };
        w.Form_Activate();  // the welcome design, generated; then the window is ready
        EXPECT_TRUE(App.MainReady);
        Refresh();
        return w;
    }
    // Serves what the handlers posted, then runs the tenth-tick refresh.
    void Refresh() {
        while (Engine.RequestCount) window_->Tim_Timer();
        // The refresh comes after the queue is empty, so check marks and enabled states are taken
        // from the finished design and not from one still waiting.
        window_->TenthTickWork();
    }
    // The deep copy keeps the picture as it is now; later drawing into the preview must not change
    // what a test compares with.
    QImage Picture() const { return window_->Prv->Image().copy(); }
    QAction* Language(const char* name) {
        for (const auto& [i, a] : window_->m_Lang)
            if (a->text() == name) return a;
        // ASSERT cannot be used in a function that returns a value, so a missing language is
        // recorded as a plain failure.
        ADD_FAILURE() << name;
        return nullptr;
    }
    int clicks = 0;
};

TEST_F(SettingsMenusTest, ViewSwitchesChangeTheirSettingTheirCheckMarkAndThePreview) {
    MainWindow& w = Ready();
    struct Case {
        int index;
        bool* setting;
        bool regenerates;
        bool changesPicture;  // the selection guide shows only with a selection
    };
    const Case cases[] = {{0, &Settings.ShowJumps, true, true},       {2, &Settings.ShowBoundingBox, true, true},
                          {3, &Settings.AxesShown, true, false},      {5, &Settings.ShowNeedle, false, false},
                          {6, &Settings.NeedleStatus, false, false},  {7, &Settings.PauseAtColour, false, false},
                          {11, &Settings.BackTexture, true, true}};
    for (const Case& c : cases) {
        QAction* a = w.m_Shw[c.index];
        // Two rounds switch each setting over and back, so both directions are checked and the
        // next case finds the window as it was.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(a->isEnabled()) << c.index;
            const bool was = *c.setting;
            // Picture and count are taken before the click and compared before Refresh(), so a
            // change can only come from the handler itself.
            const QImage before = Picture();
            const int generations = w.GenerationCount;
            a->trigger();
            EXPECT_EQ(*c.setting, !was) << c.index;
            if (c.regenerates) {
                // the switches that redraw wait for the queue themselves
                EXPECT_EQ(Engine.RequestCount, 0) << c.index;
                EXPECT_GT(w.GenerationCount, generations) << c.index;
            } else {
                EXPECT_EQ(Engine.RequestCount, 0) << c.index;
                // Neither a waiting request nor a new generation is allowed here: these settings
                // do not alter the drawn design.
                EXPECT_EQ(w.GenerationCount, generations) << c.index;
            }
            if (c.changesPicture) {
                EXPECT_NE(Picture(), before) << c.index;
            }
            Refresh();
            EXPECT_EQ(a->isChecked(), !was) << c.index;
        }
    }
    // the static needle can only be chosen while the needle is shown
    w.m_Shw[5]->trigger();
    Refresh();
    // The two rounds left the needle shown, so the click above hides it. Entry 6 must then be
    // greyed, and triggering it must not change NeedleStatus.
    EXPECT_FALSE(w.m_Shw[6]->isEnabled());
    w.m_Shw[6]->trigger();
    EXPECT_FALSE(Settings.NeedleStatus);
    w.m_Shw[5]->trigger();
    Refresh();
    EXPECT_TRUE(w.m_Shw[6]->isEnabled());
    // the texture switch brought the dark look and back
    EXPECT_EQ(Engine.TextureControl, nullptr);
}

TEST_F(SettingsMenusTest, StitchPointsKeepMarkAndSizeApart) {
    MainWindow& w = Ready();
    Settings.StitchDotMode = 0;
    struct Step {
        int index;
        int16_t mode;
    };
    const QImage plain = Picture();
    // The mode is the mark in the low two bits plus four times the size. Entries 0 to 3 replace
    // the mark, 10 to 12 the size: from 2, entry 12 gives 2 + 8 = 10, entry 1 then 9, entry 10
    // gives 1, entry 11 gives 5 and entry 0 gives 4.
    for (const Step& s : {Step{2, 2}, Step{12, 10}, Step{1, 9}, Step{10, 1}, Step{11, 5}, Step{0, 4}}) {
        w.m_ShwSP[s.index]->trigger();
        EXPECT_EQ(Settings.StitchDotMode, s.mode) << s.index;
        Refresh();
        for (int i : {0, 1, 2, 3}) EXPECT_EQ(w.m_ShwSP[i]->isChecked(), i == (s.mode & 3)) << s.index;
        // Mode 9 has size 9 / 4 = 2, so entry 12 is checked, while its mark 9 & 3 = 1 checks entry
        // 1.
        for (int i : {10, 11, 12}) EXPECT_EQ(w.m_ShwSP[i]->isChecked(), i == s.mode / 4 + 10) << s.index;
        if ((s.mode & 3) != 0) {
            EXPECT_NE(Picture(), plain) << s.index;
        }
    }
    // The last mode is 4, not 0: the size is remembered although no marks are drawn.
    EXPECT_EQ(Picture(), plain);  // marks off again: the plain picture
}

TEST_F(SettingsMenusTest, ShadingZoomRulersAndUnits) {
    MainWindow& w = Ready();
    const QImage plain = Picture();
    // Shading off comes last, so that the picture can be compared with the plain one after the
    // loop.
    for (int i : {1, 2, 0}) {
        w.m_3D[i]->trigger();
        EXPECT_EQ(Settings.Effect3D, i);
        Refresh();
        for (int k = 0; k <= 2; ++k) EXPECT_EQ(w.m_3D[k]->isChecked(), k == i);
        if (i != 0) {
            EXPECT_NE(Picture(), plain);
        }
    }
    EXPECT_EQ(Picture(), plain);

    // Fitting has to be off first, because the zoom entries are disabled while it is on.
    Settings.AutoZoomOn = false;
    for (int i = 0; i <= 8; ++i) {
        w.m_Zoom[i]->trigger();
        EXPECT_EQ(Settings.ZoomIndex, i);
        EXPECT_FLOAT_EQ(Engine.ZoomFactor, ZoomTable[i]);
        // A drawn width of 0 makes the next drawing rebuild the rulers. It is checked before
        // Refresh(), which draws them again.
        EXPECT_EQ(Engine.RulerDrawnWidth, 0);
        Refresh();
        EXPECT_TRUE(w.m_Zoom[i]->isChecked());
    }
    w.m_Zoom[6]->trigger();  // double size
    Refresh();
    w.m_Zoom[51]->trigger();
    EXPECT_TRUE(Settings.AutoZoomOn);
    Refresh();
    EXPECT_TRUE(w.m_Zoom[51]->isChecked());
    EXPECT_NE(Engine.ZoomFactor, 2.0f);  // fitted to the window
    for (int i = 0; i <= 8; ++i) EXPECT_FALSE(w.m_Zoom[i]->isEnabled()) << i;
    w.m_Zoom[2]->trigger();  // disabled: nothing happens
    // The index still names the double size chosen before fitting. Fitting changes only the
    // factor, and this index is what brings 2.0 back when it is switched off.
    EXPECT_EQ(Settings.ZoomIndex, 6);
    w.m_Zoom[51]->trigger();
    EXPECT_FLOAT_EQ(Engine.ZoomFactor, 2.0f);  // the zoom chosen before fitting comes back
    Refresh();
    EXPECT_TRUE(w.m_Zoom[2]->isEnabled());
    w.m_Zoom[2]->trigger();
    Refresh();

    // Mode 1 comes last because the unit checks below need visible rulers: the change of unit
    // shows in the preview through them.
    for (int i : {0, 2, 1}) {
        const QImage before = Picture();
        w.m_Rulers[i]->trigger();
        EXPECT_EQ(Settings.RulersMode, i);
        EXPECT_EQ(Engine.RulerDrawnWidth, 0);
        EXPECT_EQ(Engine.RulerDrawnHeight, 0);
        Refresh();
        for (int k = 0; k <= 2; ++k) EXPECT_EQ(w.m_Rulers[k]->isChecked(), k == i);
        if (i == 0) {
            EXPECT_NE(Picture(), before);  // the ruler bands went
        }
    }
    // Unit 1 comes first and 0 last, so each step is a real change from the one before and the
    // picture has to differ.
    for (int i : {1, 2, 0}) {
        const QImage before = Picture();
        w.m_Units[i]->trigger();
        EXPECT_EQ(Settings.DisplayUnits, i);
        EXPECT_EQ(Engine.RulerDrawnWidth, 0);
        Refresh();
        for (int k = 0; k <= 2; ++k) EXPECT_EQ(w.m_Units[k]->isChecked(), k == i);
        EXPECT_NE(Picture(), before) << "the rulers count in the new unit: " << i;
        // The scale entry's caption follows the unit as well: fixed millimetres for unit 0, the
        // language table's text with its number filled in for the others.
        EXPECT_EQ(w.m_AuScl[1]->text(), i == 0 ? QString("25 mm") : QString::fromStdString(Translate(0x0462, "1")));
    }
}

TEST_F(SettingsMenusTest, MagnifierEntriesSetTheFlagBitsAndRenderTheGlass) {
    MainWindow& w = Ready();
    Settings.MagGlassFlags = 6;
    struct Step {
        int index;
        int16_t flags;
        bool renders;
    };
    // Entries 0 to 3 replace the low two bits, entry 5 flips bit 4 and entry 6 flips bit 8. From
    // 6: entry 1 gives 5, entry 6 gives 13, entry 5 gives 9, entry 3 gives 11, entry 0 gives 8,
    // and entry 6 again gives 0.
    for (const Step& s : {Step{1, 5, true}, Step{6, 13, true}, Step{5, 9, false}, Step{3, 11, true},
                          Step{0, 8, false}, Step{6, 0, true}, Step{2, 2, true}, Step{5, 6, false}}) {
        const int renders = w.MagnifierRenders;
        w.m_Glass[s.index]->trigger();
        EXPECT_EQ(Settings.MagGlassFlags, s.flags) << s.index;
        // The exact count shows that a click renders the glass once or not at all. Entries 0 and 5
        // change the flags without rendering.
        EXPECT_EQ(w.MagnifierRenders, renders + (s.renders ? 1 : 0)) << s.index;
        if (s.renders) {
            // Bit 8 chooses the magnification: the glass picture is four times as wide as the
            // preview with it and twice as wide without.
            const float f = (s.flags & 8) ? 4.0f : 2.0f;
            EXPECT_EQ(w.Glass->Width(), f * w.Prv->Width()) << s.index;
        }
        Refresh();
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(w.m_Glass[i]->isChecked(), i == (s.flags & 3)) << s.index;
        EXPECT_EQ(w.m_Glass[5]->isChecked(), (s.flags & 4) != 0);
        EXPECT_EQ(w.m_Glass[6]->isChecked(), (s.flags & 8) != 0);
    }
}

TEST_F(SettingsMenusTest, OptionsAutoScaleStartupAndSpeed) {
    MainWindow& w = Ready();
    // The flag is cleared so that the check below shows that choosing a scale marks the design as
    // changed.
    App.Modified = false;
    w.m_AuScl[4]->trigger();
    EXPECT_EQ(Engine.AutoScale, 4);
    EXPECT_TRUE(App.Modified);
    Refresh();
    EXPECT_TRUE(w.m_AuScl[4]->isChecked());
    EXPECT_FALSE(w.Btn[0]->isEnabled());  // the letter height follows the scale now
    w.m_AuScl[0]->trigger();
    Refresh();
    EXPECT_TRUE(w.m_AuScl[0]->isChecked());

    // The title is kept with its hot-key marking, since that marking is what the option changes.
    const QString viewTitle = w.m_View->title();
    const bool hotKeys = Settings.ShowHotKeys;
    w.m_Opt[1]->trigger();
    EXPECT_NE(Settings.ShowHotKeys, hotKeys);
    EXPECT_NE(w.m_View->title(), viewTitle) << "the captions are made again";
    Refresh();
    EXPECT_EQ(w.m_Opt[1]->isChecked(), Settings.ShowHotKeys);

    // switching sounds off clicks, switching them on is silent
    ASSERT_TRUE(Settings.SoundsOn);
    // Activation and the earlier clicks may have made sounds, so counting starts here.
    clicks = 0;
    w.m_Opt[2]->trigger();
    EXPECT_FALSE(Settings.SoundsOn);
    EXPECT_EQ(clicks, 1);
    w.m_Opt[2]->trigger();
    EXPECT_TRUE(Settings.SoundsOn);
    EXPECT_EQ(clicks, 1);

    const bool focus = Settings.ControlFocus;
    w.m_Opt[3]->trigger();
    EXPECT_NE(Settings.ControlFocus, focus);
    Refresh();
    EXPECT_EQ(w.m_Opt[3]->isChecked(), Settings.ControlFocus);

    // Each pass sets the mode and then checks all three marks, so a mark left on the previous
    // entry would be noticed.
    for (int i : {2, 1, 0}) {
        w.m_StrUp[i]->trigger();
        EXPECT_EQ(Settings.StartupMode, i);
        Refresh();
        for (int k = 0; k <= 2; ++k) EXPECT_EQ(w.m_StrUp[k]->isChecked(), k == i);
    }

    for (int i : {3, 5, 0}) {
        w.m_EmbCr[i]->trigger();
        EXPECT_EQ(Settings.EmbedThumbnail, i);
        Refresh();
        for (int k = 0; k <= 5; ++k) EXPECT_EQ(w.m_EmbCr[k]->isChecked(), k == i);
    }

    clicks = 0;
    // Moving the control from code runs its handler as a drag would; the delay must follow without
    // a click sound.
    w.Spd->setValue(120);
    EXPECT_EQ(Settings.SimDelay, 120);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SettingsMenusTest, LanguageSwitchesEveryTextAndTheWelcomeTextAndBack) {
    MainWindow& w = Ready();
    // Both files written by SetUp must have been found, or the lookups by name below would have
    // nothing to trigger.
    ASSERT_EQ(Main.LanguageCount, 2);
    EXPECT_EQ(Engine.DesignText, "Orvantelle\r\nDezozudud");
    EXPECT_TRUE(Language("English")->isChecked());
    App.Modified = false;

    Language("Testish")->trigger();
    EXPECT_EQ(Settings.LanguageName, "Testish");
    // The text was still the old language's welcome text, so it is exchanged for the new one.
    // DesignText and the text box change at once.
    EXPECT_EQ(Engine.DesignText, "Testing\r\nwelcome");
    EXPECT_EQ(w.Tx[Engine.TextAlignment]->Text(), "Testing\r\nwelcome");
    EXPECT_TRUE(App.Modified);
    // The hot-key mark is removed before comparing, because its presence depends on a setting.
    EXPECT_EQ(w.m_View->title().remove('&'), "Look");
    Refresh();
    // This text comes from the generated design, so it is right only after Refresh() has served
    // the request.
    EXPECT_EQ(Main.CurrentCleanText, "Testing\r\nwelcome");
    EXPECT_TRUE(Language("Testish")->isChecked());
    EXPECT_FALSE(Language("English")->isChecked());

    Language("English")->trigger();
    EXPECT_EQ(Engine.DesignText, "Orvantelle\r\nDezozudud");
    EXPECT_EQ(w.m_View->title().remove('&'), "View");
    Refresh();
    EXPECT_TRUE(Language("English")->isChecked());

    // a text of the user's own stays
    w.Tx[Engine.TextAlignment]->SetText("Mine");
    Refresh();
    Language("Testish")->trigger();
    // "Mine" is not the welcome text, so only the captions change language.
    EXPECT_EQ(Engine.DesignText, "Mine");
    EXPECT_EQ(w.m_View->title().remove('&'), "Look");
}

TEST_F(SettingsMenusTest, SwatchesArePaintedInTheThreadColoursWhileASelectionOffersThem) {
    MainWindow& w = Ready();
    ASSERT_GT(Engine.Glyphs.Upper(), 0);
    for (int i = 0; i < 7; ++i) {
        // The tag records which look a swatch was painted in: "0" with nothing to colour, "1"
        // while a selection offers it.
        EXPECT_EQ(w.ColTag(i), "0") << i;
        EXPECT_EQ(w.Col[i]->GetPixel(2, 2), 0xFFD0D0u) << i;
        EXPECT_EQ(w.Col[i]->ToolTipText(), ThreadLabel(i + 1, false)) << i;
    }
    // The selection is written straight into the record without a request, so the refresh has to
    // notice it by itself.
    Engine.Glyphs[1].Selected = -1;
    Refresh();
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.ColTag(i), "1") << i;
        // the middle of the band carries the thread's own colour, shaded towards black at its edges
        const uint32_t thread = static_cast<uint32_t>(ThreadRGB(i + 1, false));
        const uint32_t middle = w.Col[i]->GetPixel(w.Col[i]->PixelWidth() / 2, 7);
        auto channel = [](uint32_t c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); };
        int distance = 0;
        // The differences of the three colour bytes are added up. The limit of 60 leaves room for
        // the shading but not for another thread's colour.
        for (int k = 0; k < 3; ++k) distance += std::abs(channel(middle, k) - channel(thread, k));
        EXPECT_LT(distance, 60) << i << std::hex << " " << middle << " " << thread;
        EXPECT_EQ(w.Col[i]->GetPixel(2, 0), 0xFFC0C0u) << i;  // above the band, the available back colour
    }
    // painted once: a refresh with nothing changed leaves the drawing alone
    w.Col[0]->SetPixel(0, 0, 0x123456);
    Refresh();
    EXPECT_EQ(w.Col[0]->GetPixel(0, 0), 0x123456u);
    // a regeneration asks for a repaint
    w.RequestRegenerate(true, 0);
    Refresh();
    EXPECT_EQ(w.Col[0]->GetPixel(0, 0), 0xFFC0C0u);
    Engine.Glyphs[1].Selected = 0;
    Refresh();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(w.ColTag(i), "0") << i;
}

TEST_F(SettingsMenusTest, EveryEnabledEntryWorksAndEmptyTextHidesTheDesignMenus) {
    MainWindow& w = Ready();
    const MenuArray* arrays[] = {&w.m_Fil,   &w.m_Sel,    &w.m_Prp,   &w.m_Shw,   &w.m_ShwSP,  &w.m_3D,
                                 &w.m_Glass, &w.m_Rulers, &w.m_Units, &w.m_Zoom,  &w.m_Sfx,    &w.m_ASfx,
                                 &w.m_Alv,   &w.m_SSfx,   &w.m_Slv,   &w.m_CSfx,  &w.m_AuScl,  &w.m_Opt,
                                 &w.m_Lang,  &w.m_StrUp,  &w.m_EmbCr, &w.m_Hlp,   &w.m_StStyle};
    Engine.Glyphs[1].Selected = -1;  // offer the edit entries too
    Refresh();
    for (const MenuArray* a : arrays)
        for (const auto& [i, entry] : *a)
            if (entry->isEnabled() && !entry->menu() && !entry->isSeparator()) {
                // An entry the user can choose must have its action in place. Separators and
                // entries that open a submenu are passed over, as they do nothing themselves.
                EXPECT_TRUE(IsBuilt(entry)) << entry->text().toStdString() << " (" << i << ")";
            }
    for (int i = 0; i < 14; ++i)
        if (w.Btn[i]->isEnabled()) {
            EXPECT_TRUE(IsBuilt(w.Btn[i])) << i;
        }
    for (int i = 0; i < 21; ++i)
        if (w.Mv[i]->isEnabled()) {
            EXPECT_TRUE(IsBuilt(w.Mv[i])) << i;
        }

    // the entries of the View and Options menus work
    for (const MenuArray* a : {&w.m_Shw, &w.m_ShwSP, &w.m_3D, &w.m_Glass, &w.m_Rulers, &w.m_Units, &w.m_Zoom,
                               &w.m_Opt, &w.m_StrUp, &w.m_Lang, &w.m_AuScl})
        for (const auto& [i, entry] : *a)
            if (!entry->menu() && !entry->isSeparator()) {
                // This holds with a design present and fitting off; with fitting on, the fixed
                // zoom entries would be greyed.
                EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
            }

    for (QMenu* m : {w.m_Edit, w.m_View, w.m_Effect}) EXPECT_TRUE(m->menuAction()->isVisible());
    w.Tx[Engine.TextAlignment]->SetText("");
    Refresh();
    // Visibility is read from the menu's action, the entry in the menu bar, since the menu itself
    // is visible only while it is open.
    for (QMenu* m : {w.m_Edit, w.m_View, w.m_Effect}) EXPECT_FALSE(m->menuAction()->isVisible());
    for (QMenu* m : {w.m_File, w.m_Option, w.m_Help}) {
        EXPECT_TRUE(m->menuAction()->isVisible());
        EXPECT_TRUE(m->menuAction()->isEnabled());
    }
    // nothing to save, export or start again from
    for (int i : {0, 3, 4, 51, 52}) EXPECT_FALSE(w.m_Fil[i]->isEnabled()) << i;
    EXPECT_FALSE(w.sr->isEnabled());
}

TEST_F(SettingsMenusTest, ShortcutsRefuseWhatHasNothingToActOn) {
    MainWindow& w = Ready();
    const std::string folder = testsupport::MakeTempDir();
    const std::string project = folder + "/kept.ovn";
    testsupport::WriteAll(project, "the file as it was");
    Settings.ProjectFile = project;
    Settings.ExportFile = folder + "/kept";
    App.Modified = false;
    // The handlers are called directly, past the greyed menu entries, so the refusal must come
    // from the handlers themselves.
    w.m_Fil_Click(3);  // Ctrl+S on an unchanged project
    w.m_Fil_Click(51);
    // The file holds a text that no save would produce, so any writing would show.
    EXPECT_EQ(testsupport::ReadAll(project), "the file as it was");
    EXPECT_FALSE(fs::exists(folder + "/kept.dst"));

    // an empty design is never saved as, exported or started again
    w.Tx[Engine.TextAlignment]->SetText("");
    Refresh();
    // Empty text leaves no records from 1 on, and this is the state the handlers below have to
    // refuse.
    ASSERT_EQ(Engine.Glyphs.Upper(), 0);
    // The design is marked as changed, so this time the refusal can only come from its being
    // empty.
    App.Modified = true;
    Settings.ExportFile = folder + "/empty";
    for (int i : {0, 4, 52}) w.m_Fil_Click(i);  // each would open a question or a dialog
    w.m_Fil_Click(51);
    EXPECT_FALSE(fs::exists(folder + "/empty.dst"));
    // A refused export must also leave the stored file name and the changed mark alone.
    EXPECT_EQ(Settings.ExportFile, folder + "/empty");
    EXPECT_TRUE(App.Modified);
}

}  // namespace

namespace {

TEST_F(SettingsMenusTest, BrowsingTheFontListShowsASampleOfTheBrowsedFace) {
    MainWindow& w = Ready();
    // Two fonts are needed, because the sample appears only when the listed font and the committed
    // one differ.
    ASSERT_GT(w.Fnt->count(), 1);
    const int committed = w.Fnt->currentIndex();
    ASSERT_EQ(Main.CommittedFontIndex, committed);
    Refresh();
    EXPECT_TRUE(w.cuFont->isHidden());
    // the list shows another entry than the font in use
    const int browsed = committed == 0 ? 1 : 0;
    // Browsing is imitated from the other side: the list stays where it is and the committed index
    // moves away. The sample therefore shows the face at `committed`, the list's current entry.
    Main.CommittedFontIndex = static_cast<int16_t>(browsed);
    Engine.FontItalic = true;
    Refresh();
    ASSERT_FALSE(w.cuFont->isHidden());
    EXPECT_EQ(w.cuFont->font().family(), w.Fnt->itemText(committed));
    EXPECT_EQ(w.cuFont->font().pointSize(), 28);
    EXPECT_TRUE(w.cuFont->font().italic());
    EXPECT_EQ(w.cuFont->text(), QString("Orvantelle\nDezozudud"));
    EXPECT_EQ(w.cuFont->pos(), QPoint(TwipsToPx(105), TwipsToPx(480)));
    Main.CommittedFontIndex = static_cast<int16_t>(committed);
    Refresh();
    // With both indices equal again there is nothing to preview, so the sample goes.
    EXPECT_TRUE(w.cuFont->isHidden());
}

TEST_F(SettingsMenusTest, PointerLeavingThePreviewTakesTheMarksBackAndFocusFollowsTheMouse) {
    MainWindow& w = Ready();
    w.show();
    QApplication::setActiveWindow(&w);
    Settings.RulersMode = 1;
    Refresh();
    QWidget* preview = w.Prv->View();
    QCursor::setPos(preview->mapToGlobal(QPoint(100, 80)));
    // Some platforms do not let a program place the pointer; without that the rest would fail for
    // no reason of the window's.
    if (QApplication::widgetAt(QCursor::pos()) != preview) GTEST_SKIP() << "no pointer position on this platform";
    // The handler takes twips, 15 to the pixel here: 1500 and 1200 are the pointer's 100 and 80
    // pixels.
    w.Prv_MouseMove(0, 0, 1500, 1200);
    Refresh();  // still over the preview: the marks stay
    EXPECT_EQ(Engine.RulerMarkX, 1500);
    QCursor::setPos(w.Mvc->mapToGlobal(QPoint(3, 3)));
    Refresh();
    // 100000 stands for no mark. The refresh finds the pointer outside the preview and takes both
    // marks back.
    EXPECT_EQ(Engine.RulerMarkX, 100000);
    EXPECT_EQ(Engine.RulerMarkY, 100000);

    // focus follows the mouse onto the registered controls of the active window
    Settings.ControlFocus = true;
    TextBox* box = w.Tx[Engine.TextAlignment];
    // The focus starts on another control, so that it can reach the text box only by following the
    // pointer.
    w.Fnt->setFocus();
    QCursor::setPos(box->viewport()->mapToGlobal(QPoint(10, 10)));
    Refresh();
    // The system may refuse to activate the window, and then no control may take the focus.
    if (QApplication::activeWindow() == &w) {
        EXPECT_TRUE(box->hasFocus());
    }
    w.Fnt->setFocus();
    Settings.ControlFocus = false;
    Refresh();
    // The pointer is still over the text box, so it is the switched-off setting that keeps the
    // focus where it was.
    EXPECT_FALSE(box->hasFocus());

    // another window of the program is active: the main window's controls keep still
    Settings.ControlFocus = true;
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    Refresh();
    EXPECT_FALSE(box->hasFocus());
    // focusWidget() names the control the window would give the focus to, even while another
    // window is active. It must still be the font list.
    EXPECT_EQ(w.focusWidget(), w.Fnt);
}

TEST_F(SettingsMenusTest, AFitToANewDesignRebuildsTheRulersAtTheNewZoom) {
    MainWindow& w = Ready();
    Settings.RulersMode = 1;
    Settings.AutoZoomOn = true;
    w.m_Zoom[2]->trigger();  // a zoom entry rebuilds the rulers and regenerates
    Refresh();
    w.Tx[Engine.TextAlignment]->SetText("Hi");
    Refresh();
    const float fitted = Engine.ZoomFactor;
    const QImage first = w.Ruler[0]->Image().copy();
    w.Tx[Engine.TextAlignment]->SetText("A much longer line of text");
    Refresh();
    // The longer text must lead to another zoom, otherwise equal rulers would be correct and the
    // comparison below would prove nothing.
    ASSERT_NE(Engine.ZoomFactor, fitted);
    const QImage second = w.Ruler[0]->Image().copy();
    EXPECT_NE(second, first);
    // what a ruler drawn from scratch at this zoom shows
    Engine.RulerDrawnWidth = Engine.RulerDrawnHeight = 0;
    // Zero sizes force a complete drawing at the present zoom. If the refresh had kept anything
    // from the old zoom, this picture would differ from it.
    DrawRulers(*w.Prv, w.Ruler[0], w.Ruler[1]);
    EXPECT_EQ(w.Ruler[0]->Image(), second);
}

}  // namespace

namespace {

TEST_F(SettingsMenusTest, ViewEntriesDoNotWaitInsideAGenerationsPump) {
    MainWindow& w = Ready();
    const bool jumps = Settings.ShowJumps;
    Engine.Generating = true;  // a click pumped while a drawing runs
    w.m_Shw[0]->trigger();     // would wait for ever for a queue that cannot move
    EXPECT_NE(Settings.ShowJumps, jumps);
    // The setting changes at once, while the redraw stays in the queue for later.
    EXPECT_EQ(Engine.RequestCount, 1);
    // The flag must be cleared before Refresh(), whose loop runs until the queue is empty.
    Engine.Generating = false;
    Refresh();
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(SettingsMenusTest, TheLookRedrawsTheToolbarAndTheRefreshGreysItAgain) {
    MainWindow& w = Ready();
    w.Tx[Engine.TextAlignment]->SetText("");  // every adjust button but the border's goes
    Refresh();
    // The states record the look each button image was drawn in, with true for the disabled one.
    for (bool disabledLook : Main.ToolButtonStates) EXPECT_TRUE(disabledLook);
    const QImage greyed = w.imSizePicture.copy();
    w.ApplyLook(0);  // draws every image in the enabled look
    for (bool disabledLook : Main.ToolButtonStates) EXPECT_FALSE(disabledLook);
    EXPECT_NE(w.imSizePicture, greyed);
    // ApplyLook reset the states together with the images, so the refresh finds them out of step
    // with the empty design and greys them again.
    Refresh();
    EXPECT_EQ(w.imSizePicture, greyed);
}

}  // namespace

namespace {

TEST_F(SettingsMenusTest, TheTenthTickAlsoMirrorsTheEffectMenu) {
    MainWindow& w = Ready();
    // The word is written directly and nothing is queued, so the marks can only come from the
    // refresh reading it.
    Engine.EffectWord = 2;  // arc down, no size effect
    Refresh();
    EXPECT_TRUE(w.m_ASfx[2]->isChecked());
    EXPECT_FALSE(w.m_ASfx[0]->isChecked());
    // Entry 99 is offered only while its own kind of effect is on. The arc enables it in one menu,
    // and the missing size effect leaves it greyed in the other.
    EXPECT_TRUE(w.m_ASfx[99]->isEnabled());
    EXPECT_FALSE(w.m_SSfx[99]->isEnabled());
    Engine.EffectWord = 0;
    Refresh();
    EXPECT_TRUE(w.m_ASfx[0]->isChecked());
    EXPECT_FALSE(w.m_ASfx[99]->isEnabled());
}

}  // namespace
