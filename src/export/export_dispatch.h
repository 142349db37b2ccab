#pragma once
// The dispatch from a writer code to its writer and companion files, as the
// format table says. It sits above the writers so that each of them needs
// only the machine stitch list and the writer frame, never another writer.
#include <cstdint>
#include <string>

// Runs the writer of a writer code (a row of the format table) on the list to
// path, then writes the format's companion files beside it, after setting
// CurrentColour to the number of colours and ColourMap to the identity. A list
// longer than the format can count is refused (Refusal TooManyStitches)
// before anything is opened. False when the code has no writer or a file
// failed; the previous file of that name then stays as it was.
[[nodiscard]] bool ExportMachineFile(int16_t code, int16_t option, const std::string& path);
