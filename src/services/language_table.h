#pragma once
// The language table: every shown text is looked up by its 16-bit number.
//
// Language file (Languages/<name>.lng, Windows-1252): each line, read as
// ReadTextLine gives it and trimmed of spaces, is
//   - a tag: exactly four hexadecimal digits, starting a new entry;
//   - "\N" (either case): one line feed appended to the current text;
//   - empty, or starting with ";": skipped;
//   - anything else: a text line, appended after a line feed when the text
//     is not empty.
// Texts hold "%1".."%4" arguments, "@k(singular,plural)" choices and "&"
// access keys ("&&" a literal ampersand).
//
// Entries read by the program beyond display: 0x0FFF the language's two-letter
// code, 0x0FFD the number of the default display unit, 0x0FFE the welcome text.
#include "services/bounded_array.h"
#include "services/sorted_list.h"

#include <cstdint>
#include <string>

struct LangEntry {
    int16_t code = 0;
    std::string text;  // line breaks are single line feeds
    bool operator==(const LangEntry&) const = default;
};

struct LanguageState {
    BoundedArray<LangEntry> LangTable{1, 0};  // 1..LangCount, ascending by code
    int16_t LangCount = 0;
    // Neither the chosen language file nor the English one exists.
    bool LanguageMissing = false;
};
extern LanguageState Language;

// Reads the file of Settings.LanguageName from App.LanguagesFolder, falling back
// to "English" (which then becomes LanguageName). With neither file the table
// holds one empty entry of code 0 and LanguageMissing is set; a file without a
// usable tag gives the same one-entry table. Tags 8000-FFFF (negative codes)
// are refused with their texts: they would break the ascending order the
// lookup relies on. A file that exists but cannot be read raises FileReadError.
void LoadLanguage();

// The text of code with its arguments filled in (blank arguments leave their
// placeholders), plural choices resolved and access keys handled: forCaption
// doubles every ampersand so a caption shows the text as written; without it
// "&&" gives "&" and single "&" marks stay only when ShowHotKeys is on.
// The plural choices and access keys are those of the language text alone:
// an argument is put in exactly as it is ("&" doubled for a caption), except
// that one not made of marked paths (PathForMessage) loses the bytes that
// mark a path. padSpaces puts one space on each side. A code not in the
// table gives its four hexadecimal digits and "?".
std::string Translate(int16_t code, const std::string& p1 = "", const std::string& p2 = "",
                      const std::string& p3 = "", const std::string& p4 = "", bool forCaption = false,
                      bool padSpaces = false);

// Binary search between the positions low and high (inclusive). Table code 0:
// LangTable by code, giving the entry's position. Table code 11:
// FileFields.ThreadMap through its SortIndex order (CompareTextNoCase, so the
// key must match exactly), giving the entry's index. 0 when the key is absent,
// when the range is empty, or for any other table code or key type.
int16_t FindInTable(int tableCode, int key, int low, int high);
int16_t FindInTable(int tableCode, const std::string& key, int low, int high);

// Empties list and adds prefix + the name (without extension) of every file
// "*.lng" in App.LanguagesFolder.
void FillLanguageList(SortedTextList& list, const std::string& prefix);
