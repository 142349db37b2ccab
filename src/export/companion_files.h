#pragma once
// Small files beside a DST, EXP, KSM or 10o export that carry what those
// formats cannot hold: the thread colours (".edr", ".rgb"), a readable summary
// (".txt") and, beside a 10o file, a binary colour table (".00o").
#include <string>

// Writes the ".edr", ".rgb" and ".txt" files beside ExportFile, and with
// with00o also the ".00o" file. Each is written whole or not at all; the
// first that fails stops the rest (false). The machine file is left alone.
[[nodiscard]] bool WriteColourCompanionFiles(bool with00o);

// The summary's printed number: a blank (or the minus sign), the digits, a blank.
std::string PrintedNumber(long long value);
