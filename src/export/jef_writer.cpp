/*
 * Writes the machine stitch list in one pass behind a header of placeholders, then goes back to
 * fill in what only the pass can tell. Thread numbers come from a colour table that is rebuilt for
 * each file before the nearest-colour search reads it. Each record's move goes to the running
 * extents and, with y negated, to the move splitter, both kept in the shared Export state. The
 * final extents then pick the hoop code and the edge distances.
 */
#include "export/jef_writer.h"

#include <cstdlib>

#include "export/machine_stitches.h"
#include "services/byte_files.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"

JefWriterState JefWriter;

namespace {
struct ThreadRow {
    const char* name;
    int r, g, b;
};
// A row's position sets its thread number, row 0 being thread 1, so inserting or reordering rows
// changes the numbers that files carry.
constexpr ThreadRow ThreadRows[78] = {
    {"Black", 0, 0, 0},             {"White", 240, 240, 240},      {"Yellow", 255, 255, 23},
    {"Orange", 255, 102, 0},        {"Olive Green", 47, 89, 51},   {"Green", 35, 115, 54},
    {"Sky", 101, 194, 200},         {"Purple", 171, 90, 150},      {"Pink", 246, 105, 160},
    {"Red", 255, 0, 0},             {"Brown", 156, 100, 69},       {"Blue", 11, 47, 132},
    {"Gold", 228, 195, 93},         {"Brown dk", 72, 26, 5},       {"Violet pl", 172, 156, 199},
    {"Yellow pl", 253, 245, 181},   {"Pink pl", 249, 153, 183},    {"Peach", 250, 179, 129},
    {"Beige", 215, 189, 164},       {"Wine Red", 151, 5, 51},      {"Sky pl", 160, 184, 204},
    {"Yellow Green", 127, 194, 28}, {"Silver Grey", 229, 229, 229}, {"Grey", 136, 155, 155},
    {"Aqua pl", 152, 214, 189},     {"Baby Blue", 178, 225, 227},  {"Powder Blue", 152, 243, 254},
    {"Blue br", 112, 169, 226},     {"Slate Blue", 29, 84, 120},   {"Navy Blue", 7, 22, 80},
    {"Salmon Pink", 255, 187, 187}, {"Coral", 255, 96, 72},        {"Burnt Orange", 255, 90, 39},
    {"Cinnamon", 226, 161, 136},    {"Umber", 181, 148, 116},      {"Blond", 245, 219, 139},
    {"Sunflower", 255, 204, 0},     {"Orchid Pink", 255, 189, 227}, {"Peony Purple", 195, 0, 126},
    {"Burgundy", 168, 0, 67},       {"Royal Purple", 84, 5, 113},  {"Cardinal Red", 255, 9, 39},
    {"Opal Green", 198, 238, 203},  {"Moss Green", 96, 133, 65},   {"Meadow Green", 96, 148, 24},
    {"Green dk", 6, 72, 13},        {"Aquamarine", 91, 210, 181},  {"Emerald Green", 76, 181, 143},
    {"Peacock Green", 4, 145, 123}, {"Grey dk", 89, 91, 97},       {"Ivory White", 255, 255, 220},
    {"Hazel", 230, 101, 30},        {"Toast", 230, 150, 90},       {"Salmon", 240, 156, 150},
    {"Cocoa Brown", 167, 108, 61},  {"Sienna", 180, 90, 48},       {"Sepia", 110, 57, 55},
    {"Sepia dk", 92, 38, 37},       {"Violet Blue", 98, 49, 189},  {"Blue Ink", 20, 50, 156},
    {"Solar Blue", 22, 95, 167},    {"Green Dust", 196, 227, 157}, {"Crimson", 253, 51, 163},
    {"Floral Pink", 238, 113, 175}, {"Wine", 132, 49, 84},         {"Olive Drab", 163, 145, 102},
    {"Meadow", 12, 137, 24},        {"Mustard", 247, 242, 151},    {"Yellow Ocher", 204, 153, 0},
    {"Old Gold", 199, 151, 50},     {"Honey Dew", 255, 157, 0},    {"Tangerine", 255, 186, 94},
    {"Canary Yellow", 252, 241, 33}, {"Vermilion", 255, 71, 32},   {"Green br", 0, 181, 82},
    {"Ocean Blue", 2, 87, 181},     {"Beige Grey", 208, 186, 176}, {"Bamboo", 227, 190, 129},
};
constexpr int JanomeThreadCount = 78;
// Keeps both signs within a signed byte and leaves out -128, whose byte 0x80 starts a code in the
// stitch data.
constexpr int JefMaxMove = 127;

// The hoops whose edge distances the header lists, in its order, with their
// half sizes in 0.1 mm (the hoop is centred on the design's origin).
struct JefHoop {
    int32_t Code;
    int32_t HalfWidth, HalfHeight;
};
constexpr JefHoop ListedHoops[4] = {{0, 550, 550}, {1, 250, 250}, {2, 700, 1000}, {3, 630, 550}};
// Every hoop code, smallest hoop first.
constexpr JefHoop HoopsBySize[5] = {{1, 250, 250}, {0, 550, 550}, {3, 630, 550}, {2, 700, 1000}, {4, 1000, 1000}};

// Each side is tested alone because the origin lies at the hoop's centre: a reach of 300 left and
// 100 right is only 400 wide, yet the hoop with half width 250 does not hold it.
bool HoopHolds(const JefHoop& hoop, const JefExtents& d) {
    return d.Left <= hoop.HalfWidth && d.Right <= hoop.HalfWidth && d.Top <= hoop.HalfHeight &&
           d.Bottom <= hoop.HalfHeight;
}
}  // namespace

int32_t JefHoopCode(const JefExtents& design) {
    // The first match wins, so the result rests on the array's order: reaches of 600 left and 500
    // top fail the hoops of half width 250 and 550 and stop at 630 by 550, code 3.
    for (const JefHoop& hoop : HoopsBySize)
        if (HoopHolds(hoop, design)) return hoop.Code;
    return HoopsBySize[4].Code;  // nothing holds it: the largest hoop
}

std::array<int32_t, 16> JefHoopEdges(const JefExtents& design) {
    std::array<int32_t, 16> edges{};
    for (int k = 0; k < 4; ++k) {
        const JefHoop& hoop = ListedHoops[k];
        // A design that fits leaves distances of 0 or more, so -1 stays unambiguous: Left 200 in
        // the 110x110 hoop gives 550 - 200 = 350.
        const bool fits = HoopHolds(hoop, design);
        edges[4 * k + 0] = fits ? hoop.HalfWidth - design.Left : -1;
        edges[4 * k + 1] = fits ? hoop.HalfHeight - design.Top : -1;
        edges[4 * k + 2] = fits ? hoop.HalfWidth - design.Right : -1;
        edges[4 * k + 3] = fits ? hoop.HalfHeight - design.Bottom : -1;
    }
    return edges;
}

void BuildJanomeThreadTable() {
    auto& t = JefWriter.JanomeThreads;
    t.Redim(1, JanomeThreadCount);
    for (int i = 1; i <= JanomeThreadCount; ++i) {
        const ThreadRow& row = ThreadRows[i - 1];
        t[i].Code = std::to_string(i);
        t[i].Name = row.name;
        // Red goes in the low byte: Yellow (255, 255, 23) becomes 0x17FFFF.
        t[i].Colour = row.r | (row.g << 8) | (row.b << 16);
    }
}

int NearestJanomeThread(int32_t colour) {
    const auto& t = JefWriter.JanomeThreads;
    // The search takes plain colours, so they are copied out under the same indexes and its result
    // is the thread number itself. BuildJanomeThreadTable has to run first; before it the table is
    // empty.
    BoundedArray<int32_t> palette(1, t.Upper());
    for (int i = 1; i <= t.Upper(); ++i) palette[i] = t[i].Colour;
    return NearestPaletteColour(colour, palette, 1, MinOf(t.Upper(), JanomeThreadCount));
}

bool WriteJanomeFile(const std::string& path) {
    ExportState& e = Export;
    return RunMachineWriter(path, [&] {
        PutRepeatedLong(1, 0);  // offset of the stitch data, written at the end
        PutRepeatedLong(1, 10);
        PutRepeatedByte(16, 0);
        PutRepeatedLong(1, e.CurrentColour);
        PutRepeatedLong(1, 0);  // units of stitch data, written at the end
        PutRepeatedLong(1, -1);  // hoop code, written at the end
        PutRepeatedLong(4, 0);   // extents, written at the end
        PutRepeatedLong(16, -1); // edge distances to the four listed hoops, written at the end

        BuildJanomeThreadTable();
        for (int i = 1; i <= e.CurrentColour; ++i) PutRepeatedLong(1, NearestJanomeThread(ExportedColour(i).RGB[1]));
        PutRepeatedLong(e.PatternColourCount, 13);
        // The two lists above hold one long per colour each, so the offset varies: 116 + 2 * 3 * 4
        // = 140 for three colours.
        const int64_t dataOffset = OutFile.Position();

        ResetStitchExtents();
        e.MaxMove = JefMaxMove;
        // Starting from the first record's colour avoids a colour change before any stitch; an
        // empty list has no record to ask.
        int currentColour = e.MachineStitchCount >= 1 ? e.MachineStitches[1].Colour : 0;
        int32_t units = 0;
        for (e.StitchIndex = 1; e.StitchIndex <= e.MachineStitchCount; ++e.StitchIndex) {
            const MachineStitch rec = e.MachineStitches[e.StitchIndex];
            int32_t dx = 0, dy = 0;
            RecordMove(e.StitchIndex, dx, dy);
            if (rec.Colour != currentColour) {
                // The readers take the two bytes after 80 01 as part of the code.
                PutRepeatedByte(1, 0x80);
                PutRepeatedByte(1, 0x01);
                PutRepeatedByte(2, 0x00);
                currentColour = rec.Colour;
                // Units are byte pairs: the four bytes of a colour change count as 2.
                units += 2;
            }
            TrackStitchExtents(dx, dy);  // in the design's sense: the header gives left, top, right, bottom
            TakeMovePieces(dx, -dy);     // the machine's y grows to the north
            const bool jump = IsJumpRecord(rec);
            // Each piece of a split jump repeats the 80 02 prefix, so a jump in 3 pieces takes 6
            // units.
            for (int k = 1; k <= e.MoveStepCount; ++k) {
                if (jump) {
                    PutRepeatedByte(1, 0x80);
                    PutRepeatedByte(1, 0x02);
                    units++;
                }
                PutRepeatedByte(1, e.MoveSteps[k].X);
                PutRepeatedByte(1, e.MoveSteps[k].Y);
                units++;
            }
            WriterProgressTick();
        }
        PutRepeatedByte(1, 0x80);
        PutRepeatedByte(1, 0x10);
        // An empty list never moved: its extents are those of the origin.
        e.MinX = MinOf(e.MinX, 0);
        e.MinY = MinOf(e.MinY, 0);

        const int64_t end = OutFile.Position();
        OutFile.Seek(0);
        PutRepeatedLong(1, static_cast<int32_t>(dataOffset));
        // The fields before the unit count take 4 + 4 + 16 + 4 = 28 bytes. The writes below follow
        // the placeholders' order without further seeks, so both sequences must change together.
        OutFile.Seek(28);
        // The extra unit is the closing 80 10, which the loop does not count.
        PutRepeatedLong(1, units + 1);
        // Minima are at most 0 and maxima at least 0 here, so the absolute values are reaches:
        // MinX -300 gives Left 300.
        const JefExtents design{std::abs(e.MinX), std::abs(e.MinY), std::abs(e.MaxX), std::abs(e.MaxY)};
        PutRepeatedLong(1, JefHoopCode(design));
        PutRepeatedLong(1, design.Left);
        PutRepeatedLong(1, design.Top);
        PutRepeatedLong(1, design.Right);
        PutRepeatedLong(1, design.Bottom);
        for (int32_t edge : JefHoopEdges(design)) PutRepeatedLong(1, edge);
        OutFile.Seek(end);
    });
}
