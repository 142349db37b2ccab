#pragma once
// The design on disk: the project file (".ovn") that the user saves and opens,
// and the design-state file, a scratch copy of the design in the temporary
// folder that survives a property dialog generating its samples.
#include <cstdint>
#include <string>

constexpr int32_t ProjectVersion = 10009;   // written; 10000 to 10009 are read
constexpr int32_t OldestProjectVersion = 10000;
extern const std::string ProjectTitle;      // "Orvantelle Dezozudud", the first 20 bytes
extern const std::string DesignStateName;   // "OrvantelleLet" in the temporary folder

// Result codes of LoadProject.
enum : int16_t {
    ProjectMissing = 0,     // the file does not exist
    ProjectForeign = 1,     // the file does not begin with the project title
    ProjectUnreadable = 2,  // damaged, or newer than this program
    ProjectLoaded = 3,
};

// Writes the design as a version-10009 project. The bytes go to a temporary
// file beside path that replaces it only when complete, so a failed write
// (full disk, no permission, a text too long for its field) keeps the old
// file and gives false.
[[nodiscard]] bool SaveProject(const std::string& path);

// Reads a project of any version 10000-10009. Every count, length and value is
// checked before anything is taken over: on any result but 3 the design in
// memory is unchanged.
int16_t LoadProject(const std::string& path);

// True when path begins with the project title and a version above the one
// this program writes: a project of a newer program.
bool ProjectIsNewer(const std::string& path);

// True when path is a readable project with an added object whose font name
// (blanks and NULs trimmed) is fontName.
bool ProjectUsesFont(const std::string& path, const std::string& fontName);

// True when some "*.ovn" file of folder uses the font.
bool AnyProjectUsesFont(const std::string& folder, const std::string& fontName);

// Writes the records, stitches, added objects and thirteen settings to the
// design-state file, then empties AddedObjects. False (nothing emptied) when
// the file cannot be written: the caller must not open its dialog then.
[[nodiscard]] bool SaveDesignState();

// Restores what SaveDesignState wrote. False, with nothing changed, when the
// file is missing or fails its checks.
bool LoadDesignState();
