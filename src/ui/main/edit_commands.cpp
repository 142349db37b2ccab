/*
 * Turns input on the main window's menus, buttons, swatches and preview into changes of the
 * records and settings in Engine. The free functions hold the editing rules; the MainWindow
 * handlers below them filter the input, play the click, mark the design modified and then call a
 * rule. Glyph record -1 is the border, and the records from 1 up are letters, whose LineNo is 1 or
 * more, or added objects, whose LineNo is negative. A selection rule changes Selected flags and
 * redraws the frames, while an edit of shape, place or colour also queues a regeneration.
 * ConnectEditCommands wires the controls to these handlers.
 */
#include "ui/main/edit_commands.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <cmath>
#include <optional>

#include "engine/design_model.h"
#include "platform/surface.h"
#include "render/object_frames.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/system_services.h"
#include "ui/main/main_state.h"
#include "ui/main/dialog_openers.h"
#include "ui/main/main_window.h"
#include "ui/main/menu_state.h"
#include "ui/main/text_box.h"
#include "ui/dialogs/add_obj_dialog.h"

EditCommandsState EditCommands;

namespace {

// The vowels of the rule "Select all vowels", Windows-1252: a a^ a" a` e e' e^ e` e" i i^ o o^ u u^ u" y.
const std::string Vowels = "a\xE2\xE4\xE0" "e\xE9\xEA\xE8\xEB" "i\xEE" "o\xF4" "u\xFB\xFC" "y";

// Indexed by the position in the Mvc list, so position 5 moves by 20. TakeAddObjResult relies on
// this order.
constexpr int MoveSteps[7] = {1, 2, 5, 10, 15, 20, 25};

// Lowest index a walk may start at: -1 when the array holds a border record, otherwise the array's
// own lower bound, so bounds of 0 to 5 give 0.
int FirstRecord() { return MaxOf(-1, Engine.Glyphs.Lower()); }
int LastRecord() { return Engine.Glyphs.Upper(); }

bool IsBlank(const GlyphRec& g) { return g.Character == ' '; }

// On is stored as -1, but the tests in this code compare with 0, so another nonzero value also
// counts as selected.
int16_t Flag(bool selected) { return selected ? int16_t(-1) : int16_t(0); }

// A selected record that the effects of the whole text apply to.
bool AnySelectedLetter() {
    // Starting at 1 leaves out the border and record 0; the LineNo test below leaves out added
    // objects.
    for (int i = MaxOf(1, FirstRecord()); i <= LastRecord(); ++i) {
        const GlyphRec& g = Engine.Glyphs[i];
        if (g.Selected != 0 && g.LineNo >= 0) return true;
    }
    return false;
}

// The sum is formed as int, so 32767 + 25 gives 32792 and is cut to 32767 instead of wrapping to a
// negative offset.
int16_t AddClamped16(int16_t value, int delta) {
    return static_cast<int16_t>(ClampValue(static_cast<int>(value) + delta, -32768, 32767));
}

// value - step or value + step in double precision, kept within the bounds and stored as single.
float Stepped(float value, double step, double lower, double upper) {
    const double v = static_cast<double>(value) + step;
    // Only the bound in the direction of the step is applied. A height of 20 stepped down by 0.025
    // becomes 19.975, although the upper bound is 15; stepped up, it falls to 15.
    return static_cast<float>(step < 0 ? MaxOf(v, lower) : MinOf(v, upper));
}

// The rules 4-12 as a walk over the letter records with the flag f and the line L.
void PatternRule(int index) {
    auto& glyphs = Engine.Glyphs;
    bool f = true;
    int L = 0;
    // Starting with the first letter's line keeps that letter from counting as a new line. Rules 7
    // and 9 flip the flag at a new line, so with L at 0 they would begin with the first line off.
    if ((index == 7 || index == 8 || index == 9) && glyphs.InBounds(1)) L = glyphs[1].LineNo;
    for (int i = MaxOf(1, FirstRecord()); i <= LastRecord(); ++i) {
        GlyphRec& g = glyphs[i];
        if (g.LineNo < 1) continue;  // added objects, record 0 and the border keep their state
        const bool blank = IsBlank(g);
        const bool newLine = g.LineNo != L;
        switch (index) {
            case 4:
                // Every other letter through the whole text. A blank takes the flag without using
                // it up: in "AB CD", A is on, B off, the blank on, C on and D off.
                g.Selected = Flag(f);
                if (!blank) f = !f;
                break;
            case 5:
                // Every other letter, starting afresh with each word and line: in "ABC DE", A, C
                // and D are on, B, E and the blank off.
                if (newLine) {
                    L = g.LineNo;
                    f = true;
                }
                g.Selected = Flag(f);
                f = blank ? true : !f;
                break;
            case 6:
                // A blank or the first record of a line is set on and the alternation goes on from
                // there: in "ABC DE", A, C, the blank and E are on, B and D off.
                if (blank || newLine) {
                    L = g.LineNo;
                    f = true;
                    g.Selected = Flag(true);
                } else {
                    f = !f;
                    g.Selected = Flag(f);
                }
                break;
            case 7:
                // Every other word, the count running on across lines. The flip comes before the
                // flag is stored, so a blank belongs to the word after it: in "AB CD EF", the
                // second blank goes on with EF.
                if (blank || newLine) {
                    L = g.LineNo;
                    f = !f;
                }
                g.Selected = Flag(f);
                break;
            case 8:
                // Every other word, but each line starts with its first word on, whatever the line
                // before ended with.
                if (newLine) {
                    L = g.LineNo;
                    f = true;
                    g.Selected = Flag(true);
                } else {
                    if (blank) f = !f;
                    g.Selected = Flag(f);
                }
                break;
            case 9:
                if (newLine) {
                    L = g.LineNo;
                    f = !f;
                }
                g.Selected = Flag(f);
                break;
            case 11:
                // The first letter of each word: the flag is on only at a line start and right
                // after a blank, so "AB CD" selects A and C.
                if (newLine) {
                    L = g.LineNo;
                    f = true;
                }
                g.Selected = Flag(f);
                f = blank;
                break;
            case 12:
                // The first word of each line. The flag drops after the blank is stored, so the
                // blank that ends the word is selected too.
                if (newLine) {
                    L = g.LineNo;
                    f = true;
                }
                g.Selected = Flag(f);
                if (blank) f = false;
                break;
            default:
                return;
        }
    }
}

}  // namespace

// A position outside the list, such as the -1 of a combo box with no current entry, moves by 1.
int MoveStep(int listIndex) { return listIndex >= 0 && listIndex < 7 ? MoveSteps[listIndex] : 1; }

// Unlike AnySelectedLetter, this also counts the border, record 0 and added objects.
bool AnySelected() {
    for (int i = FirstRecord(); i <= LastRecord(); ++i)
        if (Engine.Glyphs[i].Selected != 0) return true;
    return false;
}

// Moves Main.NextItemIndex one item on; ApplySelectionRule then selects that record. Index 0 is
// the starting state and never a result: from -1 the step is 2, which leads straight to record 1.
void ChooseNextItem() {
    const int N = LastRecord();
    int16_t& next = Main.NextItemIndex;
    if (next < N) {
        next = static_cast<int16_t>(next + (next == -1 ? 2 : 1));
        // a cleaned text never ends with a blank and added objects are never
        // blank, but a damaged record list must not walk past the end
        while (next < N && Engine.Glyphs.InBounds(next) && IsBlank(Engine.Glyphs[next])) ++next;
    } else {
        // Past the last record the walk returns to the border if it has parts, otherwise to record
        // 1. With three letters, no blanks and a border, the index runs 0, 1, 2, 3, -1, 1.
        next = (Engine.Glyphs.InBounds(-1) && Engine.Glyphs[-1].PartCount[0] != 0) ? int16_t(-1) : int16_t(1);
    }
}

// Main.NextWordPos holds the last index already dealt with, and the word after it is selected. For
// "AB CD", the first press selects records 1 and 2 and stores 3, the blank; the second selects 4
// and 5 and stores 0, so the third starts over.
void SelectNextWord() {
    auto& glyphs = Engine.Glyphs;
    const int N = LastRecord();
    int16_t& pos = Main.NextWordPos;
    bool f = true;
    int L = 0;
    for (int i = MaxOf(1, FirstRecord()); i <= N; ++i) {
        GlyphRec& g = glyphs[i];
        // A position at or beyond the last record, as can remain after the text got shorter, would
        // match nothing, so the walk starts from the beginning.
        if (pos >= N) pos = 0;
        if (i > pos && f) {
            // The first record after the position fixes the line, so that a line change can end
            // the word just as a blank does.
            if (L == 0) L = g.LineNo;
            if (g.LineNo < 0) {
                // the word ends at the first added object; the next press starts over
                g.Selected = 0;
                pos = 0;
                return;
            }
            if (g.LineNo != L) {
                g.Selected = 0;
                f = false;
                // No blank stands between two lines, so this record already begins the next word.
                // Storing i - 1 lets the next press start with it, whereas a blank is stepped over
                // by storing i.
                pos = static_cast<int16_t>(i - 1);
            } else if (IsBlank(g)) {
                g.Selected = 0;
                f = false;
                pos = static_cast<int16_t>(i);
            } else {
                g.Selected = -1;
                if (i == N) pos = 0;
            }
        } else {
            g.Selected = 0;
        }
    }
}

// The numbers are those of the m_Sel entries. Only flags and walk positions change here;
// m_Sel_Click takes the frames off before and draws them after.
void ApplySelectionRule(int index) {
    auto& glyphs = Engine.Glyphs;
    switch (index) {
        case 0:
        case 2:
        case 13:
            for (int i = MaxOf(1, FirstRecord()); i <= LastRecord(); ++i) {
                GlyphRec& g = glyphs[i];
                // Added objects keep their state, while blanks within the text are flagged like
                // letters by rules 0 and 2.
                if (g.LineNo < 1) continue;
                if (index == 0) g.Selected = -1;
                else if (index == 2) g.Selected = Flag(g.Selected == 0);
                else g.Selected = Flag(Vowels.find(g.Character) != std::string::npos && g.Character != 0);
            }
            break;
        case 1:
            // The loop starts at 1 and would miss the border.
            if (glyphs.InBounds(-1)) glyphs[-1].Selected = 0;
            for (int i = MaxOf(1, FirstRecord()); i <= LastRecord(); ++i) glyphs[i].Selected = 0;
            // Both walks restart, so the next F3 or F4 begins at the start of the text again.
            Main.NextWordPos = 0;
            Main.NextItemIndex = 0;
            break;
        case 4: case 5: case 6: case 7: case 8: case 9: case 11: case 12:
            PatternRule(index);
            break;
        case 14:
            SelectNextWord();
            break;
        case 15:
            ChooseNextItem();
            // Writes every record, so the earlier selection goes, the border's included.
            for (int i = FirstRecord(); i <= LastRecord(); ++i) glyphs[i].Selected = Flag(i == Main.NextItemIndex);
            break;
        default:
            break;
    }
}

void ResetSelectedProperties(int index) {
    bool letter = false;
    for (int i = FirstRecord(); i <= LastRecord(); ++i) {
        GlyphRec& g = Engine.Glyphs[i];
        if (g.Selected == 0) continue;
        if (i >= 1) letter = true;
        switch (index) {
            case 0: g.OffsetX = 0; g.OffsetY = 0; break;
            case 1: g.Rotation = 0; break;
            case 2: g.SizeStep = 0; break;
            case 3: g.Style = 0; break;
            default: break;
        }
    }
    // EffectWord stays as it is when only the border or record 0 was selected.
    if (letter) Engine.EffectWord = 0;
}

// The index is that of the Mv button. The step counts only for the eight moves, 0 to 7; rotation
// and size change by one per click.
void EditSelected(int index, int step) {
    // The eight neighbours row by row, without the centre: index 2 with a step of 10 adds 10 to
    // OffsetX and takes 10 from OffsetY.
    static constexpr int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    static constexpr int dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    // Maps the seven letter styles to the three border values: button 17, letter style 5, gives
    // the border 2.
    static constexpr int borderStyle[7] = {0, 0, 0, 1, 1, 2, 1};
    auto& glyphs = Engine.Glyphs;
    if (index >= 0 && index <= 7) {
        for (int i = FirstRecord(); i <= LastRecord(); ++i) {
            GlyphRec& g = glyphs[i];
            if (g.Selected == 0) continue;
            g.OffsetX = AddClamped16(g.OffsetX, dx[index] * step);
            g.OffsetY = AddClamped16(g.OffsetY, dy[index] * step);
        }
    } else if (index >= 8 && index <= 11) {
        // The border and record 0 are left out of rotation and sizing.
        for (int i = MaxOf(1, FirstRecord()); i <= LastRecord(); ++i) {
            GlyphRec& g = glyphs[i];
            if (g.Selected == 0) continue;
            // A value at its limit stays there: -90 to 90 for the rotation, -18 to 18 for the size
            // step.
            if (index == 8 && g.Rotation > -90) --g.Rotation;
            if (index == 9 && g.Rotation < 90) ++g.Rotation;
            if (index == 10 && g.SizeStep > -18) --g.SizeStep;
            if (index == 11 && g.SizeStep < 18) ++g.SizeStep;
        }
    } else if (index >= 12 && index <= 18) {
        for (int i = FirstRecord(); i <= LastRecord(); ++i) {
            GlyphRec& g = glyphs[i];
            if (g.Selected == 0) continue;
            // The border's style sits in the low four bits of Engine.BorderOptions, not in its
            // record: 0x21 with button 17 becomes 0x20 + 2 = 0x22.
            if (i == -1)
                Engine.BorderOptions = static_cast<int16_t>((Engine.BorderOptions & 0xF0) + borderStyle[index - 12]);
            else
                g.Style = static_cast<int16_t>(index - 12);
        }
    } else if (index == 20) {
        // A deletion moves the later records down: the same index is tested
        // again and the bound is read afresh each time.
        int i = MaxOf(1, FirstRecord());
        while (i <= LastRecord()) {
            const GlyphRec& g = glyphs[i];
            // Only added objects can be deleted here; a selected letter stays, since it belongs to
            // the text.
            if (g.Selected != 0 && g.LineNo < 0) {
                const int before = LastRecord();
                DeleteObject(-g.LineNo);
                // Without this check, an object that DeleteObject left in place would be tried
                // again forever.
                if (LastRecord() < before) continue;
            }
            ++i;
        }
    }
    // Moving, turning or sizing a letter clears the low 16 bits of EffectWord and keeps bits 16 to
    // 23: 0x020003 becomes 0x020000. ColourSelected clears the other part.
    if (index >= 0 && index <= 11 && AnySelectedLetter()) Engine.EffectWord &= 0xFF0000;
}

// Index 10, the next font, has no case here because Btn_Click handles it through the font list.
void AdjustDesign(int index) {
    switch (index) {
        case 0: Engine.LetterHeight = Stepped(Engine.LetterHeight, -0.025, 0.025, 15); break;
        case 1: Engine.LetterHeight = Stepped(Engine.LetterHeight, 0.025, 0.025, 15); break;
        case 2: Engine.LineSpacing = Stepped(Engine.LineSpacing, -0.05, 0.5, 2); break;
        case 3: Engine.LineSpacing = Stepped(Engine.LineSpacing, 0.05, 0.5, 2); break;
        case 4: Engine.LetterSpacing = static_cast<int16_t>(MaxOf(Engine.LetterSpacing - 1, -5)); break;
        case 5: Engine.LetterSpacing = static_cast<int16_t>(MinOf(Engine.LetterSpacing + 1, 20)); break;
        case 6: Engine.WidthFactor = Stepped(Engine.WidthFactor, -0.1, 0.5, 3); break;
        case 7: Engine.WidthFactor = Stepped(Engine.WidthFactor, 0.1, 0.5, 3); break;
        case 8: Engine.BorderSize = Stepped(Engine.BorderSize, -0.05, 1, 4); break;
        case 9: Engine.BorderSize = Stepped(Engine.BorderSize, 0.05, 1, 4); break;
        case 11: Engine.FontItalic = !Engine.FontItalic; break;
        case 12: Engine.FontBold = !Engine.FontBold; break;
        // Cycles through 0, 1, 2 and back to 0.
        case 13: Engine.TextAlignment = static_cast<int16_t>((Engine.TextAlignment + 1) % 3); break;
        default: break;
    }
}

void ColourSelected(int slot) {
    for (int i = FirstRecord(); i <= LastRecord(); ++i) {
        GlyphRec& g = Engine.Glyphs[i];
        if (g.Selected == 0) continue;
        // The border's colour is a setting of the design, not of its record.
        if (i == -1) Engine.BorderColour = static_cast<int16_t>(slot);
        else g.ColourSlot = static_cast<uint8_t>(slot);
    }
    // Keeps the low 16 bits, which belong to the shape edits in EditSelected, and clears the rest:
    // 0x020003 becomes 0x000003.
    if (AnySelectedLetter()) Engine.EffectWord &= 0xFFFF;
}

void StyleSelected(int style) {
    // The design's own style is set even when nothing is selected.
    Engine.StitchStyle = static_cast<int16_t>(style);
    for (int i = FirstRecord(); i <= LastRecord(); ++i) {
        GlyphRec& g = Engine.Glyphs[i];
        if (g.Selected == 0) continue;
        // Styles 1 to 8 follow on from the values EditSelected stores: 7 to 14 for a record after
        // its 0 to 6, and 3 to 10 for the border after its 0 to 2, which still fit the four bits
        // cleared here.
        if (i == -1) Engine.BorderOptions = static_cast<int16_t>((Engine.BorderOptions & ~0xF) | (style + 2));
        else g.Style = static_cast<int16_t>(style + 6);
    }
}

int32_t AddedObjectPosition(float letterHeight, int32_t origin) {
    // In the default rounding mode a half goes to the even neighbour: 0.5 * 5 = 2.5 gives 2.
    const double v = std::nearbyint(static_cast<double>(letterHeight) * origin);
    // NaN must be caught before the cast, and the clamp is done in double, because converting a
    // double outside the int range is undefined.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(ClampValue(v, -2147483648.0, 2147483647.0));
}

// ---- the window's handlers ------------------------------------------------------

namespace {

// The swatches' focus and the font list's typed characters.
class EditInputFilter : public QObject {
public:
    // The window is the parent and deletes the filter with itself.
    EditInputFilter(MainWindow* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (MainForm != window_) return false;  // the window is being taken down
        for (int i = 0; i < 7; ++i) {
            if (watched != window_->Col[i]->View()) continue;
            if (event->type() == QEvent::FocusIn) window_->Col_GotFocus(i);
            if (event->type() == QEvent::FocusOut) window_->Col_LostFocus(i);
            // The event still reaches the swatch; the filter only adds the focus frame.
            return false;
        }
        // The Edit menu's keys (Ctrl+A, Ctrl+D, Ctrl+R) select letters even while
        // a text box has the focus; the box would take them as its own text keys.
        if (event->type() == QEvent::ShortcutOverride && IsTextBox(watched)) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence pressed(key->keyCombination());
            for (const auto& [index, action] : window_->m_Sel) {
                if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
                    // An accepted ShortcutOverride would hand the key to the text box as ordinary
                    // input. Ignoring it and stopping it here lets the menu's shortcut fire
                    // instead.
                    event->ignore();
                    return true;
                }
            }
            return false;
        }
        // While the list is open its keys go to the popup view, so both objects are watched.
        if (event->type() == QEvent::KeyPress && (watched == window_->Fnt || watched == static_cast<QObject*>(window_->Fnt->view()))) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                int keyAscii = key->text().at(0).unicode();
                window_->Fnt_KeyPress(keyAscii);
                // The handler takes the code by reference and can swallow the key by setting it to
                // 0.
                if (keyAscii == 0) return true;
            }
        }
        return false;
    }

private:
    bool IsTextBox(QObject* o) const {
        for (QObject* t : window_->Tx)
            if (o == t) return true;
        return false;
    }
    MainWindow* window_;
};

void MarkBuilt(QObject* o) { o->setProperty("built", true); }

}  // namespace

// To be called once per window: a second call would connect the handlers again and one click would
// act twice.
void MainWindow::ConnectEditCommands() {
    // A signal installed beforehand is kept; the beep is only the default.
    if (!EditCommands.RefusalSignal) EditCommands.RefusalSignal = [] { QApplication::beep(); };
    for (auto& [index, action] : m_Sel) {
        if ((index >= 0 && index <= 15 && index != 3 && index != 10)) {
            MarkBuilt(action);
            action->setEnabled(true);
            const int i = index;
            // a shortcut can arrive before the state refresh has disabled the entry
            connect(action, &QAction::triggered, this, [this, i] {
                if (SelectionEntryEnabled(i)) m_Sel_Click(i);
            });
        }
    }
    // one selection step per press of F3 or F4, however long the key is held
    m_Sel[14]->setAutoRepeat(false);
    m_Sel[15]->setAutoRepeat(false);
    for (auto& [index, action] : m_Prp) {
        MarkBuilt(action);
        action->setEnabled(true);
        const int i = index;
        connect(action, &QAction::triggered, this, [this, i] { m_Prp_Click(i); });
    }
    for (auto& [index, action] : m_StStyle) {
        // Entry 99 is connected too, although its handler does no more than play the click.
        if (index != 98) {
            MarkBuilt(action);
            action->setEnabled(true);
            const int i = index;
            connect(action, &QAction::triggered, this, [this, i] { m_StStyle_Click(i); });
        }
    }
    for (int i = 0; i < 21; ++i) {
        MarkBuilt(Mv[i]);
        Mv[i]->setEnabled(true);
        connect(Mv[i], &QPushButton::clicked, this, [this, i] { Mv_Click(i); });
    }
    MarkBuilt(Mvc);
    Mvc->setEnabled(true);
    connect(Mvc, &QComboBox::currentIndexChanged, this, [this](int) { Mvc_Click(); });
    for (int i = 0; i < 14; ++i) {
        MarkBuilt(Btn[i]);
        Btn[i]->setEnabled(true);
        connect(Btn[i], &QPushButton::clicked, this, [this, i] { Btn_Click(i); });
    }
    // Italic and Wide are switches: they look pressed while on.
    for (int i : {11, 12}) Btn[i]->setCheckable(true);
    ShowToggleStates();
    auto* filter = new EditInputFilter(this);
    for (int i = 0; i < 7; ++i) {
        SurfaceView* view = Col[i]->View();
        MarkBuilt(view);
        Col[i]->SetEnabled(true);
        // Without a focus policy the swatch would get no focus events, and its frame would never
        // be drawn.
        view->setFocusPolicy(Qt::StrongFocus);
        view->installEventFilter(filter);
        connect(view, &SurfaceView::MouseDown, this,
                [this, i](int button, int shift, float x, float y) { Col_MouseDown(i, button, shift, x, y); });
    }
    for (QObject* t : Tx) t->installEventFilter(filter);
    Fnt->installEventFilter(filter);
    Fnt->view()->installEventFilter(filter);
    connect(Prv->View(), &SurfaceView::MouseDown, this,
            [this](int button, int shift, float x, float y) { Prv_MouseDown(button, shift, x, y); });
}

void MainWindow::m_Sel_Click(int index) {
    // The same set as in ConnectEditCommands: 3 and 10 are not rules.
    const bool rule = (index >= 0 && index <= 15 && index != 3 && index != 10);
    if (index >= 52 && index <= 55) {
        OpenStitchDialog(*this, index);
        return;
    }
    // 61 opens the add-object dialog; it comes with that dialog
    if (!rule) return;
    PlaySoundNo(1, false);
    App.Modified = true;
    // mode 0: the frames go off, the flags the rules read stay
    RefreshSelection(*Prv, 0);
    ApplySelectionRule(index);
    RefreshSelection(*Prv, 2);
}

void MainWindow::m_Prp_Click(int index) {
    if (index < 0 || index > 3) return;
    PlaySoundNo(1, false);
    ResetSelectedProperties(index);
    App.Modified = true;
    RequestRegenerate(true, 0);
}

void SignalRefusal() {
    if (EditCommands.RefusalSignal) EditCommands.RefusalSignal();
}

// True tells the caller to return before it changes anything; the refusal has then already been
// signalled.
bool MainWindow::RefuseEditInput() {
    // A generation running outside the queue (the slow redraw pumps input) reads
    // the records the buttons would change or delete.
    if (Engine.RequestCount == 0 && !Main.WaitStop && !Engine.Generating) return false;
    SignalRefusal();
    return true;
}

void MainWindow::Mv_Click(int index) {
    if (index < 0 || index > 20) return;
    if (RefuseEditInput()) return;
    PlaySoundNo(1, false);
    App.Modified = true;
    // Only opens the popup. The style chosen there arrives in m_StStyle_Click, which applies it
    // and regenerates.
    if (index == 19) {
        m_OtherStyles->popup(QCursor::pos());
        return;
    }
    EditSelected(index, MoveStep(Mvc->currentIndex()));
    RequestRegenerate(true, 0);
}

void MainWindow::Mvc_Click() {
    // The list also reports changes made by code, and those must not click.
    if (!App.SettingByCode) PlaySoundNo(1, false);
}

void MainWindow::ShowToggleStates() {
    // The button's own toggle on a click is only a proposal: the state shown is the design's.
    if (Btn[11]->isChecked() != Engine.FontItalic) Btn[11]->setChecked(Engine.FontItalic);
    // setChecked does not emit clicked, so putting the state back does not run Btn_Click again.
    if (Btn[12]->isChecked() != Engine.FontBold) Btn[12]->setChecked(Engine.FontBold);
}

void MainWindow::Btn_Click(int index) {
    if (index < 0 || index > 13) return;
    // The destructor runs on every return below. A checkable button has already toggled itself
    // when the click arrives, so a refused click must be undone on the button too.
    struct ShowStates {
        MainWindow* w;
        ~ShowStates() { w->ShowToggleStates(); }
    } show{this};
    if (RefuseEditInput()) return;
    if (index != 10) PlaySoundNo(1, false);
    App.Modified = true;
    if (index == 10) {
        // the list's own click handler plays the sound and regenerates
        const int count = Fnt->count();
        // Wraps from the last font to the first, and from no choice (-1) to the first. The count
        // test avoids a division by zero.
        if (count > 0) Fnt->setCurrentIndex((Fnt->currentIndex() + 1) % count);
        return;
    }
    AdjustDesign(index);
    RequestRegenerate(true, 0);
}

void MainWindow::Col_MouseDown(int index, int, int, float, float) {
    if (index < 0 || index > 6) return;
    PlaySoundNo(1, false);
    App.Modified = true;
    // Swatches 0 to 6 stand for colour slots 1 to 7.
    ColourSelected(index + 1);
    RequestRegenerate(true, 0);
}

void MainWindow::Col_GotFocus(int index) {
    FormLook.FocusFramePicture = imEdit;
    DrawFocusFrame(Col[index]->View());
}

void MainWindow::Col_LostFocus(int index) {
    FormLook.FocusFramePicture = imEdit;
    EraseFocusFrame(Col[index]->View());
}

void MainWindow::m_StStyle_Click(int index) {
    PlaySoundNo(1, false);
    if (index < 1 || index > 8) return;  // 99 only closes the popup
    App.Modified = true;
    StyleSelected(index);
    RequestRegenerate(true, 0);
}

// The list's own type-ahead chooses a font by its first letters.
void MainWindow::Fnt_KeyPress(int&) {}

void MainWindow::Form_KeyDown(int keyCode, int) {
    // 114 and 115 are the key codes of F3 and F4, for the next word and the next item.
    const int index = keyCode == 114 ? 14 : keyCode == 115 ? 15 : -1;
    if (index >= 0 && SelectionEntryEnabled(index)) m_Sel_Click(index);
}

bool MainWindow::SelectionEntryEnabled(int index) const {
    const auto it = m_Sel.find(index);
    if (it == m_Sel.end() || !it->second->isEnabled()) return false;
    // The state as it is now, not as the last refresh left the menu: a slow
    // redraw may have started since.
    const std::optional<bool> enabled = CurrentMenuState().Value("m_Sel", index, StateProperty::Enabled);
    // An entry for which the menu state gives no value counts as enabled.
    return !enabled || *enabled;
}

void MainWindow::Prv_MouseDown(int button, int, float x, float y) {
    if (Main.WaitOn || Main.WaitStop || App.NeedleSimRunning) {
        // Other mouse buttons do nothing here, so they are not answered with a refusal either.
        if (button == 1 || button == 2) SignalRefusal();
        return;
    }
    if (button == 1) {
        HitTestObject(*Prv, x, y, true);
        UpdateSelectionGuide(*Prv);
        Prv->Refresh();
        // Read after the hit test: a press on empty ground leaves the design unmodified and
        // silent.
        if (Engine.HoverObject != 0) {
            PlaySoundNo(1, false);
            App.Modified = true;
        }
    } else if (button == 2) {
        // The right button clears the selection through rule 1. The test keeps a press with
        // nothing selected from marking the design as modified.
        if (AnySelected()) m_Sel_Click(1);
    }
}

int MainWindow::TakeAddObjResult() {
    const int16_t result = AddObjResults.AddObjResult;
    const std::string& pick = AddObjResults.AddObjPick;
    // -1, -2 or an empty pick adds no object; the result goes back to the caller.
    if (result == -1 || result == -2 || pick.empty()) {
        // the caller adds or removes the font and opens the dialog again
        RequestRegenerate(true, 0);
        return result;
    }
    // The origin is scaled by the letter height: an origin of 100 at a height of 1.5 gives 150.
    const int32_t x = AddedObjectPosition(Engine.LetterHeight, AddObjResults.AddObjOrigin[0]);
    const int32_t y = AddedObjectPosition(Engine.LetterHeight, AddObjResults.AddObjOrigin[1]);
    // The pick holds two parts in one string: its first character, and the rest as the second
    // argument.
    AddObject(pick.substr(0, 1), pick.substr(1), -1, x, y);
    App.Modified = true;
    // A chosen step below 20 is raised to 20; a larger one is kept.
    if (Mvc->currentIndex() < 5) {
        // the list's click handler stays silent for this change
        SystemServices.SkipNextSound = true;
        Mvc->setCurrentIndex(5);
    }
    RequestRegenerate(true, 0);
    RequestRegenerate(true, 0);
    return result;
}
