#include <QApplication>
#include <QStringList>

#include <memory>

#include "platform/qt_text.h"
#include "ui/main/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("OrvantelleLet");

    // The whole command line after the program's name, as one text.
    StartOptions options;
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    options.CommandLine = PathFromQString(args.join(' '));

    auto window = std::make_unique<MainWindow>();
    // Another copy runs (a quiet end), or the start failed and said why.
    if (!window->Form_Load(options)) return window->StartFailed ? 1 : 0;
    window->show();
    return app.exec();
}
