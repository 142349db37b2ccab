#pragma once
// The dispatch from an export code to its writer. It sits above the writers
// so that each of them needs only the machine stitch list and the writer
// frame, never another writer.
#include <cstdint>

// Runs the writer of a format code (1 DST, 2 EXP, 4 KSM, 5 PCS, 6 10o, 7 JEF,
// 50 DXF) on the list, after setting CurrentColour to the number of colours
// and ColourMap to the identity. False when the code has no writer or the
// writer failed; the previous file of that name then stays as it was.
[[nodiscard]] bool ExportMachineFile(int16_t code, int16_t option);
