/*
 * Carries out the settings entries of the menus and brings the window back in step with the state
 * on a regular tick. A typical handler checks its index, clicks, changes Settings or Engine and
 * asks for a regenerate, leaving the check marks alone. TenthTickWork later computes the menu
 * table from that state and ApplyMenuState writes it to the actions and controls. A command is
 * usable when the table allows it and MarkBuilt has marked it, so the two have to go together. The
 * magnifier drawing kept here also serves the mouse handler.
 */
#include "ui/main/settings_menus.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <cstring>

#include "engine/design_model.h"
#include "engine/thread_palette.h"
#include "platform/event_pump.h"
#include "platform/pointer_platform.h"
#include "platform/qt_text.h"
#include "platform/surface.h"
#include "render/preview_renderer.h"
#include "render/shaded_segment.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/main_window.h"
#include "ui/main/menu_state.h"
#include "ui/main/pointer_feedback.h"
#include "ui/main/text_box.h"

// Accepts an action or a widget and enables it at once; the next pass of the menu table may switch
// it off again.
void MarkBuilt(QObject* control) {
    control->setProperty(BuiltProperty, true);
    if (auto* a = qobject_cast<QAction*>(control)) a->setEnabled(true);
    if (auto* w = qobject_cast<QWidget*>(control)) w->setEnabled(true);
}

// A control that was not marked has no such property, which reads as false.
bool IsBuilt(const QObject* control) { return control->property(BuiltProperty).toBool(); }

// Pumps events until the requests are served. It gives up when the timer has stopped or the
// program is exiting, and does not wait inside a tick, a generation or a serving pass. The
// conditions are read again after each pump, because the events just run can change them.
void WaitForEmptyQueue(const QTimer* timer) {
    while (Engine.RequestCount != 0 && timer->isActive() && !App.Exiting && Pump.TickDepth == 0 &&
           !Engine.Generating && !Main.Serving) {
        PumpMessages();
        // A short sleep keeps the wait from using a whole processor core.
        QThread::msleep(1);
    }
}

namespace {

void Click() { PlaySoundNo(1, false); }

void ResetRulers() {
    Engine.RulerDrawnWidth = 0;
    Engine.RulerDrawnHeight = 0;
}

// Sets a widget's enabled state only when it changes (Qt repaints on every set).
void SetEnabledIfChanged(QWidget* w, bool on) {
    if (w->isEnabled() != on) w->setEnabled(on);
}

}  // namespace

// ---- the handlers ----------------------------------------------------------

void MainWindow::ConnectSettingsMenus() {
    // Marks each entry as built while connecting it, so none is connected but kept disabled by the
    // table. The index is captured by value, giving each action its own number for the shared
    // handler.
    auto connectAll = [this](MenuArray& arr, std::initializer_list<int> indexes, void (MainWindow::*handler)(int)) {
        for (int i : indexes) {
            MarkBuilt(arr[i]);
            connect(arr[i], &QAction::triggered, this, [this, handler, i] { (this->*handler)(i); });
        }
    };
    connectAll(m_Shw, {0, 2, 3, 5, 6, 7, 11}, &MainWindow::m_Shw_Click);
    connectAll(m_ShwSP, {0, 1, 2, 3, 10, 11, 12}, &MainWindow::m_ShwSP_Click);
    connectAll(m_3D, {0, 1, 2}, &MainWindow::m_3D_Click);
    connectAll(m_Glass, {0, 1, 2, 3, 5, 6}, &MainWindow::m_Glass_Click);
    connectAll(m_Rulers, {0, 1, 2}, &MainWindow::m_Rulers_Click);
    connectAll(m_Units, {0, 1, 2}, &MainWindow::m_Units_Click);
    connectAll(m_Zoom, {0, 1, 2, 3, 4, 5, 6, 7, 8, 51}, &MainWindow::m_Zoom_Click);
    connectAll(m_AuScl, {0, 1, 2, 3, 4, 5, 6, 7, 8}, &MainWindow::m_AuScl_Click);
    connectAll(m_Opt, {1, 2, 3}, &MainWindow::m_Opt_Click);
    connectAll(m_StrUp, {0, 1, 2}, &MainWindow::m_StrUp_Click);
    // The language entries are made at start-up, one per language file.
    connect(m_LangMenu, &QMenu::triggered, this, [this](QAction* a) {
        // The menu reports which action was chosen, not its index, so the map is searched by
        // pointer.
        for (const auto& [i, entry] : m_Lang)
            if (entry == a) m_Lang_Click(i);
    });
    MarkBuilt(Spd);
    MarkBuilt(sr);
    // The entries whose menu-state rows alone decide whether they can be used.
    for (QAction* a : {m_Fil[0], m_Fil[1], m_Fil[3], m_Fil[4], m_Fil[51], m_Fil[52], m_Fil[99]}) MarkBuilt(a);
    for (int i = 0; i <= 5; ++i) MarkBuilt(m_EmbCr[i]);
}

void MainWindow::m_Shw_Click(int index) {
    // The switch only picks the flag; an index without one returns before the click, so it makes
    // no sound and changes nothing.
    bool* flag = nullptr;
    switch (index) {
        case 0: flag = &Settings.ShowJumps; break;
        case 2: flag = &Settings.ShowBoundingBox; break;
        case 3: flag = &Settings.AxesShown; break;
        case 5: flag = &Settings.ShowNeedle; break;
        case 6: flag = &Settings.NeedleStatus; break;
        case 7: flag = &Settings.PauseAtColour; break;
        case 11: flag = &Settings.BackTexture; break;
        default: return;  // submenu parents and separators
    }
    Click();
    *flag = !*flag;
    if (index >= 5 && index <= 7) return;  // the slow redraw reads them when it runs
    if (index == 11) {
        // The texture pointer is set before ApplyLook and the regenerate, so both run with the new
        // choice; null stands for no texture.
        Engine.TextureControl = Settings.BackTexture ? Texture : nullptr;
        ApplyLook(1);
    }
    RequestRegenerate(true, 0);
    WaitForEmptyQueue(Tim);
}

// Each group replaces its own part of StitchDotMode and keeps the other. From 6, entry 3 gives 4 +
// 3 = 7, while entry 12 gives 8 + 2 = 10.
void MainWindow::m_ShwSP_Click(int index) {
    if (index >= 0 && index <= 3) {
        Click();
        Settings.StitchDotMode = static_cast<int16_t>((Settings.StitchDotMode & 12) + index);
    } else if (index >= 10 && index <= 12) {
        Click();
        Settings.StitchDotMode = static_cast<int16_t>((index - 10) * 4 + (Settings.StitchDotMode & 3));
    } else {
        return;
    }
    RequestRegenerate(true, 0);
}

void MainWindow::m_3D_Click(int index) {
    if (index < 0 || index > 2) return;
    Click();
    Settings.Effect3D = static_cast<int16_t>(index);
    RequestRegenerate(true, 0);
}

// The picture's corner is stored in twips and converted to pixels of the frame; a negative corner
// means the frame looks at a part further right or down.
QRect MainWindow::MagnifierShownNow() const {
    return MagnifierShownArea(static_cast<int>(Surface::TwipsToPixelX(Glass->Left())),
                              static_cast<int>(Surface::TwipsToPixelY(Glass->Top())), imGlass->width(), imGlass->height(),
                              Glass->PixelWidth(), Glass->PixelHeight());
}

// The caller has to place Glass first, since its position decides which part is drawn. With a
// margin, a frame 100 pixels wide over a picture at -300 draws columns 250 to 449, if the picture
// reaches that far.
void MainWindow::RenderMagnifier(bool pumpEvents, bool withMargin) {
    const int f = HasAllBits(Settings.MagGlassFlags, 8) ? 4 : 2;
    // The size comes before the area, because the area is cut to the picture's pixel size.
    Glass->SetSize(f * Prv->Width(), f * Prv->Height());
    // The frame shows a small part of the picture: only that part (and a
    // margin for a moving pointer) is drawn, with the coordinates of the whole
    // picture, so each pixel is the one a drawing of the whole would give. The
    // rest is drawn when the pointer takes the frame there.
    const int glassX = static_cast<int>(Surface::TwipsToPixelX(Glass->Left()));
    const int glassY = static_cast<int>(Surface::TwipsToPixelY(Glass->Top()));
    const QRect area = withMargin ? MagnifierDrawArea(glassX, glassY, imGlass->width(), imGlass->height(),
                                                      Glass->PixelWidth(), Glass->PixelHeight())
                                  : MagnifierShownNow();
    // Noted before drawing, to be compared afterwards with the size the picture then has.
    const QSize size(Glass->PixelWidth(), Glass->PixelHeight());
    Glass->SetClip(area.x(), area.y(), area.width(), area.height());
    Glass->SetPumpOnRedraw(pumpEvents);
    DrawStitches(*Glass, nullptr, nullptr, nullptr, static_cast<float>(f));
    // The pump setting and the clip are put back so that later drawing on Glass is not held to
    // this area.
    Glass->SetPumpOnRedraw(true);
    Glass->ClearClip();
    // A resize run by the drawing's pumps leaves no area drawn at this size.
    GlassDrawn = size == QSize(Glass->PixelWidth(), Glass->PixelHeight()) ? area : QRect();
    MagnifierPending = false;
    ++MagnifierRenders;
}

void MainWindow::m_Glass_Click(int index) {
    if (index >= 0 && index <= 3) {
        Click();
        // The mask keeps the bits worth 4 and 8 while the mode changes: 9 with entry 2 becomes 10.
        // Mode 0 shows no magnifier, so it needs no drawing.
        Settings.MagGlassFlags = static_cast<int16_t>((Settings.MagGlassFlags & 12) | index);
        if (index >= 1) RenderMagnifier();
    } else if (index == 5) {
        Click();
        // This bit concerns the marker square alone, which is a widget over the picture, so
        // nothing is drawn again.
        Settings.MagGlassFlags = static_cast<int16_t>(Settings.MagGlassFlags ^ 4);
    } else if (index == 6) {
        Click();
        // This bit switches the magnification between 2 and 4, so the picture drawn at the old
        // size no longer serves.
        Settings.MagGlassFlags = static_cast<int16_t>(Settings.MagGlassFlags ^ 8);
        RenderMagnifier();
    }
}

void MainWindow::m_Rulers_Click(int index) {
    if (index < 0 || index > 2) return;
    Click();
    Settings.RulersMode = static_cast<int16_t>(index);
    ResetRulers();
    RequestRegenerate(true, 0);
}

void MainWindow::m_Units_Click(int index) {
    if (index < 0 || index > 2) return;
    Click();
    Settings.DisplayUnits = static_cast<int16_t>(index);
    // Called after the new unit is stored, so the look is applied with it and not with the old
    // one.
    ApplyLook(2);
    ResetRulers();
    RequestRegenerate(true, 0);
}

void MainWindow::m_Zoom_Click(int index) {
    if (index >= 0 && index <= 8) {
        Click();
        // ZoomIndex remembers the choice even while automatic zoom is on, which is what lets entry
        // 51 restore it later. ZoomFactor is the value looked up from it.
        Settings.ZoomIndex = static_cast<int16_t>(index);
        Engine.ZoomFactor = ZoomTable[index];
    } else if (index == 51) {
        Click();
        Settings.AutoZoomOn = !Settings.AutoZoomOn;
        // the zoom chosen before fitting comes back
        if (!Settings.AutoZoomOn) Engine.ZoomFactor = ZoomTable[ClampValue(static_cast<int>(Settings.ZoomIndex), 0, 8)];
    } else {
        return;
    }
    ResetRulers();
    RequestRegenerate(true, 0);
}

void MainWindow::m_AuScl_Click(int index) {
    if (index < 0 || index > 8) return;
    Click();
    // Auto scale belongs to the design, not to the settings, so changing it marks the design as
    // modified.
    App.Modified = true;
    Engine.AutoScale = static_cast<int16_t>(index);
    RequestRegenerate(true, 0);
}

void MainWindow::m_Opt_Click(int index) {
    switch (index) {
        case 1:
            Click();
            Settings.ShowHotKeys = !Settings.ShowHotKeys;
            ApplyLook(0);  // every caption again, with or without its access key
            break;
        case 2:
            Click();  // before the switch: switching off clicks, switching on is silent
            Settings.SoundsOn = !Settings.SoundsOn;
            break;
        case 3:
            Click();
            Settings.ControlFocus = !Settings.ControlFocus;
            break;
        default:
            break;  // submenu parents
    }
}

void MainWindow::m_Lang_Click(int index) {
    // The test for the key matters: m_Lang[index] below would otherwise insert an empty entry and
    // call text() on a null action.
    if (!m_Lang.count(index) || index >= Main.LanguageCount) return;
    Click();
    // A function rather than a stored text, because it is evaluated once in the old language and
    // once in the new.
    auto welcome = [] { return ReplaceAll(App.LfChar, App.LineBreak, Translate(0x0FFE)); };
    // Compared before LoadLanguage, while Translate still gives the old wording. The welcome text
    // is swapped for the new language only if the design still holds it unchanged; text the user
    // typed stays.
    const bool wasWelcome = Engine.DesignText == welcome();
    Settings.LanguageName = FromQString(m_Lang[index]->text());
    LoadLanguage();
    if (wasWelcome) {
        const std::string text = welcome();
        // its change handler copies it to every box, marks the design modified and regenerates
        Tx[ClampValue(static_cast<int>(Engine.TextAlignment), 0, 2)]->SetText(text);
        Engine.DesignText = text;
        Main.NextWordPos = 0;
        Main.NextItemIndex = 0;
        RequestRegenerate(false, 0);
    }
    // Comes after LoadLanguage, so that captions are set from the new language.
    ApplyLook(0);
    RequestRegenerate(true, 0);
}

void MainWindow::m_StrUp_Click(int index) {
    if (index < 0 || index > 2) return;
    Click();
    Settings.StartupMode = static_cast<int16_t>(index);
}

void MainWindow::Spd_Change() {
    // Changes made by the program itself are not stored as the user's choice.
    if (App.SettingByCode) return;
    Settings.SimDelay = static_cast<int16_t>(Spd->value());
}

// ---- the every-tenth-tick work ----------------------------------------------

MenuState MainWindow::CurrentMenuState() const {
    std::vector<std::string> captions;
    for (int i = 0; i < Main.LanguageCount; ++i) {
        const auto it = m_Lang.find(i);
        // A missing entry adds an empty caption, so positions keep matching indexes: with entries
        // 0 and 2 alone, the caption of 2 is still at position 2.
        captions.push_back(it == m_Lang.end() ? std::string() : FromQString(it->second->text()));
    }
    MenuStateFlags flags;
    flags.NeedleSimRunning = App.NeedleSimRunning;
    flags.Modified = App.Modified;
    // The flags point at the local list, which is enough because the table reads it before this
    // function returns and its rows keep plain booleans.
    flags.LanguageCaptions = &captions;
    return ComputeMenuState(Engine, Settings, flags);
}

// Resolves each row's name in turn among the menu arrays, the top menus and the controls. A name
// or index found nowhere is passed over, so the table may contain rows this window has no control
// for.
void MainWindow::ApplyMenuState(const MenuState& state) {
    struct NamedArray {
        const char* name;
        MenuArray* entries;
    };
    const NamedArray arrays[] = {{"m_Fil", &m_Fil},     {"m_Sel", &m_Sel},     {"m_Prp", &m_Prp},
                                 {"m_Shw", &m_Shw},     {"m_ShwSP", &m_ShwSP}, {"m_3D", &m_3D},
                                 {"m_Glass", &m_Glass}, {"m_Rulers", &m_Rulers}, {"m_Units", &m_Units},
                                 {"m_Zoom", &m_Zoom},   {"m_AuScl", &m_AuScl}, {"m_Opt", &m_Opt},
                                 {"m_Lang", &m_Lang},   {"m_StrUp", &m_StrUp}, {"m_EmbCr", &m_EmbCr},
                                 {"m_Hlp", &m_Hlp}};
    const struct {
        const char* name;
        QMenu* menu;
    } menus[] = {{"m_File", m_File},     {"m_Edit", m_Edit},     {"m_View", m_View},
                 {"m_Effect", m_Effect}, {"m_Option", m_Option}, {"m_Help", m_Help}};
    // The controls whose rows the table gives, and whether they are commands
    // (enabled only once built) or panels that follow the table alone.
    auto control = [this](const char* name, int index, bool& command) -> QWidget* {
        // Names tested up to the second assignment are commands; those after it are panels. An
        // index outside an array gives null, which skips the row.
        command = true;
        if (!std::strcmp(name, "Btn")) return index >= 0 && index < 14 ? Btn[index] : nullptr;
        if (!std::strcmp(name, "Mv")) return index >= 0 && index < 21 ? Mv[index] : nullptr;
        if (!std::strcmp(name, "Col")) return index >= 0 && index < 7 ? Col[index]->View() : nullptr;
        if (!std::strcmp(name, "Mvc")) return Mvc;
        if (!std::strcmp(name, "sr")) return sr;
        if (!std::strcmp(name, "Spd")) return Spd;
        command = false;
        if (!std::strcmp(name, "Prv")) return Prv->View();
        if (!std::strcmp(name, "imFont")) return imFont;
        if (!std::strcmp(name, "Fnt")) return Fnt;
        if (!std::strcmp(name, "imEdit")) return imEdit;
        return nullptr;
    };

    for (const StateRow& r : state.Rows) {
        // A row that cannot be applied is skipped; the refresh goes on with the next.
        try {
            if (r.Property == StateProperty::RefreshToolButtons) {
                RefreshToolButtons();
                // the Effect menu's angle, size and colour rows come right after the toolbar
                RefreshEffectMenu();
                continue;
            }
            QAction* entry = nullptr;
            bool isMenu = false;
            for (const NamedArray& a : arrays)
                if (!std::strcmp(r.Element, a.name)) {
                    // A lookup with find does not create an entry for an index the array lacks.
                    const auto it = a.entries->find(r.Index);
                    if (it != a.entries->end()) entry = it->second;
                    break;
                }
            if (!entry)
                for (const auto& m : menus)
                    if (!std::strcmp(r.Element, m.name)) {
                        // Qt shows and disables a menu in the bar through its action, so the rest
                        // of the code can treat it like an entry.
                        entry = m.menu->menuAction();
                        isMenu = true;
                    }
            if (entry) {
                switch (r.Property) {
                    case StateProperty::Enabled: {
                        // An entry that runs a command needs both the table's consent and the
                        // built mark. Menus and submenu parents run nothing themselves, so the
                        // table alone decides for them.
                        const bool on = r.Value && (isMenu || entry->menu() != nullptr || IsBuilt(entry));
                        if (entry->isEnabled() != on) entry->setEnabled(on);
                        break;
                    }
                    case StateProperty::Checked:
                        // Entries become checkable when their first Checked row arrives; until
                        // then setChecked would have no effect.
                        if (!entry->isCheckable()) entry->setCheckable(true);
                        if (entry->isChecked() != r.Value) entry->setChecked(r.Value);
                        break;
                    case StateProperty::Visible:
                        if (entry->isVisible() != r.Value) entry->setVisible(r.Value);
                        break;
                    default:
                        break;
                }
                continue;
            }
            bool command = false;
            QWidget* w = control(r.Element, r.Index, command);
            // Widgets take Enabled rows and ignore the other properties.
            if (!w || r.Property != StateProperty::Enabled) continue;
            // The preview is switched through its Surface, so that the state read here and the
            // state set are the same one.
            if (!std::strcmp(r.Element, "Prv")) {
                if (Prv->Enabled() != r.Value) Prv->SetEnabled(r.Value);
                continue;
            }
            SetEnabledIfChanged(w, r.Value && (!command || IsBuilt(w)));
            // The swatch is painted by the table's value, without regard to the built mark.
            if (!std::strcmp(r.Element, "Col")) PaintSwatch(r.Index, r.Value);
        } catch (...) {
        }
    }
}

void MainWindow::PaintSwatch(int i, bool available) {
    Surface& swatch = *Col[i];
    const QString tag = ColTag(i);
    // The tag records what the swatch now shows, \"1\" for its thread and \"0\" for blank, so
    // repeated passes paint nothing. A tag with some other value makes either state paint again.
    if (available && tag != "1") {
        swatch.SetBackColor(0xFFC0C0);
        SetColTag(i, "1");
        SetGradientColors(0, 0, 0);
        // Swatches count from 0 and threads from 1, so swatch 0 shows thread 1.
        SetGradientColors(1, static_cast<uint32_t>(ThreadRGB(i + 1, false)), 0);
        DrawShadedSegment(swatch, 0, 105, 435, 105, 1, 6, 3);
    } else if (!available && tag != "0") {
        swatch.SetBackColor(0xFFD0D0);
        SetColTag(i, "0");
    }
    // Filled in while still empty, so later passes leave the text as it is.
    if (swatch.ToolTipText().empty()) swatch.SetToolTipText(ThreadLabel(i + 1, false));
}

void MainWindow::PointerLeaveCheck() {
    QWidget* under = WindowUnderPointer();
    QWidget* preview = Prv->View();
    // Child widgets of the preview count as the preview. With no widget of the program under the
    // pointer the test fails and the feedback is taken back.
    if (under && (under == preview || preview->isAncestorOf(under))) return;
    // over the preview's own tooltip the pointer has not left it
    if (under && under->inherits("QTipLabel")) {
        const auto* tip = qobject_cast<QLabel*>(under);
        // Both texts are trimmed because the preview's tooltips are padded with blanks.
        if (tip && tip->text().trimmed() == ToQString(Prv->ToolTipText()).trimmed()) return;
    }
    LeavePreview();
}

void MainWindow::FocusFollowsMouse() {
    if (!Settings.ControlFocus) return;
    QWidget* active = QApplication::activeWindow();
    QWidget* under = WindowUnderPointer();
    // only within the window the user works in: never across to another window
    if (!active || !under || under->window() != active) return;
    // The list counts from 1. The first entry that is the widget under the pointer or contains it
    // settles the matter, even when it is disabled or already has the focus.
    for (int k = 1; k <= FormLook.FocusWindowCount && FormLook.FocusWindows.InBounds(k); ++k) {
        QWidget* w = FormLook.FocusWindows[k];
        if (!w || (w != under && !w->isAncestorOf(under))) continue;
        if (!w->hasFocus() && w->isEnabled()) w->setFocus(Qt::MouseFocusReason);
        return;
    }
}

void MainWindow::ShowFontSample() {
    int i = Fnt->currentIndex();
    // the entry the user browses in the open list
    if (Fnt->view() && Fnt->view()->isVisible() && Fnt->view()->currentIndex().isValid())
        i = Fnt->view()->currentIndex().row();
    // The sample is shown only for a face other than the committed one; choosing that face or
    // having no entry hides it.
    if (i != -1 && i != Main.CommittedFontIndex) {
        const QString face = Fnt->itemText(i);
        // The label is set up again when the face changes, not on each pass.
        if (cuFont->font().family() != face) {
            QFont f(face, 28);
            f.setItalic(Engine.FontItalic);
            f.setBold(Engine.FontBold);
            f.setUnderline(false);
            f.setStrikeOut(false);
            cuFont->setFont(f);
            const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            cuFont->setAlignment(align[ClampValue(static_cast<int>(Engine.TextAlignment), 0, 2)] | Qt::AlignTop);
            cuFont->setText(ToQString(ReplaceAll(App.LineBreak, App.LfChar, Main.CurrentCleanText)));
            // Measured after font and text are set, since both determine the size.
            cuFont->adjustSize();
            cuFont->move(TwipsToPx(105), TwipsToPx(480));
        }
        if (cuFont->isHidden()) cuFont->setVisible(true);
    } else if (!cuFont->isHidden()) {
        cuFont->setVisible(false);
    }
}

// Takes a fresh look at the pointer, the focus, the text boxes and the menus instead of relying on
// the handlers to report changes. Each step should therefore be cheap when nothing has changed.
void MainWindow::TenthTickWork() {
    // A step that fails is skipped; the work goes on with the next one.
    auto step = [](auto&& work) {
        try {
            work();
        } catch (...) {
        }
    };
    step([this] { PointerLeaveCheck(); });
    step([this] { FocusFollowsMouse(); });
    step([this] { ShowFontSample(); });
    step([this] {
        for (int i = 0; i < 3; ++i) {
            const bool current = i == Engine.TextAlignment;
            // Equality here means a mismatch: the box is hidden though it is the current one, or
            // showing though it is not.
            if (Tx[i]->isHidden() == current) Tx[i]->setVisible(current);
            SetEnabledIfChanged(Tx[i], current && !App.NeedleSimRunning);
        }
    });
    // The whole table is computed before its first row is applied, so the rows all describe the
    // same moment.
    step([this] { ApplyMenuState(CurrentMenuState()); });
    step([this] { ShowToggleStates(); });
}
