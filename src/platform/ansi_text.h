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
// characters; control characters of the name show as "?".
inline constexpr char MessagePathStart = '\x01';
inline constexpr char MessagePathEnd = '\x02';
std::string PathForMessage(const std::string& path);
// A message text as UTF-8: the Windows-1252 parts converted, the marked paths
// as the file system's bytes.
std::string MessageTextToUtf8(const std::string& text);
