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

TEST(AnsiText, ANameInAMessageShowsItsSteeringCharactersAsQuestionMarks) {
    struct Case {
        const char* what;
        std::string name, shown;  // UTF-8
    };
    const Case cases[] = {
        {"right-to-left override", "a\xE2\x80\xAE" "b.ovn", "a?b.ovn"},
        {"left-to-right embedding", "a\xE2\x80\xAA" "b", "a?b"},
        {"pop directional formatting", "a\xE2\x80\xAC" "b", "a?b"},
        {"left-to-right mark and right-to-left mark", "\xE2\x80\x8E" "a\xE2\x80\x8F", "?a?"},
        {"isolates", "\xE2\x81\xA6" "a\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "?a???"},
        {"line separator", "a\xE2\x80\xA8" "b", "a?b"},
        {"paragraph separator", "a\xE2\x80\xA9" "b", "a?b"},
        {"next line (C1)", "a\xC2\x85" "b", "a?b"},
        {"first and last C1 control", "\xC2\x80" "a\xC2\x9F", "?a?"},
        {"control characters", std::string("a\n\r\tb\x7F") + '\0' + "c", "a???b??c"},
        {"the bytes that mark a path", "a\x01" "b\x02" "c", "a?b?c"},
        // Neighbours of the steering characters are letters and stay.
        {"no-break space, en dash, word joiner, dagger", "\xC2\xA0\xE2\x80\x93\xE2\x81\xA0\xE2\x80\xA0",
         "\xC2\xA0\xE2\x80\x93\xE2\x81\xA0\xE2\x80\xA0"},
        {"Hebrew and Cyrillic letters", "\xD7\x90\xD0\xB8", "\xD7\x90\xD0\xB8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathForMessage(c.name), MessagePathStart + c.shown + MessagePathEnd) << c.what;
        EXPECT_EQ(MessageTextToUtf8("File:\n" + PathForMessage(c.name) + "\nEnd"), "File:\n" + c.shown + "\nEnd")
            << c.what;
        // A path marked without PathForMessage shows no more of its steering either.
        if (c.name.find_first_of("\x01\x02") == std::string::npos)
            EXPECT_EQ(MessageTextToUtf8(std::string(1, MessagePathStart) + c.name + MessagePathEnd), c.shown)
                << c.what;
    }
}

TEST(AnsiText, ATextFromAFileInAMessageShowsItsControlCharactersAsQuestionMarks) {
    // Windows-1252: the bytes the code page leaves undefined stand for C1 controls.
    EXPECT_EQ(TextForMessage("lone\x01Z"), "lone?Z");
    EXPECT_EQ(TextForMessage("a\nb\rc\x7F" "d"), "a?b?c?d");
    EXPECT_EQ(TextForMessage("\x81\x8D\x8F\x90\x9D"), "?????");
    // Every other byte is a character of the code page and stays.
    EXPECT_EQ(TextForMessage("Caf\xE9 \x80 \x85 \xAB&\xBB @1(a,b) %1"), "Caf\xE9 \x80 \x85 \xAB&\xBB @1(a,b) %1");
}
