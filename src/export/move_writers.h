#pragma once
// Melco EXP, Pfaff KSM and Toyota 10o: streams of relative moves of at most
// 127 (EXP, 10o) or 121 (KSM) tenths of a millimetre, with the companion
// files beside them. The design's y grows downwards while these machines take
// +y as north, so y moves are written negated: the file sews the right way up.

// Each writes the machine stitch list to ExportFile through the common writer
// frame, then the companion files (the 10o writer adds ".00o"). False when the
// file or a companion file could not be written; the previous file of that
// name then stays as it was.
[[nodiscard]] bool WriteExpFile();
[[nodiscard]] bool WriteKsmFile();
[[nodiscard]] bool Write10oFile();
