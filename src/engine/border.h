#pragma once
// The border: a shape from a shape file fitted around the centred lettering
// and stitched in a colour entry of its own.
//
// A shape file is a text of fields separated by commas or line ends: the
// number of title fields, the titles ("en:Circle"), the keyword POLAR,
// RELATIVE or FILL, the number of points and one field per point ("r<d" for
// POLAR, "u;v" for the others).
#include <cstdint>
#include <string>
#include <vector>

// The fields of a shape file's text: separated by a comma or a line end,
// blanks before a field skipped, an unquoted field's trailing blanks cut, a
// field in double quotes taken without them. Empty lines give no field.
std::vector<std::string> SplitShapeFields(const std::string& text);

// True for a bare shape file name: "_" first, ".txt" last in any case, no
// folder part. Only such a name is ever looked up.
bool IsShapeFileName(const std::string& name);

// The path of the shape file name in folder, matched without regard to
// letter case (an exact match first); "" when there is none or the name is
// not a bare shape file name.
std::string FindShapeFile(const std::string& folder, const std::string& name);

// Reads the shape file at path into ShapeMode, ShapeCoordCount and
// ShapeCoords, scaled by the half extents w and h. 0 when it was read to its
// last point; non-zero when it cannot be opened or is damaged (a field
// missing or not a number, an unknown keyword, a point count outside 1 to
// 32767, a point without its separator, a number beyond a billion either
// way); the table is then left as it was.
int16_t ReadShapeFile(const std::string& path, const float& w, const float& h);

// Stitches the border in colourEntry after the lettering's records and fills
// record -1 of Glyphs (its block 0 and, for the hit test, its box: the design
// box without the border). Clears ShapeFileName when the shape file cannot
// be read. A border past the stitch ceiling, or with a point beyond what a
// design holds, throws a DesignLimitError before its records are made.
void EmitBorder(int16_t& colourEntry);
