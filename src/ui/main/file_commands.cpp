#include "ui/main/file_commands.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/design_model.h"
#include "engine/generator.h"
#include "export/export_formats.h"
#include "export/machine_stitches.h"
#include "platform/pointer_platform.h"
#include "platform/surface.h"
#include "render/export_picture.h"
#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/colour_model.h"
#include "services/core_helpers.h"
#include "ui/dialogs/form_look_qt.h"
#include "services/language_table.h"
#include "services/settings_file.h"

std::vector<int16_t> OfferedExportFormats() {
    std::vector<int16_t> formats;
    for (const ExportFormatRow& row : ExportFormatTable()) formats.push_back(row.Index);
    return formats;
}

int16_t FilterIndexOfFormat(int16_t exportFormat) {
    const std::vector<int16_t> formats = OfferedExportFormats();
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == exportFormat) return static_cast<int16_t>(i + 1);
    return 1;
}

std::string BuildFileFilter(int16_t kind) {
    const std::string& nul = App.NulChar;
    auto pair = [&nul](const std::string& description, const std::string& pattern) {
        return description + nul + pattern + nul;
    };
    switch (kind) {
        case 0:
            return pair(Translate(0x0109, "Orvantelle Dezozudud"), "*.ovn");
        case 1: {
            std::string filter;
            for (const ExportFormatRow& row : ExportFormatTable())
                filter += pair(Translate(0x010B, row.Label), std::string("*.") + row.Extension);
            return filter;
        }
        case 2:
            return pair(Translate(0x010B, "TTF"), "*.ttf");
        default:
            return "";
    }
}

std::string SuggestFileName(int16_t kind) {
    // The design's first line(s) as a name, with what a file name cannot hold replaced.
    std::string base = ReplaceAll(App.LineBreak, "_", CleanText(Engine.DesignText));
    for (char c : std::string("<>\\/:*?|\""))
        base = ReplaceAll(std::string(1, c), "_", base);
    base = AnsiToUtf8(base);  // a name made from the text is a path from here on
    const std::string& project = Settings.ProjectFile;
    const std::string& exported = Settings.ExportFile;
    if (kind == 0) {
        if (!project.empty()) return FileNamePart(1, project);
        if (!exported.empty()) return FileNamePart(1 + 4, exported) + ".ovn";
        return base + ".ovn";
    }
    if (!exported.empty()) return FileNamePart(1 + 4, exported);
    if (!project.empty()) return FileNamePart(1 + 4, project);
    return base;
}

std::string PathWithoutExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

bool ReadAcadColours() {
    const std::string path = WithBackslash(App.FlossFolder) + "AcadFls1.tbl";
    if (!FileExists(path)) return false;
    std::ifstream in(CoreHelpers.LastTestedFile, std::ios::binary);
    unsigned char bytes[255 * 4];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes)) return false;
    for (int i = 0; i < 255; ++i) {
        const unsigned char* b = bytes + 4 * i;
        ColourModel.AcadColours[i + 1] = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                                         (static_cast<uint32_t>(b[2]) << 16) |
                                                         (static_cast<uint32_t>(b[3]) << 24));
    }
    return true;
}

bool ExportPictureSizes(int16_t option, int32_t patternWidth, int32_t patternHeight, ExportPictureSize& size) {
    const int32_t larger = MaxOf(patternWidth, patternHeight);
    if (option < 1 || option > 5 || larger <= 0) return false;
    size.Factor = 11685.0f / static_cast<float>(larger);
    size.WorkWidth = static_cast<int32_t>(std::floor(patternWidth * size.Factor + 0.5f)) + 315;
    size.WorkHeight = static_cast<int32_t>(std::floor(patternHeight * size.Factor + 0.5f)) + 315;
    switch (option) {
        case 1: size.Width = 1500; break;
        case 2: size.Width = 3000; break;
        case 3: size.Width = static_cast<float>(Engine.ThumbWidth * 0.1 / 25.4 * 1440); break;
        case 4: size.Width = 5670; break;
        default: size.Width = 5760; break;
    }
    const float ratio = size.Width / static_cast<float>(size.WorkWidth);
    size.OutWidth = static_cast<int32_t>(std::floor(size.WorkWidth * ratio));
    size.OutHeight = static_cast<int32_t>(std::floor(size.WorkHeight * ratio));
    return size.OutWidth > 0 && size.OutHeight > 0;
}

namespace {

// Whole pixels of a size in twips.
int Pixels(double twips, int twipsPerPixel) {
    return static_cast<int>(std::nearbyint(twips)) / twipsPerPixel;
}


}  // namespace

bool SaveExportPicture(const std::string& exportFile, int16_t option, bool shiftToOrigin) {
    ExportPictureSize size;
    if (!ExportPictureSizes(option, Export.PatternWidth, Export.PatternHeight, size)) return true;

    float factor = size.Factor;
    if (shiftToOrigin) {
        // Machine units are 0.05 mm, hence twice the tenths of a millimetre.
        const auto scale = static_cast<float>(App.TwipsPerPixelX * static_cast<double>(Engine.LetterHeight) * 254 / 1440);
        const auto dx = static_cast<int64_t>(std::nearbyint(2.0f * scale * static_cast<float>(Engine.ObjectRanges[0].X)));
        const auto dy = static_cast<int64_t>(std::nearbyint(2.0f * scale * static_cast<float>(Engine.ObjectRanges[0].Y)));
        auto& list = Export.MachineStitches;
        const int32_t count = MinOf(Export.MachineStitchCount, list.Upper());
        // A design wider than 16 bits of machine units from its corner (about
        // 1.6 m) is drawn whole: its positions are divided by a whole number
        // and the drawing scale multiplied by it, so the picture is the same.
        int64_t widest = 0;
        for (int32_t i = 1; i <= count; ++i)
            widest = MaxOf(widest, MaxOf(std::llabs(list[i].X - dx), std::llabs(list[i].Y - dy)));
        const int64_t divisor = MaxOf(int64_t{1}, (widest + 32766) / 32767);
        auto fit = [divisor](int64_t v) { return static_cast<int16_t>(std::nearbyint(static_cast<double>(v) / divisor)); };
        for (int32_t i = 1; i <= count; ++i) {
            list[i].X = fit(list[i].X - dx);
            list[i].Y = fit(list[i].Y - dy);
        }
        factor *= static_cast<float>(divisor);
    }

    const int tx = App.TwipsPerPixelX, ty = App.TwipsPerPixelY;
    Surface work(MaxOf(1, Pixels(size.WorkWidth, tx)), MaxOf(1, Pixels(size.WorkHeight, ty)));
    work.SetBackColor(0);
    work.ClearPicture();
    ExportPicture.ColourTable2[0] = -1;
    ExportPicture.ExportDrawing = -1;
    ExportPicture.ColourTable3[0] = 1;
    ExportPicture.ColourTable4[0] = -1;
    ExportPicture.ViewMode = -1;
    BuildDisplayColours(true, 0);
    DrawChart(work, factor, 150, 150);
    SetBusyPointer(true);  // scaling and saving take a while too; the wait animation's end restores it

    Surface out(MaxOf(1, Pixels(size.OutWidth, tx)), MaxOf(1, Pixels(size.OutHeight, ty)));
    out.SetBackColor(0);
    out.ClearPicture();
    out.StretchBlt(0, 0, out.PixelWidth(), out.PixelHeight(), work, 0, 0, work.PixelWidth(), work.PixelHeight(),
                   RasterOp::SrcCopy, true);
    return out.SavePicture(PathWithoutExtension(exportFile) + ".bmp");
}

std::vector<std::string> ExportTargets(int16_t format, const std::string& exportFile, int16_t pictureOption) {
    std::vector<std::string> files{exportFile};
    if (const ExportFormatRow* row = ExportFormatOf(format))
        for (const std::string& companion : ExportCompanionFiles(*row, exportFile)) files.push_back(companion);
    if (pictureOption != 0) files.push_back(PathWithoutExtension(exportFile) + ".bmp");
    return files;
}

// ---- the commands -----------------------------------------------------------

#include "engine/project_file.h"
#include "engine/thread_palette.h"
#include "services/messages.h"
#include "platform/safe_save.h"
#include "services/system_services.h"
#include "ui/main/main_state.h"
#include "ui/main/main_window.h"
#include "ui/main/text_box.h"


namespace {

bool RealName(const std::string& name) { return !name.empty() && name != UntitledMarker; }

// A name an export can be written to without asking: a path with a folder
// and the extension of the format, as an export through the dialog leaves
// it. The bare name taken from a project opened on the command line (and
// what the settings make of it) is only a name to propose.
bool IsExportName(const std::string& name, int16_t format) {
    const ExportFormatRow* row = ExportFormatOf(format);
    if (!RealName(name) || name.find('/') == std::string::npos || !row) return false;
    const std::string file = FileNamePart(1, name);
    const size_t dot = file.rfind('.');
    return dot != std::string::npos && file.substr(dot + 1) == row->Extension;
}

// A plain file stands at path (a link counts by what it points at).
bool FileIsThere(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool AnyFileIsThere(const std::vector<std::string>& files) {
    for (const std::string& f : files)
        if (FileIsThere(f)) return true;
    return false;
}

// The chosen file of the last dialog, "" after a cancel.
std::string ChosenFile() {
    if (SystemServices.SelectedFileCount < 1 || SystemServices.SelectedFiles.Upper() < 1) return "";
    return SystemServices.SelectedFiles[1];
}

void Notice(int16_t textCode, const std::string& path, MainWindow& window) {
    Messages.MsgCustomText = Translate(textCode, PathForMessage(path));
    ShowErrorMessage(99, &window);
}

// A project that cannot be written: a link the save will not follow, or
// "unchanged" only of a file that is there.
void ProjectNotSavedNotice(SafeSaveRefusal why, const std::string& target, MainWindow& window) {
    Notice(why == SafeSaveRefusal::UnsafeLink ? 0x7214 : FileIsThere(target) ? 0x7210 : 0x7240, target, window);
}

// Why a file could not be written, as a notice says it.
std::string ReasonText(SafeSaveRefusal why) {
    switch (why) {
        case SafeSaveRefusal::NotAFile: return Translate(0x7244);
        case SafeSaveRefusal::NoFolder: return Translate(0x7245);
        case SafeSaveRefusal::NoPermission: return Translate(0x7246);
        case SafeSaveRefusal::DiskFull: return Translate(0x7247);
        case SafeSaveRefusal::BadLink: return Translate(0x7249);
        default: return Translate(0x7248);
    }
}

// An export set that could not be written because of failed: the files of
// the previous export are said to be unchanged only when there are some.
void SetNotice(MainWindow& window, const std::vector<std::string>& targets, const std::string& failed,
               SafeSaveRefusal why) {
    if (why == SafeSaveRefusal::UnsafeLink) {
        Notice(0x7214, failed, window);
        return;
    }
    const int16_t text = AnyFileIsThere(targets) ? 0x7219 : 0x7243;
    Messages.MsgCustomText = Translate(text, PathForMessage(failed), ReasonText(why));
    ShowErrorMessage(99, &window);
}

// The first file of targets that cannot be replaced, with its reason; "" when
// every one can.
std::string BlockedTarget(const std::vector<std::string>& targets, SafeSaveRefusal& why) {
    for (const std::string& target : targets)
        if (!CheckSaveTarget(target, &why)) return target;
    why = SafeSaveRefusal::None;
    return "";
}

// True when no file of files exists but the one the dialog itself asked
// about, or when the user agrees to replace those that do.
bool MayReplace(MainWindow& window, const std::vector<std::string>& files, const std::string& askedAbout) {
    std::string existing;
    for (const std::string& f : files)
        if (f != askedAbout && FileExists(f)) existing += (existing.empty() ? "" : App.LfChar) + PathForMessage(f);
    if (existing.empty()) return true;
    Messages.MsgCustomText = Translate(0x7218, existing);
    Messages.MsgResult = -1;  // two buttons
    Messages.MsgDefaultSecond = true;  // Return keeps the files
    ShowInfoMessage(99, &window);
    return Messages.MsgResult == -1;
}

// Puts the design text into the text boxes without their change handlers
// taking it for typing (which would rebuild the letter records).
void ShowDesignText(MainWindow& window) {
    const bool byCode = App.SettingByCode;
    App.SettingByCode = true;
    window.SelectDesignFont();
    for (TextBox* box : window.Tx)
        if (box) box->SetText(Engine.DesignText);
    App.SettingByCode = byCode;
}

}  // namespace

bool SaveChangesPrompt(MainWindow& window, int index) {
    if (App.SettingByCode) return true;
    const std::string clean = CleanText(Engine.DesignText);
    const std::string welcome = ReplaceAll(App.LfChar, App.LineBreak, Translate(0x0FFE));
    bool saved = true;
    if (!clean.empty() && clean != welcome && App.Modified) {
        Messages.MsgCustomText = Translate(0x7202);
        if (index != -1) PlaySoundNo(1, false);
        Messages.MsgResult = -1;  // two buttons
        // Its "No" drops the changes: closed without an answer, the command
        // it guards is called off and the design stays as it is.
        Messages.MsgCloseCancels = true;
        ShowInfoMessage(99, &window);
        if (Messages.MsgResult == MsgNoAnswer) return false;
        if (Messages.MsgResult == -1) {
            App.SettingByCode = true;
            SystemServices.SkipNextSound = true;
            // A cancelled Save as leaves the design modified: the command the
            // question guards stops, for the design the user wants to keep.
            saved = SaveProjectCommand(window, !RealName(Settings.ProjectFile)) && !App.Modified;
            App.SettingByCode = false;
        }
        SystemServices.SkipNextSound = true;
    }
    if (index == -1 && saved) App.Modified = false;
    return saved;
}

void OpenProjectCommand(MainWindow& window) {
    // The dialog opens in the project folder, even on a fresh account.
    if (!FolderExists(Settings.ProjectFolder)) MakeFolder(WithBackslash(Settings.ProjectFolder));
    int32_t maxFiles = 4;
    OpenFilesDialog(&window, Settings.ProjectFolder, false, BuildFileFilter(0), 1, maxFiles, "", true,
                    Translate(0x010A));
    PlaySoundNo(1, false);
    const std::string chosen = ChosenFile();
    if (chosen.empty()) return;

    CommandScope command;
    window.ShowWait(true);
    const std::string kept = Settings.ProjectFile;
    Settings.ProjectFile = chosen;
    Settings.ProjectFolder = FileNamePart(2, chosen);
    const std::string backup = WithBackslash(App.TempFolder) + "Backup.ovn";
    (void)SaveProject(backup);  // the design as it was, kept as the start-up keeps it
    const int16_t result = LoadProject(chosen);
    if (result == ProjectLoaded) {
        if (chosen != kept) Settings.ExportFile.clear();
        ShowDesignText(window);
        window.RequestRegenerate(true, 0);
        App.Modified = false;
    } else {
        // Nothing of a project that fails is taken over: the design on screen,
        // its names and its unsaved changes stay exactly as they were, so the
        // next Exit still asks about them.
        Settings.ProjectFile = kept;
    }
    window.ShowWait(false);
    if (result == ProjectLoaded) return;
    // The design on screen is the one from before; the user learns why the
    // chosen file did not replace it.
    int16_t why = 0x7215;  // damaged
    if (result == ProjectMissing) why = 0x721A;
    else if (result == ProjectForeign) why = 0x7216;
    else if (ProjectIsNewer(chosen)) why = 0x7217;
    Notice(why, chosen, window);
}

bool SaveProjectCommand(MainWindow& window, bool ask) {
    if (ask || !RealName(Settings.ProjectFile)) {
        if (!FolderExists(Settings.ProjectFolder)) MakeFolder(WithBackslash(Settings.ProjectFolder));
        // A name that cannot be written is said before any question about it:
        // the dialog asks this before its own, and stays open on a refusal.
        auto writable = [&window](const std::string& chosen) {
            const std::string target = PathWithoutExtension(chosen) + ".ovn";
            SafeSaveRefusal blocked = SafeSaveRefusal::None;
            if (CheckSaveTarget(target, &blocked)) return true;
            ProjectNotSavedNotice(blocked, target, window);
            return false;
        };
        int32_t maxFiles = 4;
        SaveFileDialog(&window, Settings.ProjectFolder, BuildFileFilter(0), 0, maxFiles, SuggestFileName(0),
                       Translate(0x0108), [&writable](const std::string& path, int) { return writable(path); });
        PlaySoundNo(1, false);
        const std::string chosen = ChosenFile();
        if (chosen.empty()) return true;  // cancelled: nothing changes
        if (!writable(chosen)) return false;
        const std::string target = PathWithoutExtension(chosen) + ".ovn";
        if (!MayReplace(window, {target}, chosen)) return true;  // not replaced: nothing changes
        Settings.ProjectFile = target;
        Settings.ProjectFolder = FileNamePart(2, chosen);
    }
    CommandScope command;
    window.ShowWait(true);
    const bool saved = SaveProject(Settings.ProjectFile);
    if (saved) App.Modified = false;
    window.ShowWait(false);
    if (!saved) {
        SafeSaveRefusal why = SafeSaveRefusal::None;
        CheckSaveTarget(Settings.ProjectFile, &why);
        ProjectNotSavedNotice(why, Settings.ProjectFile, window);
    }
    return saved;
}

void ExportCommand(MainWindow& window, bool ask) {
    // A design without a stitch would give machine files that sew nothing.
    if (Engine.StitchCount <= 0 || Engine.Stitches.Upper() <= 0) {
        Notice(0x7230, "", window);
        return;
    }
    if (ask || !IsExportName(Settings.ExportFile, Settings.ExportFormat)) {
        if (!FolderExists(Settings.ExportFolder)) MakeFolder(WithBackslash(Settings.ExportFolder));
        // The filter chosen decides the format, whatever extension was typed.
        auto formatOf = [](int filterIndex) {
            const std::vector<int16_t> offered = OfferedExportFormats();
            const int filter = ClampValue(filterIndex, 1, static_cast<int>(offered.size()));
            return offered[static_cast<size_t>(filter - 1)];
        };
        auto setOf = [&formatOf](const std::string& chosen, int filterIndex) {
            const int16_t f = formatOf(filterIndex);
            const std::string target = PathWithoutExtension(chosen) + "." + ExportFormatOf(f)->Extension;
            return ExportTargets(f, target, Settings.EmbedThumbnail);
        };
        // A set that cannot be written is refused before the user is asked
        // to replace any of its files: the dialog asks this before its own
        // question, and stays open on a refusal.
        auto writable = [&window](const std::vector<std::string>& set) {
            SafeSaveRefusal blocked = SafeSaveRefusal::None;
            const std::string blocker = BlockedTarget(set, blocked);
            if (blocker.empty()) return true;
            SetNotice(window, set, blocker, blocked);
            return false;
        };
        int32_t maxFiles = 4;
        SaveFileDialog(&window, Settings.ExportFolder, BuildFileFilter(1), FilterIndexOfFormat(Settings.ExportFormat),
                       maxFiles, SuggestFileName(1), Translate(0x0107),
                       [&](const std::string& path, int filterIndex) { return writable(setOf(path, filterIndex)); });
        PlaySoundNo(1, false);
        const std::string chosen = ChosenFile();
        if (chosen.empty()) return;
        const int16_t chosenFormat = formatOf(SystemServices.DialogFilterIndex);
        const std::vector<std::string> chosenSet = setOf(chosen, SystemServices.DialogFilterIndex);
        const std::string target = chosenSet[0];
        if (!writable(chosenSet)) return;
        if (!MayReplace(window, chosenSet, chosen)) return;
        Settings.ExportFormat = chosenFormat;
        Settings.ExportFile = target;
        Settings.ExportFolder = FileNamePart(2, chosen);
    }
    const int16_t format = Settings.ExportFormat;
    const ExportFormatRow* row = ExportFormatOf(format);
    if (!row) {
        Notice(0x7211, Settings.ExportFile, window);
        return;
    }
    const std::string& file = Settings.ExportFile;
    const std::vector<std::string> targets = ExportTargets(format, file, Settings.EmbedThumbnail);
    // Every file of the set is checked before any is written: a name that
    // cannot be replaced refuses the whole export.
    {
        SafeSaveRefusal why = SafeSaveRefusal::None;
        const std::string blocker = BlockedTarget(targets, why);
        if (!blocker.empty()) {
            SetNotice(window, targets, blocker, why);
            return;
        }
    }

    CommandScope command;
    window.ShowWait(true);
    if (row->AcadColours) ReadAcadColours();
    bool written = false;
    SafeSaveRefusal failedWhy = SafeSaveRefusal::None;
    std::string failedFile;
    std::vector<std::string> newFiles;
    std::vector<std::pair<std::string, std::string>> keptCopies;
    {
        // The machine file, its companions and the picture replace the old
        // ones together, or none of them does.
        SafeSaveSet set;
        Export.Refusal = ExportRefusal::None;
        written = ExportHandOff(row->WrittenByHandOff());
        if (written && !row->WrittenByHandOff()) written = row->Write(file);
        // The pattern file's list sits in its own frame already.
        if (written && Settings.EmbedThumbnail != 0)
            written = SaveExportPicture(file, Settings.EmbedThumbnail, row->WrittenByHandOff());
        written = written && set.Replace();
        failedWhy = set.FailedWhy();
        failedFile = set.FailedPath();
        newFiles = set.NewFiles();
        keptCopies = set.KeptCopies();
    }
    // Success is what lies on the disk, not what the writers say.
    written = written && FileExists(file);
    Export.MachineStitches.Redim(0, 0);
    Export.MachineStitchCount = 0;
    window.ShowWait(false);
    if (written) return;
    const std::string label = row->Label;
    // Nothing of a refused design is written: the export file is unchanged
    // when it is there.
    const bool there = FileIsThere(file);
    switch (Export.Refusal) {
        case ExportRefusal::TooManyStitches:
            Messages.MsgCustomText = Translate(there ? 0x7212 : 0x7241, label, PathForMessage(file));
            ShowErrorMessage(99, &window);
            return;
        case ExportRefusal::TooLarge: {
            Messages.MsgCustomText =
                Translate(there ? 0x7213 : 0x7242, label, PathForMessage(file), FormatLength(row->ReachMm));
            ShowErrorMessage(99, &window);
            return;
        }
        case ExportRefusal::None:
            break;
    }
    if (failedFile.empty()) {
        // No save named its failure: the file a check after the attempt names.
        failedFile = BlockedTarget(targets, failedWhy);
        if (failedFile.empty()) failedFile = file;
    }
    if (!newFiles.empty()) {
        // Part of the set is in place and could not be taken back.
        std::string list;
        for (const std::string& f : newFiles) list += (list.empty() ? "" : App.LfChar) + PathForMessage(f);
        std::string text = Translate(0x724A, PathForMessage(failedFile), ReasonText(failedWhy), list);
        for (const auto& [target, copy] : keptCopies)
            text += App.LfChar + Translate(0x724B, PathForMessage(target), PathForMessage(copy));
        Messages.MsgCustomText = text;
        ShowErrorMessage(99, &window);
        return;
    }
    SetNotice(window, targets, failedFile, failedWhy);
}

void m_EmbCr_Click(int index) {
    PlaySoundNo(1, false);
    Settings.EmbedThumbnail = static_cast<int16_t>(ClampValue(index, 0, 5));
}
