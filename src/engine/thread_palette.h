#pragma once
// The design's thread palette: seven default threads, read through small accessors.
#include <cstdint>

// Fills palette entries 1-7 with the default threads and maps colour entries 1-7 to them.
void InitThreadPalette();
// RGB of thread 1 of a palette entry; with mapped the number is a colour entry
// taken through ColourSequence first. 0 for an entry outside the palette.
int32_t ThreadRGB(double slot, bool mapped);
