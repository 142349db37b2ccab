/*
 * Keeps a design's numbers inside their limits: the checks and conversions throw a
 * DesignLimitError for a value out of range, while the two clamps pull it back to a limit. The
 * error carries one of two reason texts, which DesignLimitNote reads back to choose the message.
 */
#include "engine/design_limits.h"

#include <cmath>

#include "services/language_table.h"

namespace {
const char* const StitchCeilingReason = "stitch ceiling";
const char* const SizeCeilingReason = "design size";
}  // namespace

void CheckStitchCeiling(int64_t upper) {
    if (upper > MaxDesignStitches) throw DesignLimitError(StitchCeilingReason);
}

int32_t StitchCountOf(double count) {
    if (!(count <= MaxDesignStitches)) throw DesignLimitError(StitchCeilingReason);  // NaN too
    // The test above has to come first, as it keeps the cast within 32 bits; 12.9 gives 12 and a
    // negative count gives 0.
    return count < 0 ? 0 : static_cast<int32_t>(std::floor(count));
}

int32_t DesignUnitsOf(float v) {
    // 2^31 is a float exactly; every float below it rounds into 32 bits.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) throw DesignLimitError(SizeCeilingReason);
    return static_cast<int32_t>(std::nearbyint(v));
}

void CheckStitchPosition(double v) {
    if (!(std::fabs(v) < MaxStitchCoordinate)) throw DesignLimitError(SizeCeilingReason);
}

int32_t DesignSizeTenths(double tenths, bool halfEven) {
    if (!std::isfinite(tenths) || std::fabs(tenths) > MaxDesignSize) throw DesignLimitError(SizeCeilingReason);
    // A size of 2.5 becomes 2 with halfEven and 3 without.
    return static_cast<int32_t>(halfEven ? std::nearbyint(tenths) : std::floor(tenths + 0.5));
}

float ClampLetterHeight(double height) {
    if (!(height >= MinLetterHeight)) return MinLetterHeight;  // NaN too
    if (height > MaxLetterHeight) return MaxLetterHeight;
    return static_cast<float>(height);
}

int32_t ClampObjectPosition(int64_t v) {
    if (v < -MaxObjectPosition) return -MaxObjectPosition;
    if (v > MaxObjectPosition) return MaxObjectPosition;
    return static_cast<int32_t>(v);
}

std::string DesignLimitNote(const DesignLimitError& e) {
    // Compares the text, not the pointer, because the exception holds its own copy; any other
    // reason gets the stitch note.
    if (std::string(e.what()) == SizeCeilingReason)
        return Translate(0x73F9, std::to_string(static_cast<int64_t>(MaxDesignSize / 10000)));
    return Translate(0x73F8, std::to_string(MaxDesignStitches));
}
