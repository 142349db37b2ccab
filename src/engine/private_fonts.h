#pragma once
// Fonts the program brings along or the user added: registered only while
// they are needed, every registration written to "Fonts.log" in the data
// folder so that a run that ended abnormally is cleaned up at the next start.
#include <set>
#include <string>

class FontSurface;

// 0: remove every font named in the log and delete it; 1: log and register
// file; 2: drop every log line equal to file, removing the font once per line.
void PrivateFont(int mode, const std::string& file);

// Keeps the object fonts registered from their first glyph to the end of a
// generation: the first registration of a file inside the hold is made and
// logged, later ones and its removals wait, and when the hold ends each of
// its files is removed as one removal (mode 2) would. A font is thus read,
// registered and logged once per generation rather than once per glyph.
// A removal of every font (mode 0) inside the hold also ends what it holds.
// A hold made inside another one leaves the holding to the outer one.
class PrivateFontHold {
public:
    PrivateFontHold();
    ~PrivateFontHold();
    PrivateFontHold(const PrivateFontHold&) = delete;
    PrivateFontHold& operator=(const PrivateFontHold&) = delete;

private:
    bool active_;
    std::set<std::string> files_;  // registered inside the hold, their removal waiting
    friend void PrivateFont(int mode, const std::string& file);
};

// Character ranges ("21-7E;A1-FF") of the codes 33-255 the font draws.
// Leaves the surface's font at "Arial", size 72.
std::string FontCharRanges(FontSurface& surface, const std::string& fontName);

// Reads the program's (userList false) or the user's font list and, for each
// line of kind ("*" every kind) whose file exists: removes it (install false),
// lists it in ContentFonts (install and listOnly) or registers it.
void ReadContentList(bool install, const std::string& kind, bool listOnly, bool userList);
