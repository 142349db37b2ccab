#pragma once
// A main window loaded in a private environment: its own home, data,
// documents and temporary folders, and its own single-instance lock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <functional>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <memory>
#include <string>

#include "common/await.h"
#include "common/replace_question.h"
#include "common/test_support.h"
#include "engine/design_model.h"
#include "platform/event_pump.h"
#include "platform/surface.h"
#include "platform/window_services.h"
#include "render/needle_simulation.h"
#include "services/app_globals.h"
#include "services/form_look.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "services/update_check.h"
#include "ui/dialogs/add_obj_dialog.h"
#include "ui/main/edit_commands.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"
#include "ui/main/text_box.h"

// Answers the next message box with its button (0 the first) once it shows;
// fails when none shows within the wait's bound.
inline void AnswerMessageBox(int button) {
    testsupport::Await("a message box to answer with its button " + std::to_string(button), [button] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != "Warning") return false;
        auto* b = box->findChild<QPushButton*>(QString("cBtn%1").arg(button));
        if (!b || !b->isVisible()) return false;
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
        return true;
    });
}

// Pumps events until done() holds; a failure naming what after maxMs.
inline bool PumpUntil(const std::string& what, const std::function<bool()>& done,
                      int maxMs = testsupport::AwaitLimitMs) {
    return testsupport::PumpUntil(what, done, maxMs);
}

// Types text as key presses into widget.
inline void TypeKeys(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }
}

inline void ResetProgramState() {
    Engine = EngineState{};
    Main = MainState{};
    FormLook = FormLookState{};
    Settings = SettingsState{};
    WindowServices = WindowServicesState{};
    SystemServices = SystemServicesState{};
    SystemServices.SoundPlayer = [](const std::string&, bool) {};  // no sound card in the tests
    Messages = MessageState{};
    Pump = PumpState{};
    // The hooks a window or a test installs here call into that window or test.
    Update = UpdateCheckState{};
    EditCommands = EditCommandsState{};
    AddObjResults = AddObjResultState{};
    // The slow redraw paces itself on a clock that runs as fast as it is read.
    NeedleSimulation = NeedleSimulationState{};
    NeedleSimulation.Clock = [] {
        static int64_t now = 0;
        return now += 25;
    };
    App.Modified = App.SettingByCode = App.NeedleSimRunning = App.MainReady = App.Exiting = App.SkipActivate = false;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        home_ = testsupport::MakeTempDir();
        qputenv("HOME", home_.c_str());
        qputenv("XDG_DATA_HOME", (home_ + "/data").c_str());
        qputenv("XDG_CONFIG_HOME", (home_ + "/config").c_str());
        QDir().mkpath(QString::fromStdString(home_ + "/tmp"));
        qputenv("TMPDIR", (home_ + "/tmp").c_str());
        // The private folder of the lock, the design state and the temporary
        // files: each test has its own, as each session has.
        runtimeBefore_ = qgetenv("XDG_RUNTIME_DIR");
        hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        QDir().mkpath(QString::fromStdString(home_ + "/rt"));
        QFile::setPermissions(QString::fromStdString(home_ + "/rt"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (home_ + "/rt").c_str());
        options_.AppFolder = testsupport::ProgramDir();
        options_.LockFolder = home_ + "/lock";
    }
    void TearDown() override {
        // A wait still armed would act on what the clean-up below pumps.
        testsupport::EndAwaits();
        if (window_ && !Main.Unloaded) window_->Form_Unload();
        window_.reset();
        qunsetenv("TMPDIR");
        if (hadRuntime_)
            qputenv("XDG_RUNTIME_DIR", runtimeBefore_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        ResetProgramState();
        // Leaving the program before its first activation quits the event
        // loop; later modal dialogs of this process must run.
        testsupport::ResetQuitState();
    }
    MainWindow& Load() {
        window_ = std::make_unique<MainWindow>();
        EXPECT_TRUE(window_->Form_Load(options_));
        return *window_;
    }
    // Runs ticks by hand (the timer itself only runs when events are pumped).
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) window_->Tim_Timer();
    }
    std::string home_;
    QByteArray runtimeBefore_;
    bool hadRuntime_ = false;
    StartOptions options_;
    std::unique_ptr<MainWindow> window_;
};
