#include "ui/main/dialog_openers.h"

#include "engine/design_model.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/form_look.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/system_services.h"
#include "ui/dialogs/dialog_frame.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"

bool ShowAroundDesignState(MainWindow& window, const std::function<std::unique_ptr<PropertyDialog>(QWidget*)>& make) {
    // A request still waiting would be served into the dialog's sample records,
    // or after the restore with the text it was posted for: let it run first.
    WaitForRequests(nullptr);
    if (!SaveDesignState()) {
        Messages.MsgCustomText = Translate(0x7211, WithBackslash(App.TempFolder) + DesignStateName);
        ShowErrorMessage(99, &window);
        return false;
    }
    FormLook.FocusWindowCountSaved = FormLook.FocusWindowCount;
    {
        std::unique_ptr<PropertyDialog> dialog = make(&window);
        dialog->Form_Load();
        dialog->exec();
        dialog->Form_Unload();
    }
    FormLook.FocusWindowCount = FormLook.FocusWindowCountSaved;
    FormLook.FocusWindows.RedimPreserve(FormLook.FocusWindowCount);
    LoadDesignState();
    return true;
}

