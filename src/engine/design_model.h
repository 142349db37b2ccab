#pragma once
// The lettering design: one record per object, the generated stitch list,
// the placed dingbat glyphs and the request ring through which the windows
// ask for work. All coordinates are design units (pixels of a 96-dpi surface
// with the font at 72 points), x to the right, y downwards.
#include <cstdint>
#include <string>

#include "services/bounded_array.h"

class Surface;  // a picture to draw into (platform/surface.h)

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
    float LetterHeight = 0;       // scale factor of the lettering (0 taken as 1.0)
    float LineSpacing = 0;        // factor on the font's line height (0 taken as 0.8)
    int16_t LetterSpacing = 0;    // design units added after each character
    float WidthFactor = 0;        // factor on the width of blanks (0 taken as 1.0)
    int16_t TextAlignment = 0;    // 0 left, 1 centred, 2 right
    std::string FontName;         // lettering font ("" taken as "Arial")
    bool FontBold = false;
    bool FontItalic = false;
    float SatinWidth1 = 0;        // millimetres (0 taken as 1.0)
    float SatinWidth2 = 0;        // millimetres (0 taken as 0.4)
    int16_t SatinDensity = 0;     // 0, 1, 2: density factor 0.4, 0.5, 0.6
    float BlanketSize1 = 0;       // millimetres (0 taken as 1.0)
    float BlanketSize2 = 0;       // millimetres (0 taken as 0.4)
    float MotifSizes[15] = {};    // 0-7 motif sizes in mm of the decorative styles; 8-14 only carried
    int16_t ApplicationMethod = 0;
    int16_t AutoScale = 0;        // 0 off; n: the larger side becomes n x 25 mm or n inches
    bool AutoZoomOn = false;      // fit the zoom to the design after each generation
    float ZoomFactor = 0;         // preview magnification (0 taken as 1)
    int16_t DisplayUnits = 0;     // 0 mm, 1 decimal inches, 2 inches and eighths
    int16_t RulersMode = 0;       // 0 none, 1 rulers, 2 rulers with crosshair
    int32_t ThumbWidth = 0;       // design size in tenths of a millimetre
    int32_t ThumbHeight = 0;
    // View options read by the preview renderer.
    bool ShowJumps = false;
    int16_t StitchDotMode = 0;    // bits 0-1 mark kind, value / 4 the size
    bool ShowBoundingBox = false;

    // ---- glyph outlines ----


    // ---- stitch primitives and emission passes ----


    // ---- design finish and measurement ----


    // ---- border ----
    std::string ShapeFileName;    // shape file name in the Shapes folder; "" no border
    float BorderSize = 0;         // size factor of the border (0 taken as 1.0)
    int16_t BorderOptions = 0;    // bits 0-3 outline style 0-10, bit 4 deformation allowed
    int16_t BorderColour = 0;     // colour slot of the border (0 taken as 7)

    // ---- angle and size effects ----
    int16_t AngleEffectLevel = 0;  // -1 small, 0 medium, 1 large, 2 huge
    int16_t SizeEffectLevel = 0;

    // ---- private fonts ----


    // ---- thread palette and hand-off ----


    // ---- project and design-state files ----
    std::string DesignText;       // the text as typed, CR LF line breaks
    std::string DesignAuthor;     // the design's credits
    std::string DesignCopyright;
    std::string DesignComments;

};
extern EngineState Engine;

// Writes the next slot of the ring. A full ring refuses the request (false)
// and keeps the 100 waiting ones.
bool PostRequest(int kind, const std::string& text, const GlyphRec& props, bool keepRecords, int targetIndex,
                 int resizeFlag);
// Advances past the slot that was served; an empty ring is left alone.
void DropRequest();

// Colour slot of a record (7 for 0 or an index outside Glyphs).
int16_t ObjectColour(int index);
// Style of a record (0 for an index outside Glyphs).
int16_t ObjectStyle(int index);
// Appends an added object and its zero record; select -1 makes it the only selected record.
void AddObject(const std::string& character, const std::string& fontName, int select, int32_t x, int32_t y);
// Removes added object index (1..K) and its record; later objects keep -k numbering.
void DeleteObject(int index);
