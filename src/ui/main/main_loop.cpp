// The main window's working clock: one tick of Tim every 10 ms, the request
// worker, and the routines that feed and pace it.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <optional>

#include "engine/design_model.h"
#include "engine/effects.h"
#include "engine/generator.h"
#include "engine/private_fonts.h"
#include "engine/project_file.h"
#include "engine/thread_palette.h"
#include "platform/event_pump.h"
#include "platform/qt_text.h"
#include "platform/pointer_platform.h"
#include "platform/surface.h"
#include "platform/window_services.h"
#include "services/language_table.h"
#include "services/app_globals.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/busy_sign.h"
#include "ui/main/edit_commands.h"
#include "ui/main/generation_driver.h"
#include "ui/main/main_pictures.h"
#include "ui/main/main_window.h"
#include "ui/main/text_box.h"

namespace {
constexpr float NoMark = 100000;
constexpr int LastWaitFrameLeft = -(WaitFrameCount - 1) * WaitFrameTwips;  // -5355
}  // namespace

void MainWindow::Tim_Timer() {
    TickScope tick;  // pumps from here on defer user input
    if (App.NeedleSimRunning && Main.BusyRefreshDone) return;
    Main.BusyRefreshDone = false;
    Main.TickPhase = static_cast<int16_t>((Main.TickPhase + 1) % 10);
    if (Main.HintCountdown != 0) --Main.HintCountdown;
    FadeTick(this);
    if (App.Exiting) return;

    // The wait animation: one frame per tenth tick, hidden after the eighth step.
    if (!imWait->isHidden() && Main.TickPhase == 0) {
        QLabel* strip = picWt[Settings.BackTexture ? 1 : 0];
        const int left = strip->x() * App.TwipsPerPixelX;
        strip->move(left == LastWaitFrameLeft ? 0 : TwipsToPx(left - WaitFrameTwips), 0);
        if (--Main.WaitSteps <= 0) imWait->setVisible(false);
    }

    // The request worker: at most one slot per tick. Serving guards the slot from
    // the busy sign to its drop, so a pump inside never serves or drops it twice.
    if (Engine.RequestCount >= 1 && !Engine.Generating && !Engine.RequestBusy && !Main.Serving) {
        Main.Serving = true;
        Wrn->setVisible(true);
        SkipReplacedRequests();  // typing faster than the design is built shows the latest text
        const Request slot = Engine.RequestQueue[Engine.RequestRead];
        ServeSlot(slot);
        DropRequest();
        Wrn->setVisible(false);
        Main.Serving = false;
    }

    if (!App.MainReady || Main.TickPhase != 0) return;
    TenthTickWork();
    if (App.NeedleSimRunning) Main.BusyRefreshDone = true;
}

void MainWindow::ServeSlot(const Request& slot) {
    switch (slot.Kind) {
        case 0:
            // a target outside the records has nothing to restyle
            if (Engine.Glyphs.InBounds(slot.TargetIndex)) Engine.Glyphs[slot.TargetIndex] = slot.Props;
            break;
        case 1: {
            Prv->SetEnabled(false);
            float markX = NoMark, markY = NoMark;
            if (Settings.RulersMode != 0) {
                markX = Engine.RulerMarkX;
                markY = Engine.RulerMarkY;
            }
            std::string report;
            GenerateDesign(Prv, slot.Text, Ndl, &report, slot.KeepRecords, 0x1006, Ruler[0], Ruler[1]);
            ++GenerationCount;
            if ((Engine.EffectWord & 0xFFFF) != 0) {
                const int angle = Engine.EffectWord & 0xFF;
                const int size = (Engine.EffectWord >> 8) & 0xFF;
                if (angle != 0) ApplyAngleEffect(angle, false);
                if (size != 0) ApplySizeEffect(size, false);
                GenerateDesign(Prv, slot.Text, Ndl, &report, true, 0x1006, Ruler[0], Ruler[1]);
                ++GenerationCount;
            }
            Rpt->setText(ToQString(report));
            StitchesOfDesign = true;
            // A hidden magnifier is drawn when the pointer shows it (most
            // keystrokes never show it); a shown one follows the design at once.
            if ((Settings.MagGlassFlags & 3) != 0) {
                if (imGlass->isHidden()) MagnifierPending = true;
                else RenderMagnifier();
            }
            Prv->SetEnabled(true);
            if (markX != NoMark && (Settings.RulersMode == 1 || Settings.RulersMode == 2))
                Prv_MouseMove(0, 0, markX, markY);
            for (int i = 0; i < 7; ++i) SetColTag(i, "2");
            break;
        }
        case 2:
            // A sample whose dialog has closed has nowhere to go: generating it
            // would rebuild the restored design's records from the sample text.
            if (Engine.PreviewPicture == nullptr) break;
            // The sample replaces the design's stitches: a magnifier still to
            // be drawn is drawn from the design first.
            if (MagnifierPending && (Settings.MagGlassFlags & 3) != 0) RenderMagnifier();
            GenerateDesign(Engine.PreviewPicture, slot.Text, nullptr, nullptr, slot.KeepRecords, 0, nullptr, nullptr);
            StitchesOfDesign = false;
            ++GenerationCount;
            break;
        default:
            break;  // an unknown kind is dropped without effect
    }
}

void MainWindow::RequestRegenerate(bool keepRecords, int resize) {
    const std::string text = Tx[0]->Text();
    Main.CurrentCleanText = CleanText(text);
    PostRequest(1, text, Engine.RequestProps, keepRecords, 0, resize);
}

void MainWindow::Tx_Change(int index) {
    const int visible = Engine.TextAlignment;
    if (index != visible) return;  // the copies this handler makes into the hidden boxes
    if (visible < 0 || visible > 2) return;
    // The copies below raise this handler again; the change is this one's.
    if (Main.TxRewriting) return;
    if (Main.WaitStop) {
        Tx[visible]->SetText(Engine.DesignText);  // the keystroke is undone
        return;
    }
    Main.PrevCleanText = CleanText(Engine.DesignText);
    const std::string before = Engine.DesignText;
    Engine.DesignText = Tx[visible]->Text();
    if (Engine.DesignText != before) FollowTextChange(before, Tx[visible]->AddedNoUndoStep());
    const int caret = Tx[visible]->SelStart();
    Main.TxRewriting = true;
    for (TextBox* t : Tx) {
        if (t != Tx[visible]) t->CopyText(Engine.DesignText);  // the visible box has it
        t->SetSelStart(caret);
    }
    Main.TxRewriting = false;
    const std::string clean = CleanText(Engine.DesignText);
    if (clean == Main.PrevCleanText) return;
    if (clean.empty()) {
        Engine.AddedObjects.Redim(0, 0);  // clearing the text removes the added glyphs too
        Engine.Glyphs.RedimPreserve(0);
    }
    if (App.SettingByCode) return;
    Main.NextWordPos = 0;
    Main.NextItemIndex = 0;
    App.Modified = true;
    RequestRegenerate(false, 0);
}

void MainWindow::FollowTextChange(const std::string& before, bool undoStep) {
    // An undo or a redo gives the letters it brings back the records they had
    // when the text was last so; any other change keeps every letter's own.
    const BoundedArray<GlyphRec>* earlier = undoStep ? RecordsAtText(TextHistory, Engine.DesignText) : nullptr;
    std::optional<BoundedArray<GlyphRec>> kept;
    if (earlier != nullptr) kept = *earlier;  // the history is added to below
    RememberTextRecords(TextHistory, before);
    FollowLetters(TextLetters(Engine.DesignText), kept ? &*kept : nullptr);
    // A regeneration already waiting builds this text with these records: an
    // older text would lay them out at other letters' places.
    for (int i = 0; i < Engine.RequestCount; ++i) {
        Request& waiting = Engine.RequestQueue[(Engine.RequestRead + i) % RequestRingSize];
        if (waiting.Kind == 1 && waiting.KeepRecords) waiting.Text = Engine.DesignText;
    }
}

void MainWindow::ShowWait(bool on) {
    QLabel* strip = picWt[Settings.BackTexture ? 1 : 0];
    QLabel* other = picWt[Settings.BackTexture ? 0 : 1];
    if (on) {
        Main.WaitOn = true;
        SetBusyPointer(true);
        strip->move(0, 0);
        Main.TickPhase = 0;
        Main.WaitSteps = WaitFrameCount;
        other->setVisible(false);
        strip->setVisible(true);
        imWait->setVisible(true);
        imWait->raise();
        return;
    }
    Main.WaitStop = true;
    // The timer runs the animation to its end. Inside a tick (where the timer
    // cannot run) or once exiting there is nothing to wait for.
    while (!imWait->isHidden() && Tim->isActive() && !App.Exiting && Pump.TickDepth == 0) {
        PumpMessages();
        QThread::msleep(1);
    }
    imWait->setVisible(false);
    Main.WaitStop = false;
    SetBusyPointer(false);
    Main.WaitOn = false;
}

void MainWindow::RefreshToolButtons() {
    bool drawn = false;
    for (int k = 0; k < ToolImageCount; ++k) {
        const bool enabled = Btn[2 * k]->isEnabled();
        if (enabled != Main.ToolButtonStates[k]) continue;  // the image shows the right look
        Main.ToolButtonStates[k] = !Main.ToolButtonStates[k];
        const QImage& sheet = resIcons[Main.ToolButtonStates[k] ? 2 : 1];
        const int x = ToolImageWidth * k;
        BlitSheet(imSizePicture, resIcons[0], x, ToolImageWidth, sheet.height(), true);
        BlitSheet(imSizePicture, sheet, x, ToolImageWidth, sheet.height(), false);
        drawn = true;
    }
    if (drawn) imSize->setPixmap(QPixmap::fromImage(imSizePicture));
}

void MainWindow::sr_Click() {
    if (App.NeedleSimRunning) {
        // A second click during the simulation stops it, whatever else is going on.
        PlaySoundNo(1, false);
        App.NeedleSimRunning = false;
        sr->setText(ToQString(Translate(0x1004)));
        if (Settings.Effect3D != 0) RequestRegenerate(true, 0);
        return;
    }
    if (Main.WaitStop) return;
    // A start while a generation runs would stitch over it: ignored.
    if (Engine.Generating || Main.Serving) return;
    CommandScope command;
    PlaySoundNo(1, false);
    sr->setText(ToQString(Translate(0x1005)));
    App.NeedleSimRunning = true;
    std::string report;
    GenerateDesign(Prv, Tx[0]->Text(), Ndl, &report, true, 0x1006, Ruler[0], Ruler[1]);
    StitchesOfDesign = true;
    Rpt->setText(ToQString(report));
    App.NeedleSimRunning = false;
    sr->setText(ToQString(Translate(0x1004)));
    if (Settings.Effect3D != 0) RequestRegenerate(true, 0);
}

void MainWindow::Fnt_Click() {
    if (Fnt->currentIndex() < 0) return;
    if (Main.WaitStop) {
        // refused: the list goes back to the font in use instead of showing one that is not
        const int inUse = Fnt->findText(ToQString(Engine.FontName), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (inUse >= 0 && Fnt->currentIndex() != inUse) {
            const bool byCode = App.SettingByCode;
            App.SettingByCode = true;
            Fnt->setCurrentIndex(inUse);
            App.SettingByCode = byCode;
            SignalRefusal();
        }
        return;
    }
    Main.CommittedFontIndex = static_cast<int16_t>(Fnt->currentIndex());
    Engine.FontName = FromQString(Fnt->currentText());
    if (App.SettingByCode) return;
    PlaySoundNo(1, false);
    App.Modified = true;
    RequestRegenerate(true, 0);
}
