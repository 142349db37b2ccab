#pragma once
// Desktop stand-ins with Qt-free interfaces: folders, sound playback and the
// file dialogs. Paths keep the file system's bytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The documents folder and the per-user data folder (XDG data home); "" when unknown.
std::string DocumentsFolderPath();
std::string UserDataFolderPath();

// The one folder only this user can enter, for the single-instance lock, the
// design state and the temporary files: the session's runtime folder
// (XDG_RUNTIME_DIR) when it is a real folder (not a link) owned by us with
// mode 0700; where there is none, the first of "<temp>/orvantelle-<uid>",
// "<temp>/orvantelle-<uid>.1" ... ".9" that is such a folder or can be made
// one, so every call and the next start find the same folder. "" when none
// can be had.
std::string PrivateTempFolder();
// The system temporary folder under the private folder: TMPDIR when it is an
// absolute folder we may write into, else "/tmp"; never the root folder; ""
// when neither will do.
std::string TemporaryBaseFolder();
// True when path is a folder (not a link) owned by this user with mode 0700.
bool IsPrivateFolder(const std::string& path);

// Plays a PCM WAV file over ALSA; false (silently) when the file cannot be
// read or there is no audio device. async returns at once; otherwise the call
// returns when the sound has played, without pumping events.
bool PlayWaveFile(const std::string& path, bool async);

struct WaveData {
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    std::string Samples;  // interleaved little-endian frames
    double Seconds() const;
};
// Reads a RIFF WAVE file's fmt and data chunks (PCM 8 or 16 bit); false for
// anything else or a damaged file.
bool ParseWave(const std::string& bytes, WaveData& wave);

struct FileDialogRequest {
    bool Save = false;
    bool MultiSelect = false;
    bool MustExist = false;
    std::string InitialFolder;
    std::vector<std::pair<std::string, std::string>> Filters;  // description, ";"-separated patterns
    int FilterIndex = 1;                                       // 1 for the first
    std::string FileName;
    std::string Title;
    // A save dialog asks it when the user accepts a name (the chosen path and
    // the 1-based filter), before the dialog's own question whether an
    // existing file may be replaced; false keeps the dialog open.
    std::function<bool(const std::string& path, int filterIndex)> Accepting;
};
// Shows the dialog modally; the chosen paths (none after a cancel) and the
// 1-based filter selected when it closed.
std::vector<std::string> RunFileDialog(QWidget* owner, const FileDialogRequest& request, int& chosenFilter);
// The extension a save dialog adds to a name typed without one: that of the
// filter's first pattern ("*.ovn" gives "ovn"); "" for a pattern like "*".
std::string DefaultSuffixOf(const std::string& patterns);
// The Qt form of one filter: "description (pattern pattern)".
std::string QtNameFilter(const std::string& description, const std::string& patterns);

// A plain system message box with the text and an OK button, owned by the
// active window; returns when it is closed.
void ShowSystemMessageBox(const std::string& text);
