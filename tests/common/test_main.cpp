// Test entry point: every test binary runs with a headless Qt application,
// so fonts, images and widgets work without a display.
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/dialogs/warning_box.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own box, as the main window installs it at start.
    InstallWarningBox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
