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

TEST(AnsiText, APathInAMessageKeepsItsOwnCharacters) {
    const std::string path = "/home/\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd/caf\xc3\xa9.ovn";  // "/home/иван/café.ovn" in UTF-8
    // The language text is Windows-1252 ("é" is one byte), the path is not.
    const std::string message = "Fichier cr\xe9\xe9:\n" + PathForMessage(path) + " \xbb";
    EXPECT_EQ(MessageTextToUtf8(message), "Fichier cr\xc3\xa9\xc3\xa9:\n" + path + " \xc2\xbb");
    // Two paths, and a control character in a name shown as "?".
    EXPECT_EQ(MessageTextToUtf8(PathForMessage("a\nb") + "\xe9" + PathForMessage(path)), "a?b\xc3\xa9" + path);
    // A text without paths is converted as a whole.
    EXPECT_EQ(MessageTextToUtf8("\x80 5"), AnsiToUtf8("\x80 5"));
}
