// What the main window looks like: the background texture, rulers that stay
// readable at fit to window, the move-step box, the pressed look of the style
// switches, the radio groups of the menus, the border-size buttons outside
// the font panel, and a preview that stays as it was behind a stitch dialog.
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <map>
#include <set>

#include "common/ruler_labels.h"
#include "services/settings_file.h"
#include "ui/dialog_fixture.h"
#include "ui/dialogs/candle_dialog.h"
#include "ui/main/main_pictures.h"
#include "ui/main/menu_state.h"

namespace {

class WindowLook : public DialogTest {
protected:
    void Regenerate(const std::string& text) {
        for (TextBox* box : window_->Tx) box->SetText(text);
        Engine.DesignText = text;
        window_->RequestRegenerate(false, 0);
        Ticks(1);
        ASSERT_EQ(Engine.RequestCount, 0);
    }
};

// One whole unit (centimetre or inch) along a ruler, in twips.
double WholeUnitTwips() {
    return Settings.DisplayUnits == 0 ? Engine.ZoomFactor * 566.929133858268 : Engine.ZoomFactor * 1440.0;
}

}  // namespace

TEST_F(WindowLook, TextureIsTiledUnderThePreviewWithItsOwnPeriod) {
    Surface tile;
    ASSERT_TRUE(LoadTexturePicture(tile, testsupport::ProgramDir() + "/Textures/Fabric.bmp"));
    ASSERT_GT(tile.PixelWidth(), 4);
    const int tw = tile.PixelWidth(), th = tile.PixelHeight();

    Settings.BackTexture = true;
    Engine.TextureControl = window_->Texture;
    ASSERT_EQ(window_->Texture->PixelWidth(), tw);  // the start-up loaded the same tile
    Regenerate("I");
    const Surface& prv = *window_->Prv;
    // Away from the stitches (the preview's lower right corner) the preview is the tile, repeated.
    std::set<uint32_t> colours;
    const int x0 = prv.PixelWidth() - 3 * tw - 5, y0 = prv.PixelHeight() - 3 * th - 5;
    ASSERT_GT(x0, 40);
    ASSERT_GT(y0, 40);
    for (int y = y0; y < y0 + 2 * th; ++y)
        for (int x = x0; x < x0 + 2 * tw; ++x) {
            colours.insert(prv.GetPixel(x, y));
            ASSERT_EQ(prv.GetPixel(x, y), prv.GetPixel(x + tw, y)) << x << "," << y;
            ASSERT_EQ(prv.GetPixel(x, y), prv.GetPixel(x, y + th)) << x << "," << y;
            ASSERT_EQ(prv.GetPixel(x, y), tile.GetPixel(x % tw, y % th)) << x << "," << y;
        }
    EXPECT_GT(colours.size(), 20u);
    // no shorter period along a row: the tile is the repeat
    bool shorter = false;
    for (int p = 1; p < tw && !shorter; ++p) {
        bool same = true;
        for (int x = x0; x < x0 + tw && same; ++x) same = prv.GetPixel(x, y0) == prv.GetPixel(x + p, y0);
        shorter = same;
    }
    EXPECT_FALSE(shorter);

    // off again: plain black
    Settings.BackTexture = false;
    Engine.TextureControl = nullptr;
    Regenerate("I");
    EXPECT_EQ(prv.GetPixel(x0, y0), 0u);
}

TEST_F(WindowLook, RulerNumbersStandApartAtFitToWindow) {
    Settings.RulersMode = 1;
    Settings.AutoZoomOn = true;
    const std::string longText(85, 'W');
    for (int units = 0; units <= 2; ++units)
        for (const std::string& text : {std::string("I"), longText}) {
            Settings.DisplayUnits = static_cast<int16_t>(units);
            Engine.RulerDrawnWidth = Engine.RulerDrawnHeight = 0;
            Regenerate(text);
            const std::string where = "units " + std::to_string(units) + ", " + std::to_string(text.size()) +
                                      " letters, zoom " + std::to_string(Engine.ZoomFactor);
            const Surface& h = *window_->Ruler[0];
            const Surface& v = *window_->Ruler[1];
            ASSERT_EQ(h.PixelWidth(), window_->Prv->PixelWidth());
            EXPECT_EQ(rulertest::CheckNumbers(h, true, window_->Prv->Width() * 0.5, WholeUnitTwips()), "") << where;
            EXPECT_EQ(rulertest::CheckNumbers(v, false, window_->Prv->Height() * 0.5, WholeUnitTwips()), "") << where;
            EXPECT_LT(rulertest::TickBandFill(h, true), 0.55) << where;
            EXPECT_LT(rulertest::TickBandFill(v, false), 0.55) << where;
            EXPECT_FALSE(rulertest::NumberRuns(h, true).empty()) << where;
            EXPECT_FALSE(rulertest::NumberRuns(v, false).empty()) << where;
        }
}

TEST_F(WindowLook, MoveStepBoxShowsTwentyWhole) {
    QComboBox* box = window_->Mvc;
    const int twenty = box->findText(" 20");
    ASSERT_GE(twenty, 0);
    box->setCurrentIndex(twenty);
    box->setEnabled(true);
    // The field that shows the text holds the widest entry whole.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.currentText = box->currentText();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->itemText(i))) << box->itemText(i).toStdString();
    // In pixels: the box with " 20" shows more ink in its field than with " 2"
    // (the 0 is there), and the field's last column stays clear (nothing cut).
    auto fieldInk = [&](int index, int* lastInk) {
        box->setCurrentIndex(index);
        const QImage img = box->grab().toImage();
        const QColor back = img.pixelColor(field.right() - 1, field.center().y());
        int ink = 0;
        *lastInk = -1;
        for (int x = field.left(); x <= field.right(); ++x)
            for (int y = field.top() + 2; y < field.bottom() - 1; ++y)
                if (std::abs(img.pixelColor(x, y).value() - back.value()) > 60) {
                    ++ink;
                    *lastInk = std::max(*lastInk, x);
                }
        return ink;
    };
    int last2 = 0, last20 = 0;
    const int ink2 = fieldInk(box->findText(" 2"), &last2);
    const int ink20 = fieldInk(twenty, &last20);
    EXPECT_GT(ink20, ink2 + 5);
    EXPECT_GT(last20, last2 + 3);
    EXPECT_LT(last20, field.right() - 1);
    // and the box keeps clear of its neighbours in the move pad
    EXPECT_LE(box->geometry().right(), window_->Mv[4]->geometry().left());
    EXPECT_GE(box->geometry().left(), window_->Mv[3]->geometry().right());
}

TEST_F(WindowLook, ItalicAndWideLookPressedWhileOn) {
    window_->show();
    for (int i : {11, 12}) {
        QPushButton* b = window_->Btn[i];
        ASSERT_TRUE(b->isEnabled());
        bool& flag = i == 11 ? Engine.FontItalic : Engine.FontBold;
        flag = false;
        PumpUntil("the design to be built", [] { return Engine.RequestCount == 0 && !Engine.Generating; });
        window_->TenthTickWork();
        const QImage off = b->grab().toImage();
        EXPECT_FALSE(b->isChecked());
        b->click();  // the user switches it on
        EXPECT_TRUE(flag);
        EXPECT_TRUE(b->isChecked());
        const QImage on = b->grab().toImage();
        EXPECT_NE(on, off) << i;
        // a project loaded with the style off shows it off at the next refresh
        flag = false;
        window_->TenthTickWork();
        EXPECT_FALSE(b->isChecked());
        EXPECT_EQ(b->grab().toImage(), off) << i;
    }
}

TEST_F(WindowLook, EachExclusiveGroupHasOneCheckedEntryAfterEveryChoice) {
    MainWindow& w = *window_;
    struct Group {
        const char* name;
        MenuArray* menu;
        int first, last;
    };
    const Group groups[] = {
        {"stitch-point kind", &w.m_ShwSP, 0, 3}, {"stitch-point size", &w.m_ShwSP, 10, 12},
        {"3D", &w.m_3D, 0, 2},                   {"magnifier", &w.m_Glass, 0, 3},
        {"rulers", &w.m_Rulers, 0, 2},           {"units", &w.m_Units, 0, 2},
        {"zoom", &w.m_Zoom, 0, 8},               {"angle effect", &w.m_ASfx, 0, 5},
        {"angle level", &w.m_Alv, 0, 3},         {"size effect", &w.m_SSfx, 0, 6},
        {"size level", &w.m_Slv, 0, 3},          {"colour mode", &w.m_CSfx, 0, 12},
        {"auto scale", &w.m_AuScl, 0, 8},        {"start-up", &w.m_StrUp, 0, 2},
        {"thumbnail", &w.m_EmbCr, 0, 5},         {"language", &w.m_Lang, 0, 0},
    };
    // Each group is one exclusive action group, shown with radio marks.
    for (const Group& g : groups) {
        QActionGroup* group = g.menu->at(g.first)->actionGroup();
        ASSERT_NE(group, nullptr) << g.name;
        EXPECT_EQ(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive) << g.name;
        for (int i = g.first; i <= g.last; ++i) {
            EXPECT_EQ(g.menu->at(i)->actionGroup(), group) << g.name << " " << i;
            EXPECT_TRUE(g.menu->at(i)->isCheckable()) << g.name << " " << i;
        }
    }
    // the on/off entries stay check boxes
    for (QAction* a : {w.m_Shw.at(0), w.m_Shw.at(11), w.m_Zoom.at(51), w.m_Glass.at(5), w.m_Opt.at(2)})
        EXPECT_EQ(a->actionGroup(), nullptr) << a->text().toStdString();

    auto checkAll = [&](const std::string& after) {
        for (const Group& g : groups) {
            int checked = 0;
            for (int i = g.first; i <= g.last; ++i) checked += g.menu->at(i)->isChecked();
            EXPECT_EQ(checked, 1) << g.name << " after " << after;
        }
    };
    w.TenthTickWork();
    checkAll("start");
    for (const Group& g : groups) {
        for (int i = g.last; i >= g.first; --i) {
            QAction* a = g.menu->at(i);
            if (!a->isEnabled()) continue;
            a->trigger();
            // the choice's requests and its refresh
            Ticks(3);
            PumpUntil("the design to be built", [] { return Engine.RequestCount == 0 && !Engine.Generating; });
            w.TenthTickWork();
            const std::string after = std::string(g.name) + " " + std::to_string(i);
            EXPECT_TRUE(a->isChecked()) << after;
            checkAll(after);
        }
    }
}

TEST_F(WindowLook, BorderSizeButtonsFollowTheBorderShapeNotThePanel) {
    // Enabled whenever a border shape is chosen, whatever the text and the slow redraw.
    struct Case {
        const char* text;
        bool simulation;
        const char* shape;
        bool enabled;
    } cases[] = {
        {"Hello", false, "_Circle.txt", true}, {"", false, "_Circle.txt", true},
        {"Hello", true, "_Circle.txt", true},  {"Hello", false, "", false},
        {"", true, "", false},
    };
    for (const Case& c : cases) {
        Engine.DesignText = c.text;
        Engine.ShapeFileName = c.shape;
        App.NeedleSimRunning = c.simulation;
        window_->TenthTickWork();
        const std::string where = std::string("'") + c.text + "' " + c.shape + (c.simulation ? " slow redraw" : "");
        EXPECT_EQ(window_->Btn[8]->isEnabled(), c.enabled) << where;
        EXPECT_EQ(window_->Btn[9]->isEnabled(), c.enabled) << where;
        // the font panel follows the text and the slow redraw
        EXPECT_EQ(window_->imFont->isEnabled(), c.text[0] != 0 && !c.simulation) << where;
        // the letter-height buttons stay with the panel
        EXPECT_EQ(window_->Btn[0]->isEnabled(), c.text[0] != 0 && !c.simulation) << where;
    }
    App.NeedleSimRunning = false;
    // the two buttons stand where the toolbar's last pair belongs
    const QPoint at = window_->Btn[8]->mapTo(window_.get(), QPoint(0, 0));
    const QPoint want = window_->imSize->mapTo(window_.get(), QPoint(TwipsToPx(720 * 4), 0));
    EXPECT_FALSE(window_->imFont->isAncestorOf(window_->Btn[8]));
    EXPECT_EQ(at, want);
}

TEST_F(WindowLook, MainPreviewStaysAsItWasBehindAStitchDialog) {
    window_->show();
    PumpUntil("the design to be built", [] { return Engine.RequestCount == 0 && !Engine.Generating; });
    for (int index : {53, 54, 55}) {
        // the window settled: its showing's resize served
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            window_->Tim_Timer();
        }
        PumpUntil("the design to be built", [] { return Engine.RequestCount == 0 && !Engine.Generating; });
        const QImage before = window_->Prv->Image().copy();
        const QImage shownBefore = window_->Prv->View()->grab().toImage();
        QImage during, shownDuring;
        QuitWhenServed(0, [&] {
            // the window system may resize or expose the window behind meanwhile
            window_->Form_Resize();
            for (int i = 0; i < 30; ++i) {
                window_->Tim_Timer();
                QCoreApplication::processEvents();
            }
            window_->TenthTickWork();
            during = window_->Prv->Image().copy();
            shownDuring = window_->Prv->View()->grab().toImage();
        });
        window_->m_Sel[index]->trigger();
        EXPECT_FALSE(during.isNull()) << index;
        EXPECT_EQ(during, before) << index;
        EXPECT_EQ(shownDuring, shownBefore) << index;
        PumpUntil("the design to be built", [] { return Engine.RequestCount == 0 && !Engine.Generating; });
    }
}

namespace {

// The control or menu entry a row of the state table names, as the window holds it.
QObject* Element(MainWindow& w, const StateRow& r) {
    const std::string e = r.Element;
    const std::map<std::string, MenuArray*> arrays = {
        {"m_Fil", &w.m_Fil},     {"m_Sel", &w.m_Sel},       {"m_Prp", &w.m_Prp},     {"m_Shw", &w.m_Shw},
        {"m_ShwSP", &w.m_ShwSP}, {"m_3D", &w.m_3D},         {"m_Glass", &w.m_Glass}, {"m_Rulers", &w.m_Rulers},
        {"m_Units", &w.m_Units}, {"m_Zoom", &w.m_Zoom},     {"m_AuScl", &w.m_AuScl}, {"m_Opt", &w.m_Opt},
        {"m_Lang", &w.m_Lang},   {"m_StrUp", &w.m_StrUp},   {"m_EmbCr", &w.m_EmbCr}};
    if (const auto a = arrays.find(e); a != arrays.end()) {
        const auto it = a->second->find(r.Index);
        return it == a->second->end() ? nullptr : it->second;
    }
    const std::map<std::string, QMenu*> menus = {{"m_File", w.m_File},     {"m_Edit", w.m_Edit},
                                                 {"m_View", w.m_View},     {"m_Effect", w.m_Effect},
                                                 {"m_Option", w.m_Option}, {"m_Help", w.m_Help}};
    if (const auto m = menus.find(e); m != menus.end()) return m->second->menuAction();
    if (e == "Btn") return w.Btn[r.Index];
    if (e == "Mv") return w.Mv[r.Index];
    if (e == "Col") return w.Col[r.Index]->View();
    if (e == "Mvc") return w.Mvc;
    if (e == "sr") return w.sr;
    if (e == "Spd") return w.Spd;
    if (e == "Prv") return w.Prv->View();
    if (e == "imFont") return w.imFont;
    if (e == "Fnt") return w.Fnt;
    if (e == "imEdit") return w.imEdit;
    return nullptr;
}

// Whether the user can use it: a widget counts the parents it sits in (a
// panel disabled greys its buttons); a menu entry its own state (its menu has
// a row of its own).
bool Usable(QObject* o) {
    if (auto* widget = qobject_cast<QWidget*>(o)) return widget->isEnabled();
    auto* action = qobject_cast<QAction*>(o);
    return action && action->isEnabled();
}

}  // namespace

TEST_F(WindowLook, EveryEntryTheTableEnablesIsUsableInEveryState) {
    MainWindow& w = *window_;
    struct State {
        const char* name;
        const char* text;
        bool simulation;
        bool shape;
        int selected;  // 0 none, 1 a letter, -1 the border
    } states[] = {
        {"design", "Hello", false, false, 0},          {"letter selected", "Hello", false, false, 1},
        {"border selected", "Hello", false, true, -1}, {"empty text with a shape", "", false, true, 0},
        {"slow redraw with a shape", "Hello", true, true, 0}, {"two lines", "Hel\r\nlo you", false, true, 1},
    };
    for (const State& s : states) {
        Regenerate(s.text);
        Engine.ShapeFileName = s.shape ? "_Circle.txt" : "";
        for (int i = -1; i <= Engine.Glyphs.Upper(); ++i) Engine.Glyphs[i].Selected = 0;
        if (s.selected == 1 && Engine.Glyphs.Upper() >= 1) Engine.Glyphs[1].Selected = -1;
        if (s.selected == -1) Engine.Glyphs[-1].Selected = -1;
        App.NeedleSimRunning = s.simulation;
        w.TenthTickWork();
        const MenuState table = w.CurrentMenuState();
        int checkedRows = 0;
        for (const StateRow& r : table.Rows) {
            if (r.Property != StateProperty::Enabled) continue;
            QObject* o = Element(w, r);
            if (!o) continue;
            ++checkedRows;
            EXPECT_EQ(Usable(o), r.Value) << s.name << ": " << r.Element << "(" << r.Index << ")";
        }
        EXPECT_GT(checkedRows, 60) << s.name;
        App.NeedleSimRunning = false;
    }
}

TEST_F(WindowLook, CandlewickDialogIsNamedByItsMenuAndShowsItsKnotPicture) {
    CandleDialog d(window_.get());
    d.Form_Load();
    // one name for one thing: the menu's, without its access key and dots
    QString menu = window_->m_Sel[55]->text();
    menu.remove('&');
    if (menu.endsWith("...")) menu.chop(3);
    EXPECT_EQ(d.windowTitle(), menu);
    EXPECT_EQ(d.windowTitle().toStdString(), "Candlewick properties");
    // the fixed picture stands in the free room under the strip, clear of the
    // other controls, and shows something
    ASSERT_NE(d.Sta, nullptr);
    const QRect sta = d.Sta->geometry();
    EXPECT_TRUE(d.rect().contains(sta));
    for (QWidget* other : {static_cast<QWidget*>(d.Stc->View()), static_cast<QWidget*>(d.Sat[0]),
                           static_cast<QWidget*>(d.cBtn[0]), static_cast<QWidget*>(d.Prv->View()),
                           static_cast<QWidget*>(d.cSty[7])})
        EXPECT_FALSE(sta.intersects(other->geometry())) << other->objectName().toStdString();
    const QImage picture = d.Sta->pixmap().toImage();
    ASSERT_EQ(picture.size(), sta.size());
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) ink += qAlpha(picture.pixel(x, y)) > 128;
    EXPECT_GT(ink, picture.width());
    d.Form_Unload();
}
