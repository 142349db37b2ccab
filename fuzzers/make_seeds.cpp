// Writes a seed corpus for every fuzz target with the program's own savers:
// make_seeds OUTFOLDER gives OUTFOLDER/fuzz_project/..., one folder per target.
// The shipped asset files (language, thread tables, font list, sounds) are
// added by the ./fuzz script.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/design_model.h"
#include "engine/project_file.h"
#include "services/app_globals.h"
#include "services/byte_files.h"
#include "services/file_fields.h"
#include "services/settings_file.h"

namespace {

std::string Folder(const std::string& out, const std::string& target) {
    const std::string f = out + "/" + target;
    std::filesystem::create_directories(f);
    return f;
}

bool Projects(const std::string& folder) {
    Engine = {};
    bool ok = SaveProject(folder + "/empty.ovn");
    Engine = {};
    Engine.DesignText = "Ab\r\nC";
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

bool DesignStates(const std::string& folder) {
    Engine = {};
    App.TempFolder = folder;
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
    return SaveDesignState();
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
    App.SettingsFile = folder + "/changed.cfg";
    ok = WriteSettings() && ok;
    return ok;
}

bool Fields(const std::string& folder) {
    int16_t stage = 0;
    return RunFileWriter(folder + "/fields.bin", stage, [] {
        PutFieldString("short", 1);
        PutFieldString("a 16-bit length", 2);
        PutFieldString("a 32-bit length", 3);
        PutRepeatedByte(3, 'x');
        OutFile.WriteBytes("a line\r\nanother\n");
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTFOLDER\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    bool ok = Projects(Folder(out, "fuzz_project"));
    ok = DesignStates(Folder(out, "fuzz_design_state")) && ok;
    ok = SettingsFiles(Folder(out, "fuzz_settings")) && ok;
    ok = Fields(Folder(out, "fuzz_field_readers")) && ok;
    if (!ok) std::fprintf(stderr, "a seed could not be written\n");
    return ok ? 0 : 1;
}
