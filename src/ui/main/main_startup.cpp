// Start-up and shutdown of the main window: load, the first activation with
// its start-up action, the close guard, Exit, New and unload.
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <memory>

#include "engine/design_model.h"
#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "engine/project_file.h"
#include "engine/thread_palette.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "platform/desktop_platform.h"
#include "platform/event_pump.h"
#include "platform/font_list.h"
#include "platform/internet.h"
#include "platform/qt_text.h"
#include "platform/safe_save.h"
#include "platform/surface.h"
#include "platform/ansi_text.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/sorted_list.h"
#include "services/system_services.h"
#include "services/update_check.h"
#include "platform/single_instance.h"
#include "platform/window_services.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "ui/main/file_commands.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_window.h"
#include "ui/main/menu_state.h"
#include "ui/main/object_dialogs.h"
#include "ui/main/pointer_feedback.h"
#include "ui/main/settings_menus.h"
#include "ui/main/text_box.h"

namespace {

std::unique_ptr<SingleInstance> RunningCopy;



std::string WelcomeText() { return ReplaceAll(App.LfChar, App.LineBreak, Translate(0x0FFE)); }

// The face the font configuration puts in place of "Arial" (Liberation Sans on
// a usual Linux desktop), so a fresh start always has a lettering font.
int ArialStandInIndex(const QComboBox* list) {
    const QString face = QFontInfo(QFont(QStringLiteral("Arial"))).family();
    return list->findText(face, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

int FindFace(const QComboBox* list, const std::string& face) {
    return list->findText(ToQString(face), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Only the box of the design's alignment shows.
void ShowAlignedTextBox(MainWindow& window) {
    Engine.TextAlignment = static_cast<int16_t>(ClampValue(static_cast<int>(Engine.TextAlignment), 0, 2));
    for (int i = 0; i < 3; ++i) window.Tx[i]->setVisible(i == Engine.TextAlignment);
}

}  // namespace

bool MainWindow::Form_Load(const StartOptions& options) {
    // 1. a second copy ends before any window shows. Without a private folder
    // the lock has no safe place: the start ends below, once it can say why.
    const std::string privateFolder = SingleInstance::DefaultFolder();
    const bool noPrivateFolder = privateFolder.empty();
    if (!noPrivateFolder) {
        RunningCopy = std::make_unique<SingleInstance>(options.LockFolder.empty() ? privateFolder : options.LockFolder);
        if (!RunningCopy->IsFirst()) {
            RunningCopy.reset();
            return false;
        }
    }
    WindowServices.MainWindow = this;  // the settings file asks it for the placement
    SubclassWindow(this, MinWindowWidth, MinWindowHeight);
    setWindowTitle(UntitledMarker);
    FadeInStep(this, 90);
    // The fixed characters and the screen factors are constants of App.
    // The scratch list is the language table's own (XferList).
    // The download and the digest show their progress on the update overlay's label.
    Update.DownloadLabel = Update.DigestLabel = [this](const std::string& text) {
        lbUpd->setText(ToQString(text));
        lbUpd->adjustSize();
        lbUpd->move((imUpd->width() - lbUpd->width()) / 2, (imUpd->height() - lbUpd->height()) / 2);
        lbUpd->repaint();
    };
    Update.DownloadTextCode = 0x7344;
    Update.DigestTextCode = 0x7345;
    // The file writers report their progress through the message services.
    Export.ProgressTickHook = [](int16_t stage, const std::string& text) { RecordProgressTick(stage, text); };

    // The folders.
    App.AppFolder = options.AppFolder.empty() ? PathFromQString(QCoreApplication::applicationDirPath())
                                              : options.AppFolder;
    if (App.AppFolder.size() > 1 && App.AppFolder.back() == '/') App.AppFolder.pop_back();
    const bool portable = FileExists(WithBackslash(App.AppFolder) + "OrvantelleLet.$$$");
    // A fresh account may not have its data folder yet; without it nothing of
    // the program's own (settings, user fonts) could be kept, and its short
    // form would be empty.
    std::string userData = SpecialFolder(26, false);
    if (!portable && !userData.empty()) QDir().mkpath(PathToQString(userData));
    userData = SpecialFolder(26, true);
    App.DataFolder = portable ? App.AppFolder : WithBackslash(userData) + "OrvantelleLet";
    App.SettingsFile = WithBackslash(App.DataFolder) + "OrvantelleLet.cfg";
    App.DocumentsFolder = WithBackslash(SpecialFolder(5, false)) + "Orvantelle Dezozudud";
    App.FlossFolder = WithBackslash(App.AppFolder) + "Floss";
    App.FontsFolder = WithBackslash(App.AppFolder) + "Fonts";
    App.HelpFolder = WithBackslash(App.AppFolder) + "Help";
    App.LanguagesFolder = WithBackslash(App.AppFolder) + "Languages";
    App.ShapesFolder = WithBackslash(App.AppFolder) + "Shapes";
    App.SoundsFolder = WithBackslash(App.AppFolder) + "Sounds";
    App.UserFontsFolder = WithBackslash(App.DataFolder) + "UserFonts";
    App.TempFolder = noPrivateFolder ? std::string() : WithBackslash(SpecialFolder(-1, true)) + "OrvantelleLet";
    for (const std::string* f : {&App.AppFolder, &App.DataFolder, &App.FlossFolder, &App.FontsFolder,
                                 &App.UserFontsFolder, &App.HelpFolder, &App.LanguagesFolder, &App.ShapesFolder,
                                 &App.SoundsFolder, &App.TempFolder})
        if (!f->empty()) MakeFolder(*f);
    // Saves note their temporaries in the private folder while they exist;
    // those a killed run left beside its files go now.
    if (!App.TempFolder.empty()) {
        SetSaveJournal(WithBackslash(App.TempFolder) + "SaveSet.log");
        RemoveLeftTemporaries();
    }

    App.SettingByCode = true;
    Settings.ControlFocus = true;

    // The designed size and the default placement, centred on the work area.
    Settings.DesignWidth = width() * App.TwipsPerPixelX;
    Settings.DesignHeight = height() * App.TwipsPerPixelY;
    int32_t work[4];
    GetWorkAreaTwips(work);
    CentredPlacement(work, Settings.DesignWidth, Settings.DesignHeight, Settings.WindowLeft, Settings.WindowTop);
    Settings.WindowWidth = Settings.DesignWidth;
    Settings.WindowHeight = Settings.DesignHeight;

    // The defaults that the settings file may override.
    Settings.ShowJumps = true;
    Engine.TextAlignment = 1;
    Settings.PauseAtColour = true;
    Engine.BorderSize = 1.15f;
    Engine.BorderOptions = 0;
    Settings.ShowNeedle = true;
    Settings.ShowBoundingBox = false;
    Settings.AxesShown = false;
    Engine.SatinDensity = 1;
    Engine.LetterHeight = 0.8f;
    Engine.LineSpacing = 1.0f;
    Settings.ApplicationMethod = 1;
    Settings.ZoomIndex = 2;
    Settings.RulersMode = -1;  // still -1 after reading: the first run
    Settings.SimDelay = 75;
    Settings.LanguageName = "English";
    FormLook.ThemeColour2 = 0xFFC0C0;
    FormLook.ThemeColour1 = 0x404000;
    Settings.SoundsOn = true;
    Settings.MagGlassFlags = 6;
    Settings.ExportFolder = App.DocumentsFolder;
    Settings.ExportFormat = ExportFormatTable().front().Index;  // the export dialog's first format
    Settings.ProjectFolder = App.DocumentsFolder;
    Settings.FontFolder = App.DocumentsFolder;

    ReadSettings();
    LoadLanguage();
    if (noPrivateFolder) {
        // Ending without a word would look like a second copy's quiet end.
        const std::string base = TemporaryBaseFolder();
        Messages.MsgCustomText = Translate(0x7238, PathForMessage(base.empty() ? std::string("/tmp") : base));
        ShowErrorMessage(99, this);
        StartFailed = true;
        return false;
    }
    // The woven tile ships in the program folder; the texture option tiles it over the preview.
    LoadTexturePicture(*Texture, WithBackslash(App.AppFolder) + "Textures/Fabric.bmp");
    if (Settings.BackTexture) Engine.TextureControl = Texture;
    Engine.ZoomFactor = ZoomTable[ClampValue(static_cast<int>(Settings.ZoomIndex), 0, 8)];
    if (Settings.RulersMode == -1) {
        Settings.RulersMode = 1;
        // each language names its usual unit; anything else than 0-2 is kept in range
        Settings.DisplayUnits = static_cast<int16_t>(ClampValue(std::atoi(Translate(0x0FFD).c_str()), 0, 2));
    }
    Engine.Glyphs.Redim(-1, 0);
    Engine.AddedObjects.Redim(0, 0);
    Spd->setValue(Settings.SimDelay);

    // The language menu: one entry per language file.
    FillLanguageList(XferList, "");
    Main.LanguageCount = static_cast<int16_t>(XferList.ListCount());
    for (int i = 0; i < XferList.ListCount(); ++i) {
        if (!m_Lang.count(i)) m_Lang[i] = m_LangMenu->addAction(QString());
        MarkBuilt(m_Lang[i]);
        const QString name = ToQString(XferList.List(i));
        m_Lang[i]->setText(name);
        m_Lang[i]->setCheckable(true);
        if (LanguageGroup) LanguageGroup->addAction(m_Lang[i]);
        m_Lang[i]->setChecked(FromQString(name) == Settings.LanguageName);
    }
    XferList.Clear();

    // Placement.
    move(TwipsToPx(Settings.WindowLeft), TwipsToPx(Settings.WindowTop));
    resize(TwipsToPx(Settings.WindowWidth), TwipsToPx(Settings.WindowHeight));
    if (Settings.Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        PumpMessages();
    }

    // A project named on the command line (quotes removed): opened at the first activation.
    const std::string commandLine = ReplaceAll(App.QuoteChar, "", options.CommandLine);
    if (!commandLine.empty() && FileNamePart(1, commandLine).find('.') != std::string::npos &&
        UpperText(FileNamePart(8, commandLine)) == "OVN") {
        Main.StartCode = 16;
        // A name relative to the folder the program was started in means the
        // same file after the next start from anywhere.
        Settings.ProjectFile = PathFromQString(QDir::current().absoluteFilePath(PathToQString(commandLine)));
        // Only the name the export dialog proposes: without a folder and an
        // extension it is never written to (Save motif asks first).
        Settings.ExportFile = FileNamePart(1 + 4, commandLine);
    }

    InitThreadPalette();
    // The magnifier's halftone stretch is the drawing surface's own scaling.
    if (Engine.DesignText.empty()) Engine.DesignText = WelcomeText();
    for (TextBox* t : Tx) t->SetText(Engine.DesignText);
    for (int i = 0; i < 3; ++i) Tx[i]->setVisible(i == Engine.TextAlignment);

    // Fonts: what an earlier run left registered goes, then the lettering fonts
    // are registered and the object fonts listed.
    PrivateFont(0, "");
    ReadContentList(false, "*", false, false);
    ReadContentList(false, "*", false, true);
    ReadContentList(true, "F", false, false);
    ReadContentList(true, "O", true, false);
    ReadContentList(true, "O", true, true);

    Fnt->clear();
    Fnt->addItems(LetteringFamilies());
    int pick = Fnt->findText(QStringLiteral("Adorable"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (pick < 0) pick = Fnt->findText(QStringLiteral("Arial"), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (pick < 0) pick = ArialStandInIndex(Fnt);
    Fnt->setCurrentIndex(pick);  // sets FontName through the list's click handler

    Mvc->setCurrentIndex(0);
    Main.CommittedFontIndex = -1;
    App.SettingByCode = false;
    Tim->start();
    return true;
}

void MainWindow::SelectDesignFont() {
    int i = FindFace(Fnt, Engine.FontName);
    if (i < 0) {
        Engine.FontName = "Arial";
        i = FindFace(Fnt, Engine.FontName);
        if (i < 0) {
            i = ArialStandInIndex(Fnt);
            if (i >= 0) Engine.FontName = FromQString(Fnt->itemText(i));
        }
    }
    if (i < 0) return;
    Main.CommittedFontIndex = static_cast<int16_t>(i);
    // Choosing the design's own font is no change of the design.
    const bool wasByCode = App.SettingByCode;
    App.SettingByCode = true;
    Fnt->setCurrentIndex(i);
    App.SettingByCode = wasByCode;
}

void MainWindow::Form_Activate() {
    if (App.SkipActivate) {
        App.SkipActivate = false;
        return;
    }
    if (Main.Activated) return;  // the start-up action runs once
    Main.Activated = true;
    CommandScope command;
    ApplyLook(0);

    const int code = (Settings.StartupMode + Main.StartCode) & 31;
    TextBox* box = Tx[ClampValue(static_cast<int>(Engine.TextAlignment), 0, 2)];
    if (code == 0) {
        Settings.ExportFile = Settings.ProjectFile = UntitledMarker;
        SelectDesignFont();
        box->SetText(WelcomeText());
        RequestRegenerate(false, 0);
    } else if (code == 1) {
        Settings.ExportFile.clear();
        Settings.ProjectFile.clear();
        SelectDesignFont();
        box->SetText("");
        RequestRegenerate(false, 0);
    } else if (code == 2 || code == 16 || code == 17 || code == 18) {
        if (Settings.ProjectFile.empty()) {
            Settings.ExportFile = Settings.ProjectFile = UntitledMarker;
            SelectDesignFont();
            RequestRegenerate(false, 0);
        } else {
            const std::string backup = WithBackslash(App.TempFolder) + "Backup.ovn";
            (void)SaveProject(backup);  // without a backup a failed load keeps what it can
            App.SettingByCode = true;
            if (LoadProject(Settings.ProjectFile) == 3) {
                // The settings keep a project as its folder and its name: a
                // project named on the command line is found again at the next
                // start, as one chosen in the dialog is.
                Settings.ProjectFolder = FileNamePart(2, Settings.ProjectFile);
                SelectDesignFont();
                // Every box: the project may be aligned otherwise than the box
                // chosen before it was read, and the design is built from the first.
                for (TextBox* t : Tx) t->SetText(Engine.DesignText);
                RequestRegenerate(true, 0);
            } else {
                Settings.ExportFile = Settings.ProjectFile = UntitledMarker;
                LoadProject(backup);
                SelectDesignFont();
                RequestRegenerate(false, 0);
            }
            App.SettingByCode = false;
        }
    }
    WaitForEmptyQueue(Tim);
    App.MainReady = true;
    // Typing goes into the design at once, not into the font list, and the
    // first key replaces the welcome text instead of joining it.
    ShowAlignedTextBox(*this);
    PointAtControl(Tx[Engine.TextAlignment], -1, -1);
    SelectWelcomeText();
    if (Settings.AutoCheck) {
        Main.SilentUpdateCheck = true;
        m_Hlp_Click(2);
        Main.SilentUpdateCheck = false;
    }
}

void MainWindow::Form_QueryUnload(bool& cancel) {
    if (App.NeedleSimRunning) {
        App.NeedleSimRunning = false;  // the close only stops the simulation
        cancel = true;
        return;
    }
    if (Engine.Generating || Engine.RequestCount != 0) {
        cancel = true;
        return;
    }
    if (App.Exiting) return;
    // Exit never runs under a command still on the stack: the close waits for it.
    if (Main.CommandDepth > 0 || Main.WaitOn || Pump.TickDepth > 0) {
        Main.CloseDeferred = true;
        AbortHttpDownload();  // an update check ends at once, so the close need not wait for it
        cancel = true;
        return;
    }
    m_Fil_Click(99);
    // A save question answered with Cancel keeps the program open.
    cancel = !App.Exiting;
}

void MainWindow::m_Fil_Click(int index) {
    if (index == 99 && (Main.CommandDepth > 0 || Pump.TickDepth > 0)) {
        Main.CloseDeferred = true;  // carried out when the running command ends
        AbortHttpDownload();        // which an update check then does at once
        return;
    }
    // A shortcut reaches its command whatever the menu shows: a command that has
    // nothing to act on (an empty design, an unchanged project) is refused.
    const std::optional<bool> allowed = CurrentMenuState().Value("m_Fil", index, StateProperty::Enabled);
    if (allowed && !*allowed) return;
    switch (index) {
        case -1:
            SaveChangesPrompt(*this, -1);
            break;
        case 0:
        case 99:
            if (!SaveChangesPrompt(*this, index)) return;  // a failed save keeps the design
            if (index == 0)
                NewProject();
            else
                ExitCommand();
            break;
        case 1:
            if (!SaveChangesPrompt(*this, index)) return;
            PlaySoundNo(1, false);
            OpenProjectCommand(*this);
            break;
        case 3:
        case 4:
            PlaySoundNo(1, false);
            SaveProjectCommand(*this, index == 4);
            break;
        case 51:
        case 52:
            PlaySoundNo(1, false);
            ExportCommand(*this, index == 52);
            break;
        case 81:
            OpenPatternProperties(*this);
            break;
        default:
            break;  // the separators do nothing
    }
}

void MainWindow::ExitCommand() {
    PlaySoundNo(3, false);
    if (!WriteSettings()) {
        // The options of this session would be lost without a word.
        Messages.MsgCustomText = Translate(0x7231, PathForMessage(App.SettingsFile));
        ShowErrorMessage(99, this);
    }
    Settings.RulersMode = 0;
    ShowMouseCursor(true);
    PrivateFont(0, "");
    ReadContentList(false, "*", false, false);
    ReadContentList(false, "*", false, true);
    AbortHttpDownload();  // a download still running ends here

    // Empty the temporary folder; it is the program's own, and only its files go.
    if (!App.TempFolder.empty() && FileNamePart(1, App.TempFolder) == "OrvantelleLet" &&
        FileNamePart(2, App.TempFolder).size() > 1) {
        QDir temp(PathToQString(App.TempFolder));
        // A setup handed to the desktop stays for the user to take.
        const QString kept = PathToQString(FileNamePart(1, Update.HandedOverFile));
        for (const QString& f : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (Update.HandedOverFile.empty() || f != kept) temp.remove(f);
    }
    App.Exiting = true;
    FadeOutStep(this);
    while (WindowServices.FadeLevel > 90 && Tim->isActive() && Pump.TickDepth == 0) {
        PumpMessages();
        QThread::msleep(1);
    }
    Tim->stop();
    Main.Unloaded = true;
    const bool ready = App.MainReady;
    Form_Unload();
    if (!insideClose_) QTimer::singleShot(0, this, [this] { close(); });
    if (!ready) QCoreApplication::exit(0);
}

void MainWindow::Form_Unload() {
    SubclassWindow(this, 9600, 7200);  // the second call puts the old window procedure back
    RunningCopy.reset();
    if (WindowServices.MainWindow == this) WindowServices.MainWindow = nullptr;
    if (MainForm == this) MainForm = nullptr;
}

void MainWindow::NewProject() {
    PlaySoundNo(3, false);
    Settings.ExportFile.clear();
    Settings.ProjectFile.clear();
    App.Modified = false;
    Engine.AutoScale = 0;
    Engine.EffectWord = 0;
    Engine.ShapeFileName.clear();
    Engine.BorderSize = 1.15f;
    Engine.BorderOptions = 0;
    Engine.BorderColour = 7;
    Engine.TextAlignment = 1;
    Engine.FontItalic = false;
    Engine.FontBold = false;
    Engine.LetterHeight = 0.8f;
    Engine.LineSpacing = 1.0f;
    Engine.WidthFactor = 1.0f;
    Engine.SatinWidth1 = 1.0f;
    Engine.SatinWidth2 = 0.4f;
    Engine.BlanketSize1 = 1.0f;
    Engine.BlanketSize2 = 0.4f;
    for (int i = 0; i <= 7; ++i) Engine.MotifSizes[i] = 0.6f;
    Settings.ZoomIndex = 2;
    Engine.ZoomFactor = 1.0f;

    App.SettingByCode = true;
    Engine.FontName = "Arial";
    int i = FindFace(Fnt, "Arial");
    if (i < 0) i = ArialStandInIndex(Fnt);
    if (i >= 0) {
        Fnt->setCurrentIndex(i);
        Engine.FontName = FromQString(Fnt->itemText(i));
        Main.CommittedFontIndex = static_cast<int16_t>(i);
    }
    App.SettingByCode = false;

    // The border record stays: everything that reads the design expects records -1 and 0.
    Engine.Glyphs.Redim(-1, 0);
    Engine.AddedObjects.Redim(0, 0);
    Main.NextWordPos = 0;
    Main.NextItemIndex = 0;
    Engine.TextAlignment = 1;
    Engine.DesignText.clear();
    TextBox* box = Tx[Engine.TextAlignment];
    box->SetText("");
    RequestRegenerate(false, 0);
    // The centred box shows now, whatever the old alignment was, so that the
    // focus can go to it.
    ShowAlignedTextBox(*this);
    PointAtControl(box, -1, -1);
    SelectWelcomeText();
}

void MainWindow::SelectWelcomeText() {
    TextBox* box = Tx[ClampValue(static_cast<int>(Engine.TextAlignment), 0, 2)];
    // A project's text is the user's own, even when it reads like the welcome.
    if (IsRealFileName(Settings.ProjectFile) || box->Text() != WelcomeText()) return;
    QTextCursor all = box->textCursor();
    all.select(QTextCursor::Document);
    box->setTextCursor(all);
}
