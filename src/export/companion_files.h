#pragma once
// Small files beside a machine file that carry what its format cannot hold:
// the thread colours (".edr", ".rgb"), a readable summary (".txt") and, for
// one format, a binary colour table (".00o"). The format table says which
// formats have them.
#include <string>
#include <vector>

// The ".edr", ".rgb" and ".txt" files beside path, and with with00o also the
// ".00o" file, in the order they are written.
std::vector<std::string> ColourCompanionFiles(const std::string& path, bool with00o);

// Writes the files of ColourCompanionFiles beside the machine file path. Each
// is written whole or not at all; the first that fails stops the rest (false).
// The machine file is left alone.
[[nodiscard]] bool WriteColourCompanionFiles(const std::string& path, bool with00o);

// The summary's printed number: a blank (or the minus sign), the digits, a blank.
std::string PrintedNumber(long long value);
