#include "export/dxf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "export/machine_stitches.h"
#include "services/byte_files.h"
#include "services/colour_model.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/language_table.h"
#include "services/messages.h"

namespace {
constexpr float DrawingScale = 0.05f;  // 0.05 mm per list unit: the drawing is in millimetres
constexpr float TextHeight = 2;

// A group: the code with one leading blank, then the value line. A drawing
// has a dozen lines per stitch: they are put together in the output block.
constexpr size_t CodeLineSize = 16;  // blank, code, CR LF

char* PutCodeLine(char* at, int code) {
    *at++ = ' ';
    at = std::to_chars(at, at + 12, code).ptr;
    *at++ = '\r';
    *at++ = '\n';
    return at;
}

void Group(int code, std::string_view value) {
    if (value.size() + CodeLineSize + 2 >= OutputFile::OutputBlockSize) {
        char line[CodeLineSize];
        OutFile.Write(line, static_cast<size_t>(PutCodeLine(line, code) - line));
        OutFile.Write(value.data(), value.size());
        OutFile.Write("\r\n", 2);
        return;
    }
    char* at = PutCodeLine(OutFile.Room(value.size() + CodeLineSize + 2), code);
    at = std::copy(value.begin(), value.end(), at);
    *at++ = '\r';
    *at++ = '\n';
    OutFile.Advance(at);
}

// A number of a coordinate, size or count group: reduced to a single, six
// decimals at most, "." as separator whatever the locale. Gives the value
// text where it stands in the file's block: valid until the next write.
std::string_view Group(int code, double value) {
    char* at = PutCodeLine(OutFile.Room(CodeLineSize + FormatDecimalsSize + 2), code);
    const std::string_view text(at, static_cast<size_t>(FormatDecimalsTo(at, static_cast<float>(value), 6)));
    at += text.size();
    *at++ = '\r';
    *at++ = '\n';
    OutFile.Advance(at);
    return text;
}

// A number of any other group (angles and flags, all 0 here): blank, number, blank.
void GroupPlain(int code, int value) { Group(code, " " + std::to_string(value) + " "); }

std::string LayerName(int colour) {
    const ThreadColourRecord& c = ExportedColour(colour);
    return c.BrandCode[1] + "-" + c.Code[1];
}
}  // namespace

int16_t NearestAcadColour(int16_t colour) {
    return static_cast<int16_t>(NearestPaletteColour(ExportedColour(colour).RGB[1], ColourModel.AcadColours, 1, 255));
}

bool WriteDxfFile(const std::string& path) {
    ExportState& e = Export;
    return RunMachineWriter(path, [&] {
        const float s = DrawingScale;
        const int ow = (e.PatternWidth & 1) != 0 ? 1 : 0;
        const int oh = (e.PatternHeight & 1) != 0 ? 1 : 0;
        auto drawingX = [&](int32_t x) { return static_cast<float>((x - e.PatternWidth + ow) * s); };
        auto drawingY = [&](int32_t y) { return static_cast<float>((e.PatternHeight - y + oh) * s); };
        const int n = e.CurrentColour;
        // Layer names per colour, made once each.
        std::vector<std::string> layerNames(256);
        std::vector<bool> named(256, false);
        auto layerOf = [&](uint8_t colour) -> const std::string& {
            if (!named[colour]) {
                layerNames[colour] = LayerName(colour);
                named[colour] = true;
            }
            return layerNames[colour];
        };

        // The drawing's extents are those of the lines it holds, found before
        // the header that names them is written.
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool anyLine = false;
        auto widen = [&](float x, float y) {
            if (!anyLine) {
                minX = maxX = x;
                minY = maxY = y;
                anyLine = true;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        };
        for (int32_t i = 2; i <= e.MachineStitchCount; ++i) {
            const MachineStitch& rec = e.MachineStitches[i];
            if (rec.Flag != FlagStitch) continue;
            const MachineStitch& prev = e.MachineStitches[i - 1];
            widen(drawingX(prev.X), drawingY(prev.Y));
            widen(drawingX(rec.X), drawingY(rec.Y));
        }

        // One layer per thread: colour entries of the same thread share it.
        std::vector<int> layerColours;
        for (int i = 1; i <= n; ++i) {
            bool known = false;
            for (int c : layerColours) known = known || LayerName(c) == LayerName(i);
            if (!known) layerColours.push_back(i);
        }

        Group(0, "SECTION");
        Group(2, "HEADER");
        Group(9, "$ACADVER");
        Group(1, "AC1009");
        Group(9, "$EXTMIN");
        Group(10, minX);
        Group(20, minY);
        Group(9, "$EXTMAX");
        Group(10, maxX);
        Group(20, maxY);
        Group(9, "$PDSIZE");
        Group(40, 0);
        Group(9, "$LUNITS");
        Group(70, 2);
        Group(0, "ENDSEC");

        Group(0, "SECTION");
        Group(2, "TABLES");
        // The line type comes first: the layers name it.
        Group(0, "TABLE");
        Group(2, "LTYPE");
        Group(70, 1);
        Group(0, "LTYPE");
        Group(2, "CONTINUOUS");
        Group(70, 0);
        Group(3, "Solid Line");
        Group(72, 65);
        Group(73, 0);
        Group(40, 0);
        Group(0, "ENDTAB");
        Group(0, "TABLE");
        Group(2, "LAYER");
        Group(70, static_cast<int>(layerColours.size()) + 1);
        Group(0, "LAYER");
        Group(2, "0");
        Group(70, 0);
        Group(62, 7);
        Group(6, "CONTINUOUS");
        for (int i : layerColours) {
            Group(0, "LAYER");
            Group(2, LayerName(i));
            Group(70, 0);
            Group(62, NearestAcadColour(static_cast<int16_t>(i)));
            Group(6, "CONTINUOUS");
        }
        Group(0, "ENDTAB");
        Group(0, "TABLE");
        Group(2, "STYLE");
        Group(70, 1);
        Group(0, "STYLE");
        Group(2, "STANDARD");
        Group(70, 0);
        Group(40, 0);
        Group(41, 0.8f);
        GroupPlain(50, 0);
        GroupPlain(71, 0);
        Group(42, 0.2f);
        Group(3, "txt");
        Group(4, "");
        Group(0, "ENDTAB");
        Group(0, "ENDSEC");

        Group(0, "SECTION");
        Group(2, "ENTITIES");
        int32_t lowestX = 65536;
        int32_t lowestY = 0;  // the largest list y: the design's lowest point
        // The texts of the last line's end point: a run of stitches starts
        // each line where the previous one ended, so most points are
        // formatted once, not twice.
        int32_t endX = 0, endY = 0;
        bool endKnown = false;
        char endXText[FormatDecimalsSize], endYText[FormatDecimalsSize];
        size_t endXSize = 0, endYSize = 0;
        for (e.StitchIndex = 1; e.StitchIndex <= e.MachineStitchCount; ++e.StitchIndex) {
            const MachineStitch rec = e.MachineStitches[e.StitchIndex];
            // Jumps and lock stitches draw nothing; the next stitch's line starts where they end.
            if (rec.Flag == FlagStitch && e.StitchIndex > 1) {
                const MachineStitch prev = e.MachineStitches[e.StitchIndex - 1];
                Group(0, "LINE");
                // The thread that sews the stitch draws it: the first stitch of
                // a colour entry starts at a record of the entry before.
                Group(8, layerOf(rec.Colour));
                if (endKnown && prev.X == endX && prev.Y == endY) {
                    Group(10, std::string_view(endXText, endXSize));
                    Group(20, std::string_view(endYText, endYSize));
                } else {
                    Group(10, drawingX(prev.X));
                    Group(20, drawingY(prev.Y));
                }
                const std::string_view xText = Group(11, drawingX(rec.X));
                endXSize = xText.copy(endXText, sizeof endXText);
                const std::string_view yText = Group(21, drawingY(rec.Y));
                endYSize = yText.copy(endYText, sizeof endYText);
                endX = rec.X;
                endY = rec.Y;
                endKnown = true;
            }
            lowestX = MinOf(lowestX, static_cast<int32_t>(rec.X));
            lowestY = MaxOf(lowestY, static_cast<int32_t>(rec.Y));
            WriterProgressTick();
        }

        // The text stands at the design's left edge, 1.5 text heights below its lowest point.
        e.MinX = static_cast<int32_t>(std::nearbyint(drawingX(lowestX)));
        e.MaxY = lowestY;
        e.MinY = static_cast<int32_t>(std::nearbyint(drawingY(lowestY)));
        const std::string product = QuoteText("Orvantelle Dezozudud v" + FormatVersion(10500), true);
        Group(0, "TEXT");
        Group(8, "0");
        Group(10, e.MinX);
        Group(20, e.MinY - 1.5 * TextHeight);
        GroupPlain(30, 0);
        Group(40, TextHeight);
        Group(1, Translate(0x7328, product));
        Group(0, "ENDSEC");
        Group(0, "EOF");
    });
}
