#include "platform/qt_text.h"

#include "services/ansi_text.h"

QString ToQString(const std::string& ansi) { return QString::fromStdString(AnsiToUtf8(ansi)); }

std::string FromQString(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

QString PathToQString(const std::string& ansiPath) { return ToQString(ansiPath); }
