/*
 * Opens the pattern properties and the add-object dialog over the main window and connects both to
 * their menu actions. The properties dialog runs once, between saving and restoring the focus
 * list; the add-object dialog runs in a loop, because its result may ask for a font change before
 * it is shown again.
 */
#include "ui/main/object_dialogs.h"

#include <QAction>

#include "render/object_frames.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/system_services.h"
#include "ui/dialogs/add_obj_dialog.h"
#include "ui/dialogs/prop_dialog.h"
#include "ui/main/dialog_openers.h"
#include "ui/main/main_window.h"
#include "ui/main/user_fonts.h"

void OpenPatternProperties(MainWindow& window) {
    PlaySoundNo(1, false);
    RefreshSelection(*window.Prv, 1);
    FormLook.FocusWindowCountSaved = FormLook.FocusWindowCount;
    {
        // The inner block destroys the dialog before the focus list is cut back to its saved
        // length. FocusFollowsMouse reads widget pointers from that list, so none added for the
        // dialog may stay behind.
        PropDialog dialog(&window, window.Prv, window.imFont);
        dialog.Form_Load();
        dialog.exec();
        dialog.Form_Unload();
    }
    FormLook.FocusWindowCount = FormLook.FocusWindowCountSaved;
    FormLook.FocusWindows.RedimPreserve(FormLook.FocusWindowCount);
    window.RequestRegenerate(true, 0);
}

void OpenAddObjectDialog(MainWindow& window) {
    // The font commands open the dialog again, silently, with the lists up to date.
    for (;;) {
        PlaySoundNo(1, false);
        QWidget* fontPanel = window.imFont;
        const bool shown = ShowAroundDesignState(window, [fontPanel](QWidget* parent) -> std::unique_ptr<PropertyDialog> {
            return std::make_unique<AddObjDialog>(parent, fontPanel);
        });
        if (!shown) return;
        // -1 adds a font and -2 removes one, then the loop repeats; another result ends it.
        const int result = window.TakeAddObjResult();
        if (result == -1) {
            AddUserFont(window);
        } else if (result == -2) {
            RemoveUserFont(window);
        } else {
            return;
        }
        SystemServices.SkipNextSound = true;
    }
}

void ConnectObjectDialogs(MainWindow& window) {
    QAction* properties = window.m_Fil[81];
    properties->setProperty("built", true);
    properties->setEnabled(true);
    // The window is also the connection's context object, so the handler goes when the window
    // does.
    QObject::connect(properties, &QAction::triggered, &window, [&window] { window.m_Fil_Click(81); });
    QAction* add = window.m_Sel[61];
    add->setProperty("built", true);
    add->setEnabled(true);
    QObject::connect(add, &QAction::triggered, &window, [&window] { OpenAddObjectDialog(window); });
}
