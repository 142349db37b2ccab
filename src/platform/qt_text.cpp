/*
 * Converts between the core's byte strings and QString, with separate routes for Windows-1252 text
 * and file paths.
 */
#include "platform/qt_text.h"

#include <QFile>

#include "platform/ansi_text.h"

QString ToQString(const std::string& ansi) { return QString::fromStdString(AnsiToUtf8(ansi)); }

std::string FromQString(const QString& text) { return Utf8ToAnsi(text.toStdString()); }

// A character without a code page byte does not survive the round trip, so the texts differ.
bool FitsCodePage(const QString& text) { return ToQString(FromQString(text)) == text; }

QString CodePageCharacters(const QString& text) {
    QString kept;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character; its halves alone would be invalid.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString one = text.mid(i, n);
        if (FitsCodePage(one)) kept += one;
        i += n;
    }
    return kept;
}

QString PathToQString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }
