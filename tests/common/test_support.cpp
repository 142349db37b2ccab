/*
 * Backs the tests with files on disk and a known settings state. Tests take a folder from
 * MakeTempDir, fill it with WriteAll and look at the outcome with ReadAll or FolderNames;
 * RenamedFontCopy chains the same read and write around a patch in memory. The list of temporary
 * folders is state shared by the whole process, while ZeroViewOptions overwrites the global
 * Settings.
 */
#include "common/test_support.h"

#include <dirent.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace testsupport {

std::string ProgramDir() { return ORV_PROGRAM_DIR; }
std::string FixturesDir() { return ORV_FIXTURES_DIR; }

// The static list owns each QTemporaryDir, whose destructor deletes the folder; a local object
// would remove it before the caller could use the path.
std::string MakeTempDir() {
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path().toStdString();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The set sorts the names, so comparisons don't depend on the order readdir returns them.
std::set<std::string> FolderNames(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        ::closedir(d);
    }
    return names;
}

std::string RenamedFontCopy(const std::string& fontFile, const std::string& oldFamily, const std::string& folder,
                            const std::string& fileName, const std::string& newFamily) {
    std::string bytes = ReadAll(fontFile);
    auto replaceAll = [&bytes](const std::string& from, const std::string& to) {
        // Searching resumes after the inserted text; resuming at p would loop forever when both
        // names are equal.
        for (size_t p = bytes.find(from); p != std::string::npos; p = bytes.find(from, p + to.size()))
            bytes.replace(p, from.size(), to);
    };
    // Puts a zero byte before each character, the big-endian UTF-16 form of ASCII text: "Ab"
    // becomes 00 41 00 62.
    auto wide = [](const std::string& s) {
        std::string w;
        for (char c : s) w += std::string(1, '\0') + c;
        return w;
    };
    // Another length would move every table after the names.
    if (newFamily.size() != oldFamily.size() || bytes.find(oldFamily) == std::string::npos) return "";
    replaceAll(oldFamily, newFamily);
    replaceAll(wide(oldFamily), wide(newFamily));
    const std::string path = folder + "/" + fileName;
    WriteAll(path, bytes);
    return path;
}

}  // namespace testsupport

#include "services/settings_file.h"

namespace testsupport {
void ZeroViewOptions() {
    // Must come first, since this reset would undo the assignments below.
    Settings = {};
    Settings.ShowJumps = false;
    Settings.StitchDotMode = 0;
    Settings.ShowBoundingBox = false;
    Settings.AxesShown = false;
    Settings.ShowNeedle = false;
    Settings.NeedleStatus = false;
    Settings.PauseAtColour = false;
    Settings.Effect3D = 0;
    Settings.SimDelay = 0;
    Settings.ApplicationMethod = 0;
    Settings.DisplayUnits = 0;
    Settings.RulersMode = 0;
    Settings.AutoZoomOn = false;
}
}  // namespace testsupport
