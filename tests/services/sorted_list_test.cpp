/*
 * Checks that a sorted text list ignores case when it orders its items, keeps each item's number
 * with its text, and falls back to exact bytes when two texts differ in case alone.
 */
#include "services/sorted_list.h"

#include <gtest/gtest.h>

TEST(SortedTextList, KeepsCaseInsensitiveOrderWithItemNumbers) {
    SortedTextList list;
    const char* items[] = {"pear", "Apple", "banana", "apple", "Banana", "cherry", "APPLE"};
    for (int i = 0; i < 7; ++i) list.AddItem(items[i], i + 1);
    ASSERT_EQ(list.ListCount(), 7);
    const char* order[] = {"APPLE", "Apple", "apple", "Banana", "banana", "cherry", "pear"};
    // "APPLE" was added seventh yet comes first, so its number 7 leads.
    const int data[] = {7, 2, 4, 5, 3, 6, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list.List(i), order[i]);
        EXPECT_EQ(list.ItemData(i), data[i]);
    }
    EXPECT_THROW(list.List(7), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
}

TEST(SortedTextList, CompareTextNoCase) {
    EXPECT_EQ(CompareTextNoCase("abc", "abc"), 0);
    EXPECT_LT(CompareTextNoCase("ABC", "abd"), 0);
    EXPECT_LT(CompareTextNoCase("ab", "ABC"), 0);
    EXPECT_LT(CompareTextNoCase("ABC", "abc"), 0);   // equal without case: exact bytes decide
    EXPECT_GT(CompareTextNoCase("b", "A"), 0);
    EXPECT_LT(CompareTextNoCase("0009", "000A"), 0);
    EXPECT_GT(CompareTextNoCase("\xC9tz", "\xE9ta"), 0);  // accented capitals fold too
    // Byte 0xE9 is 233 and must sort above 'z' (122); compared as signed char it would be negative
    // and come first.
    EXPECT_GT(CompareTextNoCase("\xE9", "z"), 0);
    // Duplicates go after their equals.
    SortedTextList list;
    list.AddItem("x", 1);
    EXPECT_EQ(list.AddItem("x", 2), 1);
}
