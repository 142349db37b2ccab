#pragma once
// The ranges a design stays in, shared by the generator and the project and
// design-state readers: whatever the program makes, it can save, and whatever
// it saves, it reopens. A generation that would leave them stops with a
// DesignLimitError; GenerateDesign then keeps the previous design.
#include <cstdint>
#include <stdexcept>
#include <string>

// Letter height factor: the readers' floor and ceiling, and where automatic
// scaling stops.
constexpr float MinLetterHeight = 0.001f;
constexpr float MaxLetterHeight = 1000.0f;
// An added object's position, design units either way from the origin: well
// inside the 100000 that marks an empty box.
constexpr int32_t MaxObjectPosition = 50000;
// A design's width or height in tenths of a millimetre (100 m): far beyond
// any hoop, and every size computed from it fits 32 bits.
constexpr double MaxDesignSize = 1000000.0;
// A stitch size in millimetres (satin widths, blanket sizes, motif sizes):
// 0 stands for the default; otherwise at least one machine unit, so a
// generation cannot run away in tiny steps. Dialogs keep their values here.
constexpr float MinStitchSize = 0.05f;
constexpr float MaxStitchSize = 100.0f;
// Stitch records of one design: far beyond any hoop too, and it keeps the
// memory of a generation bounded (a record is 12 bytes).
constexpr int32_t MaxDesignStitches = 4000000;
// A stitch position, design units either way from the origin: the objects'
// range plus a text's extent, with room to spare. The design-state reader
// takes no stitch beyond it, so the generator makes none.
constexpr float MaxStitchCoordinate = 100.0f * MaxObjectPosition;

class DesignLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws a DesignLimitError when a stitch list would get records 0 .. upper.
void CheckStitchCeiling(int64_t upper);
// A count worked out in floating point (rungs of a band, say) as a whole
// number, rounded down; a DesignLimitError when it is above the stitch
// ceiling or not a number, so it is never converted out of range.
int32_t StitchCountOf(double count);
// A stitch coordinate rounded half to even to whole design units; a
// DesignLimitError (design size) when it does not fit 32 bits or is not a
// number.
int32_t DesignUnitsOf(float v);
// A DesignLimitError (design size) unless the position lies inside
// MaxStitchCoordinate either way, where every design state holds it.
void CheckStitchPosition(double v);
// A design size (tenths of a millimetre, before rounding) as the 32-bit value
// it is stored as; a DesignLimitError when it is above MaxDesignSize or not a
// number. halfEven: rounded halves to even, else halves up.
int32_t DesignSizeTenths(double tenths, bool halfEven);
// The letter height kept inside MinLetterHeight .. MaxLetterHeight.
float ClampLetterHeight(double height);
// An object position kept inside -MaxObjectPosition .. MaxObjectPosition.
int32_t ClampObjectPosition(int64_t v);
// The note the main window shows when a generation was stopped.
std::string DesignLimitNote(const DesignLimitError& e);
