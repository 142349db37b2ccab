#include "ui/main/dialog_openers.h"

#include <QAction>

#include "engine/design_model.h"
#include "engine/project_file.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/system_services.h"
#include "ui/dialogs/border_dialog.h"
#include "ui/dialogs/candle_dialog.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/dialogs/satin_dialogs.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"

namespace {

// What the design's stitches were made with that the design-state file does
// not hold. The dialog's samples change it; put back with the state, the
// design after the dialog is whole even when the regeneration that follows
// is refused (a change past the stitch ceiling keeps the design before it).
struct MadeWith {
    int32_t StitchCount, JumpCount;
    BoundedArray<int16_t> ColourSequence, GlyphOrder;
    int16_t ColourSlotCount, CurrentEntry;
    float GeneratedHeight, MeasuredWidth, MeasuredHeight;
    RangePoint ObjectRanges[2];

    static MadeWith Take() {
        const EngineState& e = Engine;
        return MadeWith{e.StitchCount,     e.JumpCount,       e.ColourSequence,  e.GlyphOrder,
                        e.ColourSlotCount, e.CurrentEntry,    e.GeneratedHeight, e.MeasuredWidth,
                        e.MeasuredHeight,  {e.ObjectRanges[0], e.ObjectRanges[1]}};
    }
    void PutBack() const {
        EngineState& e = Engine;
        e.StitchCount = StitchCount;
        e.JumpCount = JumpCount;
        e.ColourSequence = ColourSequence;
        e.GlyphOrder = GlyphOrder;
        e.ColourSlotCount = ColourSlotCount;
        e.CurrentEntry = CurrentEntry;
        e.GeneratedHeight = GeneratedHeight;
        e.MeasuredWidth = MeasuredWidth;
        e.MeasuredHeight = MeasuredHeight;
        e.ObjectRanges[0] = ObjectRanges[0];
        e.ObjectRanges[1] = ObjectRanges[1];
    }
};

}  // namespace

bool ShowAroundDesignState(MainWindow& window, const std::function<std::unique_ptr<PropertyDialog>(QWidget*)>& make) {
    // A request still waiting would be served into the dialog's sample records,
    // or after the restore with the text it was posted for: let it run first.
    WaitForRequests(nullptr);
    if (!SaveDesignState()) {
        Messages.MsgCustomText = Translate(0x7211, PathForMessage(WithBackslash(App.TempFolder) + DesignStateName));
        ShowErrorMessage(99, &window);
        return false;
    }
    const MadeWith made = MadeWith::Take();
    FormLook.FocusWindowCountSaved = FormLook.FocusWindowCount;
    {
        std::unique_ptr<PropertyDialog> dialog = make(&window);
        dialog->Form_Load();
        dialog->exec();
        dialog->Form_Unload();
    }
    FormLook.FocusWindowCount = FormLook.FocusWindowCountSaved;
    FormLook.FocusWindows.RedimPreserve(FormLook.FocusWindowCount);
    if (LoadDesignState()) made.PutBack();
    return true;
}


void OpenStitchDialog(MainWindow& window, int index) {
    if (index < 52 || index > 55) return;
    PlaySoundNo(1, false);
    if (index == 52 && Engine.Glyphs.InBounds(-1)) Engine.Glyphs[-1].Selected = 0;
    const bool shown = ShowAroundDesignState(window, [index](QWidget* parent) -> std::unique_ptr<PropertyDialog> {
        switch (index) {
            case 52: return std::make_unique<BorderDialog>(parent);
            case 53: return std::make_unique<SatinDialog>(parent);
            case 54: return std::make_unique<BlanketDialog>(parent);
            default: return std::make_unique<CandleDialog>(parent);
        }
    });
    if (!shown) return;
    if (index == 52) Main.NextItemIndex = 0;
    window.RequestRegenerate(true, 0);
}

void ConnectDialogOpeners(MainWindow& window) {
    for (int i : {52, 53, 54, 55}) {
        QAction* a = window.m_Sel[i];
        a->setProperty("built", true);
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, &window, [&window, i] { window.m_Sel_Click(i); });
    }
}
