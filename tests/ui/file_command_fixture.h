#pragma once
// A loaded main window for the File commands: sounds off, fresh settings and
// export state, a folder of its own, and an answer for the next file dialog.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <string>

#include "export/machine_stitches.h"
#include "services/settings_file.h"
#include "ui/main_fixture.h"

// Answers the next file dialog with path (the filter given by filterIndex):
// types it and accepts at once, so nothing the dialog does on its own (its
// folder listing arriving, its proposed name) can come in between. accepted
// runs once the dialog has taken the name, before the command goes on.
inline void AnswerFileDialog(const std::string& path, int filterIndex = 1,
                             const std::function<void()>& accepted = {}) {
    testsupport::Await("a file dialog to answer with " + path, [path, filterIndex, accepted] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "OrvFileDialog") return false;
        const QStringList filters = dialog->nameFilters();
        if (filterIndex >= 1 && filterIndex <= filters.size()) dialog->selectNameFilter(filters[filterIndex - 1]);
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        if (accepted) accepted();
        // Still open: its replace question was answered No; the user cancels.
        if (dialog->isVisible()) dialog->reject();
        return true;
    }, 20);
}

// Cancels the next file dialog.
inline void CancelFileDialog() {
    testsupport::Await("a file dialog to cancel", [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "OrvFileDialog") return false;
        dialog->reject();
        return true;
    }, 20);
}

class FileCommandTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Settings = {};
        Export = {};
        Settings.SoundsOn = false;
        folder = testsupport::MakeTempDir();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        Settings = {};
        Export = {};
    }
    // Runs the window's timer until the design has caught up with every
    // change asked of it.
    void Drain() {
        for (int i = 0; i < 40 && Engine.RequestCount > 0; ++i) window_->Tim_Timer();
        ASSERT_EQ(Engine.RequestCount, 0);
    }
    std::string folder;
};
