/*
 * Installs and removes font files in the user's folder and keeps content.txt in step with them.
 * Adding registers the chosen file briefly, compares the screen font names before and after to
 * find its face, copies the file and then rewrites the list. Removing looks for uses first and
 * only then deletes. The list is read from disk for each operation and not kept in memory between
 * them. The two functions that take a window pass the file or face on to the workers and turn
 * their outcomes into messages.
 */
#include "ui/main/user_fonts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/design_model.h"
#include "engine/private_fonts.h"
#include "engine/project_file.h"
#include "platform/font_resources.h"
#include "platform/font_surface.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "services/system_services.h"
#include "ui/main/file_commands.h"
#include "ui/main/main_window.h"

namespace {

std::string UserListPath() { return WithBackslash(App.UserFontsFolder) + "content.txt"; }

// The list's lines without their line ends; none when it is missing or unreadable.
std::vector<std::string> ReadUserList() {
    std::vector<std::string> lines;
    InputFile in;
    if (!FileExists(UserListPath()) || !in.Open(UserListPath())) return lines;
    while (!in.AtEnd()) lines.push_back(ReadTextLine(in));
    return lines;
}

// Writes bytes to path beside a temporary that replaces it only when complete.
bool WriteWhole(const std::string& path, const std::string& bytes) {
    OutputFile out;
    try {
        out.Open(path, OutputFile::Mode::Replace);
        out.WriteBytes(bytes);
        // Close stays inside the try, so a failure while finishing the file also gives false.
        out.Close();
        return true;
    } catch (...) {
        out.Abandon();
        return false;
    }
}

bool WriteUserList(const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its CR LF too, and an empty list writes an empty file.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return WriteWhole(UserListPath(), bytes);
}

bool SameFile(const std::string& a, const std::string& b) {
    // With the error code, a path that does not exist gives false instead of an exception, so a
    // target not there yet counts as a different file and gets copied.
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

bool HasFace(const std::string& file, const std::string& face) {
    const std::vector<std::string> faces = FontFileFamilies(file);
    return std::find(faces.begin(), faces.end(), face) != faces.end();
}

// Registered for the time of the adding only; a registration of the file
// held elsewhere stays.
void ReleaseChosen(const std::string& chosen) {
    PrivateFont(2, chosen);
    ForgetFontFile(chosen);
}

void ShowFontError(MainWindow& window, int16_t code, const std::string& argument) {
    // The text travels through the shared Messages object, so it must be set before the message is
    // shown.
    Messages.MsgCustomText = Translate(code, argument);
    ShowErrorMessage(99, &window);
}

}  // namespace

AddFontOutcome AddUserFontFile(const std::string& chosen) {
    // A file registered before (in this run) would show its face as installed already.
    ReleaseChosen(chosen);
    const std::vector<std::string> before = ScreenFontNames();
    PrivateFont(1, chosen);
    std::string face;
    // Only the first new name is taken, even if the file brings several faces.
    for (const std::string& name : ScreenFontNames()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            face = name;
            break;
        }
    }
    AddFontOutcome outcome = AddFontOutcome::Added;
    // The list separates its fields by commas: such a face could not be read back.
    if (face.empty() || face.find(',') != std::string::npos) {
        outcome = AddFontOutcome::NoNewFace;
    } else {
        const std::string fileName = FileNamePart(1, chosen);
        FontSurface surface;
        // The ranges are read here because the face is still registered; the release comes at the
        // end.
        const std::string line = "O," + face + "," + fileName + "," + FontCharRanges(surface, face);
        std::vector<std::string> lines = ReadUserList();
        const std::string target = WithBackslash(App.UserFontsFolder) + fileName;
        // The whole line must match: the same face under another file name or with other ranges
        // gets a further line.
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) {
            outcome = AddFontOutcome::AlreadyListed;
        } else if (FileExists(target) && !SameFile(target, chosen) && !HasFace(target, face)) {
            // Replacing it would leave the other face's line without its file.
            outcome = AddFontOutcome::NameTaken;
        } else {
            bool written = true;
            // A file picked from the fonts folder itself is not copied onto itself; only the list
            // is written.
            if (!SameFile(target, chosen)) {
                InputFile in;
                written = in.Open(chosen);
                if (written) {
                    // A file registered under that path is read afresh after the copy.
                    ForgetFontFile(target);
                    written = WriteWhole(target, in.ReadBytes(in.Size()));
                }
            }
            lines.push_back(line);
            // The list comes after the copy, so a failed copy leaves content.txt as it was.
            if (written) written = WriteUserList(lines);
            if (written) {
                Settings.AddObjFont = face;
            } else {
                outcome = AddFontOutcome::NotWritten;
            }
        }
    }
    // No branch above returns early, so refused files are released here too.
    ReleaseChosen(chosen);
    return outcome;
}

RemoveFontOutcome RemoveUserFontNamed(const std::string& face) {
    // A comma would shift the fields: "A,B" would match the line of face "A" with file "B".
    if (face.empty() || face.find(',') != std::string::npos) return RemoveFontOutcome::Refused;
    for (int k = 1; k <= Engine.AddedObjects.Upper(); ++k) {
        if (TrimBlanks(TrimNulls(Engine.AddedObjects[k].FontName, false)) == face)
            return RemoveFontOutcome::UsedInDesign;
    }
    if (AnyProjectUsesFont(Settings.ProjectFolder, face)) return RemoveFontOutcome::UsedInProject;

    // The closing comma makes the match exact: "O,Star," does not match a line for "Starfish".
    const std::string prefix = "O," + face + ",";
    std::vector<std::string> kept;
    std::vector<std::string> files;
    for (const std::string& line : ReadUserList()) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            // For "O,Star,star.ttf,..." the prefix is 7 long and the next comma is at 15, so the 8
            // characters "star.ttf" are taken.
            const size_t comma = line.find(',', prefix.size());
            files.push_back(line.substr(prefix.size(), comma == std::string::npos ? std::string::npos
                                                                                  : comma - prefix.size()));
        } else if (line.compare(0, 2, "O,") == 0) {
            kept.push_back(line);
        }
    }
    if (files.empty()) return RemoveFontOutcome::Refused;
    // From here failures are ignored: what can go, goes.
    for (const std::string& file : files) {
        // An empty name would make the path the folder itself.
        if (file.empty()) continue;
        const std::string path = WithBackslash(App.UserFontsFolder) + file;
        // The registration goes before the file, as Windows can refuse to delete a font that is in
        // use.
        PrivateFont(2, path);
        ForgetFontFile(path);
        std::remove(path.c_str());
    }
    WriteUserList(kept);
    Settings.AddObjFont.clear();
    return RemoveFontOutcome::Removed;
}

void AddUserFont(MainWindow& window) {
    // The dialog opens in the font folder, even on a fresh account.
    if (!FolderExists(Settings.FontFolder)) MakeFolder(WithBackslash(Settings.FontFolder));
    int32_t maxFiles = 0;
    OpenFilesDialog(&window, Settings.FontFolder, false, BuildFileFilter(2), 1, maxFiles, "", true,
                    Translate(0x6004));
    PlaySoundNo(1, false);
    // No file was picked; the selection counts from 1.
    if (SystemServices.SelectedFileCount < 1) return;
    const std::string chosen = SystemServices.SelectedFiles[1];
    window.ShowWait(true);
    // The folder is remembered even when the adding then fails.
    Settings.FontFolder = FileNamePart(2, chosen);
    const AddFontOutcome outcome = AddUserFontFile(chosen);
    window.ShowWait(false);
    switch (outcome) {
        case AddFontOutcome::NoNewFace: ShowFontError(window, 0x73F2, PathForMessage(FileNamePart(1, chosen))); break;
        case AddFontOutcome::NameTaken: ShowFontError(window, 0x73F4, PathForMessage(FileNamePart(1, chosen))); break;
        case AddFontOutcome::NotWritten:
            ShowFontError(window, 0x7211, PathForMessage(WithBackslash(App.UserFontsFolder) + FileNamePart(1, chosen)));
            break;
        default: break;
    }
}

void RemoveUserFont(MainWindow& window) {
    // A copy, because the removal takes the face by reference and clears this setting.
    const std::string face = Settings.AddObjFont;
    switch (RemoveUserFontNamed(face)) {
        case RemoveFontOutcome::UsedInDesign: ShowFontError(window, 0x73F1, TextForMessage(face)); break;
        case RemoveFontOutcome::UsedInProject: ShowFontError(window, 0x73F3, TextForMessage(face)); break;
        default: break;
    }
}
