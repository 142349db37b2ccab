// The export writers on fuzzed stitch lists: a design's stitches, colour
// entries and letter height come from the input; every format that takes the
// list writes a file that reads back, through the test readers of the
// formats, as the list the machine should sew.
#include "fuzz_support.h"

#include <cmath>

#include "engine/design_model.h"
#include "engine/thread_palette.h"
#include "export/format_decoders.h"
#include "export/machine_stitches.h"
#include "export/export_formats.h"
#include "export/sewing_compare.h"
#include "services/app_globals.h"
#include "services/settings_file.h"

namespace {

// The test reader of each format, by the extension of its row in the table.
struct Reader {
    const char* Ext;
    decoders::Decoded (*Decode)(const std::string&);
};
const Reader Readers[] = {
    {"dst", decoders::DecodeDst}, {"exp", decoders::DecodeExp}, {"ksm", decoders::DecodeKsm},
    {"pcs", decoders::DecodePcs}, {"10o", decoders::Decode10o}, {"jef", decoders::DecodeJef},
    {"dxf", decoders::DecodeDxf}, {"vav", decoders::DecodeVav},
};

// The input as a design: a byte of colour entries (1 to 8), then records of
// five bytes: kind (a jump, or the next colour entry first) and the move from
// the record before. The entries follow each other as a generation opens
// them, each holding at least one record. A stitch moves at most about
// 11 mm on either axis, as the formats carry it in one record; a jump moves
// as far as its bytes say.
void DesignFromInput(const uint8_t* data, size_t size) {
    Engine = {};
    InitThreadPalette();
    Engine.LetterHeight = 0.8f;
    const int entries = size > 0 ? data[0] % 8 + 1 : 1;
    const size_t records = size > 0 ? (size - 1) / 5 : 0;
    Engine.Stitches.Redim(0, static_cast<int>(records));
    float x = 0, y = 0;
    int entry = 1;
    bool stitched = false;
    for (size_t r = 0; r < records; ++r) {
        const uint8_t* p = data + 1 + 5 * r;
        // A generated design begins with a jump to its first object.
        const bool jump = (p[0] & 0x80) || r == 0;
        if ((p[0] & 0x40) && r > 0 && entry < entries) ++entry;
        const int16_t dx = static_cast<int16_t>(p[1] | (p[2] << 8));
        const int16_t dy = static_cast<int16_t>(p[3] | (p[4] << 8));
        // 2.1 tenths a design unit at this height: a stitch moves at most 52 units.
        float mx = jump ? dx / 8.0f : static_cast<float>(dx % 53);
        const float my = jump ? dy / 8.0f : static_cast<float>(dy % 53);
        // The 10o layout writes the jumps before the design's first stitch
        // without brackets, so a first stitch that does not move would read
        // as a bracket's close: that one stitch always moves.
        if (!jump && !stitched && mx == 0 && my == 0) mx = 1;
        stitched = stitched || !jump;
        x += mx;
        y += my;
        Engine.Stitches[static_cast<int>(r)] =
            DesignStitch{x, y, static_cast<uint8_t>(jump), static_cast<uint8_t>(entry)};
    }
    // The closing record: a jump back to the middle, in the last entry.
    Engine.Stitches[static_cast<int>(records)] = DesignStitch{0, 0, 1, static_cast<uint8_t>(entry)};
    Engine.ColourSequence.Redim(0, entry);
    Engine.ColourSequence[0] = static_cast<int16_t>(entry);
    for (int i = 1; i <= entry; ++i) Engine.ColourSequence[i] = static_cast<int16_t>(i % 7 + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 5 * 20000) return 0;  // a long list says nothing a short one does not
    App.FlossFolder = fuzzsupport::Folder();
    for (const ExportFormatRow& f : ExportFormatTable()) {
        const Reader* reader = nullptr;
        for (const Reader& r : Readers)
            if (std::string(r.Ext) == f.Extension) reader = &r;
        FUZZ_CHECK(reader != nullptr);  // every format is read back
        DesignFromInput(data, size);
        Export = {};
        Settings = {};
        Settings.ExportFormat = f.Index;
        Settings.ExportFile = fuzzsupport::Folder() + "/Design." + f.Extension;
        std::remove(Settings.ExportFile.c_str());
        bool written = ExportHandOff(f.WrittenByHandOff());
        if (written && !f.WrittenByHandOff()) written = f.Write(Settings.ExportFile);
        const std::string bytes = fuzzsupport::ReadAll(Settings.ExportFile);
        if (!written) {
            // A list that a format cannot hold is refused before its file is made.
            FUZZ_CHECK(bytes.empty());
            continue;
        }
        const decoders::Decoded file = reader->Decode(bytes);
        if (!file.Error.empty() || !file.Ended) {
            std::fprintf(stderr, "%s: %s\n", f.Extension, file.Error.c_str());
            FUZZ_CHECK(file.Error.empty() && file.Ended);
        }
        const bool drawing = std::string(f.Extension) == "dxf";
        const sewing::Sewing expected = sewing::Sew(drawing ? sewing::ListLines() : sewing::ListEvents());
        const sewing::Sewing sewn = sewing::Sew(file.Events);
        const std::string difference = sewing::Difference(sewn, expected, 0.1 + 1e-6, drawing);
        if (!difference.empty()) {
            std::fprintf(stderr, "%s: %s\n", f.Extension, difference.c_str());
            FUZZ_CHECK(difference.empty());
        }
    }
    return 0;
}
