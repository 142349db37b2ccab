// The help file of the current language.
#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/system_services.h"

std::string HelpFileName(const std::string& languageCode) {
    return WithBackslash(App.HelpFolder) + "OrvantelleLet-" + languageCode + ".html";
}

// Without a 0x0FFF entry Translate gives "0FFF?", which normally names no file, so the English
// help is tried; if that is missing too, the result is empty.
std::string HelpFilePath() {
    std::string path = HelpFileName(Translate(0x0FFF));
    if (!FileExists(path)) {
        path = HelpFileName("en");
        if (!FileExists(path)) path.clear();
    }
    return FileNamePart(16, path);
}

