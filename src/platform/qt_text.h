#pragma once
// The one place where the core's Windows-1252 texts meet Qt's strings.
#include <QString>
#include <string>

QString ToQString(const std::string& ansi);
std::string FromQString(const QString& text);
// True when every character of text has a Windows-1252 byte.
bool FitsCodePage(const QString& text);
// text without the characters that have no Windows-1252 byte.
QString CodePageCharacters(const QString& text);

// File-system paths: the core keeps the file system's own bytes, never converted
// to Windows-1252; Qt's file-name codec turns them into a QString and back.
QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);
