// The Help menu: the help pages in the desktop's browser, the update check
// with its download overlay, the product's web site and the About box.
#include <QCoreApplication>
#include <QWidget>
#include <cstdio>

#include "platform/internet.h"
#include "platform/ansi_text.h"
#include "platform/pointer_platform.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/system_services.h"
#include "services/update_check.h"
#include "ui/main/file_commands.h"
#include "ui/main/main_window.h"

namespace {

bool UpdateRunning = false;  // the update command is on the stack (download or digest)

void ShowOwnNotice(MainWindow& window, const std::string& text) {
    Messages.MsgCustomText = text;
    ShowErrorMessage(99, &window);
}

}  // namespace

void MainWindow::m_Hlp_Click(int index) {
    switch (index) {
        case 0: {
            PlaySoundNo(1, false);
            const std::string help = HelpFilePath();
            if (help.empty() || !OpenWithDesktop(help, true)) ShowOwnNotice(*this, Translate(0x7348));
            break;
        }
        case 2:
            UpdateCommand();
            break;
        case 3:
            PlaySoundNo(1, false);
            // The site is always asked for over https.
            OpenInBrowser("https://" + HttpPrefix(MakerWebAddress, false));
            break;
        case 5:
            PlaySoundNo(1, false);
            ShowErrorMessage(1, this);
            if (Messages.MsgResult == -3)
                m_Hlp_Click(2);
            else if (Messages.MsgResult == -2)
                m_Hlp_Click(0);
            break;
        default:
            break;  // the separators
    }
}

void MainWindow::UpdateCommand() {
    // One update at a time: a second start during the download would fetch over the first.
    if (UpdateRunning) return;
    const bool silent = Main.SilentUpdateCheck;
    bool leave = false;
    {
        CommandScope command;
        UpdateRunning = true;
        struct Done {
            ~Done() { UpdateRunning = false; }
        } done;

        if (!silent) PlaySoundNo(1, false);
        if (!CheckForUpdates()) {
            // A close during the check stopped it: the window closes, with no word of the check.
            if (Main.CloseDeferred) return;
            // Only a catalogue read whole can say that nothing newer exists.
            if (!silent && Update.CatalogueRead) ShowErrorMessage(-96, this);
            else if (!silent) ShowOwnNotice(*this, Translate(0x734A));
            return;
        }
        if (ShowInfoMessage(0, this) != -1) return;

        // The design may be saved first; the program stays with its changes when the update does not go on.
        const bool wasModified = App.Modified;
        Messages.MsgResult = 0;
        if (!SaveChangesPrompt(*this, -1)) return;
        const bool saved = Messages.MsgResult == -1;
        auto stay = [&] {
            imUpd->setVisible(false);
            if (wasModified && !saved) App.Modified = true;
        };

        const int w = static_cast<int16_t>(Client->width() * App.TwipsPerPixelX);
        const int h = static_cast<int16_t>(Client->height() * App.TwipsPerPixelY);
        PlaceTw(imUpd, 0, 0, w, h);
        imUpd->setVisible(true);
        // The overlay's label is the progress line of the download and the digest.
        if (Update.DownloadLabel) Update.DownloadLabel(Translate(0x7344, Update.UpdateVersionText, "0", "0"));
        imUpd->raise();
        imUpd->setFocus();
        PointAtControl(imUpd, -1, -1);

        std::string base = Update.UpdateBaseUrl;
        if (!base.empty() && base.back() != '/') base += '/';
        const std::string local = WithBackslash(App.TempFolder) + Update.UpdateSetupName;
        if (!DownloadFile(base + Update.UpdateSetupName, local, true, MaxSetupBytes, Update.SetupDeadlineMs)) {
            stay();
            if (!Main.CloseDeferred) ShowErrorMessage(-97, this);
            return;
        }

        SetBusyPointer(true);
        // A setup without a digest in the catalogue is never handed on.
        bool passed = false;
        if (!Update.UpdateSetupDigest.empty()) {
            if (Update.DigestLabel) Update.DigestLabel(Translate(0x7345, "0"));
            passed = FileDigest(local) == Update.UpdateSetupDigest;
        }
        SetBusyPointer(false);
        if (!passed) {
            // A file that is not the setup the catalogue names is no use to anyone.
            std::remove(local.c_str());
            stay();
            ShowErrorMessage(-35, this);
            return;
        }

        // A Windows setup cannot run here: its folder is shown, so the user
        // can take it where it can run. The file stays there after the exit.
        const std::string folder = FileNamePart(2, local);
        Update.HandedOverFile = local;
        if (!OpenWithDesktop(folder, true)) {
            // The message sends the user to the folder: the file stays there.
            stay();
            ShowOwnNotice(*this, Translate(0x7347, QuoteText(Update.UpdateSetupName, true), PathForMessage(folder)));
            return;
        }
        leave = true;
    }
    if (!leave) return;
    App.MainReady = false;
    m_Fil_Click(99);
}
