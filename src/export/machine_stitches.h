#pragma once
// The format-neutral machine stitch list that every embroidery writer reads,
// the exported colours, the dispatch to one writer per format and what the
// writers share: the move of a record, the splitting of long moves, the
// running extents and the writer frame.
#include <cstdint>
#include <functional>
#include <string>

#include "export/thread_colour_record.h"
#include "services/bounded_array.h"

// One record of the list: 6 bytes, packed, when a file holds it.
struct MachineStitch {
    int16_t X = 0;       // 0.05 mm, to the right
    int16_t Y = 0;       // 0.05 mm, downwards as in the design; writers flip it where their format needs
    uint8_t Colour = 0;  // machine colour number from 1
    uint8_t Flag = 0;    // one of the MachineFlag values

    bool operator==(const MachineStitch&) const = default;
};
constexpr int MachineStitchFileSize = 6;

// Kinds of record. Writers treat 1-3 as jumps and 0, 4 and 5 as stitches.
enum MachineFlag : uint8_t {
    FlagStitch = 0,
    FlagJump = 1,
    FlagTrimFirst = 2,
    FlagTrimSecond = 3,
    FlagLockOdd = 4,
    FlagLockEven = 5,
};

// One piece of a split move, in 0.1 mm.
struct MoveStep {
    int16_t X = 0;
    int16_t Y = 0;
    bool operator==(const MoveStep&) const = default;
};

// Why an export was refused before anything was written.
enum class ExportRefusal {
    None,
    TooManyStitches,  // more records than the format can count
    TooLarge,         // positions beyond what the format can hold
};

struct ExportState {
    // ---- the machine stitch list ----
    BoundedArray<MachineStitch> MachineStitches{0, 0};  // records 1..MachineStitchCount; 0 unused
    int32_t MachineStitchCount = 0;
    int16_t CurrentColour = 0;  // colour of the next added point; after the dispatch the number of colours
    int16_t LastColour = 0;     // colour whose opening lock block was placed last; 0 before the first
    bool JumpFlag = false;      // the next added point is a jump
    int16_t StitchScale = 2;    // caller's units to 0.05 mm
    bool DstTrimPairs = false;  // insert trim pairs before the lock blocks
    bool StitchesReady = false; // the list is complete (set by every hand-off)
    ExportRefusal Refusal = ExportRefusal::None;  // set when the hand-off or a writer refuses the design

    // ---- exported colours and pattern values (kept until the next export) ----
    BoundedArray<ThreadColourRecord> ColourTable{0, 0};  // entries 0..n, 0 empty
    BoundedArray<int16_t> ColourMap{0, 0};               // machine colour number to ColourTable entry
    int16_t PatternColourCount = 0;
    int16_t PatternWidth = 0;   // tenths of a millimetre
    int16_t PatternHeight = 0;
    int16_t PatternField3 = 0;
    int16_t PatternField4 = 0;
    int32_t PatternCountA = 0;
    std::string PatternAuthor;
    std::string PatternCopyright;
    std::string PatternComments;
    // The pattern file's further texts; the export never fills them.
    std::string PatternTitle;
    std::string PatternText3, PatternText4, PatternText5, PatternText6, PatternText7, PatternText8;
    std::string PatternHeaderText2;
    int32_t FileVersion = 0;   // version of the pattern file last written
    float HeaderSingle = 0;    // the pattern file header's fixed single

    // ---- the running writer ----
    int16_t WriterStage = 0;    // 1 deleting, 2 opening, 3 writing, 0 done; kept where a failure happened
    int32_t StitchIndex = 0;    // record being written
    float MaxMove = 0;          // longest move in one record, 0.1 mm
    BoundedArray<MoveStep> MoveSteps{0, 0};  // pieces 1..MoveStepCount
    int16_t MoveStepCount = 0;
    int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;  // extents of the running position, 0.1 mm
    int32_t PosX = 0, PosY = 0;                      // running position, 0.1 mm

    // Progress of a running writer (kind, text); the main window points it at
    // its progress tick. Left empty, writers run silently.
    std::function<void(int16_t kind, const std::string& text)> ProgressTickHook;
};
extern ExportState Export;

// Appends point (x, y), given in the caller's units, as one record of colour
// CurrentColour (a jump when JumpFlag is set), with the trim pair and lock
// blocks that a jump start, a jump end or a colour change asks for; clears
// JumpFlag. Refuses (false, nothing appended, JumpFlag kept) a point whose
// scaled coordinates, or a lock block's offset from it, leave the signed
// 16-bit range (Refusal then TooLarge), and a colour number outside 0..255.
[[nodiscard]] bool AddMachineStitch(double x, double y);

// The move of record i in 0.1 mm: halved differences of the stored positions,
// truncated toward zero, so the odd steps of a lock block never add up;
// (0, 0) for record 1. Inline: every writer takes it once per record.
inline void RecordMove(int32_t i, int32_t& dx, int32_t& dy) {
    if (i <= 1) {
        dx = 0;
        dy = 0;
        return;
    }
    const MachineStitch& cur = Export.MachineStitches[i];
    const MachineStitch& prev = Export.MachineStitches[i - 1];
    dx = (cur.X - prev.X) / 2;
    dy = (cur.Y - prev.Y) / 2;
}

// Appends the pieces of a move longer than MaxMove to MoveSteps, in travel
// order; the caller sets MoveStepCount to 0 first.
void SplitLongMove(int32_t dx, int32_t dy);

// The pieces in which a move is written: the move itself when it lies within
// MaxMove on both axes, else the pieces of SplitLongMove; left in MoveSteps
// 1..MoveStepCount. Nearly every move fits: it is then stored as
// SplitLongMove would store it, inline and without growing the pieces again.
void TakeLongMovePieces(int32_t dx, int32_t dy);  // the rest: through SplitLongMove
inline void TakeMovePieces(int32_t dx, int32_t dy) {
    ExportState& e = Export;
    const double maxMove = e.MaxMove;
    if (dx >= -maxMove && dx <= maxMove && dy >= -maxMove && dy <= maxMove && e.MoveSteps.Upper() == 1) {
        e.MoveStepCount = 1;
        e.MoveSteps[1] = MoveStep{static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
        return;
    }
    TakeLongMovePieces(dx, dy);
}

// Flags 1-3 (jump and trim pair) move without sewing; 0, 4 and 5 sew.
inline bool IsJumpRecord(const MachineStitch& rec) {
    return rec.Flag == FlagJump || rec.Flag == FlagTrimFirst || rec.Flag == FlagTrimSecond;
}

// The exported colour of machine colour number i (through ColourMap); a
// number outside the table raises std::out_of_range.
const ThreadColourRecord& ExportedColour(int i);

// Fills the six display colours of every record of the export colour table.
void BuildDisplayColours(bool keepView, int fadeExcept);

// The index first..last of the palette colour nearest to colour by the sum of
// the squared differences of Y, Cb and Cr; among equals the lowest index.
int NearestPaletteColour(int32_t colour, const BoundedArray<int32_t>& palette, int first, int last);

// Advances PosX, PosY by the move and widens MinX, MaxX, MinY, MaxY.
inline void TrackStitchExtents(int32_t dx, int32_t dy) {
    ExportState& e = Export;
    e.PosX += dx;
    if (e.PosX < e.MinX) e.MinX = e.PosX;
    if (e.PosX > e.MaxX) e.MaxX = e.PosX;
    e.PosY += dy;
    if (e.PosY < e.MinY) e.MinY = e.PosY;
    if (e.PosY > e.MaxY) e.MaxY = e.PosY;
}

// Starts the extents of a writer's loop: minima 16777216, the rest 0.
void ResetStitchExtents();

// Gives the writer's progress tick after a record (kind 90, no text).
// Inline: it runs once per record.
inline const std::string WriterProgressText;
inline void WriterProgressTick() {
    if (Export.ProgressTickHook) Export.ProgressTickHook(90, WriterProgressText);
}

// The common frame of a file writer: the file is written as a temporary
// beside path and takes its name only when complete, so a failure never
// leaves a cut-off file nor destroys the previous one. WriterStage rises
// 1 (clearing), 2 (opening), 3 (writing) and is 0 after a complete write;
// body writes through the binary field writers and signals a failure by
// throwing. False when anything failed.
[[nodiscard]] bool RunMachineWriter(const std::string& path, const std::function<void()>& body);
