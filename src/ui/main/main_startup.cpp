// Start-up and shutdown of the main window: load, the first activation with
// its start-up action, the close guard, Exit, New and unload.
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <memory>

#include "engine/design_model.h"
#include "platform/event_pump.h"
#include "platform/qt_text.h"
#include "platform/single_instance.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "ui/main/file_commands.h"
#include "ui/main/main_links.h"
#include "ui/main/main_window.h"
#include "ui/main/text_box.h"

namespace {

std::unique_ptr<SingleInstance> RunningCopy;


// HOOK(update command): the Help menu's update check (silent at start-up).
void RunUpdateCommand() {}

// HOOK(pointer feedback): shows the mouse cursor again.
void ShowMouseCursor(bool) {}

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

// Waits until the timer has served every request.
void WaitForEmptyQueue(const QTimer* timer) {
    while (Engine.RequestCount != 0 && timer->isActive() && !App.Exiting && Pump.TickDepth == 0) {
        PumpMessages();
        QThread::msleep(1);
    }
}

}  // namespace

bool MainWindow::Form_Load(const StartOptions& options) {
    // 1. a second copy ends before any window shows
    RunningCopy = std::make_unique<SingleInstance>(
        options.LockFolder.empty() ? SingleInstance::DefaultFolder() : options.LockFolder);
    if (!RunningCopy->IsFirst()) {
        RunningCopy.reset();
        return false;
    }
    SubclassWindow(this, MinWindowWidth, MinWindowHeight);
    setWindowTitle(UntitledMarker);
    FadeInStep(this, 90);
    // The fixed characters and the screen factors are constants of App.
    // HOOK(language table, update check): XferList = XFerLS, NeedleShape = Ndl,
    // NeedleLabel = XFerLbl, DownloadLabel = DigestLabel = lbUpd (0x7344, 0x7345).

    // The folders.
    App.AppFolder = options.AppFolder.empty() ? FromQString(QCoreApplication::applicationDirPath())
                                              : options.AppFolder;
    if (App.AppFolder.size() > 1 && App.AppFolder.back() == '/') App.AppFolder.pop_back();
    const bool portable = FileExists(WithBackslash(App.AppFolder) + "OrvantelleLet.$$$");
    App.DataFolder = portable ? App.AppFolder : WithBackslash(SpecialFolder(26, true)) + "OrvantelleLet";
    App.SettingsFile = WithBackslash(App.DataFolder) + "OrvantelleLet.cfg";
    App.DocumentsFolder = WithBackslash(SpecialFolder(5, false)) + "Orvantelle Dezozudud";
    App.FlossFolder = WithBackslash(App.AppFolder) + "Floss";
    App.FontsFolder = WithBackslash(App.AppFolder) + "Fonts";
    App.HelpFolder = WithBackslash(App.AppFolder) + "Help";
    App.LanguagesFolder = WithBackslash(App.AppFolder) + "Languages";
    App.ShapesFolder = WithBackslash(App.AppFolder) + "Shapes";
    App.SoundsFolder = WithBackslash(App.AppFolder) + "Sounds";
    App.UserFontsFolder = WithBackslash(App.DataFolder) + "UserFonts";
    App.TempFolder = WithBackslash(SpecialFolder(-1, true)) + "OrvantelleLet";
    for (const std::string* f : {&App.AppFolder, &App.DataFolder, &App.FlossFolder, &App.FontsFolder,
                                 &App.UserFontsFolder, &App.HelpFolder, &App.LanguagesFolder, &App.ShapesFolder,
                                 &App.SoundsFolder, &App.TempFolder})
        MakeFolder(*f);

    App.SettingByCode = true;
    Pending.ControlFocus = true;

    // The designed size and the default placement, centred on the work area.
    Pending.DesignWidth = width() * App.TwipsPerPixelX;
    Pending.DesignHeight = height() * App.TwipsPerPixelY;
    int32_t work[4];
    GetWorkAreaTwips(work);
    Pending.WindowLeft = work[0] + static_cast<int32_t>(std::nearbyint((work[2] - work[0] - Pending.DesignWidth) / 2.0));
    Pending.WindowTop = work[1] + static_cast<int32_t>(std::nearbyint((work[3] - work[1] - Pending.DesignHeight) / 2.0));
    Pending.WindowWidth = Pending.DesignWidth;
    Pending.WindowHeight = Pending.DesignHeight;

    // The defaults that the settings file may override.
    Pending.ShowJumps = true;
    Pending.TextAlignment = 1;
    Pending.PauseAtColour = true;
    Pending.BorderSize = 1.15f;
    Pending.BorderOptions = 0;
    Pending.ShowNeedle = true;
    Pending.ShowBoundingBox = false;
    Pending.AxesShown = false;
    Pending.SatinDensity = 1;
    Pending.LetterHeight = 0.8f;
    Pending.LineSpacing = 1.0f;
    Pending.ApplicationMethod = 1;
    Pending.ZoomIndex = 2;
    Pending.RulersMode = -1;  // still -1 after reading: the first run
    Pending.SimDelay = 75;
    Pending.LanguageName = "English";
    Pending.ThemeColour2 = 0xFFC0C0;
    Pending.ThemeColour1 = 0x404000;
    Pending.SoundsOn = true;
    Pending.MagGlassFlags = 6;
    Pending.ExportFolder = App.DocumentsFolder;
    Pending.ExportFormat = 1;
    Pending.ProjectFolder = App.DocumentsFolder;
    Pending.FontFolder = App.DocumentsFolder;

    ReadSettings();
    LoadLanguage();
    if (Pending.BackTexture) Pending.TextureControl = Texture;
    Pending.ZoomFactor = ZoomTable[ClampValue(static_cast<int>(Pending.ZoomIndex), 0, 8)];
    if (Pending.RulersMode == -1) {
        Pending.RulersMode = 1;
        // each language names its usual unit; anything else than 0-2 is kept in range
        Pending.DisplayUnits = static_cast<int16_t>(ClampValue(std::atoi(Translate(0x0FFD).c_str()), 0, 2));
    }
    Engine.Glyphs.Redim(-1, 0);
    Engine.AddedObjects.Redim(0, 0);
    Spd->setValue(Pending.SimDelay);

    // The language menu: one entry per language file.
    FillLanguageList(XFerLS, "");
    Main.LanguageCount = static_cast<int16_t>(XFerLS->count());
    for (int i = 0; i < XFerLS->count(); ++i) {
        if (!m_Lang.count(i)) {
            m_Lang[i] = m_LangMenu->addAction(QString());
            m_Lang[i]->setEnabled(false);  // the language change comes with the settings menus
        }
        const QString name = XFerLS->item(i)->text();
        m_Lang[i]->setText(name);
        m_Lang[i]->setCheckable(true);
        m_Lang[i]->setChecked(FromQString(name) == Pending.LanguageName);
    }
    XFerLS->clear();

    // Placement.
    move(TwipsToPx(Pending.WindowLeft), TwipsToPx(Pending.WindowTop));
    resize(TwipsToPx(Pending.WindowWidth), TwipsToPx(Pending.WindowHeight));
    if (Pending.Maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        PumpMessages();
    }

    // A project named on the command line (quotes removed): opened at the first activation.
    const std::string commandLine = ReplaceAll(App.QuoteChar, "", options.CommandLine);
    if (!commandLine.empty() && FileNamePart(1, commandLine).find('.') != std::string::npos &&
        UpperText(FileNamePart(8, commandLine)) == "OVN") {
        Main.StartCode = 16;
        Pending.ProjectFile = commandLine;
        Pending.ExportFile = FileNamePart(1 + 4, commandLine);
    }

    InitThreadPalette();
    // The magnifier's halftone stretch is the drawing surface's own scaling.
    if (Pending.DesignText.empty()) Pending.DesignText = WelcomeText();
    for (TextBox* t : Tx) t->SetText(Pending.DesignText);

    // Fonts: what an earlier run left registered goes, then the lettering fonts
    // are registered and the object fonts listed.
    PrivateFont(0, "");
    ReadContentList(false, "*", false, false);
    ReadContentList(false, "*", false, true);
    ReadContentList(true, "F", false, false);
    ReadContentList(true, "O", true, false);
    ReadContentList(true, "O", true, true);

    Fnt->clear();
    QStringList faces = QFontDatabase::families();
    faces.sort(Qt::CaseInsensitive);
    Fnt->addItems(faces);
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
    int i = FindFace(Fnt, Pending.FontName);
    if (i < 0) {
        Pending.FontName = "Arial";
        i = FindFace(Fnt, Pending.FontName);
        if (i < 0) {
            i = ArialStandInIndex(Fnt);
            if (i >= 0) Pending.FontName = FromQString(Fnt->itemText(i));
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

    const int code = (Pending.StartupMode + Main.StartCode) & 31;
    TextBox* box = Tx[ClampValue(static_cast<int>(Pending.TextAlignment), 0, 2)];
    if (code == 0) {
        Pending.ExportFile = Pending.ProjectFile = UntitledMarker;
        SelectDesignFont();
        box->SetText(WelcomeText());
        RequestRegenerate(false, 0);
    } else if (code == 1) {
        Pending.ExportFile.clear();
        Pending.ProjectFile.clear();
        SelectDesignFont();
        box->SetText("");
        RequestRegenerate(false, 0);
    } else if (code == 2 || code == 16 || code == 17 || code == 18) {
        if (Pending.ProjectFile.empty()) {
            Pending.ExportFile = Pending.ProjectFile = UntitledMarker;
            SelectDesignFont();
            RequestRegenerate(false, 0);
        } else {
            const std::string backup = WithBackslash(App.TempFolder) + "Backup.ovn";
            SaveProject(backup);
            App.SettingByCode = true;
            if (LoadProject(Pending.ProjectFile) == 3) {
                SelectDesignFont();
                box->SetText(Pending.DesignText);
                RequestRegenerate(true, 0);
            } else {
                Pending.ExportFile = Pending.ProjectFile = UntitledMarker;
                LoadProject(backup);
                SelectDesignFont();
                RequestRegenerate(false, 0);
            }
            App.SettingByCode = false;
        }
    }
    WaitForEmptyQueue(Tim);
    App.MainReady = true;
    if (Pending.AutoCheck) {
        Main.SilentUpdateCheck = true;
        RunUpdateCommand();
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
        return;
    }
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
        default:
            // 81 opens the pattern properties dialog, which comes with the
            // dialogs; the separators do nothing.
            break;
    }
}

void MainWindow::ExitCommand() {
    PlaySoundNo(3, false);
    WriteSettings();
    Pending.RulersMode = 0;
    ShowMouseCursor(true);
    PrivateFont(0, "");
    ReadContentList(false, "*", false, false);
    ReadContentList(false, "*", false, true);
    // HOOK(update check): the download's internet handles are closed here.
    // No file stays open between commands.

    // Empty the temporary folder; it is the program's own, and only its files go.
    if (!App.TempFolder.empty() && FileNamePart(1, App.TempFolder) == "OrvantelleLet" &&
        FileNamePart(2, App.TempFolder).size() > 1) {
        QDir temp(PathToQString(App.TempFolder));
        for (const QString& f : temp.entryList(QDir::Files | QDir::Hidden | QDir::System)) temp.remove(f);
    }
    App.Exiting = true;
    FadeOutStep(this);
    while (Pending.FadeLevel > 90 && Tim->isActive() && Pump.TickDepth == 0) {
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
    if (MainForm == this) MainForm = nullptr;
}

void MainWindow::NewProject() {
    PlaySoundNo(3, false);
    Pending.ExportFile.clear();
    Pending.ProjectFile.clear();
    App.Modified = false;
    Pending.AutoScale = 0;
    Engine.EffectWord = 0;
    Pending.ShapeFileName.clear();
    Pending.BorderSize = 1.15f;
    Pending.BorderOptions = 0;
    Pending.BorderColour = 7;
    Pending.TextAlignment = 1;
    Pending.FontItalic = false;
    Pending.FontBold = false;
    Pending.LetterHeight = 0.8f;
    Pending.LineSpacing = 1.0f;
    Pending.WidthFactor = 1.0f;
    Pending.SatinWidth1 = 1.0f;
    Pending.SatinWidth2 = 0.4f;
    Pending.BlanketSize1 = 1.0f;
    Pending.BlanketSize2 = 0.4f;
    for (int i = 0; i <= 7; ++i) Pending.MotifSizes[i] = 0.6f;
    Pending.ZoomIndex = 2;
    Pending.ZoomFactor = 1.0f;

    App.SettingByCode = true;
    Pending.FontName = "Arial";
    int i = FindFace(Fnt, "Arial");
    if (i < 0) i = ArialStandInIndex(Fnt);
    if (i >= 0) {
        Fnt->setCurrentIndex(i);
        Pending.FontName = FromQString(Fnt->itemText(i));
        Main.CommittedFontIndex = static_cast<int16_t>(i);
    }
    App.SettingByCode = false;

    // The border record stays: everything that reads the design expects records -1 and 0.
    Engine.Glyphs.Redim(-1, 0);
    Engine.AddedObjects.Redim(0, 0);
    Main.NextWordPos = 0;
    Main.NextItemIndex = 0;
    Pending.TextAlignment = 1;
    Pending.DesignText.clear();
    TextBox* box = Tx[Pending.TextAlignment];
    box->SetText("");
    RequestRegenerate(false, 0);
    PointAtControl(box, -1, -1);
}
