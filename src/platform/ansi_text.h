#pragma once
// Windows-1252 <-> UTF-8. The core keeps texts as Windows-1252 bytes, as the
// files hold them; windows and the file system speak UTF-8.
#include <string>

// Bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 control characters of the same number, as Windows does.
std::string AnsiToUtf8(const std::string& ansi);

// Characters without a Windows-1252 byte become "?". Invalid UTF-8 bytes too.
std::string Utf8ToAnsi(const std::string& utf8);

// Paths are not texts: they keep the file system's bytes everywhere, also
// inside a message. PathForMessage marks a path put into a message text (which
// is Windows-1252 otherwise), so that the box shows the path in its own
// characters. A name must not steer the message around it: control
// characters (C0, DEL, C1), the line and paragraph separators and the marks
// and overrides of text direction (U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069) show as "?".
inline constexpr char MessagePathStart = '\x01';
inline constexpr char MessagePathEnd = '\x02';
std::string PathForMessage(const std::string& path);
// A Windows-1252 text read from a file (a font or face name) as a message
// shows it: its control characters, and the bytes that stand for C1 control
// characters, become "?".
std::string TextForMessage(const std::string& text);
// A message text as UTF-8: the Windows-1252 parts converted, the marked paths
// as the file system's bytes (steering characters as "?", as above).
std::string MessageTextToUtf8(const std::string& text);
