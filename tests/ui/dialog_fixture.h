#pragma once
// A main window with a generated design ("Hello") for the property dialogs'
// tests, and a way to leave a modal dialog once its samples are served.
#include <QTimer>

#include <functional>

#include "ui/dialogs/dialog_frame.h"
#include "ui/main_fixture.h"

class DialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Load();
        window_->Tx[0]->SetText("Hello");
        window_->RequestRegenerate(false, 0);
        Ticks(1);
        ASSERT_EQ(Engine.RequestCount, 0);
        ASSERT_EQ(Engine.Glyphs[1].Character, 'H');
    }
};

// Once the open dialog is activated and its samples have been served, runs
// before (while the dialog still owns the design) and clicks its button.
inline void QuitWhenServed(int button, std::function<void()> before = nullptr) {
    testsupport::Await("a property dialog with its samples served, to leave with its button " + std::to_string(button),
                       [button, before] {
                           PropertyDialog* d = OpenPropertyDialog;
                           if (!d || !d->isVisible() || !d->Activated || Engine.RequestCount != 0) return false;
                           if (before) before();
                           d->cBtn[button]->click();
                           return true;
                       });
}
