/*
 * Holds the one shared design state and the operations that change its request ring and its added
 * objects. Requests enter at RequestWrite and leave at RequestRead, both wrapping at
 * RequestRingSize, with RequestCount telling a full ring from an empty one. Added objects live in
 * two lists, AddedObjects and Glyphs, which are lengthened and shortened together and linked by a
 * record's negative LineNo.
 */
#include "engine/design_model.h"

#include "engine/design_limits.h"

#include "services/core_helpers.h"

EngineState Engine;

bool PostRequest(int kind, const std::string& text, const GlyphRec& props, bool keepRecords, int targetIndex,
                 int resizeFlag) {
    if (Engine.RequestCount >= RequestRingSize) return false;
    // The flag stays up while the slot is filled, and SkipReplacedRequests drops nothing as long
    // as it is set.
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
    Engine.RequestRead = static_cast<int16_t>((Engine.RequestRead + 1) % RequestRingSize);
    Engine.RequestBusy = false;
    Engine.RequestCount--;
}

// Closes the gaps in place: a kept request only ever moves towards RequestRead, so no unread slot
// is overwritten. With RequestRead 98 and requests in 98, 99 and 0, dropping the one in 99 moves
// slot 0 to 99 and sets RequestWrite to 0.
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

int SkipReplacedRequests() {
    // Both must be kind 1 and agree on KeepRecords; when they keep the records, the earlier one is
    // redundant only if the texts are equal too.
    auto madeRedundantBy = [](const Request& first, const Request& next) {
        if (first.Kind != 1 || next.Kind != 1 || first.KeepRecords != next.KeepRecords) return false;
        return !first.KeepRecords || first.Text == next.Text;
    };
    int skipped = 0;
    // Looks only at the two oldest requests each time, so the first pair that does not match ends
    // the run and the order of work stays as posted.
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
        // Starts at the lower bound so that the border record -1 and the text record 0 lose their
        // selection as well.
        for (int i = glyphs.Lower(); i <= glyphs.Upper(); ++i) glyphs[i].Selected = 0;
        glyphs[glyphs.Upper()].Selected = -1;
    }
}

void DeleteObject(int index) {
    auto& objects = Engine.AddedObjects;
    // Entry 0 is not an object, so numbering starts at 1.
    if (index < 1 || index > objects.Upper()) return;
    for (int i = index; i < objects.Upper(); ++i) objects[i] = objects[i + 1];
    objects.RedimPreserve(objects.Upper() - 1);

    auto& glyphs = Engine.Glyphs;
    if (index >= glyphs.Upper()) {
        glyphs.RedimPreserve(glyphs.Upper() - 1);
        return;
    }
    int found = -1;
    for (int i = 1; i <= glyphs.Upper(); ++i) {
        if (glyphs[i].LineNo == -index) {
            found = i;
            break;
        }
    }
    // An object number that no record carries leaves the records alone.
    if (found < 0) return;
    // Moves the later records down one place and raises their negative numbers to match the
    // shifted AddedObjects: after object 2 is deleted, the record with -3 carries -2.
    for (int i = found; i < glyphs.Upper(); ++i) {
        glyphs[i] = glyphs[i + 1];
        glyphs[i].LineNo = static_cast<int16_t>(glyphs[i].LineNo + 1);
    }
    glyphs.RedimPreserve(glyphs.Upper() - 1);
}
