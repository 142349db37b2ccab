#pragma once
// The generator: from the typed text to the glyph table (lines, alignment,
// colour slots, stitching order), the emission and the finish, the zoom fit
// and the pieces of the status line. Drawing the result is the caller's step
// (ui/main/generation_driver.h).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/design_model.h"
#include "services/bounded_array.h"

// The generator proper. text is already cleaned; margin is in twips. The
// surface gives the font metrics and outlines and its size for the zoom fit.
void BuildDezozudud(FontSurface& surface, const std::string& text, float margin);

// The most characters of a text the generator stitches (a CR LF pair counts two).
constexpr int MaxTextLength = 85;

// Blanks and CR LF pairs off both ends in any mix, then the first 85 characters.
std::string CleanText(const std::string& text);
// 2 for a CR LF pair at the start (atStart) or end, else 1 for a blank, else 0.
int16_t EdgeSeparatorLength(const std::string& text, bool atStart);
// Lines from 1 (element 0 empty) between separators; an empty text gives none,
// a trailing separator no empty last line.
void SplitLines(const std::string& text, const std::string& separator, BoundedArray<std::string>& lines,
                bool trimLines);
// The letters the generator lays a design text out in (the text as typed, CR LF
// line breaks): the cleaned text's lines, each trimmed of blanks, in order.
std::vector<LetterPlace> TextLetters(const std::string& text);
// The letters of lines already split and trimmed, each with its line's number.
std::vector<LetterPlace> LinesLetters(const BoundedArray<std::string>& lines);
// A length in millimetres in the chosen DisplayUnits.
std::string FormatLength(float mm);
// Index from 1 of the content font named name (blanks trimmed, case-sensitive), 0 when none.
int16_t FindContentFont(const std::string& name);

// Records read from a file before any generation may name stitches the list
// does not hold; such parts are dropped so nothing indexes past the list.
void ForgetPartsBeyondStitches();

// The text surface the main generation works on (created on first use).
FontSurface& GeneratorSurface();
// The size part of the status line: width " x " height in the chosen unit.
std::string StatusLineSize();

// Where a line of the given width starts when the widest line is widest:
// alignment 1 centres (halves to even), any other non-zero value aligns right.
int32_t AlignedLineOffset(int32_t widest, int32_t width, int alignment);
// The zoom that fits the design box of ObjectRanges into the surface less
// margin (twips); an axis without extent sets no bound, and without any
// extent or room the zoom stays as it is.
void FitZoom(const FontSurface& surface, float margin);

// Number of colour slots a colour mode uses (0-12; other values as mode 0).
int16_t ColourModeSlotCount(int mode);
