#pragma once
// The one place where the core's Windows-1252 texts meet Qt's strings.
#include <QString>
#include <string>

QString ToQString(const std::string& ansi);
std::string FromQString(const QString& text);
// File-system paths: the core keeps them as Windows-1252 text, the system as UTF-8.
QString PathToQString(const std::string& ansiPath);
