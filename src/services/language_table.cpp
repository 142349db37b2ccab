#include "services/language_table.h"

#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/settings_file.h"
#include "platform/ansi_text.h"

#include <sys/stat.h>

#include <charconv>
#include <dirent.h>
#include <limits>

LanguageState Language;

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsTagLine(const std::string& line) {
    if (line.size() != 4) return false;
    for (char c : line)
        if (!IsHexDigit(c)) return false;
    return true;
}

int16_t HexCode(const std::string& fourDigits) {
    unsigned v = 0;
    std::from_chars(fourDigits.data(), fourDigits.data() + 4, v, 16);
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

void SetSingleEmptyEntry() {
    Language.LangTable.Redim(1, 1);
    Language.LangTable[1] = LangEntry{0, ""};
    Language.LangCount = 1;
}

// The number at the start of a text, as the plural choices read it: an
// optional sign, digits, a full stop and decimals, an exponent; 0 when the
// text does not begin with a number.
double LeadingNumber(const std::string& a) {
    size_t i = 0;
    bool negative = false;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) negative = a[i++] == '-';
    if (i >= a.size() || !((a[i] >= '0' && a[i] <= '9') || a[i] == '.')) return 0;
    double v = 0;
    auto res = std::from_chars(a.data() + i, a.data() + a.size(), v, std::chars_format::general);
    if (res.ec != std::errc()) return 0;
    return negative ? -v : v;
}

// Resolves every "@k(first,second)" of the digit k. An opening whose text up
// to its first ")" holds no comma is no choice and stays as it is.
// One pass from left to right: each plural construct is replaced where it
// stands, so a long text with many of them costs its length, not its length
// times their number. Equal constructs get equal choices, as replacing every
// occurrence at once would give them.
std::string ResolvePlurals(const std::string& s, char k, bool singular) {
    const std::string opening = std::string("@") + k + "(";
    const size_t npos = std::string::npos;
    std::string out;
    size_t i = 0;
    // The first ")" and "," at or after a position. Positions only grow, so
    // each is found again only once the scan has passed it.
    size_t close = 0, comma = 0;
    bool closeKnown = false, commaKnown = false;
    for (;;) {
        const size_t p = s.find(opening, i);
        if (p == npos) break;
        if (!closeKnown || (close != npos && close < p + 3)) {
            close = s.find(')', p + 3);
            closeKnown = true;
        }
        if (close == npos) break;  // no later opening can close either
        if (!commaKnown || (comma != npos && comma < p + 3)) {
            comma = s.find(',', p + 3);
            commaKnown = true;
        }
        if (comma == npos || comma > close) {
            out.append(s, i, p + 1 - i);
            i = p + 1;
            continue;
        }
        out.append(s, i, p - i);
        if (singular) out.append(s, p + 3, comma - p - 3);
        else out.append(s, comma + 1, close - comma - 1);
        i = close + 1;
    }
    if (out.empty() && i == 0) return s;
    out.append(s, i, npos);
    return out;
}

int MidPoint(int low, int high) {
    // (low + high) / 2 with a half going to the even neighbour: 1 and 2 give 2, 2 and 3 give 2.
    const int64_t sum = static_cast<int64_t>(low) + high;
    const int64_t down = sum >= 0 ? sum / 2 : -((1 - sum) / 2);  // rounded towards minus infinity
    if (sum % 2 == 0) return static_cast<int>(down);
    return static_cast<int>(down % 2 == 0 ? down : down + 1);
}

}  // namespace

void LoadLanguage() {
    std::string path = WithBackslash(App.LanguagesFolder) + Settings.LanguageName + ".lng";
    Language.LanguageMissing = !FileExists(path);
    if (Language.LanguageMissing) {
        Settings.LanguageName = "English";
        path = WithBackslash(App.LanguagesFolder) + Settings.LanguageName + ".lng";
        Language.LanguageMissing = !FileExists(path);
    }
    if (Language.LanguageMissing) {
        SetSingleEmptyEntry();
        return;
    }

    InputFile file;
    if (!file.Open(CoreHelpers.LastTestedFile)) throw FileReadError("cannot read the language file");
    XferList.Clear();
    std::string tag;   // upper-case, empty before the first tag
    std::string text;
    bool refused = false;  // the current tag is outside 0000-7FFF
    auto addEntry = [&] {
        if (!tag.empty() && !refused) XferList.AppendItem(tag + text);
    };
    while (!file.AtEnd()) {
        const std::string line = TrimBlanks(ReadTextLine(file));
        if (IsTagLine(line)) {
            addEntry();
            tag = UpperText(line);
            refused = HexCode(tag) < 0;
            text.clear();
        } else if (line == "\\N" || line == "\\n") {
            text += '\n';
        } else if (line.empty() || line[0] == ';') {
            continue;
        } else {
            if (!text.empty()) text += '\n';
            text += line;
        }
    }
    addEntry();
    file.Close();

    const int n = std::min(XferList.ListCount(), static_cast<int>(std::numeric_limits<int16_t>::max()));
    if (n == 0) {
        XferList.Clear();
        SetSingleEmptyEntry();
        return;
    }
    Language.LangTable.Redim(1, n);
    for (int i = 1; i <= n; ++i) {
        const std::string& item = XferList.List(i - 1);
        Language.LangTable[i] = LangEntry{HexCode(item), item.substr(4)};
    }
    Language.LangCount = static_cast<int16_t>(n);
    XferList.Clear();
}

namespace {

// The access-key rules on a stretch of language text.
std::string ApplyAccessKeys(std::string s, bool forCaption) {
    const std::string nul(1, '\0');
    if (forCaption) s = ReplaceAll("&", "&&", s);
    s = ReplaceAll("&&", nul, s);
    if (!Settings.ShowHotKeys) s = ReplaceAll("&", "", s);
    s = ReplaceAll(nul, "&", s);
    if (forCaption) s = ReplaceAll("&", "&&", s);
    return s;
}

bool IsPathMark(char c) { return c == MessagePathStart || c == MessagePathEnd; }

// True when a is one or more whole marked paths, joined by line feeds at
// most: what PathForMessage gives, alone or listed.
bool IsMarkedPaths(const std::string& a) {
    size_t i = 0;
    while (i < a.size()) {
        if (a[i] == '\n') {
            ++i;
            continue;
        }
        if (a[i] != MessagePathStart) return false;
        const size_t end = a.find_first_of(std::string{MessagePathStart, MessagePathEnd}, i + 1);
        if (end == std::string::npos || a[end] != MessagePathEnd) return false;
        i = end + 1;
    }
    return !a.empty();
}

// An argument goes in as it is. Only marked paths keep the bytes that mark
// a path; in any other argument (a name read from a file, a number) such a
// byte would turn the rest of the message into a path, so it is dropped.
std::string ArgumentAsShown(const std::string& a, bool forCaption) {
    std::string shown;
    if (IsMarkedPaths(a)) {
        shown = a;
    } else {
        shown.reserve(a.size());
        for (char c : a)
            if (!IsPathMark(c)) shown += c;
    }
    // A caption shows every ampersand of its argument as it is.
    return forCaption ? ReplaceAll("&", "&&", shown) : shown;
}

}  // namespace

std::string Translate(int16_t code, const std::string& p1, const std::string& p2, const std::string& p3,
                      const std::string& p4, bool forCaption, bool padSpaces) {
    std::string s;
    const int16_t i = FindInTable(0, code, 1, Language.LangCount);
    if (i == 0) {
        s = FixedWidthNumber(code, -4, '0') + "?";  // no "&" in it to apply
    } else {
        // The placeholders, plural choices and access keys are the language
        // text's own: they are resolved in it alone, and what is put in (a
        // file name, a font name, a number) is shown exactly as it is.
        std::string text = Language.LangTable[i].text;
        const std::string* args[4] = {&p1, &p2, &p3, &p4};
        std::string a[4];
        for (int k = 1; k <= 4; ++k) {
            a[k - 1] = TrimBlanks(*args[k - 1]);
            if (a[k - 1].empty()) continue;
            text = ResolvePlurals(text, static_cast<char>('0' + k), LeadingNumber(a[k - 1]) <= 1);
        }
        std::string segment;
        for (size_t j = 0; j < text.size(); ++j) {
            const char c = text[j];
            const int k = c == '%' && j + 1 < text.size() ? text[j + 1] - '0' : 0;
            if (k >= 1 && k <= 4 && !a[k - 1].empty()) {
                s += ApplyAccessKeys(segment, forCaption) + ArgumentAsShown(a[k - 1], forCaption);
                segment.clear();
                ++j;
            } else if (!IsPathMark(c)) {
                segment += c;
            }
        }
        s += ApplyAccessKeys(segment, forCaption);
    }
    if (padSpaces) s = " " + s + " ";
    return s;
}

int16_t FindInTable(int tableCode, int key, int low, int high) {
    if (tableCode != 0) return 0;
    const auto wanted = static_cast<int16_t>(key);
    while (low <= high) {
        const int mid = MidPoint(low, high);
        const int16_t value = Language.LangTable[mid].code;
        if (wanted < value) {
            high = mid - 1;
        } else if (wanted > value) {
            low = mid + 1;
        } else {
            return static_cast<int16_t>(mid);
        }
    }
    return 0;
}

int16_t FindInTable(int tableCode, const std::string& key, int low, int high) {
    if (tableCode != 11) return 0;
    const auto& map = FileFields.ThreadMap;
    while (low <= high) {
        const int mid = MidPoint(low, high);
        const int16_t index = map[mid].SortIndex;
        const int c = CompareTextNoCase(key, map[index].Key);
        if (c < 0) {
            high = mid - 1;
        } else if (c > 0) {
            low = mid + 1;
        } else {
            return index;
        }
    }
    return 0;
}

void FillLanguageList(SortedTextList& list, const std::string& prefix) {
    list.Clear();
    const std::string folder = WithBackslash(App.LanguagesFolder);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Hidden files (a leading dot) are not offered, as a normal-file listing would not.
        // The extension is matched as LoadLanguage opens it, so a listed language always loads.
        if (name.size() < 5 || name[0] == '.' || name.compare(name.size() - 4, 4, ".lng") != 0) continue;
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        list.AppendItem(prefix + FileNamePart(4, name));
    }
    ::closedir(d);
}
