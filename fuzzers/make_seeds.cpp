// Writes a seed corpus for every fuzz target with the program's own savers:
// make_seeds OUTFOLDER gives OUTFOLDER/fuzz_project/..., one folder per target.
// The shipped asset files (language, thread tables, font list, sounds) are
// added by the ./fuzz script.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/design_model.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/file_fields.h"
#include "services/settings_file.h"
#include "engine/design_limits.h"
#include "engine/project_layout.h"
#include "common/catalogue_bytes.h"

namespace {

// Builds each target's seeds in a folder of its own and reports through one bool whether all were
// written. Some builders lay bytes out by hand and pass them to WriteSeed; others fill the globals
// Engine, Settings and App and call the program's savers, which take their content from there.
// Those globals outlive each builder, so a builder resets what it uses before filling it.
std::string Folder(const std::string& out, const std::string& target) {
    const std::string f = out + "/" + target;
    std::filesystem::create_directories(f);
    return f;
}

// Binary mode keeps every \r\n and raw byte as given, and trunc replaces a seed from an earlier
// run. The folder must already exist, as Folder sees to, because a stream creates none.
bool WriteSeed(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Every project version the loader knows, laid out by hand, and the smallest project.
bool ProjectVersions(const std::string& folder) {
    bool ok = WriteSeed(folder + "/minimal.ovn", projectlayout::MinimalProject());
    // Both end versions are included. The write stands left of && ok, so one failure does not keep
    // the later versions from being written.
    for (int version = OldestProjectVersion; version <= ProjectVersion; ++version)
        ok = WriteSeed(folder + "/version" + std::to_string(version) + ".ovn", projectlayout::MakeProject(version)) && ok;
    return ok;
}

// A FILL band of 100 points whose rails swing `swing` box sizes from point
// to point: the bands that once ran past the stitch ceiling and out of memory.
std::string ZigzagBand(const std::string& swing) {
    std::string text = "1,en:Zigzag\r\nFILL\r\n100\r\n";
    // EmitFillBand takes the first half of the points as one rail and the second half as the
    // other, so a whole rail is written before the next. Odd k swings positive: for "2000" the
    // first rail starts 2000;0.5, then -2000;0.5, and the second repeats this at -0.5. The 2 x 50
    // lines must match the 100 in the heading, since ReadShapeFile refuses a count larger than the
    // fields left.
    for (int rail = 0; rail < 2; ++rail)
        for (int k = 1; k <= 50; ++k)
            text += std::string(k % 2 ? "" : "-") + swing + (rail == 0 ? ";0.5\r\n" : ";-0.5\r\n");
    return text;
}

bool BorderShapes(const std::string& folder) {
    bool ok = true;
    // The swings stay text so that exponent forms reach the number parser. 1e9 is the largest
    // value ParsePart accepts, so all four get past it.
    for (const char* swing : {"2000", "1e6", "1e7", "1e9"})
        ok = WriteSeed(folder + "/_Zig100x" + std::string(swing) + ".txt", ZigzagBand(swing)) && ok;
    // Shapes far beyond what a design holds, in each mode.
    ok = WriteSeed(folder + "/_FarPolar.txt", "0\r\nPOLAR\r\n3\r\n1e9<0\r\n1e9<120\r\n1e9<240\r\n") && ok;
    // RELATIVE points add up: these three land at 0;0, 1e8;0 and 1e8;1e8.
    ok = WriteSeed(folder + "/_FarRelative.txt", "0\r\nRELATIVE\r\n3\r\n0;0\r\n1e8;0\r\n0;1e8\r\n") && ok;
    // Both points of each rail coincide, so the rail steps have no length and few rungs are
    // counted. That leaves the far position, not the stitch ceiling, to stop this band.
    ok = WriteSeed(folder + "/_FarRail.txt", "0\r\nFILL\r\n4\r\n1e6;0\r\n1e6;0\r\n0;0\r\n0;0\r\n") && ok;
    return ok;
}

using catalogue::Put16;
using catalogue::Put32;
// One catalogue entry with the given notes and a second note of its own.
std::string Entry(int product, int32_t version, const std::string& extra, const std::string& notes) {
    return catalogue::EntryBytes({static_cast<int16_t>(product), version, extra, notes, " deux "});
}
// A negative count means the true number of entries; any other value is written as it is, so the
// heading can promise more than follows.
std::string Catalogue(const std::vector<std::string>& entries, int count = -1) {
    std::string out;
    Put16(out, count >= 0 ? count : static_cast<int>(entries.size()));
    for (const std::string& e : entries) out += e;
    return out;
}

bool Catalogues(const std::string& folder) {
    std::string sized;
    Put32(sized, 1234);
    const std::string digest = "0CC175B9C0F1B6A831C399E269772661";
    // The extra text holds the size first and the digest straight after it.
    const std::string good = Entry(10, 10501, sized + digest, " notes ");
    std::string negativeSize;
    Put32(negativeSize, -1);
    // Bytes 0 to 5 hold the 16-bit product and the 32-bit version, so 6 and 7 are the length of
    // the extra text. Two FF bytes turn that length into -1.
    std::string negativeExtra = Entry(10, 10502, "", "");
    negativeExtra[6] = '\xFF';
    negativeExtra[7] = '\xFF';
    bool ok = WriteSeed(folder + "/one.dat", Catalogue({good}));
    // The good entry stands among another product, a lower version and a higher version whose
    // two-byte extra is too short to hold a size.
    ok = WriteSeed(folder + "/several.dat",
                   Catalogue({Entry(11, 10600, "", ""), good, Entry(10, 10500, "", ""), Entry(10, 10502, "ab", "n")})) &&
         ok;
    ok = WriteSeed(folder + "/with-more-extra.dat", Catalogue({Entry(10, 10503, sized + digest + "skip", "x")})) && ok;
    // Damage after a qualifying entry: nothing of it may stay behind.
    ok = WriteSeed(folder + "/damaged-extra.dat", Catalogue({good, negativeExtra})) && ok;
    ok = WriteSeed(folder + "/damaged-size.dat", Catalogue({good, Entry(10, 10502, negativeSize + digest, "")})) && ok;
    // Three entries are promised and one follows, so the data ends early.
    ok = WriteSeed(folder + "/damaged-count.dat", Catalogue({good}, 3)) && ok;
    return ok;
}

// Design records for the writers' target: a byte of colour entries, then
// kind-and-entry bytes with 16-bit moves.
bool StitchLists(const std::string& folder) {
    // One record is five bytes. The top bit of the first marks a jump and the rest is the entry: a
    // jump in entry 2 starts with 0x82. An entry must therefore stay below 0x80.
    auto record = [](std::string& out, bool jump, int entry, int dx, int dy) {
        out += static_cast<char>((jump ? 0x80 : 0) | entry);
        Put16(out, dx);
        Put16(out, dy);
    };
    // The leading byte is one less than the number of entries used: 0 here, 2 for three colours, 1
    // for the two of the long jumps.
    std::string one(1, '\0');
    record(one, true, 0, 80, 80);
    for (int i = 0; i < 30; ++i) record(one, false, 0, (i % 2 ? -1 : 1) * 40, 3);
    std::string three(1, '\x02');
    for (int entry = 0; entry < 3; ++entry) {
        record(three, true, entry, 4000, -2000);
        for (int i = 0; i < 20; ++i) record(three, false, entry, 52, -52);
    }
    std::string far(1, '\x01');
    // Each move stays within 16 bits, whose limit is 32767. The second jump undoes the first, so
    // the moves sum to 0 across and 20 along the other axis.
    record(far, true, 0, 32000, 32000);
    record(far, false, 0, 10, 10);
    record(far, true, 1, -32000, -32000);
    record(far, false, 1, -10, 10);
    return WriteSeed(folder + "/one-colour.bin", one) && WriteSeed(folder + "/three-colours.bin", three) &&
           WriteSeed(folder + "/long-jumps.bin", far);
}

bool Projects(const std::string& folder) {
    Engine = {};
    bool ok = SaveProject(folder + "/empty.ovn");
    Engine = {};
    Engine.DesignText = "Ab\r\nC";
    // The lower bound is -1 because that record belongs to the border. The array must be sized
    // before its records are set.
    Engine.Glyphs.Redim(-1, 4);
    Engine.Glyphs[1].Style = 7;
    Engine.Glyphs[2].ColourSlot = 3;
    Engine.Glyphs[3].Rotation = 20;
    Engine.LetterHeight = 1.5f;
    Engine.AutoScale = 2;
    Engine.ShapeFileName = "_Heart.txt";
    Engine.EffectWord = 0x020301;
    Engine.DesignAuthor = "Author";
    Engine.DesignComments = "Comments";
    AddObject("n", "D050000L", 0, 10, -20);
    ok = SaveProject(folder + "/text_and_object.ovn") && ok;
    return ok;
}

// SaveDesignState takes no path and leaves its file as OrvantelleLet in App.TempFolder, which must
// equal folder. Renaming it at once keeps the next save from replacing it. The error_code form
// makes a failed rename return false instead of throwing.
bool DesignState(const std::string& folder, const std::string& name) {
    if (!SaveDesignState()) return false;
    std::error_code ec;
    std::filesystem::rename(folder + "/OrvantelleLet", folder + "/" + name, ec);
    return !ec;
}

bool DesignStates(const std::string& folder) {
    App.TempFolder = folder;
    Engine = {};
    bool ok = DesignState(folder, "empty.state");

    // Stitches at the edges of what a design holds, in several colour entries.
    Engine = {};
    Engine.Glyphs.Redim(-1, 3);
    Engine.Glyphs[1].Character = 'A';
    Engine.Glyphs[1].Style = 7;
    // The border's block covers stitches 2 and 3, inside the 0 to 5 sized below.
    Engine.Glyphs[-1].PartStart[0] = 2;
    Engine.Glyphs[-1].PartCount[0] = 2;
    Engine.Stitches.Redim(0, 5);
    const float edge = MaxStitchCoordinate;
    const float xs[] = {0, -edge, edge, 1.5f, -0.25f, 0};
    // Y runs through xs backwards with its sign turned, so both axes meet both limits: stitch 1 is
    // (-edge, 0.25), stitch 3 is (1.5, -edge) and stitch 4 is (-0.25, edge). Colour slots go 1, 2,
    // 3, 1, 2, 3.
    for (int i = 0; i <= 5; ++i) {
        Engine.Stitches[i].X = xs[i];
        Engine.Stitches[i].Y = -xs[5 - i];
        Engine.Stitches[i].Kind = static_cast<uint8_t>(i == 0 || i == 5);
        Engine.Stitches[i].ColourSlot = static_cast<uint8_t>(1 + i % 3);
    }
    Engine.LetterHeight = MaxLetterHeight;
    Engine.BorderSize = 1.15f;
    Engine.ZoomFactor = 2.5f;
    Engine.TextAlignment = 2;
    Engine.ThumbWidth = 12345;
    Engine.ThumbHeight = 678;
    Engine.AutoScale = 8;
    Engine.EffectWord = 0x0C0605;
    Settings.ShowJumps = true;
    Settings.StitchDotMode = 11;
    Settings.RulersMode = 2;
    Settings.AutoZoomOn = true;
    AddObject("n", "D050000L", 0, MaxObjectPosition, -MaxObjectPosition);
    AddObject("o", "D050000L", 0, -3, 4);
    ok = DesignState(folder, "edges.state") && ok;
    // Without this reset the view settings above would still be set when the last state is saved.
    Settings = {};

    Engine = {};
    Engine.Glyphs.Redim(-1, 2);
    Engine.Stitches.Redim(0, 3);
    for (int i = 0; i <= 3; ++i) {
        Engine.Stitches[i].X = static_cast<float>(i * 3);
        Engine.Stitches[i].Y = static_cast<float>(-i);
        Engine.Stitches[i].Kind = static_cast<uint8_t>(i == 3);
        Engine.Stitches[i].ColourSlot = 1;
    }
    AddObject("n", "D050000L", 0, 4, 5);
    Engine.LetterHeight = 0.8f;
    Engine.ZoomFactor = 1;
    // This state keeps the saver's own file name, so it has to come last: another save into the
    // folder would replace it.
    return SaveDesignState() && ok;
}

bool SettingsFiles(const std::string& folder) {
    Settings = {};
    App.SettingsFile = folder + "/defaults.cfg";
    bool ok = WriteSettings();
    Settings.LanguageName = "English";
    Settings.ExportFolder = "/home/user/Orvantelle Dezozudud";
    Settings.ExportFormat = 7;
    Settings.ZoomIndex = 4;
    Settings.SoundsOn = true;
    // The path changes before the second save, or it would overwrite defaults.cfg. Fields not set
    // above keep their default values.
    App.SettingsFile = folder + "/changed.cfg";
    ok = WriteSettings() && ok;
    return ok;
}

bool Fields(const std::string& folder) {
    int16_t stage = 0;
    // The Put calls name no file, so they belong inside the callback, while RunFileWriter has the
    // output open.
    return RunFileWriter(folder + "/fields.bin", stage, [] {
        PutFieldString("short", 1);
        PutFieldString("a 16-bit length", 2);
        PutFieldString("a 32-bit length", 3);
        PutRepeatedByte(3, 'x');
        // One line ends in \r\n and the other in a bare \n, giving line readers both endings.
        OutFile.WriteBytes("a line\r\nanother\n");
    });
}

}  // namespace

// Exits with 2 for wrong usage, 1 when a seed failed and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTFOLDER\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    bool ok = Projects(Folder(out, "fuzz_project"));
    // This shares its folder with Projects, so the file names of the two must differ.
    ok = ProjectVersions(Folder(out, "fuzz_project")) && ok;
    ok = BorderShapes(Folder(out, "fuzz_border_design")) && ok;
    ok = BorderShapes(Folder(out, "fuzz_shapes")) && ok;
    ok = Catalogues(Folder(out, "fuzz_update_catalogue")) && ok;
    ok = StitchLists(Folder(out, "fuzz_export_writers")) && ok;
    ok = DesignStates(Folder(out, "fuzz_design_state")) && ok;
    ok = SettingsFiles(Folder(out, "fuzz_settings")) && ok;
    ok = Fields(Folder(out, "fuzz_field_readers")) && ok;
    if (!ok) std::fprintf(stderr, "a seed could not be written\n");
    return ok ? 0 : 1;
}
