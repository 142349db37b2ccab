// The window connects the commands that live in their own files: the
// property dialogs, the object dialogs and the thumbnail choice of the file
// commands. The command files include the window, never the other way round.
#include <QAction>

#include "ui/main/dialog_openers.h"
#include "ui/main/file_commands.h"
#include "ui/main/main_window.h"
#include "ui/main/object_dialogs.h"

void MainWindow::ConnectCommands() {
    ConnectDialogOpeners(*this);
    ConnectObjectDialogs(*this);
    for (int i = 0; i <= 5; ++i) connect(m_EmbCr[i], &QAction::triggered, this, [i] { m_EmbCr_Click(i); });
}
