#pragma once
// Fonts registered for this process only. Each registration of a file is
// counted; a file stays available until it has been removed as often as it
// was added. When its last registration goes, its face goes with it: no
// longer listed, no longer found by name, and the file may be added again.
#include <string>
#include <vector>

// Registers a font file; false when it cannot be read as a font.
bool RegisterFontFile(const std::string& path);
// Removes one registration; false when the file is not registered. With the
// last one the face goes as after ForgetFontFile: not listed, not found by name.
bool UnregisterFontFile(const std::string& path);
// How often path is registered now.
int FontFileRegistrations(const std::string& path);
// Which content of the file was read: changes when the file is registered
// again holding something else; 0 for a file never registered.
unsigned FontFileInstance(const std::string& path);
// Active private font files whose family is familyName (case-insensitive).
std::vector<std::string> PrivateFontFilesOf(const std::string& familyName);
// Families of the font file (read once and cached); empty when it is no font.
std::vector<std::string> FontFileFamilies(const std::string& path);
// Counter that changes whenever the set of active private fonts changes.
unsigned PrivateFontGeneration();
// Forgets what was read of a file that has no registration left (a font the
// user removed or replaced). False while the file is still registered.
bool ForgetFontFile(const std::string& path);
// Every face name the system lists now, privately registered ones included.
std::vector<std::string> ScreenFontNames();
// Drops every registration and Qt's cached ones (exit, tests).
void ReleaseAllFontFiles();
