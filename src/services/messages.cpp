/*
 * Builds the texts of the program's message boxes and shows them through a replaceable hook.
 * ShowInfoMessage and ShowErrorMessage fill the shared Messages state, set App.SkipActivate and
 * hand over to ShowTheBox, which runs MessageBoxHook or, with none installed, settles the answer
 * itself. MsgResult carries the state both ways: it starts at -1 for a question and 0 for a
 * notice, and holds the answer afterwards. Code 99 needs MsgCustomText set before the call.
 */
#include "services/messages.h"

#include "services/app_globals.h"
#include "services/core_helpers.h"
#include "services/language_table.h"
#include "services/sorted_list.h"
#include "services/update_state.h"

#include <vector>

const char* const MakerWebAddress = "www.orvantelle.example";
const char* const MakerMailAddress = "support@orvantelle.example";

std::function<void(QWidget* ctl)> MessageBoxHook;

namespace {

const char* const ProductName = "Orvantelle Dezozudud";
const char* const MakerLine = "Orvantelle Software, 2004-2026";
const char* const CreditProgramming = "the Orvantelle lettering team";
const char* const CreditTranslation1 = "the Orvantelle language team";
const char* const CreditTranslation2 = "our users";

// Without a hook, a question (-1) becomes MsgNoAnswer when MsgCloseCancels is set and 0 otherwise;
// a notice enters with 0 and keeps it.
void ShowTheBox(QWidget* ctl) {
    if (MessageBoxHook) {
        MessageBoxHook(ctl);
        return;
    }
    // No box to ask with: as a question closed without a button.
    Messages.MsgResult = Messages.MsgResult != 0 && Messages.MsgCloseCancels ? MsgNoAnswer : 0;
}

}  // namespace

std::string UpdateNotesBlock(const std::string& languageCode) {
    std::string block = MakerWebAddress;
    std::vector<const std::string*> notes;
    if (languageCode == "en") {
        notes = {&Update.UpdateNotes1};
    } else if (languageCode == "fr") {
        notes = {&Update.UpdateNotes2};
    } else {
        // A code such as "de" has no notes of its own, so it gets both texts, notes 1 first.
        notes = {&Update.UpdateNotes1, &Update.UpdateNotes2};
    }
    for (const std::string* n : notes) {
        const std::string t = TrimLineBreaks(*n);
        // A note left empty by the trimming adds nothing, not even the blank line before it.
        if (!t.empty()) block += "\r\n\r\n" + t;
    }
    return block;
}

std::string AboutText() {
    std::string t = std::string(ProductName) + " version " + FormatVersion(ProgramVersion);
    t += "\n" + std::string(MakerLine);
    t += "\n" + Translate(0x731F, MakerMailAddress);
    t += "\n-=-\n" + Translate(0x7326) + "\n-=-\n" + Translate(0x0F00) + "\n-=-";
    t += "\n" + Translate(0x7323, CreditProgramming);
    // the languages the Languages folder holds now
    SortedTextList languages;
    // Filled into a local list, so the shared XferList is not disturbed by opening the About box.
    FillLanguageList(languages, "");
    const std::string count = std::to_string(languages.ListCount());
    t += "\n" + Translate(0x7322, CreditTranslation1, count);
    t += "\n" + Translate(0x7322, CreditTranslation2, count);
    // Makes the label tall enough for the About box's left column.
    t += std::string(14, '\n');
    return t;
}

int16_t ShowInfoMessage(int16_t code, QWidget* ctl) {
    MessageState& m = Messages;
    m.MsgResult = -1;
    App.SkipActivate = true;
    m.MsgText.clear();
    m.MsgTitle = Translate(0x7201);
    m.MsgAlignment = 2;
    m.MsgIconKind = 0;
    if (code == 0) {
        m.MsgTitle = Translate(0x72FE);
        m.MsgText = Translate(0x72FF, FormatVersion(ProgramVersion), Update.UpdateVersionText,
                              UpdateNotesBlock(Translate(0x0FFF)), QuoteText(Update.UpdateSetupName, true));
    } else if (code == 99) {
        m.MsgText = m.MsgCustomText;
    }
    ShowTheBox(ctl);
    // Cleared only after the box has closed, because ShowTheBox still reads MsgCloseCancels; a
    // caller has to set both again for each question.
    m.MsgCloseCancels = false;
    m.MsgDefaultSecond = false;
    return m.MsgResult;
}

void ShowErrorMessage(int16_t code, QWidget* ctl) {
    MessageState& m = Messages;
    m.MsgResult = 0;
    App.SkipActivate = true;
    m.MsgText.clear();
    m.MsgIconKind = 0;
    // With the language table missing, the title falls back to the built-in product name instead
    // of a looked-up text.
    const std::string title = Language.LanguageMissing ? std::string(ProductName) : Translate(0x7301);
    bool known = true;
    switch (code) {
        case 99: m.MsgText = m.MsgCustomText; break;
        case -97: m.MsgText = Translate(0x7342, QuoteText(Update.UpdateSetupName, true)); break;
        case -96: m.MsgText = Translate(0x7343); break;
        case -35: m.MsgText = Translate(0x7346); break;
        case 1:
            m.MsgText = AboutText();
            m.MsgTitle = Translate(0x7324);
            m.MsgAlignment = 2;
            m.MsgIconKind = 3;
            // Code 1 has set its own title, alignment and icon; false here keeps the shared error
            // title below from replacing them.
            known = false;
            break;
        default: known = false; break;
    }
    if (known) {
        m.MsgTitle = title;
        m.MsgAlignment = 2;
    } else if (code != 1) {
        m.MsgTitle = title;  // a code of no list: an empty notice under the error title
    }
    // A notice has one button: a question's settings do not reach it.
    m.MsgCloseCancels = false;
    m.MsgDefaultSecond = false;
    ShowTheBox(ctl);
}
