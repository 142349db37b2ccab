// Thread-code maps ("SwpMap1.tbl"): a damaged file changes nothing; a loaded
// one finds every key by its binary search.
#include "fuzz_support.h"

#include "services/file_fields.h"
#include "services/language_table.h"
#include "services/sorted_list.h"

// Writes the input to a file, loads it over a table of one known entry and checks what came back.
// The loaded map goes into FileFields before the lookups, because FindInTable is handed only a
// list number, a key and a range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzsupport::WriteInput("SwpMap1.tbl", data, size);
    BoundedArray<ThreadMapEntry> table(1, 1);
    table[1] = ThreadMapEntry{"key", "value", 1};
    const BoundedArray<ThreadMapEntry> before = table;
    int16_t count = 1;
    const bool valueFirst = size > 0 && (data[0] & 1);
    if (!LoadThreadMap(path, table, count, true, valueFirst)) {
        FUZZ_CHECK(table == before && count == 1);
        return 0;
    }
    FUZZ_CHECK(count == table.Upper());
    FUZZ_CHECK(XferList.ListCount() == 0);
    FileFields.ThreadMap = table;
    FileFields.ThreadMapCount = count;
    for (int i = 1; i <= count; ++i) {
        const int16_t found = FindInTable(11, table[i].Key, 1, count);
        FUZZ_CHECK(found >= 1 && found <= count && table[found].Key == table[i].Key);
        // Row i's SortIndex names the row standing i-th in key order. Equal keys may be neighbours
        // here.
        if (i > 1) FUZZ_CHECK(CompareTextNoCase(table[table[i - 1].SortIndex].Key, table[table[i].SortIndex].Key) <= 0);
    }
    return 0;
}
