// Language files: any content loads into a table sorted by code, and every
// entry translates with arguments, plural choices and access keys.
#include "fuzz_support.h"

#include "services/app_globals.h"
#include "services/language_table.h"
#include "services/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App.LanguagesFolder = fuzzsupport::Folder();
    Settings.LanguageName = "Fuzz";
    fuzzsupport::WriteInput("Fuzz.lng", data, size);
    LoadLanguage();
    FUZZ_CHECK(Settings.LanguageName == "Fuzz");
    FUZZ_CHECK(Language.LangCount >= 1 && Language.LangCount == Language.LangTable.Upper());
    for (int i = 2; i <= Language.LangCount; ++i)
        FUZZ_CHECK(Language.LangTable[i - 1].code <= Language.LangTable[i].code);
    const int last = Language.LangCount < 64 ? Language.LangCount : 64;
    for (int i = 1; i <= last; ++i) {
        const int16_t code = Language.LangTable[i].code;
        FUZZ_CHECK(FindInTable(0, code, 1, Language.LangCount) != 0);
        Settings.ShowHotKeys = (i & 1) != 0;
        (void)Translate(code, "1", "2.5 x", " ", "-3", (i & 2) != 0, (i & 4) != 0);
        (void)Translate(code);
    }
    return 0;
}
