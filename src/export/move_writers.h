#pragma once
// Melco EXP, Pfaff KSM and Toyota 10o: streams of relative moves of at most
// 127 (EXP, 10o) or 121 (KSM) tenths of a millimetre, with the companion
// files beside them. The design's y grows downwards while these machines take
// +y as north, so y moves are written negated: the file sews the right way up.
#include <string>

// Each writes the machine stitch list to path through the common writer
// frame. False when the file could not be written; the previous file of that
// name then stays as it was.
[[nodiscard]] bool WriteExpFile(const std::string& path);
[[nodiscard]] bool WriteKsmFile(const std::string& path);
[[nodiscard]] bool Write10oFile(const std::string& path);
