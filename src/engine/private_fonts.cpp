#include "engine/private_fonts.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/design_model.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "platform/safe_save.h"

namespace {

std::string LogPath() { return WithBackslash(App.DataFolder) + "Fonts.log"; }

// The log's lines, each without its CR LF (or LF). Paths can be longer than
// any fixed line length, so lines are read whole.
std::vector<std::string> ReadLogLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A line break at the end of the file gives no empty last line, so reading the log and writing
    // it back does not add blank lines.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void DeleteFile(const std::string& path) { std::remove(path.c_str()); }

// Digits are put in front from the lowest up: 33 gives "1", then "21". The loop runs at least
// once, so 0 gives "0"; code must not be negative.
std::string Hex(int code) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[code % 16]);
        code /= 16;
    } while (code > 0);
    return text;
}

// kind & ",*,*,*": the kind, a comma, then at least two more commas.
bool MatchesKind(const std::string& line, const std::string& kind) {
    // Position after the kind and its comma. "D,Name,a.ttf,x" passes for kind "D" or "*", but
    // "D,Name,a.ttf" does not, as it lacks the third comma. ReadContentList relies on these commas
    // when it cuts the line.
    size_t from = 0;
    if (kind == "*") {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) return false;
        from = comma + 1;
    } else {
        if (line.compare(0, kind.size() + 1, kind + ",") != 0) return false;
        from = kind.size() + 1;
    }
    const size_t second = line.find(',', from);
    return second != std::string::npos && line.find(',', second + 1) != std::string::npos;
}

// The hold of the generation running now, if any.
PrivateFontHold* ActiveHold = nullptr;

}  // namespace

PrivateFontHold::PrivateFontHold() : active_(ActiveHold == nullptr) {
    if (active_) ActiveHold = this;
}

PrivateFontHold::~PrivateFontHold() {
    if (!active_) return;
    ActiveHold = nullptr;
    for (const std::string& file : files_) PrivateFont(2, file);
}

void PrivateFont(int mode, const std::string& file) {
    // An object font without a file (a damaged list entry) has nothing to register.
    if (mode != 0 && file.empty()) return;
    // A held file is registered already, and is removed at the hold's end.
    if (ActiveHold != nullptr && mode != 0 && ActiveHold->files_.count(file) != 0) return;
    const std::string log = LogPath();
    switch (mode) {
        case 0: {
            if (ActiveHold != nullptr) ActiveHold->files_.clear();
            if (!FileExists(log)) return;
            for (const std::string& line : ReadLogLines(log)) {
                if (!line.empty()) UnregisterFontFile(line);
            }
            DeleteFile(log);
            return;
        }
        case 1: {
            std::string kept;
            if (FileExists(log))
                for (const std::string& line : ReadLogLines(log)) kept += line + "\r\n";
            SaveFileSafely(log, kept + file + "\r\n");  // best effort: the font is registered either way
            RegisterFontFile(file);
            if (ActiveHold != nullptr) ActiveHold->files_.insert(file);
            return;
        }
        case 2: {
            if (!FileExists(log)) return;
            std::string kept;
            bool dropped = false;
            for (const std::string& line : ReadLogLines(log)) {
                if (line == file) {
                    UnregisterFontFile(file);
                    dropped = true;
                } else {
                    kept += line + "\r\n";
                }
            }
            // The log is written only when this changed it.
            if (kept.empty()) DeleteFile(log);
            else if (dropped) SaveFileSafely(log, kept);
            return;
        }
        default:
            return;
    }
}

std::string FontCharRanges(FontSurface& surface, const std::string& fontName) {
    surface.SetFontName(fontName);
    surface.SetFontSize(72);
    bool present[256] = {};
    int presentCount = 0;
    // Counting stops at 132 present codes; later codes are not tested and stay out of the ranges.
    for (int c = 33; c <= 255 && presentCount < 132; ++c) {
        surface.BeginPath();
        surface.TextOut(0, 0, std::string(1, static_cast<char>(c)));
        surface.EndPath();
        if (surface.PathPointCount() > 7) {
            present[c] = true;
            presentCount++;
        }
    }
    // Runs of present codes; a code standing alone is written by itself, so
    // no range ever covers a code the font lacks.
    std::string ranges;
    // 0 means that no run is open, which works because the codes start at 33.
    int start = 0;
    // Goes one past the last code so that a run reaching 255 is closed too. Codes 33 to 126 and
    // 161 give "21-7E;A1".
    for (int c = 33; c <= 256; ++c) {
        const bool here = c <= 255 && present[c];
        if (here && start == 0) start = c;
        if (!here && start != 0) {
            if (!ranges.empty()) ranges += ";";
            ranges += Hex(start);
            if (c - 1 != start) ranges += "-" + Hex(c - 1);
            start = 0;
        }
    }
    surface.SetFontName("Arial");
    return ranges;
}

void ReadContentList(bool install, const std::string& kind, bool listOnly, bool userList) {
    // Only the program's list clears the fonts, so it has to be read before the user's list, which
    // adds to it. This happens before the file is looked for, so a missing program list leaves no
    // old entries.
    if (listOnly && !userList) Engine.ContentFonts.Redim(0, 0);
    const std::string folder = userList ? App.UserFontsFolder : App.FontsFolder;
    const std::string list = WithBackslash(folder) + "content.txt";
    if (!FileExists(list)) return;

    // From here on errors are ignored: a list that cannot be read lists nothing more.
    InputFile in;
    if (!in.Open(list)) return;
    while (!in.AtEnd()) {
        const std::string line = ReadTextLine(in);
        if (!MatchesKind(line, kind)) continue;
        // Cuts off a kind of one character and its comma. "D,Name,a.ttf,x,y" leaves the name
        // "Name", the file "a.ttf" and the rest "x,y", further commas included.
        const std::string rest = line.substr(2);
        const size_t c1 = rest.find(',');
        const size_t c2 = rest.find(',', c1 + 1);
        const std::string name = rest.substr(0, c1);
        const std::string file = rest.substr(c1 + 1, c2 - c1 - 1);
        const std::string extra = rest.substr(c2 + 1);
        const std::string path = WithBackslash(folder) + file;
        if (!FileExists(path)) continue;
        // Removal takes precedence over listOnly. The path is built the same way as for
        // registering, so it matches the logged line.
        if (!install) {
            PrivateFont(2, path);
        } else if (listOnly) {
            auto& fonts = Engine.ContentFonts;
            // Element 0 stays an empty placeholder, so the first font listed gets index 1 and 0
            // can mean no content font.
            fonts.RedimPreserve(fonts.Upper() + 1);
            fonts[fonts.Upper()] = ContentFont{name, path, extra, static_cast<uint8_t>(userList ? 1 : 0)};
        } else {
            PrivateFont(1, path);
        }
    }
}
