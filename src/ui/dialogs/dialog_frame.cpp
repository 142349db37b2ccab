/*
 * Carries a property dialog from load to quit, saving shared state on the way in and putting it
 * back on the way out. Form_Load takes over the globals in Engine, FormLook and App, and the first
 * Form_Activate queues the sample requests. Every way out, whether button, Escape or close box,
 * ends in cBtn_Click, which runs its body once and returns FormLook and the preview target to the
 * caller. Form_Load must therefore run before the dialog is shown, since cBtn_Click restores what
 * it saved.
 */
#include "ui/dialogs/dialog_frame.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "platform/event_pump.h"
#include "platform/qt_text.h"
#include "platform/surface.h"
#include "services/app_globals.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/settings_file.h"
#include "services/system_services.h"

PropertyDialog* OpenPropertyDialog = nullptr;

namespace {
// At 15 twips per pixel, 1200 twips become 80 pixels and 330 become 22.
int Px(double twips) { return static_cast<int>(std::nearbyint(twips / App.TwipsPerPixelX)); }
int Py(double twips) { return static_cast<int>(std::nearbyint(twips / App.TwipsPerPixelY)); }
}  // namespace

void PlaceDialogControl(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(Px(left), Py(top), std::max(0, Px(width)), std::max(0, Py(height)));
}

void SetDialogClientSize(QWidget* dialog, int width, int height) { dialog->setFixedSize(Px(width), Py(height)); }

bool WaitForRequests(const std::function<bool()>& stop, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (Engine.RequestCount > 0) {
        // Tested again on each turn, because the events pumped below can change these flags. The
        // timeout is also looked at only between pumps, so a long handler can overrun it.
        if (Pump.TickDepth > 0 || Engine.Generating || App.Exiting) break;
        if (stop && stop()) break;
        if (clock.elapsed() >= timeoutMs) break;
        PumpMessages();
        QThread::msleep(1);
    }
    // The answer comes from the queue, not from the reason the loop ended.
    return Engine.RequestCount == 0;
}

GlyphRec SampleProps(int16_t style) {
    GlyphRec props;
    props.Style = style;
    props.ColourSlot = 2;
    return props;
}

void PostFreshSample() { PostRequest(2, "A", Engine.RequestProps, false, 0, 0); }
void PostSampleStyle(int16_t style) { PostRequest(0, "", SampleProps(style), false, 1, 0); }
void PostKeptSample() { PostRequest(2, "A", Engine.RequestProps, true, 0, 0); }

PropertyDialog::PropertyDialog(QWidget* parent) : QDialog(parent) {
    setModal(true);
    // A fixed dialog border: no resizing, no minimise or maximise box.
    MakeDialogWindow(this);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
}

PropertyDialog::~PropertyDialog() {
    // However the dialog ends, no request may draw into its picture afterwards.
    if (preview_ && Engine.PreviewPicture == preview_.get()) Engine.PreviewPicture = nullptr;
    if (OpenPropertyDialog == this) OpenPropertyDialog = nullptr;
}

// preview_ owns the surface and Prv only points at it. A second call would free the first surface,
// so call this once per dialog.
void PropertyDialog::CreatePreview(int left, int top, int width, int height) {
    preview_ = std::make_unique<Surface>();
    Prv = preview_.get();
    auto* view = new SurfaceView(Prv, this);
    view->setObjectName("Prv");
    Prv->Move(static_cast<float>(left), static_cast<float>(top), static_cast<float>(width),
              static_cast<float>(height));
}

QPushButton* PropertyDialog::CreateButton(int index, const char* caption, const char* tag, int left, int top) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QString("cBtn%1").arg(index));
    SetControlTag(b, tag);
    // Otherwise Enter pressed in another control could click this button.
    b->setAutoDefault(false);
    PlaceDialogControl(b, left, top, 1200, 330);
    connect(b, &QPushButton::clicked, this, [this, index] { cBtn_Click(index); });
    cBtn[index] = b;
    return b;
}

void PropertyDialog::Form_Load() {
    OpenPropertyDialog = this;
    SystemServices.AppHelpFile.clear();
    setWindowTitle(ToQString(Translate(CaptionCode())));
    ApplyFormLook(this);
    if (Prv) Prv->SetBackColor(Engine.BackColour);
    SavedFocusForm = FormLook.FocusFrameForm;
    SavedFocusPicture = FormLook.FocusFramePicture;
    SavedFocusControl = FormLook.FocusFrameControl;
    // Saved before the name is cleared below; cBtn_Click puts it back.
    SavedShapeFileName = Engine.ShapeFileName;
    SaveDialogValues();
    FormLook.FocusFrameForm = this;
    FormLook.FocusFramePicture = nullptr;
    FormLook.FocusFrameControl = nullptr;
    Engine.PreviewPicture = Prv;
    if (!KeepsShapeFile()) Engine.ShapeFileName.clear();
    // Signals raised while the controls are filled reach BeginChange, which refuses them under
    // this flag, so filling neither clicks nor marks the design as modified.
    App.SettingByCode = true;
    FillControls();
    App.SettingByCode = false;
    if (Prv) RoundWindowCorners(Prv->View());
    PlaceButtons();
}

void PropertyDialog::PlaceButtons() {
    if (!cBtn[0]) return;
    // A 400 pixel dialog counts as 401, or 6015 twips at 15 per pixel; with an 80 pixel button,
    // left is 2407.5 twips, which rounds to pixel 160.
    const double left = (ClientWidth(this, true) - cBtn[0]->width() * App.TwipsPerPixelX) * 0.5;
    cBtn[0]->move(Px(left), cBtn[0]->y());
}

void PropertyDialog::ForceSampleValues() {
    Settings.AutoZoomOn = true;
    Engine.TextAlignment = 1;
    Engine.LetterHeight = 1.0f;
    Engine.ZoomFactor = 1.0f;
    Settings.ShowJumps = false;
    Settings.StitchDotMode = 0;
    Settings.ShowBoundingBox = false;
    Settings.RulersMode = 0;
    Engine.AutoScale = 0;
    Engine.EffectWord = 0;
}

void PropertyDialog::Form_Activate() {
    // cBtn_Click resets Activated before hiding, so without the quitDone_ test a late activation
    // would post the samples again.
    if (!isVisible() || quitDone_) return;
    if (!Activated) {
        PlaySoundNo(2, true);
        ForceSampleValues();
        // The order matters: the style needs the record the fresh sample builds, and the last
        // request must keep the records or the style would be lost.
        PostFreshSample();
        PostSampleStyle(SampleStyle());
        PostKeptSample();
    }
    PointAtControl(cBtn[0], -1, -1);
    Activated = true;
}

bool PropertyDialog::BeginChange() {
    if (App.SettingByCode) return false;
    PlaySoundNo(1, false);
    App.Modified = true;
    return true;
}

void PropertyDialog::cBtn_Click(int index) {
    if (quitDone_) return;
    // Set first, because hiding and ending the dialog can lead back here through closeEvent or
    // reject.
    quitDone_ = true;
    PlaySoundNo(1, false);
    Activated = false;
    App.SkipActivate = true;
    // Must come before FormLook is restored: erasing repaints the current focus form, still this
    // dialog, and clears FocusFrameControl, which would wipe the restored value.
    if (FormLook.FocusFrameControl) EraseFocusFrame(FormLook.FocusFrameControl);
    FormLook.FocusFrameForm = SavedFocusForm;
    FormLook.FocusFramePicture = SavedFocusPicture;
    FormLook.FocusFrameControl = SavedFocusControl;
    Engine.PreviewPicture = nullptr;
    // The samples still waiting would restyle or rebuild the records that the
    // main window restores next; the one being served (a generation pumping
    // events) finishes and is dropped by the worker.
    DropSampleRequests(Engine.Generating);
    if (!KeepsShapeFile()) Engine.ShapeFileName = SavedShapeFileName;
    RestoreDialogValues(index);
    SystemServices.AppHelpFile = HelpFilePath();
    hide();
    // Escape and the close box arrive as index 0, so they count as accepted too.
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void PropertyDialog::Form_Unload() {
    if (OpenPropertyDialog == this) OpenPropertyDialog = nullptr;
}

void PropertyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Some platforms activate a modal window without telling it; the first
    // activation must run all the same.
    if (!Activated) QTimer::singleShot(0, this, [this] {
            if (!Activated) Form_Activate();
        });
}

bool PropertyDialog::event(QEvent* event) {
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) Form_Activate();
    return result;
}

void PropertyDialog::closeEvent(QCloseEvent* event) {
    // The title bar's close box and the window manager's shortcut leave like Quit.
    if (!quitDone_) cBtn_Click(0);
    // Not passed on to QDialog, whose own handler would call reject() on a visible dialog.
    event->accept();
}

void PropertyDialog::reject() {
    if (!quitDone_) cBtn_Click(0);
    else QDialog::reject();
}
