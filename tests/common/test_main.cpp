// Test entry point: every test binary runs with a headless Qt application,
// so fonts, images and widgets work without a display. After every test the
// leftovers that would change a later test's outcome are failures and are
// cleared, so each binary passes as one process in any order.
#include <QApplication>
#include <gtest/gtest.h>

#include "common/await.h"
#include "ui/dialogs/warning_box.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's own box, as the main window installs it at start.
    InstallWarningBox();
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::InstallLeftoverChecks();
    testsupport::WatchModalWindows();
    return RUN_ALL_TESTS();
}
