#pragma once
// The frame every property dialog shares: what happens when it is loaded,
// activated the first time, changed, quit and unloaded. The stitch and border
// dialogs draw nothing themselves: they register their preview as the
// engine's PreviewPicture, force the sample display values and post requests
// that the main window's timer serves while the dialog is shown modally.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/design_model.h"

class QPushButton;
class Surface;

// The three requests of the frame, in the order the first activation posts them.
// fresh sample: rebuilds the records from "A"; sample style: gives record 1 the
// dialog's style and colour slot 2; kept sample: regenerates with the records kept.
void PostFreshSample();
void PostSampleStyle(int16_t style);
void PostKeptSample();
// The property block of the sample style request.
GlyphRec SampleProps(int16_t style);

class PropertyDialog : public QDialog {
    Q_OBJECT
public:
    explicit PropertyDialog(QWidget* parent = nullptr);
    ~PropertyDialog() override;

    // The frame's events. Form_Load builds nothing: the dialog's constructor
    // creates its controls, Form_Load fills them and takes over the context.
    void Form_Load();
    virtual void Form_Activate();
    virtual void cBtn_Click(int index);
    void Form_Unload();
    // Escape: leaves like Quit.
    void reject() override;

    Surface* Prv = nullptr;          // the sample picture
    QPushButton* cBtn[2] = {};       // 0 Quit, 1 Cancel (border dialog only)

    // Form-level fields of the frame.
    bool Activated = false;
    QWidget* SavedFocusForm = nullptr;
    QWidget* SavedFocusPicture = nullptr;
    QWidget* SavedFocusControl = nullptr;
    std::string SavedShapeFileName;

protected:
    // ---- what each dialog gives the frame ----
    virtual int16_t CaptionCode() const = 0;
    virtual int16_t SampleStyle() const = 0;
    // Fills and presets the dialog's own controls (SettingByCode is set meanwhile).
    virtual void FillControls() = 0;
    // The border dialog keeps the design's shape while it is open.
    virtual bool KeepsShapeFile() const { return false; }
    // Extra values to save at load and to put back by the quit button index.
    virtual void SaveDialogValues() {}
    virtual void RestoreDialogValues(int /*buttonIndex*/) {}
    // Places the buttons once the controls are filled; the default centres Quit.
    virtual void PlaceButtons();
    // Forces the sample display values of the first activation.
    virtual void ForceSampleValues();

    // Creates the sample picture with its view at (left, top), width x height twips.
    void CreatePreview(int left, int top, int width, int height);
    // Creates a button of the cBtn array (tag with "+", 1200 x 330 twips).
    QPushButton* CreateButton(int index, const char* caption, const char* tag, int left, int top);

    // Steps 1-3 of a control's change: false while SettingByCode is set;
    // otherwise click sound, Modified set, true.
    bool BeginChange();
    // Quit has run (the dialog is on its way out).
    bool QuitDone() const { return quitDone_; }

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Surface> preview_;
    bool quitDone_ = false;
};

// The dialog being shown, or none; cleared by its unload.
extern PropertyDialog* OpenPropertyDialog;

// Places a control in twips of its parent (pixels rounded to nearest).
void PlaceDialogControl(QWidget* control, int left, int top, int width, int height);
// The dialog's client area in twips.
void SetDialogClientSize(QWidget* dialog, int width, int height);

// Lets the main window's timer serve the queue until it is empty. Returns at
// once inside a timer tick or a generation (the queue cannot move there),
// after timeoutMs, or as soon as stop() says so; true when the queue is empty.
bool WaitForRequests(const std::function<bool()>& stop, int timeoutMs = 3000);
