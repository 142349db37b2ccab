/*
 * Turns the option file into the fields of Settings and back, one "key=value" line per option.
 * Reading splits the file into lines and hands each trimmed pair to ApplyLine, which finds the key
 * in one of three tables or in a few special cases and stores the converted, range-limited value.
 * Writing builds the whole text in memory from the same fields and saves it in one call. Both
 * directions share the key names, so an option needs a reader entry and a matching line in
 * WriteSettings. The order of the written lines matters too, because the two file names are joined
 * to folders read before them.
 */
#include "services/settings_file.h"
#include "platform/safe_save.h"

#include "platform/ansi_text.h"
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/message_helpers.h"
#include "platform/window_services.h"
#include "services/update_state.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

SettingsState Settings;

namespace {

enum class Form { Boolean, Number, Text };

// A number key's variable and its clamp range.
struct NumberKey {
    const char* key;
    // A pointer to member, so one loop in ApplyLine can serve every row; the row says which field
    // of Settings receives the number.
    int16_t SettingsState::*var;
    int16_t lo, hi;
};

struct BoolKey {
    const char* key;
    bool SettingsState::*var;
};

struct TextKey {
    const char* key;
    std::string SettingsState::*var;
};

const BoolKey kBoolKeys[] = {
    {"$AutoChk", &SettingsState::AutoCheck},   {"Maximize", &SettingsState::Maximized},
    {"CtlFocus", &SettingsState::ControlFocus}, {"ShwHKeys", &SettingsState::ShowHotKeys},
    {"PlaySnds", &SettingsState::SoundsOn},     {"ShowJump", &SettingsState::ShowJumps},
    {"ShowBBox", &SettingsState::ShowBoundingBox}, {"ShowAxes", &SettingsState::AxesShown},
    {"ShowNeed", &SettingsState::ShowNeedle},   {"StatNeed", &SettingsState::NeedleStatus},
    {"PauseCch", &SettingsState::PauseAtColour}, {"AutoZoom", &SettingsState::AutoZoomOn},
    {"BackTxtr", &SettingsState::BackTexture},
};

const NumberKey kNumberKeys[] = {
    {"Startup!", &SettingsState::StartupMode, 0, 2},
    {"MagGlass", &SettingsState::MagGlassFlags, 0, 15},
    {"ShowStch", &SettingsState::StitchDotMode, 0, 11},
    {"RmsDelay", &SettingsState::SimDelay, 1, 150},
    {"AppliMth", &SettingsState::ApplicationMethod, 0, 1},
    {"PropSort", &SettingsState::PropSortOrder, 0, 1},
    {"ZoomLevl", &SettingsState::ZoomIndex, 0, 8},
    {"ShowRulr", &SettingsState::RulersMode, 0, 2},
    {"DspUnits", &SettingsState::DisplayUnits, 0, 2},
    // A format's number from 1; which numbers name a format is the export's own table's business.
    {"SaveType", &SettingsState::ExportFormat, 1, 32767},
    {"EmbThumb", &SettingsState::EmbedThumbnail, 0, 5},
    {"3DEffect", &SettingsState::Effect3D, 0, 2},
};

const TextKey kTextKeys[] = {
    {"Language", &SettingsState::LanguageName}, {"SavePath", &SettingsState::ExportFolder},
    {"ProjPath", &SettingsState::ProjectFolder}, {"FontPath", &SettingsState::FontFolder},
    {"AddObFnt", &SettingsState::AddObjFont},
};

// Declared ahead because WholeNumber below calls it before its definition.
double SettingsNumber(const std::string& text);

// Whole number of a value: rounded half to even, limited to the range of T.
template <typename T>
T WholeNumber(const std::string& value, double lo, double hi) {
    double v = SettingsNumber(value);
    // The limit comes before the cast because converting a double outside the range of T is
    // undefined. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    v = ClampValue(v, lo, hi);
    return static_cast<T>(std::nearbyint(v));
}

// Removes every double quote, not just the outer pair, so a quote inside a value does not survive
// a write and a read.
std::string WithoutQuotes(const std::string& s) { return ReplaceAll("\"", "", s); }

// Takes "left;top;width;height". The loop peels off the first three numbers and the rest is the
// height: "100;200;8000;6000" leaves "6000" after three rounds. A part with no semicolon after it
// keeps its old value.
void ReadWindowRect(const std::string& raw) {
    std::string v = WithoutQuotes(raw);
    int32_t* parts[3] = {&Settings.WindowLeft, &Settings.WindowTop, &Settings.WindowWidth};
    for (int32_t* part : parts) {
        size_t p = v.find(';');
        if (p == std::string::npos) continue;
        *part = WholeNumber<int32_t>(v.substr(0, p), -2147483648.0, 2147483647.0);
        v = v.substr(p + 1);
    }
    Settings.WindowHeight = WholeNumber<int32_t>(v, -2147483648.0, 2147483647.0);

    int32_t screenW = 0, screenH = 0;
    GetScreenSizeTwips(screenW, screenH);
    // The size is settled before the position, since the limits for left and top depend on it.
    // With a work area ending at 20000 and a width of 8000, left can be at most 12000. DesignWidth
    // and DesignHeight must be set before the settings are read.
    Settings.WindowWidth = ClampValue(Settings.WindowWidth, Settings.DesignWidth, screenW);
    Settings.WindowHeight = ClampValue(Settings.WindowHeight, Settings.DesignHeight, screenH);
    int32_t work[4];
    GetWorkAreaTwips(work);
    Settings.WindowLeft = ClampValue(Settings.WindowLeft, work[0], work[2] - Settings.WindowWidth);
    Settings.WindowTop = ClampValue(Settings.WindowTop, work[1], work[3] - Settings.WindowHeight);
}

void ApplyLine(const std::string& key, const std::string& value) {
    for (const BoolKey& k : kBoolKeys)
        if (key == k.key) {
            // YES in any letter case is true; every other value, an empty one included, is false.
            Settings.*k.var = UpperText(value) == "YES";
            return;
        }
    for (const NumberKey& k : kNumberKeys)
        if (key == k.key) {
            // Limited twice: first to what 16 bits hold, then to the key's own range.
            // "RmsDelay=500" gives 150, and "RmsDelay=abc" reads as 0 and ends as 1.
            int16_t n = WholeNumber<int16_t>(value, -32768.0, 32767.0);
            Settings.*k.var = ClampValue(n, k.lo, k.hi);
            return;
        }
    for (const TextKey& k : kTextKeys)
        if (key == k.key) {
            Settings.*k.var = WithoutQuotes(value);
            return;
        }
    // These lines hold a bare name, joined here to the folder known at this moment. The SavePath
    // or ProjPath line must therefore come earlier in the file, or the name is joined to the
    // folder held before. An empty name stays empty instead of turning into the folder alone.
    if (key == "LastSave" || key == "LastProj") {
        const std::string name = WithoutQuotes(value);
        std::string& target = key == "LastSave" ? Settings.ExportFile : Settings.ProjectFile;
        const std::string& folder = key == "LastSave" ? Settings.ExportFolder : Settings.ProjectFolder;
        target = name.empty() ? std::string() : WithBackslash(folder) + name;
        return;
    }
    if (key == "WindowSz") ReadWindowRect(value);
    if (key == "UpdtAddr") Update.UpdateBaseUrl = WithoutQuotes(value);
    // "$Version" and unknown keys: nothing.
}

// The number at the start of a value: blanks skipped, an optional sign, digits
// with an optional decimal part and exponent; 0 when the value does not start
// with a number.
double SettingsNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // A lone sign or point has no digits and counts as 0, while ".5" and "5." are numbers.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++expDigits;
        // The exponent is taken only when digits follow it: "1e3" gives 1000, but "5e" gives 5.
        if (expDigits > 0) i = j;
    }
    const std::string number = text.substr(start, i - start);
    errno = 0;
    double v = std::strtod(number.c_str(), nullptr);  // "C" locale: the program never sets another
    // An overflow such as "1e999" becomes a large finite value of the same sign, which the callers
    // then limit to their range.
    if (!std::isfinite(v)) v = v < 0 ? -1e300 : 1e300;
    return v;
}

}  // namespace

std::string YesNoText(bool value) { return value ? "YES" : "NO"; }

// The two directions undo each other only for text that holds no character 127 of its own; a line
// feed without a carriage return is left alone.
std::string EncodeNewlines(const std::string& text, bool toOneLine) {
    if (toOneLine) return ReplaceAll("\r\n", std::string(1, '\x7F'), text);
    return ReplaceAll(std::string(1, '\x7F'), "\r\n", text);
}

void ReadSettings() {
    if (!FileExists(App.SettingsFile)) return;
    // Opens the path kept in LastTestedFile, so no other file test may come between the check
    // above and this line. Binary mode leaves the line ends as stored.
    std::ifstream in(CoreHelpers.LastTestedFile, std::ios::binary);
    if (!in) return;
    std::ostringstream all;
    all << in.rdbuf();
    const std::string data = all.str();

    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        // A last line without a line feed still counts; pos then passes the end and stops the
        // loop.
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The apostrophe must be the very first character, as blanks are not yet trimmed. The
        // section lines contain "=" and would otherwise be taken for options.
        if (line.empty() || line[0] == '\'') continue;
        // Splits at the first "=", so a value may contain more of them.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        ApplyLine(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
    }
}

bool WriteSettings() {
    // Local copies start from the stored values and go to the window call; the file gets these
    // copies, and Settings itself stays unchanged.
    bool maximized = Settings.Maximized;
    int32_t rect[4] = {Settings.WindowLeft, Settings.WindowTop, Settings.WindowWidth, Settings.WindowHeight};
    GetMainWindowPlacement(maximized, rect);

    std::string out;
    auto line = [&out](const std::string& s) { out += s + "\r\n"; };
    auto boolLine = [&](const char* key, bool v) { line(std::string(key) + "=" + YesNoText(v)); };
    auto numLine = [&](const char* key, int v) { line(std::string(key) + "=" + std::to_string(v)); };
    auto textLine = [&](const char* key, const std::string& v) { line(std::string(key) + "=" + QuoteText(v, false)); };
    const SettingsState& s = Settings;

    line("[Orvantelle Dezozudud]");
    line("$Version=" + FormatVersion(ProgramVersion));
    boolLine("$AutoChk", s.AutoCheck);
    line("");
    line("'-=- Window -=-");
    boolLine("Maximize", maximized);
    // A maximised window writes no rectangle, so the next read leaves the four window fields as
    // they were set before it.
    if (!maximized)
        textLine("WindowSz", std::to_string(rect[0]) + ";" + std::to_string(rect[1]) + ";" +
                                 std::to_string(rect[2]) + ";" + std::to_string(rect[3]));
    boolLine("CtlFocus", s.ControlFocus);
    boolLine("ShwHKeys", s.ShowHotKeys);
    line("");
    line("'-=- Options -=-");
    textLine("Language", s.LanguageName);
    boolLine("PlaySnds", s.SoundsOn);
    numLine("Startup!", s.StartupMode);
    numLine("MagGlass", s.MagGlassFlags);
    boolLine("ShowJump", s.ShowJumps);
    numLine("ShowStch", s.StitchDotMode);
    boolLine("ShowBBox", s.ShowBoundingBox);
    boolLine("ShowAxes", s.AxesShown);
    boolLine("ShowNeed", s.ShowNeedle);
    boolLine("StatNeed", s.NeedleStatus);
    boolLine("PauseCch", s.PauseAtColour);
    numLine("RmsDelay", s.SimDelay);
    numLine("AppliMth", s.ApplicationMethod);
    numLine("PropSort", s.PropSortOrder);
    numLine("ZoomLevl", s.ZoomIndex);
    boolLine("AutoZoom", s.AutoZoomOn);
    numLine("ShowRulr", s.RulersMode);
    numLine("DspUnits", s.DisplayUnits);
    // Keep each folder line above its file name line: ApplyLine needs the folder first.
    textLine("SavePath", s.ExportFolder);
    numLine("SaveType", s.ExportFormat);
    textLine("LastSave", FileNamePart(1, s.ExportFile));
    textLine("ProjPath", s.ProjectFolder);
    textLine("LastProj", FileNamePart(1, s.ProjectFile));
    textLine("FontPath", s.FontFolder);
    textLine("AddObFnt", s.AddObjFont);
    boolLine("BackTxtr", s.BackTexture);
    numLine("EmbThumb", s.EmbedThumbnail);
    numLine("3DEffect", s.Effect3D);
    // The update folder is written only when it was changed from the product site's.
    if (Update.UpdateBaseUrl != DefaultUpdateBaseUrl) textLine("UpdtAddr", Update.UpdateBaseUrl);
    line("");
    line("'-=- End -=-");

    return SaveFileSafely(App.SettingsFile, out);
}
