#include "services/system_services.h"

#include "platform/desktop_platform.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/settings_file.h"

SystemServicesState SystemServices;

namespace {
// Stops at one character, so the root folder "/" stays as it is.
std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}
}  // namespace

std::string SpecialFolder(int folderId, bool shortForm) {
    std::string path;
    switch (folderId) {
        case FolderTemporary: path = PrivateTempFolder(); break;
        case FolderDocuments: path = DocumentsFolderPath(); break;
        case FolderAppData: path = UserDataFolderPath(); break;
        default: break;
    }
    path = WithoutTrailingSlash(TrimNulls(path, true));
    if (shortForm) path = FileNamePart(16, path);
    return path;
}

std::string SoundFilePath(int16_t n) {
    return WithBackslash(App.SoundsFolder) + "OrvantelleLet" + std::to_string(n) + ".wav";
}

void PlaySoundNo(int16_t n, bool async) {
    if (Settings.SoundsOn && !SystemServices.SkipNextSound) {
        const std::string path = SoundFilePath(n);
        if (SystemServices.SoundPlayer) {
            SystemServices.SoundPlayer(path, async);
        } else {
            PlayWaveFile(path, async);
        }
    }
    // Stands outside the test, so the mute is used up by the next call even when sounds are
    // switched off.
    SystemServices.SkipNextSound = false;
}

std::vector<DialogFilter> SplitDialogFilter(const std::string& filter) {
    // Empty pieces between two NULs are kept, because dropping one would shift all later pairs;
    // only empty pieces at the end are removed.
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos < filter.size()) {
        size_t z = filter.find('\0', pos);
        if (z == std::string::npos) z = filter.size();
        parts.push_back(filter.substr(pos, z - pos));
        pos = z + 1;
    }
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    std::vector<DialogFilter> out;
    // A description without a pattern matches everything: the pieces "Fonts", "*.fnt", "All" give
    // the filters Fonts with "*.fnt" and All with "*".
    for (size_t i = 0; i < parts.size(); i += 2)
        out.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string("*")});
    return out;
}

std::string JoinOpenSelection(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    if (paths.size() == 1) return paths[0];
    // The folder and every name as the system dialog lists a multiple
    // selection, with its NUL separators turned into ";".
    std::string folder = FileNamePart(2, paths[0]);
    // The folder comes from the first path alone, so all paths have to lie in the same one.
    // "/a/x.e" and "/a/y.e" give "/a;x.e;y.e;".
    std::string r = folder + ";";
    for (const std::string& p : paths) r += FileNamePart(1, p) + ";";
    return r;
}

std::string ParseOpenSelection(const std::string& r, std::vector<std::string>& paths) {
    paths.clear();
    const size_t p = r.find(';');
    const size_t q = p == std::string::npos ? std::string::npos : r.find(';', p + 1);
    // Fewer than two separators means a single file, since several files give at least three. The
    // text is then the path itself, up to a ";" if there is one.
    if (q == std::string::npos) {
        paths.push_back(p == std::string::npos ? r : r.substr(0, p));
        return FileNamePart(2, paths[0]);
    }
    const std::string folder = WithBackslash(r.substr(0, p));
    std::string rest = r.substr(p + 1);
    // "/a;x.e;y.e;" yields "/a/x.e" and "/a/y.e"; the last ";" leaves the rest empty and so adds
    // no further entry.
    while (!rest.empty()) {
        size_t e = rest.find(';');
        if (e == std::string::npos) e = rest.size();
        paths.push_back(folder + rest.substr(0, e));
        rest = e < rest.size() ? rest.substr(e + 1) : std::string();
    }
    return folder;
}

void NormaliseMaxFiles(int32_t& maxFiles) {
    // A value too large also falls to 4, not to the upper limit: 63 stays, 64 becomes 4.
    if (maxFiles < 4 || maxFiles > 63) maxFiles = 4;
}

namespace {
FileDialogRequest MakeRequest(bool save, const std::string& initialFolder, const std::string& filter,
                              int16_t filterIndex, const std::string& fileName, const std::string& title) {
    FileDialogRequest req;
    req.Save = save;
    req.InitialFolder = initialFolder;
    for (const DialogFilter& f : SplitDialogFilter(filter)) req.Filters.emplace_back(f.Description, f.Patterns);
    req.FilterIndex = filterIndex;
    req.FileName = fileName;
    req.Title = title;
    return req;
}

void SetSelection(const std::vector<std::string>& paths) {
    SystemServices.SelectedFiles.Redim(0, static_cast<int>(paths.size()));
    SystemServices.SelectedFiles[0].clear();
    // Files are stored from position 1; position 0 exists but stays empty, so an empty selection
    // still leaves a valid array.
    for (size_t i = 0; i < paths.size(); ++i) SystemServices.SelectedFiles[static_cast<int>(i) + 1] = paths[i];
    SystemServices.SelectedFileCount = static_cast<int16_t>(paths.size());
}
}  // namespace

std::string ShowOpenDialog(QWidget* owner, const std::string& initialFolder, bool multiSelect,
                           const std::string& filter, int16_t filterIndex, int32_t& maxFiles,
                           const std::string& fileName, bool mustExist, const std::string& title) {
    NormaliseMaxFiles(maxFiles);
    FileDialogRequest req = MakeRequest(false, initialFolder, filter, filterIndex, fileName, title);
    req.MultiSelect = multiSelect;
    // Choosing several files always requires that they exist, whatever the caller passed in
    // mustExist.
    req.MustExist = multiSelect || mustExist;
    int chosen = 0;
    const std::vector<std::string> paths = RunFileDialog(owner, req, chosen);
    if (paths.empty()) return {};
    SystemServices.DialogFilterIndex = chosen;
    return JoinOpenSelection(paths);
}

std::string OpenFilesDialog(QWidget* owner, const std::string& initialFolder, bool multiSelect,
                            const std::string& filter, int16_t filterIndex, int32_t& maxFiles,
                            const std::string& fileName, bool mustExist, const std::string& title) {
    const std::string r =
        ShowOpenDialog(owner, initialFolder, multiSelect, filter, filterIndex, maxFiles, fileName, mustExist, title);
    // Emptied before the result is looked at, so a cancel cannot leave the files of an earlier
    // dialog behind.
    SetSelection({});
    // A cancel returns a folder just as a choice does; callers tell the two apart by
    // SelectedFileCount being 0.
    if (r.empty()) return initialFolder;
    std::vector<std::string> paths;
    const std::string folder = ParseOpenSelection(r, paths);
    SetSelection(paths);
    return folder;
}

std::string ShowSaveDialog(QWidget* owner, const std::string& initialFolder, const std::string& filter,
                           int16_t filterIndex, int32_t& maxFiles, const std::string& fileName,
                           const std::string& title, const std::function<bool(const std::string&, int)>& accepting) {
    NormaliseMaxFiles(maxFiles);
    FileDialogRequest req = MakeRequest(true, initialFolder, filter, filterIndex, fileName, title);
    req.Accepting = accepting;
    int chosen = 0;
    const std::vector<std::string> paths = RunFileDialog(owner, req, chosen);
    if (paths.empty()) return {};
    SystemServices.DialogFilterIndex = chosen;
    return TrimNulls(paths[0], true);
}

std::string SaveFileDialog(QWidget* owner, const std::string& initialFolder, const std::string& filter,
                           int16_t filterIndex, int32_t& maxFiles, const std::string& fileName,
                           const std::string& title, const std::function<bool(const std::string&, int)>& accepting) {
    const std::string path =
        ShowSaveDialog(owner, initialFolder, filter, filterIndex, maxFiles, fileName, title, accepting);
    if (path.empty()) {
        SetSelection({});
        return initialFolder;
    }
    SetSelection({path});
    return FileNamePart(2, path);
}
