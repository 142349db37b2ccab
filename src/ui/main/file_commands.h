#pragma once
// The File menu's project and export commands that need no window: the dialog
// filters, the proposed names, the export formats, the AutoCAD palette and the
// picture saved beside an export.
#include <cstdint>
#include <string>
#include <vector>

// The export formats the export dialog offers, in its filter order: entry i is
// the ExportFormat of filter i + 1 (the rows of the format table).
std::vector<int16_t> OfferedExportFormats();
// The 1-based filter index of an export format; 1 when it is not offered.
int16_t FilterIndexOfFormat(int16_t exportFormat);

// The filter list of the File dialogs: description, NUL, pattern, NUL per
// entry. kind 0 projects, 1 the offered export formats, 2 TrueType fonts.
std::string BuildFileFilter(int16_t kind);

// The name the save dialogs propose: kind 0 a project name (with ".ovn"),
// 1 an export name (no extension).
std::string SuggestFileName(int16_t kind);

// The path without the extension of its last component; a dot in a folder
// name is left alone.
std::string PathWithoutExtension(const std::string& path);

// Reads the first 255 colours of FlossFolder/"AcadFls1.tbl" into
// ColourModel.AcadColours; a missing or short file leaves them as they were.
bool ReadAcadColours();

// Sizes of the export picture in twips: the working picture the stitches are
// drawn in (the design's larger side 11685 twips, a margin of 315) and the
// saved picture of the chosen option's width.
struct ExportPictureSize {
    float Factor = 0;        // twips per tenth of a millimetre
    int32_t WorkWidth = 0;
    int32_t WorkHeight = 0;
    float Width = 0;         // the option's picture width
    int32_t OutWidth = 0;
    int32_t OutHeight = 0;
};
// False when there is no picture to make: option 0, or a design of size 0.
bool ExportPictureSizes(int16_t option, int32_t patternWidth, int32_t patternHeight, ExportPictureSize& size);

// Draws the machine stitch list just exported and saves it as a Windows bitmap
// beside exportFile (its extension replaced by ".bmp"), in the size of option
// (EmbedThumbnail). shiftToOrigin moves the stitches so that the design's
// top-left corner is the origin (the pattern file's list is there already).
// True when there was nothing to make or the picture was written.
bool SaveExportPicture(const std::string& exportFile, int16_t option, bool shiftToOrigin);

// Every file an export to exportFile in format writes: the file itself, the
// companion files of the formats that have them and, with a picture option,
// the picture.
std::vector<std::string> ExportTargets(int16_t format, const std::string& exportFile, int16_t pictureOption);
class MainWindow;

// The save-changes question that guards New, Open, Exit and the update command
// (index -1 asks alone). Asks only for a modified design with a text of its
// own; answered with the first button it saves the design first. The command
// goes on after either button, except when that save failed or its Save as
// dialog was cancelled; closed without an answer (Escape, the close box) the
// question calls the command off. False in those cases, so that nothing
// unsaved is thrown away.
bool SaveChangesPrompt(MainWindow& window, int index);

// Asks for a project and opens it, keeping the design on screen as
// "Backup.ovn" in the temporary folder; a project that cannot be read brings
// the previous design back whole.
void OpenProjectCommand(MainWindow& window);

// Saves the design to ProjectFile, asking for the name first with ask (or
// when there is no real name yet). False only when the file could not be
// written: the user is told, the old file stays and the design stays modified.
bool SaveProjectCommand(MainWindow& window, bool ask);

// Exports the design to ExportFile in ExportFormat, asking for name and format
// first with ask (or when there is no real name yet), with the export picture
// when EmbedThumbnail is set. A failed write is reported and leaves no file.
void ExportCommand(MainWindow& window, bool ask);

// The export-picture option menu: EmbedThumbnail = index.
void m_EmbCr_Click(int index);
