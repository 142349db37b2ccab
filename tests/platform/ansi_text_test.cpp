#include "platform/ansi_text.h"

#include <gtest/gtest.h>

TEST(AnsiText, RoundTripsEveryByte) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    const std::string utf8 = AnsiToUtf8(all);
    EXPECT_EQ(Utf8ToAnsi(utf8), all);
}

TEST(AnsiText, KnownCharacters) {
    EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(AnsiToUtf8("\xAB\xBB"), "\xC2\xAB\xC2\xBB");
    EXPECT_EQ(AnsiToUtf8("\xE9"), "\xC3\xA9");
    EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC"), "\x80");
}

TEST(AnsiText, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(Utf8ToAnsi("a\xE4\xB8\xAD" "b"), "a?b");   // a CJK character
    EXPECT_EQ(Utf8ToAnsi("a\xFF" "b"), "a?b");           // not UTF-8 at all
    EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");                // cut in the middle
}
