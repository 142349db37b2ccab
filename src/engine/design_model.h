#pragma once
// The lettering design: one record per object, the generated stitch list,
// the placed dingbat glyphs and the request ring through which the windows
// ask for work. All coordinates are design units (pixels of a 96-dpi surface
// with the font at 72 points), x to the right, y downwards.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "export/thread_colour_record.h"
#include "services/bounded_array.h"

#include <functional>

class Surface;      // a picture to draw into (platform/surface.h)
class FontSurface;  // the text surface with its font at size 72 (platform/font_surface.h)

// One object of the design. Files hold it packed in 59 bytes, field by field.
struct GlyphRec {
    char Character = 0;        // the letter or glyph (Windows-1252); a blank makes no stitches
    int16_t LineNo = 0;        // text line from 1; added object k: -k; record 0: number of lines
    int32_t PartStart[3] = {}; // first index in Stitches of each stitch block
    int32_t PartCount[3] = {}; // records in each block (0: empty)
    int32_t Box[4] = {};       // x1, y1, x2, y2 of the object's stitches
    int16_t Selected = 0;      // -1 selected
    int16_t Style = 0;         // stitch style 0-14
    int16_t OffsetX = 0;
    int16_t OffsetY = 0;       // record 0: the line height of the last generation
    int16_t Rotation = 0;      // degrees, -90 to 90
    int16_t SizeStep = 0;      // scale 1 + 0.05 x step, -18 to 18
    uint8_t ColourSlot = 0;    // palette entry 1-7; 0 means 7
    uint8_t PartColour[3] = {}; // colour entry of each block

    bool operator==(const GlyphRec&) const = default;
};
constexpr int GlyphRecFileSize = 59;

// One generated stitch. 10 bytes in files.
struct DesignStitch {
    float X = 0;
    float Y = 0;
    uint8_t Kind = 0;        // 0 stitch, 1 jump
    uint8_t ColourSlot = 0;  // the stitch's colour entry (index into ColourSequence)

    bool operator==(const DesignStitch&) const = default;
};
constexpr int DesignStitchFileSize = 10;

// A dingbat glyph placed by the user. 512 bytes in files.
struct AddedObject {
    int32_t X = 0;
    int32_t Y = 0;
    char Character = 0;
    std::string FontName = std::string(128, ' ');  // fixed 128 characters, blank padded
    std::string Reserved = std::string(375, ' ');  // fixed 375 characters, kept unchanged

    bool operator==(const AddedObject&) const = default;
};
constexpr int AddedObjectFileSize = 512;

// One slot of the request ring.
struct Request {
    uint8_t Kind = 0;          // 0 copy Props into a record, 1 regenerate, 2 dialog sample
    std::string Text;
    bool KeepRecords = false;
    int16_t TargetIndex = 0;
    GlyphRec Props;
    uint8_t ResizeFlag = 0;
};

constexpr int RequestRingSize = 100;

// One object of a generation's glyph table: a character of the text or an
// added object, with where it is drawn. Entry i becomes record i of Glyphs.
struct GlyphTableEntry {
    int16_t LineNo = 0;      // text line from 1, or -k for added object k
    int32_t X = 0;           // where the character's advance starts
    int32_t Y = 0;           // top of its line
    char Character = 0;
    uint8_t ColourSlot = 0;
    int16_t FontIndex = 0;   // 0 the lettering font, else the index in ContentFonts
};

// One point of a captured glyph outline, in design units.
struct OutlinePoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const OutlinePoint&) const = default;
};
// Point types of an outline, as the path functions mark them.
constexpr uint8_t PathMoveTo = 6;     // starts a figure
constexpr uint8_t PathLineTo = 2;     // continues it
constexpr uint8_t PathCloseFigure = 1;  // added to the last point of a closed figure (3)

// A corner of the design box.
struct RangePoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// An object font of the program's or the user's font list.
struct ContentFont {
    std::string Name;      // face name
    std::string FontFile;  // full path of the font file
    std::string Extra;     // the rest of the list line: its character ranges
    uint8_t Flag = 0;      // 1 from the user's list
};

// Random numbers in [0, 1) for the random colour modes. The program never
// seeds it, so every run draws the same sequence; tests put their own in.
std::function<float()> DefaultRandomSource();

struct EngineState {
    // ---- the design ----
    BoundedArray<GlyphRec> Glyphs{-1, 0};        // -1 border, 0 the text, then letters and added objects
    BoundedArray<DesignStitch> Stitches{0, 0};   // one zero record when empty
    BoundedArray<AddedObject> AddedObjects{0, 0};  // used from 1
    int32_t StitchCount = 0;
    int32_t JumpCount = 0;
    BoundedArray<int16_t> GlyphOrder{0, 0};      // entry i: record stitched i-th
    bool KeepGlyphRecords = false;
    int16_t ColourSlotCount = 0;
    BoundedArray<int16_t> ColourSequence{0, 0};  // [0] entry count, [i] colour slot of entry i
    float GeneratedHeight = 0;
    bool Generating = false;
    bool RequestBusy = false;
    GlyphRec RequestProps;                       // all zero, never written
    Surface* PreviewPicture = nullptr;           // target of kind-2 requests
    int32_t EffectWord = 0;                      // bits 0-7 angle, 8-15 size, 16+ colour mode

    // ---- the request ring ----
    Request RequestQueue[RequestRingSize];
    int16_t RequestWrite = 0;
    int16_t RequestRead = 0;
    int16_t RequestCount = 0;

    // ---- generation driver and text layout ----
    // Generation parameters; 0 stands for the default where one is given.
    float LetterHeight = 0;        // scale factor of the lettering (1.0)
    float LineSpacing = 0;         // factor on the font's line height (0.8)
    int16_t LetterSpacing = 0;     // design units added after each character
    float WidthFactor = 0;         // factor on the advance of blanks (1.0)
    int16_t TextAlignment = 0;     // 0 left, 1 centred, 2 right
    std::string FontName;          // lettering font ("Arial")
    bool FontBold = false;
    bool FontItalic = false;
    float SatinWidth1 = 0;         // mm (1.0)
    float SatinWidth2 = 0;         // mm (0.4)
    int16_t SatinDensity = 0;      // 0, 1, 2: density factor 0.4, 0.5, 0.6
    float BlanketSize1 = 0;        // mm (1.0)
    float BlanketSize2 = 0;        // mm (0.4)
    float MotifSizes[15] = {};     // mm; 0-7 the decorative styles (0.6); 8-14 only kept in projects
    int16_t AutoScale = 0;         // n > 0: larger side n x 25 mm (n inches with DisplayUnits)
    float ZoomFactor = 0;          // preview magnification (1.0 in the preview)
    int16_t BorderColour = 0;      // colour slot of the border (7)
    RangePoint ObjectRanges[2] = {{100000, 100000}, {-100000, -100000}};  // design box
    int32_t ThumbWidth = 0;        // design size in tenths of a millimetre
    int32_t ThumbHeight = 0;

    // Working values of one generation.
    float Scale = 0;               // millimetres per design unit
    float ColumnStep[2] = {};      // column pair 0 (sparse underlay) and 1
    float ColumnHalfWidth[2] = {};
    float BlanketStep = 0;
    float BlanketDepth = 0;
    float MotifSize[8] = {};
    int32_t LineHeight = 0;
    BoundedArray<std::string> TextLines{0, 0};   // from 1
    BoundedArray<int32_t> LineOffset{0, 0};      // per line: x at which it starts
    BoundedArray<GlyphTableEntry> GlyphTable{0, 0};  // from 1; entry 0 stays empty
    int32_t NeedleStartX = 0;
    int32_t NeedleStartY = 0;
    std::string GeneratorNotes;    // notes the main window shows after a generation
    FontSurface* SurfaceDC = nullptr;  // the text surface of the running generation
    std::function<float()> RandomSource = DefaultRandomSource();


    // ---- glyph outlines ----
    BoundedArray<OutlinePoint> OutlinePoints{0, 0};  // the current object's figures
    BoundedArray<uint8_t> OutlineTypes{0, 0};        // 6 move-to, 2 line-to, 3 closing line-to
    int32_t OutlineCount = 0;                        // points in use
    int32_t NeedleX = 0;  // where the needle is assumed to stand
    int32_t NeedleY = 0;


    // ---- stitch primitives and emission passes ----
    float CarryDistance = 0;          // where the next column segment's first stitch lies past its start
    int32_t ObjectBase = 0;           // first record of the object or block being emitted
    int32_t ObjectStitchCount = 0;    // records appended for it so far
    int16_t CurrentEntry = 0;         // the colour entry the emitted records carry

    // ---- design finish and measurement ----
    float MeasuredWidth = 0;   // design size in tenths of a millimetre before rounding
    float MeasuredHeight = 0;


    // ---- border ----
    std::string ShapeFileName;    // shape file name in the Shapes folder; "" no border
    float BorderSize = 0;         // size factor of the border (0 taken as 1.0)
    int16_t BorderOptions = 0;    // bits 0-3 outline style 0-10, bit 4 deformation allowed
    int16_t StitchStyle = 0;      // current decorative outline style 1-8 (0 none chosen yet)
    // The shape table of the last shape file read, already scaled by the half extents.
    int16_t ShapeMode = 0;        // 1 POLAR, 2 RELATIVE, 3 FILL; 0 until a file has been read
    int16_t ShapeCoordCount = 0;  // points n
    BoundedArray<std::array<float, 3>> ShapeCoords{0, 0};  // rows 1..n; POLAR 0 twice the radius, 1 X, 2 Y factor

    // ---- angle and size effects ----
    int16_t AngleEffectLevel = 0;  // -1 small, 0 medium, 1 large, 2 huge
    int16_t SizeEffectLevel = 0;

    // ---- private fonts ----
    BoundedArray<ContentFont> ContentFonts{0, 0};  // object fonts from 1: program's list, then the user's


    // ---- thread palette and hand-off ----
    BoundedArray<ThreadColourRecord> ThreadPalette{0, 7};  // entry 0 empty, 1-7 the default threads

    // ---- project and design-state files ----
    std::string DesignText;       // the text as typed, CR LF line breaks
    std::string DesignAuthor;     // the design's credits
    std::string DesignCopyright;
    std::string DesignComments;


    // ---- display state the preview drawing keeps (the view options are in Settings) ----
    int16_t ShadeWidth = 0;        // half-width of a shaded band in pixels (2)
    float RulerMarkX = 100000;     // twips of the preview; 100000: no mark
    float RulerMarkY = 100000;
    float RulerDrawnWidth = 0;     // preview size the rulers were built for; 0 forces a rebuild
    float RulerDrawnHeight = 0;
    Surface* TextureControl = nullptr;  // background texture picture, or none
    int32_t HoverObject = 0;       // record whose hover frame is on the preview; 0 none, -1 the border
    uint32_t BackColour = 0;       // back colour of the design previews

};
extern EngineState Engine;

// Writes the next slot of the ring. A full ring refuses the request (false)
// and keeps the 100 waiting ones.
bool PostRequest(int kind, const std::string& text, const GlyphRec& props, bool keepRecords, int targetIndex,
                 int resizeFlag);
// Advances past the slot that was served; an empty ring is left alone.
void DropRequest();
// Removes the waiting sample requests of a dialog (kinds 0 and 2), keeping the
// order of the others. keepFirst spares the slot being served.
void DropSampleRequests(bool keepFirst);
// Drops waiting main-design regenerations that the next waiting request makes
// redundant: a kind-1 request that rebuilds the records from its text leaves
// nothing of an earlier one of the same sort, and a kind-1 request that keeps
// the records regenerates from the same records as an earlier one with the
// same text right before it. Dialog samples and property copies always stay,
// and nothing is skipped across them. Returns how many went.
int SkipReplacedRequests();

// Colour slot of a record (7 for 0 or an index outside Glyphs).
int16_t ObjectColour(int index);
// Style of a record (0 for an index outside Glyphs).
int16_t ObjectStyle(int index);
// Appends an added object and its zero record; select -1 makes it the only selected record.
void AddObject(const std::string& character, const std::string& fontName, int select, int32_t x, int32_t y);
// Removes added object index (1..K) and its record; later objects keep -k numbering.
void DeleteObject(int index);

// The fields of a record that the user sets: selection, style, displacement,
// turn, size step and colour slot. Everything else the generator fills.
GlyphRec UserSettingsOf(const GlyphRec& rec);

// A letter as the generator lays the text out: its character and its line
// (from 1, empty lines counted).
struct LetterPlace {
    char Character = 0;
    int16_t LineNo = 0;
    bool operator==(const LetterPlace&) const = default;
};

// How the letters of a new text continue those of an old one. The two are
// compared by their longest common start and end, a line step counting two
// (CR LF) as the generator counts it; what lies between is the changed span.
struct LetterMatch {
    std::vector<int> From;      // per new letter: the old letter (from 0) it continues, -1 none
    std::vector<bool> Changed;  // per new letter: it lies in the changed span
};
// A letter outside the span continues its old letter; inside it, only when the
// span kept its length (a letter typed over another takes that one's place).
LetterMatch MatchLetters(const std::vector<LetterPlace>& before, const std::vector<LetterPlace>& now);

// The letters the records of Glyphs describe (records 1.. up to the first that
// is no letter), as the last generation or FollowLetters wrote them.
std::vector<LetterPlace> RecordLetters(const BoundedArray<GlyphRec>& glyphs);

// Re-arranges Glyphs for the letters of a new text, so that every letter keeps
// its own record (as MatchLetters pairs them) and each added object its own
// (found by its line -k). A new letter gets a fresh record. With earlier (the
// records of the design when it last had this text: an undo or a redo in the
// text box), the letters of the changed span take their records from there.
// Records -1 and 0 stay; the others end with the letters' characters and lines.
void FollowLetters(const std::vector<LetterPlace>& letters, const BoundedArray<GlyphRec>* earlier = nullptr);

// The records of the design at one of its recent texts.
struct TextRecords {
    std::string Text;  // the design text, CR LF line breaks
    BoundedArray<GlyphRec> Glyphs;
};
constexpr int TextHistoryLength = 64;
// Keeps the records of the design before a change from text: the last
// TextHistoryLength texts are kept, the newest last.
void RememberTextRecords(std::deque<TextRecords>& history, const std::string& text);
// The records the design had the last time its text was text; none when that
// has gone from the history.
const BoundedArray<GlyphRec>* RecordsAtText(const std::deque<TextRecords>& history, const std::string& text);
