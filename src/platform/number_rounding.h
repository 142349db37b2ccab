#pragma once
// Rounding the stand-ins share with the rest of the program.

// v rounded half to even, as the floating-point unit rounds by default, for
// |v| < 2^51: adding and taking away 1.5 x 2^52 leaves no fraction bits. The
// same value as std::nearbyint without a library call, for the drawing's
// per-stitch arithmetic.
constexpr double RoundToEven(double v) {
    constexpr double Shift = 6755399441055744.0;
    return (v + Shift) - Shift;
}
