#pragma once
// A language table filled in place, for tests of windows that show texts.
#include "services/language_table.h"

#include <initializer_list>

namespace testsupport {
// Entries must come sorted by code, as a loaded table holds them.
inline void SetLanguageTable(std::initializer_list<LangEntry> entries) {
    Language = {};
    Language.LangTable.Redim(1, static_cast<int>(entries.size()));
    int i = 1;
    for (const LangEntry& e : entries) Language.LangTable[i++] = e;
    Language.LangCount = static_cast<int16_t>(entries.size());
}
}  // namespace testsupport
