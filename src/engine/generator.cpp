/*
 * Turns text into a finished stitch design: BuildDezozudud settles the parameters, measures and
 * lays out the characters, empties the previous design, runs the emission and the finish, and may
 * then fit the zoom. The steps talk through the shared Engine state rather than through return
 * values, so their order matters. The layout fills the glyph table, whose index ties a character
 * to its record in Glyphs, its colour slot and its place in GlyphOrder. The remaining functions
 * clean and split text, format lengths and look up fonts, and the layout relies on some of them.
 */
#include "engine/generator.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/design_finish.h"
#include "engine/design_limits.h"
#include "engine/emission.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/messages.h"
#include "services/settings_file.h"
#include "platform/ansi_text.h"
#include "platform/font_surface.h"
#include "platform/surface.h"

std::function<float()> DefaultRandomSource() {
    // A fixed start: the program never seeds the colour modes' random numbers.
    auto engine = std::make_shared<std::mt19937>();
    // The engine is held by shared pointer, so copies of the returned function continue one common
    // sequence, while another call of DefaultRandomSource starts the same sequence again from its
    // beginning.
    return [engine]() {
        // 24 random bits: uniform in [0, 1), never 1.
        return static_cast<float>((*engine)() >> 8) * (1.0f / 16777216.0f);
    };
}

namespace {

// Integer division of the design: both operands rounded half to even, the
// quotient truncated toward zero.
int32_t IntDiv(double a, double b) {
    // The divisor is rounded before the test, so one of 0.5 or less in size also counts as zero
    // and gives 0. With a = 7.5 and b = 2.4 the result is 8 / 2 = 4; with a = -7 and b = 2 it is
    // -3.
    const double d = std::nearbyint(b);
    if (d == 0) return 0;
    return static_cast<int32_t>(std::trunc(std::nearbyint(a) / d));
}

bool IsBlank(char c) { return c == ' '; }

// Advance of one character in design units.
int32_t AdvanceOf(FontSurface& surface, char c) {
    // WidthFactor stretches blanks alone; other characters keep the advance of the font.
    const float factor = IsBlank(c) ? Engine.WidthFactor : 1.0f;
    return IntDiv(surface.TextWidth(std::string(1, c)) * factor, App.TwipsPerPixelX);
}

int ColourMode() {
    // The mode sits above the low 16 bits of EffectWord: 3 * 65536 + 5 gives mode 3. A value
    // outside 0-12 falls back to mode 0, the letters' own colours.
    const int mode = Engine.EffectWord / 65536;
    return mode >= 0 && mode <= 12 ? mode : 0;
}

// Colour state of one text run through the colour modes.
struct ColourState {
    // c is the slot that modes 4, 7 and 8 give out next and the one mode 6 gave last; d is the
    // direction, 1 or -1, in which mode 8 moves it.
    int c = 1;
    int d = 1;
};

// A random slot 1..slotCount that differs from the previous entry's slot.
uint8_t RandomSlot(int slotCount, int previous) {
    // Redrawing until the slot differs could go on forever with a source stuck on one value, so
    // the attempts are bounded. The fallback steps on from previous: with 3 slots, 2 gives 3 and 3
    // wraps to 1.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        float r = Engine.RandomSource ? Engine.RandomSource() : 0.0f;
        // Written as a negated comparison so that a NaN, which fails every comparison, becomes 0
        // as a negative number does.
        if (!(r >= 0.0f)) r = 0.0f;
        int slot = static_cast<int>(std::floor(r * slotCount)) + 1;
        // A source that returns exactly 1 would give slotCount + 1; it is held to the last slot.
        if (slot > slotCount) slot = slotCount;
        if (slot != previous) return static_cast<uint8_t>(slot);
    }
    // A source that keeps repeating itself still gets a different slot.
    return static_cast<uint8_t>(previous % slotCount + 1);
}

// Colour slot of the character at position j (from 1) of line i.
uint8_t SlotByMode(int mode, ColourState& st, int entryIndex, const std::string& line, int j, int i) {
    const char ch = line[static_cast<size_t>(j - 1)];
    const bool first = j == 1;
    // The test of first comes before the lookup because position j - 2 does not exist for the
    // first character.
    const bool afterBlank = !first && IsBlank(line[static_cast<size_t>(j - 2)]);
    const bool last = j == static_cast<int>(line.size());
    switch (mode) {
        case 1:
            return (first || afterBlank) ? 1 : 2;
        case 2: {
            const unsigned char code = static_cast<unsigned char>(ch);
            // Only the codes of A to Z count as capitals, so an accented capital at the start of a
            // word gets slot 2.
            return ((first || afterBlank) && code >= 65 && code <= 90) ? 1 : 2;
        }
        case 3:
            return static_cast<uint8_t>(((j - 1) & 1) + 1);
        case 4: {
            const int slot = st.c;
            // The flip comes after the slot was taken, so a blank keeps the colour of the word
            // before it. "ab cd" gives 1 1 1 2 2, and the flip at the last character makes the
            // next line start with 1 again.
            if (IsBlank(ch) || last) st.c = 3 - st.c;
            return static_cast<uint8_t>(slot);
        }
        case 5:
            return static_cast<uint8_t>(((i - 1) & 1) + 1);
        case 6:
            // Odd lines start with slot 1 and even lines with 2, then each character flips, blanks
            // included, which gives a checkerboard over the lines.
            st.c = first ? ((i - 1) & 1) + 1 : 3 - st.c;
            return static_cast<uint8_t>(st.c);
        case 7: {
            const int slot = st.c;
            // A blank takes the slot of the letter after it without using it up: "a b" gives 1 2
            // 2. The cycle 1, 2, 3 runs on from line to line.
            if (!IsBlank(ch)) st.c = st.c == 3 ? 1 : st.c + 1;
            return static_cast<uint8_t>(slot);
        }
        case 8: {
            const int slot = st.c;
            if (!IsBlank(ch)) {
                st.c += st.d;
                // Bounces between 1 and 3 without repeating the ends. From 3 going up, c becomes
                // 4, d turns to -1 and c drops by 2 to 2; from 1 going down, 0 becomes 2. The
                // slots run 1 2 3 2 1 2.
                if (st.c < 1 || st.c >= 4) {
                    st.d = -st.d;
                    st.c += 2 * st.d;
                }
            }
            return static_cast<uint8_t>(slot);
        }
        case 9:
        case 10:
        case 11:
        case 12:
            // Modes 9 to 12 draw from 3 to 6 slots. The entry before already has its slot because
            // the layout colours in index order; for entry 1 it is the unused element 0.
            return RandomSlot(mode - 6, Engine.GlyphTable[entryIndex - 1].ColourSlot);
        default:
            // the letter's own colour slot: its record is at its place
            return static_cast<uint8_t>(ObjectColour(entryIndex));
    }
}

void AppendEntry(const GlyphTableEntry& entry) {
    auto& table = Engine.GlyphTable;
    // Element 0 stays unused, so entries count from 1 and Upper() is also their number.
    table.RedimPreserve(table.Upper() + 1);
    table[table.Upper()] = entry;
}

// Defaults for values left at 0, and the working sizes of this generation.
void SettleParameters() {
    if (Engine.LineSpacing == 0) Engine.LineSpacing = 0.8f;
    if (Engine.WidthFactor == 0) Engine.WidthFactor = 1.0f;
    if (Engine.LetterHeight == 0) Engine.LetterHeight = 1.0f;
    // Only a height a project can hold is generated (and so saved).
    Engine.LetterHeight = ClampLetterHeight(Engine.LetterHeight);
    if (Engine.BorderColour == 0) Engine.BorderColour = 7;
    if (TrimBlanks(Engine.FontName).empty()) Engine.FontName = "Arial";
    // Millimetres per design unit, from 1440 twips and 25.4 mm to the inch: height 1 at 15 twips
    // per pixel gives about 0.265. It must follow the clamping of the height, and the sizes below
    // are divided by it to turn millimetres into design units.
    Engine.Scale = static_cast<float>(static_cast<double>(Engine.LetterHeight) * App.TwipsPerPixelX * 25.4 / 1440.0);
    Engine.GeneratedHeight = Engine.LetterHeight;
    if (Engine.SatinWidth1 == 0) Engine.SatinWidth1 = 1.0f;
    if (Engine.SatinWidth2 == 0) Engine.SatinWidth2 = 0.4f;
    if (Engine.BlanketSize1 == 0) Engine.BlanketSize1 = 1.0f;
    if (Engine.BlanketSize2 == 0) Engine.BlanketSize2 = 0.4f;
    for (int i = 0; i <= 7; ++i) {
        if (Engine.MotifSizes[i] == 0) Engine.MotifSizes[i] = 0.6f;
    }
    const double scale = Engine.Scale;
    Engine.ColumnStep[1] = static_cast<float>(0.5 * Engine.SatinWidth2 / scale);
    Engine.ColumnHalfWidth[1] = static_cast<float>(0.5 * Engine.SatinWidth1 / scale);
    // Densities outside 0-2 take the nearest one.
    const int density = ClampValue(static_cast<int>(Engine.SatinDensity), 0, 2);
    const float f = density == 0 ? 0.4f : (density == 1 ? 0.5f : 0.6f);
    // Element 0 is derived from element 1, which must be set first. A smaller f spreads the steps
    // and narrows the column: density 0 makes the step 2.5 times as long and the half width 0.4
    // times as wide.
    Engine.ColumnStep[0] = Engine.ColumnStep[1] / f;
    Engine.ColumnHalfWidth[0] = Engine.ColumnHalfWidth[1] * f;
    Engine.BlanketStep = static_cast<float>(Engine.BlanketSize2 / scale);
    Engine.BlanketDepth = static_cast<float>(Engine.BlanketSize1 / scale);
    for (int i = 0; i <= 7; ++i) Engine.MotifSize[i] = static_cast<float>(Engine.MotifSizes[i] / scale);
}

// Lines, alignment, glyph table with colour slots, added objects, stitching order.
void LayOutText(FontSurface& surface, const std::string& text) {
    Engine.LineHeight = IntDiv(surface.TextHeight("Hhj") * Engine.LineSpacing, App.TwipsPerPixelY);
    SplitLines(text, App.LineBreak, Engine.TextLines, true);
    const int lineCount = Engine.TextLines.Upper();

    Engine.LineOffset.Redim(0, lineCount);
    if (Engine.TextAlignment != 0) {
        std::vector<int32_t> widths(static_cast<size_t>(lineCount) + 1, 0);
        int32_t widest = 0;
        for (int i = 1; i <= lineCount; ++i) {
            const std::string& line = Engine.TextLines[i];
            int32_t w = 0;
            for (size_t j = 0; j < line.size(); ++j) {
                w += AdvanceOf(surface, line[j]);
                // Spacing counts only between letters, so three advances of 10 with spacing 2
                // measure 34. The gap the placing loop below adds after the last letter is dropped
                // with x and does not affect alignment.
                if (j + 1 < line.size()) w += Engine.LetterSpacing;
            }
            widths[static_cast<size_t>(i)] = w;
            widest = MaxOf(widest, w);
        }
        for (int i = 1; i <= lineCount; ++i) {
            Engine.LineOffset[i] = AlignedLineOffset(widest, widths[static_cast<size_t>(i)], Engine.TextAlignment);
        }
    }

    Engine.GlyphTable.Redim(0, 0);
    int32_t y = 0, largestX = 0, largestY = 0;
    for (int i = 1; i <= lineCount; ++i) {
        const std::string line = Engine.TextLines[i];
        int32_t x = Engine.LineOffset[i];
        for (int j = 1; j <= static_cast<int>(line.size()); ++j) {
            const char ch = line[static_cast<size_t>(j - 1)];
            GlyphTableEntry entry;
            entry.LineNo = static_cast<int16_t>(i);
            entry.X = x;
            entry.Y = y;
            entry.Character = ch;
            entry.FontIndex = 0;
            largestX = MaxOf(largestX, x);
            largestY = MaxOf(largestY, y);
            AppendEntry(entry);
            x += AdvanceOf(surface, ch) + Engine.LetterSpacing;
        }
        y += Engine.LineHeight;
    }
    // Half of the largest character origins, not of the right or lower edge of the text; added
    // objects are not counted, as they are appended later.
    Engine.NeedleStartX = largestX / 2;
    Engine.NeedleStartY = largestY / 2;
    // Records about to be made anew keep what the user set on each letter and
    // object: each moves to its letter's or object's place first, so that the
    // colours read here and the settings the fresh records keep are its own.
    if (!Engine.KeepGlyphRecords) FollowLetters(LinesLetters(Engine.TextLines));

    const int mode = ColourMode();
    ColourState st;
    // index runs on across the lines in the order in which the entries were appended, which pairs
    // each character with its entry. st is likewise kept from line to line.
    for (int i = 1, index = 1; i <= lineCount; ++i) {
        const std::string& line = Engine.TextLines[i];
        for (int j = 1; j <= static_cast<int>(line.size()); ++j, ++index)
            Engine.GlyphTable[index].ColourSlot = SlotByMode(mode, st, index, line, j, i);
    }
    Engine.ColourSlotCount = ColourModeSlotCount(mode);

    Engine.GeneratorNotes.clear();
    for (int k = 1; k <= Engine.AddedObjects.Upper(); ++k) {
        const AddedObject& object = Engine.AddedObjects[k];
        GlyphTableEntry entry;
        // A negative line number marks an added object and holds its index in AddedObjects, so it
        // cannot be mistaken for a text line.
        entry.LineNo = static_cast<int16_t>(-k);
        // The readers refuse positions outside the range; this keeps any other
        // source of them (a test, a future editor) from leaving 32 bits.
        entry.X = ClampObjectPosition(object.X);
        entry.Y = ClampObjectPosition(object.Y);
        entry.Character = object.Character;
        // The index the entry will have once appended, needed now because ObjectColour reads the
        // record at that place.
        const int index = Engine.GlyphTable.Upper() + 1;
        entry.ColourSlot = static_cast<uint8_t>(ObjectColour(index));
        Engine.ColourSlotCount = MaxOf(Engine.ColourSlotCount, static_cast<int16_t>(entry.ColourSlot));
        // With index 0 the object is still laid out: CaptureOutline then draws its character in
        // the text font, and the note tells the user.
        entry.FontIndex = FindContentFont(object.FontName);
        AppendEntry(entry);
        if (entry.FontIndex == 0) {
            // Both come from the project file: shown, never obeyed.
            Engine.GeneratorNotes +=
                App.LfChar + Translate(0x73F0, QuoteText(TextForMessage(std::string(1, object.Character)), true),
                                       QuoteText(TextForMessage(TrimBlanks(object.FontName)), true));
        }
    }

    const int last = Engine.GlyphTable.Upper();
    Engine.GlyphOrder.Redim(0, last);
    for (int i = 1; i <= last;) {
        const int16_t lineNo = Engine.GlyphTable[i].LineNo;
        // Stitching runs to and fro: odd lines forwards, even lines backwards, to shorten the way
        // between lines. Objects need their own test because -2 is even too; they keep their
        // order.
        if (lineNo < 0 || (lineNo & 1) == 1) {
            Engine.GlyphOrder[i] = static_cast<int16_t>(i);
            ++i;
            continue;
        }
        int end = i;
        while (end + 1 <= last && Engine.GlyphTable[end + 1].LineNo == lineNo) ++end;
        // For a second line with entries 4 to 6, p = 4, 5, 6 receives 6, 5, 4.
        for (int p = i; p <= end; ++p) Engine.GlyphOrder[p] = static_cast<int16_t>(end - (p - i));
        i = end + 1;
    }
}

void ResetDesign() {
    // The box starts inside out, low corner above high corner, so that the first stitches widened
    // into it set both corners.
    Engine.ObjectRanges[0] = {100000, 100000};
    Engine.ObjectRanges[1] = {-100000, -100000};
    Engine.StitchCount = 0;
    Engine.JumpCount = 0;
    Engine.Stitches.Redim(0, 0);
    const int last = Engine.GlyphTable.Upper();
    if (!Engine.KeepGlyphRecords) {
        // Without any entry only records -1 and 0 remain, the border and the one whose OffsetY is
        // set below.
        if (last == 0) {
            Engine.Glyphs.Redim(-1, 0);
            Engine.EffectWord = 0;
        } else {
            // Fresh records, but each letter and object keeps what the user
            // set on it (the layout has put its record at its place), so that
            // a later generation with the records kept, the project file and
            // the export show what the preview shows.
            BoundedArray<GlyphRec> fresh(-1, last);
            // The border keeps where the user moved it and whether it is
            // selected, as the letters do.
            if (Engine.Glyphs.InBounds(-1)) fresh[-1] = UserSettingsOf(Engine.Glyphs[-1]);
            // The old records may be fewer or more than the entries, so the copy stops at the
            // shorter list. It must finish before the move replaces them.
            for (int i = 1; i <= last && i <= Engine.Glyphs.Upper(); ++i) fresh[i] = UserSettingsOf(Engine.Glyphs[i]);
            Engine.Glyphs = std::move(fresh);
        }
    } else if (Engine.Glyphs.Upper() < last) {
        // Kept records that are fewer than the objects get fresh ones for the rest.
        Engine.Glyphs.RedimPreserve(last);
    }
    Engine.ColourSequence.Redim(0, 0);
    Engine.ColourSequence[0] = 0;
    // Record 0 belongs to no letter; its OffsetY carries the line height, held to what 16 bits can
    // store.
    Engine.Glyphs[0].OffsetY = static_cast<int16_t>(ClampValue(Engine.LineHeight, -32768, 32767));
}

}  // namespace

void ForgetPartsBeyondStitches() {
    // Upper() + 1 counts record 0 as well. With 15 records a part starting at 10 may hold 5 but
    // not 6. The sum is taken in 64 bits because values read from a file could overflow 32.
    const int64_t records = Engine.Stitches.Upper() + 1;
    for (int i = Engine.Glyphs.Lower(); i <= Engine.Glyphs.Upper(); ++i) {
        GlyphRec& g = Engine.Glyphs[i];
        for (int p = 0; p < 3; ++p)
            if (int64_t{g.PartStart[p]} + g.PartCount[p] > records) g.PartStart[p] = g.PartCount[p] = 0;
    }
}

int32_t AlignedLineOffset(int32_t widest, int32_t width, int alignment) {
    if (alignment == 0) return 0;
    const int32_t room = widest - width;
    // Halves go to the even number: room 5 starts the line at 2, room 7 at 4.
    return alignment == 1 ? static_cast<int32_t>(std::nearbyint(room * 0.5)) : room;
}

// Twice the larger half-extent must fit: the design is centred on the surface.
void FitZoom(const FontSurface& surface, float margin) {
    // A box from -300 to 500 counts as 500 on both sides, thus 1000 units wide, since the centre
    // of the surface stays at the origin and not at the middle of the box.
    const double mx = MaxOf(std::abs(static_cast<double>(Engine.ObjectRanges[0].X)),
                            std::abs(static_cast<double>(Engine.ObjectRanges[1].X)));
    const double my = MaxOf(std::abs(static_cast<double>(Engine.ObjectRanges[0].Y)),
                            std::abs(static_cast<double>(Engine.ObjectRanges[1].Y)));
    double zoom = 0;
    bool any = false;
    if (mx > 0) {
        zoom = (surface.ScaleWidth - margin) / (2 * mx * Engine.LetterHeight * App.TwipsPerPixelX);
        any = true;
    }
    if (my > 0) {
        const double zy = (surface.ScaleHeight - margin) / (2 * my * Engine.LetterHeight * App.TwipsPerPixelY);
        // The tighter axis decides; an axis without extent is left out instead of dividing by
        // zero.
        zoom = any ? MinOf(zoom, zy) : zy;
        any = true;
    }
    if (!(any && zoom > 0)) return;
    // Narrowed to float before the comparison: a double would differ from the stored float on
    // nearly every fit and rebuild the rulers for nothing.
    const float fitted = static_cast<float>(zoom);
    // The rulers measure at the zoom they were drawn for: a new fit rebuilds them.
    if (fitted != Engine.ZoomFactor) Engine.RulerDrawnWidth = Engine.RulerDrawnHeight = 0;
    Engine.ZoomFactor = fitted;
}

// These counts must agree with the slots SlotByMode can return: 9 to 12 draw from mode - 6 slots
// there too.
int16_t ColourModeSlotCount(int mode) {
    if (mode >= 1 && mode <= 6) return 2;
    if (mode >= 7 && mode <= 9) return 3;
    if (mode >= 10 && mode <= 12) return static_cast<int16_t>(mode - 6);
    return 7;
}

void BuildDezozudud(FontSurface& surface, const std::string& text, float margin) {
    // Without rulers the design may use 900 twips more in each direction.
    if (Settings.RulersMode == 0) margin -= 900;
    SettleParameters();
    // The font must be selected before the layout, which measures line height and advances with
    // it.
    surface.SetFont(Engine.FontName, 72, Engine.FontItalic, Engine.FontBold);
    LayOutText(surface, text);
    // CaptureOutline draws on this surface and returns no points while it is null, so it is set
    // before the emission. ResetDesign comes after the layout because it sizes the records by the
    // new glyph table and stores the new line height.
    Engine.SurfaceDC = &surface;
    ResetDesign();

    EmitDesignObjects();
    FinishDesign();

    // The finish leaves only the zero record when nothing was stitched.
    if (Engine.Stitches.Upper() > 0 && Settings.AutoZoomOn) FitZoom(surface, margin);
    // The request to keep the records holds for one generation. Both the layout and ResetDesign
    // read it, so it is cleared last.
    Engine.KeepGlyphRecords = false;
}

FontSurface& GeneratorSurface() {
    static std::unique_ptr<FontSurface> surface;
    if (!surface) surface = std::make_unique<FontSurface>();
    return *surface;
}

std::string StatusLineSize() {
    // The thumb sizes are in tenths of a millimetre: 253 is passed on as 25.3.
    return FormatLength(static_cast<float>(Engine.ThumbWidth * 0.1)) + " x " +
           FormatLength(static_cast<float>(Engine.ThumbHeight * 0.1));
}

int16_t EdgeSeparatorLength(const std::string& text, bool atStart) {
    // The pair is tested before the blank, and a lone CR or LF counts as no separator, which ends
    // the stripping in CleanText.
    const size_t n = text.size();
    if (atStart) {
        if (n >= 2 && text[0] == '\r' && text[1] == '\n') return 2;
        if (n >= 1 && text[0] == ' ') return 1;
        return 0;
    }
    if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') return 2;
    if (n >= 1 && text[n - 1] == ' ') return 1;
    return 0;
}

std::string CleanText(const std::string& text) {
    std::string t = text;
    for (int n = EdgeSeparatorLength(t, true); n > 0; n = EdgeSeparatorLength(t, true)) t.erase(0, n);
    for (int n = EdgeSeparatorLength(t, false); n > 0; n = EdgeSeparatorLength(t, false)) t.erase(t.size() - n);
    // The cut follows the stripping, so leading blanks and line breaks do not use up the limit.
    return t.substr(0, MaxTextLength);
}

void SplitLines(const std::string& text, const std::string& separator, BoundedArray<std::string>& lines,
                bool trimLines) {
    lines.Redim(0, 0);
    auto append = [&](const std::string& piece) {
        lines.RedimPreserve(lines.Upper() + 1);
        lines[lines.Upper()] = trimLines ? TrimBlanks(piece) : piece;
    };
    size_t pos = 0;
    // An empty separator would be found at pos again and again without moving on, so the whole
    // text is then taken as one line.
    while (!separator.empty()) {
        const size_t found = text.find(separator, pos);
        if (found == std::string::npos) break;
        append(text.substr(pos, found - pos));
        pos = found + separator.size();
    }
    // Only a rest with characters makes a line: "A", a separator and nothing more gives one line,
    // whereas two separators between "A" and "B" give an empty line in the middle.
    if (pos < text.size()) append(text.substr(pos));
}

std::vector<LetterPlace> LinesLetters(const BoundedArray<std::string>& lines) {
    std::vector<LetterPlace> letters;
    // Same order and line numbers as the entries of LayOutText, so letter n here is entry n there.
    // An empty line adds no letter but still uses up its number.
    for (int i = 1; i <= lines.Upper(); ++i)
        for (char c : lines[i]) letters.push_back({c, static_cast<int16_t>(i)});
    return letters;
}

std::vector<LetterPlace> TextLetters(const std::string& text) {
    BoundedArray<std::string> lines;
    SplitLines(CleanText(text), App.LineBreak, lines, true);
    return LinesLetters(lines);
}

std::string FormatLength(float mm) {
    switch (Settings.DisplayUnits) {
        case 1:
            return FormatDecimals(static_cast<float>(mm / 25.4), 2) + App.QuoteChar;
        case 2: {
            // Fractions are rounded up to the next eighth: 30 mm is 1.181 inches and shows as
            // 1-1/4. Above 7/8 the whole number goes up instead, so 50 mm, 1.969 inches, shows as
            // 2.
            const double inches = mm / 25.4;
            double whole = std::floor(inches);
            const double f = inches - whole;
            std::string fraction;
            if (f == 0) {
                fraction.clear();
            } else if (f <= 0.125) {
                fraction = "-1/8 ";
            } else if (f <= 0.25) {
                fraction = "-1/4 ";
            } else if (f <= 0.375) {
                fraction = "-3/8 ";
            } else if (f <= 0.5) {
                fraction = "-1/2 ";
            } else if (f <= 0.625) {
                fraction = "-5/8 ";
            } else if (f <= 0.75) {
                fraction = "-3/4 ";
            } else if (f <= 0.875) {
                fraction = "-7/8 ";
            } else {
                whole += 1;
            }
            return std::to_string(static_cast<long long>(whole)) + fraction + App.QuoteChar;
        }
        default:
            return FormatDecimals(mm, 1) + " mm";
    }
}

int16_t FindContentFont(const std::string& name) {
    const std::string wanted = TrimBlanks(name);
    // Only the wanted name is trimmed, the stored names are compared as they are, and the first
    // match wins. Indexes start at 1, which leaves 0 free to mean the text font.
    for (int i = 1; i <= Engine.ContentFonts.Upper(); ++i) {
        if (Engine.ContentFonts[i].Name == wanted) return static_cast<int16_t>(i);
    }
    return 0;
}
