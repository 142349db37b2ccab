// The bulk list fill, ReplaceAll and plural choices give what the one-by-one
// forms gave, on inputs large enough that a quadratic form would show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/language_fixture.h"
#include "services/core_helpers.h"
#include "services/file_fields.h"
#include "services/language_table.h"
#include "services/sorted_list.h"

using std::string;

TEST(SortedTextListBulk, AppendingGivesTheOrderOfInsertingOneByOne) {
    const std::vector<string> texts = {"pear", "Apple", "banana", "apple", "Banana", "cherry",
                                       "APPLE", "x",    "x",      "\xC9t\xE9", "\xE9t\xE9", "",
                                       "apple", "0009", "000A",   "x"};
    SortedTextList one, bulk;
    for (size_t i = 0; i < texts.size(); ++i) {
        one.AddItem(texts[i], static_cast<int32_t>(i));
        bulk.AppendItem(texts[i], static_cast<int32_t>(i));
    }
    ASSERT_EQ(bulk.ListCount(), one.ListCount());
    for (int i = 0; i < one.ListCount(); ++i) {
        EXPECT_EQ(bulk.List(i), one.List(i)) << i;
        EXPECT_EQ(bulk.ItemData(i), one.ItemData(i)) << i;  // equal texts in the order added
    }
    // Mixing both keeps the order: AddItem after AppendItem sorts first.
    bulk.AppendItem("aaa", 100);
    EXPECT_EQ(bulk.AddItem("aab", 101), 4);  // "", "0009", "000A", "aaa", then "aab"
    EXPECT_EQ(bulk.List(3), "aaa");
    EXPECT_EQ(bulk.List(4), "aab");
    bulk.Clear();
    EXPECT_EQ(bulk.ListCount(), 0);
}

TEST(SortedTextListBulk, ALargeScrambledListComesOutSorted) {
    SortedTextList list;
    const int n = 100000;
    for (int i = 0; i < n; ++i) list.AppendItem(std::to_string((i * 7919) % n), i);
    ASSERT_EQ(list.ListCount(), n);
    for (int i = 1; i < n; ++i) ASSERT_LE(CompareTextNoCase(list.List(i - 1), list.List(i)), 0) << i;
}

TEST(ReplaceAllLinear, ResumesAfterTheInsertedText) {
    struct Case {
        const char* find;
        const char* with;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"&", "&&", "a&b&&c", "a&&b&&&&c"},  // inserted text holds the searched one: not searched again
        {"aa", "a", "aaaaa", "aaa"},         // non-overlapping, left to right
        {"ab", "", "aabbab", "ab"},
        {"x", "yz", "", ""},
        {"", "y", "abc", "abc"},
        {"abc", "-", "ab", "ab"},
        {"\r\n", "\n", "a\r\n\r\nb\r", "a\n\nb\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.find, c.with, c.text), c.result) << c.text;
    const string big(1 << 20, '&');
    const string doubled = ReplaceAll("&", "&&", big);
    EXPECT_EQ(doubled.size(), big.size() * 2);
    EXPECT_EQ(doubled.find_first_not_of('&'), string::npos);
}

TEST(LargeLanguageEntry, ManyPluralChoicesInOneEntryAreAllResolved) {
    string entry, singular, plural;
    for (int i = 0; i < 20000; ++i) {
        entry += "%1 file@1(,s) @1(one,many) @1(x)y ";
        singular += "1 file one @1(x)y ";
        plural += "3 files many @1(x)y ";
    }
    testsupport::SetLanguageTable({LangEntry{1, entry}});
    EXPECT_EQ(Translate(1, "1"), singular);
    EXPECT_EQ(Translate(1, "3"), plural);
}
