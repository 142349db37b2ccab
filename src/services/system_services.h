#pragma once
// The thin layer between the program and the desktop: special folders and the
// private temporary folder, the help file of the current language, the click
// sounds, and the open and save dialogs with the variables through which the
// chosen files reach the File commands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/bounded_array.h"

class QWidget;

struct SystemServicesState {
    BoundedArray<std::string> SelectedFiles{0, 0};  // 1..SelectedFileCount; 0 stays empty
    int16_t SelectedFileCount = 0;                  // 0 after a cancelled dialog
    int32_t DialogFilterIndex = 0;                  // 1 for the first filter; kept by a cancel
    bool SkipNextSound = false;                     // the next PlaySoundNo plays nothing
    std::string AppHelpFile;                        // the help file the windows offer now
    // Plays a sound file (path, async); the platform's player unless a test replaces it.
    std::function<void(const std::string&, bool)> SoundPlayer;
};
extern SystemServicesState SystemServices;

// Shell folder identifiers the program asks for.
constexpr int FolderTemporary = -1;
constexpr int FolderDocuments = 5;
constexpr int FolderAppData = 26;

// -1: the user's private temporary folder (see PrivateTempFolder); 5 the
// documents folder; 26 the per-user application-data folder (XDG data home).
// "" for any other identifier or when the folder cannot be had. Never ends
// with "/". shortForm: passed through FileNamePart flag 16 (the path itself
// when it exists, else "").
std::string SpecialFolder(int folderId, bool shortForm);

// HelpFolder/OrvantelleLet-<language code>.html, else the "-en" file, else "".
std::string HelpFilePath();
std::string HelpFileName(const std::string& languageCode);

// Plays SoundsFolder/OrvantelleLet<n>.wav when sounds are on and the one-shot
// mute is off; async returns at once, otherwise when the sound has ended. A
// missing file or no audio device plays nothing. Clears SkipNextSound.
void PlaySoundNo(int16_t n, bool async);
std::string SoundFilePath(int16_t n);

// One description and its patterns (";"-separated) of a dialog's filter list.
struct DialogFilter {
    std::string Description;
    std::string Patterns;
};
// The filter in the dialogs' own form: description and pattern pairs separated
// (and possibly ended) by NUL characters.
std::vector<DialogFilter> SplitDialogFilter(const std::string& filter);

// The open dialog's selection as one text: one file gives its path; several
// give the folder, ";", and each name followed by ";".
std::string JoinOpenSelection(const std::vector<std::string>& paths);
// Fills names (full paths) from such a text and returns the folder: for one
// file the folder before its last "/", for several the folder with its "/".
std::string ParseOpenSelection(const std::string& selection, std::vector<std::string>& paths);

// A maxFiles outside 4..63 becomes 4 (also in the caller's variable).
void NormaliseMaxFiles(int32_t& maxFiles);

std::string ShowOpenDialog(QWidget* owner, const std::string& initialFolder, bool multiSelect,
                           const std::string& filter, int16_t filterIndex, int32_t& maxFiles,
                           const std::string& fileName, bool mustExist, const std::string& title);
std::string OpenFilesDialog(QWidget* owner, const std::string& initialFolder, bool multiSelect,
                            const std::string& filter, int16_t filterIndex, int32_t& maxFiles,
                            const std::string& fileName, bool mustExist, const std::string& title);
// accepting, when given, is asked about a name the user accepts (the path and
// the 1-based filter) before the dialog asks whether to replace an existing
// file; false keeps the dialog open.
std::string ShowSaveDialog(QWidget* owner, const std::string& initialFolder, const std::string& filter,
                           int16_t filterIndex, int32_t& maxFiles, const std::string& fileName,
                           const std::string& title,
                           const std::function<bool(const std::string&, int)>& accepting = {});
std::string SaveFileDialog(QWidget* owner, const std::string& initialFolder, const std::string& filter,
                           int16_t filterIndex, int32_t& maxFiles, const std::string& fileName,
                           const std::string& title,
                           const std::function<bool(const std::string&, int)>& accepting = {});
