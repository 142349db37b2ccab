#pragma once
// The Edit menu's entries that open the property dialogs. A dialog's samples
// are generated into the design itself, so the design is saved to the
// design-state file before the dialog opens and read back after it closes;
// the stitch and border values the dialog changed are not in that file and
// apply to the design regenerated afterwards.
#include <functional>
#include <memory>

class MainWindow;
class PropertyDialog;
class QWidget;

// Steps shared by every dialog that draws samples: lets the waiting requests
// run, saves the design state, loads the dialog that make() creates, shows it
// modally, unloads it and restores the state with the focus-follow list as it
// was. False, with no dialog shown and a notice given, when the state cannot
// be saved. The caller plays the click sound before and regenerates after.
bool ShowAroundDesignState(MainWindow& window, const std::function<std::unique_ptr<PropertyDialog>(QWidget*)>& make);

// m_Sel 52 border, 53 satin, 54 blanket, 55 candlewick.
void OpenStitchDialog(MainWindow& window, int index);

// Gives m_Sel 52-55 their handler (m_Sel_Click, which opens the dialog).
void ConnectDialogOpeners(MainWindow& window);
