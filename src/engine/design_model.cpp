/*
 * Queues work requests in a fixed ring and keeps the object records in step with the text and the
 * added objects when either changes. PostRequest fills the slot at RequestWrite, DropRequest frees
 * the one at RequestRead, and two further functions thin out the waiting slots. For a changed
 * text, MatchLetters pairs old and new letters by their common start and end, and FollowLetters
 * carries the records over by those pairs. Records stand letters first, then objects marked by
 * line -k, an order RecordLetters counts on. The ring and the records both live in the one global
 * Engine.
 */
#include "engine/design_model.h"

#include <algorithm>
#include <utility>

#include "engine/design_limits.h"

#include "services/core_helpers.h"

EngineState Engine;

bool PostRequest(int kind, const std::string& text, const GlyphRec& props, bool keepRecords, int targetIndex,
                 int resizeFlag) {
    // The count decides, not the two indices: RequestRead equals RequestWrite in a full ring as
    // well as in an empty one.
    if (Engine.RequestCount >= RequestRingSize) return false;
    Engine.RequestBusy = true;
    Request& slot = Engine.RequestQueue[Engine.RequestWrite];
    slot.Kind = static_cast<uint8_t>(kind);
    slot.KeepRecords = keepRecords;
    slot.Text = text;
    slot.TargetIndex = static_cast<int16_t>(targetIndex);
    slot.Props = props;
    slot.ResizeFlag = static_cast<uint8_t>(resizeFlag);
    Engine.RequestWrite = static_cast<int16_t>((Engine.RequestWrite + 1) % RequestRingSize);
    Engine.RequestBusy = false;
    Engine.RequestCount++;
    return true;
}

void DropRequest() {
    if (Engine.RequestCount == 0) return;
    // A served slot keeps no text: the engine is copied before every
    // generation, and a hundred old texts would be copied with it.
    std::string().swap(Engine.RequestQueue[Engine.RequestRead].Text);
    Engine.RequestRead = static_cast<int16_t>((Engine.RequestRead + 1) % RequestRingSize);
    Engine.RequestBusy = false;
    Engine.RequestCount--;
}

// Closes the gaps in place, oldest slot first. The target never runs ahead of the source, so no
// waiting slot is overwritten before it has been looked at. With RequestRead 98 and kinds 1, 2, 1,
// 0 in slots 98, 99, 0 and 1, slot 98 stays, slot 0 is copied to 99, and RequestWrite becomes 0
// with a count of 2. RequestRead itself does not move, so a spared first slot stays where
// DropRequest will look for it.
void DropSampleRequests(bool keepFirst) {
    const int count = Engine.RequestCount;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const int from = (Engine.RequestRead + i) % RequestRingSize;
        const uint8_t kind = Engine.RequestQueue[from].Kind;
        if ((kind == 0 || kind == 2) && !(keepFirst && i == 0)) continue;
        const int to = (Engine.RequestRead + kept) % RequestRingSize;
        if (to != from) Engine.RequestQueue[to] = Engine.RequestQueue[from];
        ++kept;
    }
    Engine.RequestCount = static_cast<int16_t>(kept);
    Engine.RequestWrite = static_cast<int16_t>((Engine.RequestRead + kept) % RequestRingSize);
}

// Compares only the two oldest slots, again after each drop. Three record-rebuilding requests
// followed by a dialog sample lose the first two and return 2; the third stays because the sample
// cannot replace it.
int SkipReplacedRequests() {
    auto madeRedundantBy = [](const Request& first, const Request& next) {
        if (first.Kind != 1 || next.Kind != 1 || first.KeepRecords != next.KeepRecords) return false;
        return !first.KeepRecords || first.Text == next.Text;
    };
    int skipped = 0;
    while (Engine.RequestCount >= 2 && !Engine.RequestBusy) {
        const Request& first = Engine.RequestQueue[Engine.RequestRead];
        const Request& next = Engine.RequestQueue[(Engine.RequestRead + 1) % RequestRingSize];
        if (!madeRedundantBy(first, next)) break;
        DropRequest();
        ++skipped;
    }
    return skipped;
}

int16_t ObjectColour(int index) {
    if (!Engine.Glyphs.InBounds(index)) return 7;
    const uint8_t slot = Engine.Glyphs[index].ColourSlot;
    return slot == 0 ? 7 : slot;
}

int16_t ObjectStyle(int index) {
    if (!Engine.Glyphs.InBounds(index)) return 0;
    return Engine.Glyphs[index].Style;
}

void AddObject(const std::string& character, const std::string& fontName, int select, int32_t x, int32_t y) {
    auto& objects = Engine.AddedObjects;
    objects.RedimPreserve(objects.Upper() + 1);
    AddedObject& o = objects[objects.Upper()];
    o.X = ClampObjectPosition(x);
    o.Y = ClampObjectPosition(y);
    o.Character = character.empty() ? ' ' : character[0];
    o.FontName = PadText(fontName, 128, ' ', false);

    auto& glyphs = Engine.Glyphs;
    glyphs.RedimPreserve(glyphs.Upper() + 1);
    glyphs[glyphs.Upper()] = GlyphRec{};
    if (select == -1) {
        // Starts at the lower bound, so the border (-1) and the whole text (0) lose their
        // selection too.
        for (int i = glyphs.Lower(); i <= glyphs.Upper(); ++i) glyphs[i].Selected = 0;
        glyphs[glyphs.Upper()].Selected = -1;
    }
}

namespace {

// The letter record that carries added object k (its line number is -k), or -1.
int ObjectRecordIndex(const BoundedArray<GlyphRec>& glyphs, int k) {
    for (int i = 1; i <= glyphs.Upper(); ++i)
        if (glyphs[i].LineNo == -k) return i;
    return -1;
}

}  // namespace

void DeleteObject(int index) {
    auto& objects = Engine.AddedObjects;
    if (index < 1 || index > objects.Upper()) return;
    for (int i = index; i < objects.Upper(); ++i) objects[i] = objects[i + 1];
    objects.RedimPreserve(objects.Upper() - 1);

    auto& glyphs = Engine.Glyphs;
    if (index >= glyphs.Upper()) {
        glyphs.RedimPreserve(glyphs.Upper() - 1);
        return;
    }
    const int found = ObjectRecordIndex(glyphs, index);
    // An object number that no record carries leaves the records alone.
    if (found < 0) return;
    for (int i = found; i < glyphs.Upper(); ++i) {
        glyphs[i] = glyphs[i + 1];
        // The objects behind the deleted one move down a number, and their records must follow:
        // with object 2 of 3 deleted, line -3 becomes -2 and again names the entry now at
        // AddedObjects[2].
        glyphs[i].LineNo = static_cast<int16_t>(glyphs[i].LineNo + 1);
    }
    glyphs.RedimPreserve(glyphs.Upper() - 1);
}

// Begins with a default record, so character, line, stitch blocks and box come back as zero.
GlyphRec UserSettingsOf(const GlyphRec& rec) {
    GlyphRec settings;
    settings.Selected = rec.Selected;
    settings.Style = rec.Style;
    settings.OffsetX = rec.OffsetX;
    settings.OffsetY = rec.OffsetY;
    settings.Rotation = rec.Rotation;
    settings.SizeStep = rec.SizeStep;
    settings.ColourSlot = rec.ColourSlot;
    return settings;
}

namespace {

// A line step is two tokens, CR and LF, which no letter equals; a letter is
// its character code and the letter's number.
constexpr int LineStepCr = 256;
constexpr int LineStepLf = 257;
struct Token {
    int Code = 0;
    int Letter = -1;  // the letter's number (from 0); -1 a line step
};

std::vector<Token> Tokens(const std::vector<LetterPlace>& letters) {
    std::vector<Token> tokens;
    tokens.reserve(letters.size() + 8);
    int line = 1;
    for (size_t n = 0; n < letters.size(); ++n) {
        for (; line < letters[n].LineNo; ++line) {
            tokens.push_back({LineStepCr, -1});
            tokens.push_back({LineStepLf, -1});
        }
        tokens.push_back({static_cast<unsigned char>(letters[n].Character), static_cast<int>(n)});
    }
    return tokens;
}

}  // namespace

// From "cat" to "cart" the common start is 2 and the common end 1, so "r" is new and "t" continues
// old letter 2. From "cat" to "cut" the span is one token in both, so "u" counts as changed yet
// continues "a".
LetterMatch MatchLetters(const std::vector<LetterPlace>& before, const std::vector<LetterPlace>& now) {
    const std::vector<Token> a = Tokens(before);
    const std::vector<Token> b = Tokens(now);
    const size_t shortest = std::min(a.size(), b.size());
    size_t head = 0;
    while (head < shortest && a[head].Code == b[head].Code) ++head;
    // The end may only use what the start has left. From "aa" to "aaa" the start takes both old
    // letters, and the third "a" is new rather than paired twice.
    size_t tail = 0;
    while (tail < shortest - head && a[a.size() - 1 - tail].Code == b[b.size() - 1 - tail].Code) ++tail;
    const bool sameLength = a.size() == b.size();

    LetterMatch match;
    match.From.assign(now.size(), -1);
    match.Changed.assign(now.size(), false);
    for (size_t p = 0; p < b.size(); ++p) {
        const int letter = b[p].Letter;
        if (letter < 0) continue;
        const bool inSpan = p >= head && p < b.size() - tail;
        // Outside the span a token's counterpart is the one as far from the
        // same end; inside, only a span of the same length pairs them up.
        size_t q = p;
        // The unsigned subtraction wraps below zero and adding a.size() brings it back, so the
        // order of the terms does no harm.
        if (p >= b.size() - tail) q = p - b.size() + a.size();
        match.Changed[static_cast<size_t>(letter)] = inSpan;
        if (inSpan && !sameLength) continue;
        // In a span of equal length the counterpart can be a line step; its -1 then marks the
        // letter as new.
        match.From[static_cast<size_t>(letter)] = a[q].Letter;
    }
    return match;
}

std::vector<LetterPlace> RecordLetters(const BoundedArray<GlyphRec>& glyphs) {
    std::vector<LetterPlace> letters;
    for (int i = 1; i <= glyphs.Upper() && glyphs[i].LineNo >= 1; ++i)
        letters.push_back({glyphs[i].Character, glyphs[i].LineNo});
    return letters;
}

// Builds the new array beside the old one, since records are read from Engine.Glyphs by their old
// places until the final move.
void FollowLetters(const std::vector<LetterPlace>& letters, const BoundedArray<GlyphRec>* earlier) {
    const BoundedArray<GlyphRec>& old = Engine.Glyphs;
    const int letterCount = static_cast<int>(letters.size());
    const int objectCount = Engine.AddedObjects.Upper();
    BoundedArray<GlyphRec> glyphs(-1, letterCount + objectCount);
    for (int i = -1; i <= 0 && i <= old.Upper(); ++i) glyphs[i] = old[i];

    // Records that no generation has described yet (all lines 0: set up by
    // hand, or read so) belong to the objects by their places.
    bool described = false;
    for (int i = 1; i <= old.Upper() && !described; ++i) described = old[i].LineNo != 0;
    if (!described) {
        // Places alone decide here: with 3 letters and 2 objects, records 4 and 5 become lines -1
        // and -2.
        for (int i = 1; i <= glyphs.Upper() && i <= old.Upper(); ++i) glyphs[i] = old[i];
        for (int n = 0; n < letterCount; ++n) {
            glyphs[n + 1].Character = letters[static_cast<size_t>(n)].Character;
            glyphs[n + 1].LineNo = letters[static_cast<size_t>(n)].LineNo;
        }
        for (int k = 1; k <= objectCount; ++k) glyphs[letterCount + k].LineNo = static_cast<int16_t>(-k);
        Engine.Glyphs = std::move(glyphs);
        return;
    }

    const std::vector<LetterPlace> oldLetters = RecordLetters(old);
    const LetterMatch current = MatchLetters(oldLetters, letters);
    LetterMatch back;
    if (earlier != nullptr) back = MatchLetters(RecordLetters(*earlier), letters);
    for (int n = 0; n < letterCount; ++n) {
        const size_t at = static_cast<size_t>(n);
        GlyphRec rec;
        // Letters count from 0 and records from 1, hence the + 1. If "ab" was cut to "a" and is
        // now undone, "b" has no old record and takes record 2 of earlier, while "a" keeps its
        // current one with any settings made since.
        if (earlier != nullptr && current.Changed[at] && back.From[at] >= 0) rec = (*earlier)[back.From[at] + 1];
        else if (current.From[at] >= 0) rec = old[current.From[at] + 1];
        // A letter typed over another inherits a record that still names the old character, and a
        // line step may have moved it to another line.
        rec.Character = letters[at].Character;
        rec.LineNo = letters[at].LineNo;
        glyphs[n + 1] = rec;
    }
    const int oldLetterCount = static_cast<int>(oldLetters.size());
    for (int k = 1; k <= objectCount; ++k) {
        GlyphRec rec;
        const int at = ObjectRecordIndex(old, k);
        const bool found = at >= 0;
        if (found) rec = old[at];
        // An object added since the last generation still has the zero record
        // it was given, at its place after the letters.
        const int place = oldLetterCount + k;
        if (!found && old.InBounds(place) && old[place].LineNo == 0) rec = old[place];
        rec.LineNo = static_cast<int16_t>(-k);
        glyphs[letterCount + k] = rec;
    }
    Engine.Glyphs = std::move(glyphs);
}

void RememberTextRecords(std::deque<TextRecords>& history, const std::string& text) {
    history.push_back({text, Engine.Glyphs});
    while (static_cast<int>(history.size()) > TextHistoryLength) history.pop_front();
}

// Searches from the newest entry, as the same text can be stored more than once. The pointer leads
// into the history itself, so it is good only until RememberTextRecords drops that entry.
const BoundedArray<GlyphRec>* RecordsAtText(const std::deque<TextRecords>& history, const std::string& text) {
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (it->Text == text) return &it->Glyphs;
    return nullptr;
}
