/*
 * Exercises the functions that work on the global Engine: the request ring, the glyph and
 * added-object records, and the matching that carries records over when the text changes. The
 * DesignModel tests set records or ring indices directly on a reset Engine, so their expected
 * values rest on that starting state. The request tests mostly number what they post and read back
 * the slot at RequestRead, which shows what is served next and in which order. The letter tests go
 * from MatchLetters on plain letter lists to FollowLetters on Engine.Glyphs, then to the history
 * of earlier records. BoundedArray is tested without the fixture.
 */
#include "engine/design_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

// Engine is one global shared by the tests, so it is reset before each of them; otherwise requests
// and records left by one test would shift the indices the next one expects.
class DesignModel : public ::testing::Test {
protected:
    void SetUp() override { Engine = {}; }
};

// Glyph records -1 and 0 exist from the start and are not letters. Letters begin at record 1, so
// Glyphs.Upper() is also the number of letters and added objects.
TEST_F(DesignModel, FreshStateHasTheFixedRecords) {
    EXPECT_EQ(Engine.Glyphs.Lower(), -1);
    EXPECT_EQ(Engine.Glyphs.Upper(), 0);
    EXPECT_EQ(Engine.AddedObjects.Upper(), 0);
    EXPECT_EQ(Engine.Stitches.Upper(), 0);
    EXPECT_EQ(Engine.Stitches[0], DesignStitch{});
}

TEST_F(DesignModel, RingServesInOrderAndWrapsAround) {
    // The arguments are kind, text, properties, keep flag, target index and resize flag;
    // PostCopiesTextAndProps reads them back in that order.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostRequest(1, "t" + std::to_string(i), Engine.RequestProps, false, 0, 0));
    EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].Text, "t0");
    for (int i = 0; i < 3; ++i) DropRequest();
    EXPECT_EQ(Engine.RequestRead, 3);
    EXPECT_EQ(Engine.RequestWrite, 3);
    EXPECT_EQ(Engine.RequestCount, 0);
    DropRequest();  // empty: nothing changes
    EXPECT_EQ(Engine.RequestRead, 3);
    EXPECT_EQ(Engine.RequestCount, 0);

    Engine = {};
    // With 100 slots, the hundredth post and the hundredth drop each step their index from 99 back
    // to 0, while no more than one request waits at a time.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(PostRequest(1, std::to_string(i), Engine.RequestProps, false, 0, 0));
        EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].Text, std::to_string(i));
        DropRequest();
    }
    EXPECT_EQ(Engine.RequestRead, 0);
    EXPECT_EQ(Engine.RequestWrite, 0);
}

TEST_F(DesignModel, FullRingRefusesAndKeepsTheWaitingRequests) {
    GlyphRec props;
    // Style, target index, keep flag and resize flag vary with i, so a slot that was overwritten
    // or served out of turn shows up in the second loop.
    for (int i = 0; i < RequestRingSize; ++i) {
        props.Style = static_cast<int16_t>(i);
        ASSERT_TRUE(PostRequest(0, std::to_string(i), props, i % 2 == 0, i, i % 2));
    }
    // After 100 posts the write index has come round to the read index, just as in an empty ring.
    // RequestCount is what tells full from empty.
    EXPECT_EQ(Engine.RequestCount, 100);
    EXPECT_FALSE(PostRequest(1, "extra", props, false, 0, 0));
    EXPECT_EQ(Engine.RequestCount, 100);
    EXPECT_FALSE(Engine.RequestBusy);
    for (int i = 0; i < RequestRingSize; ++i) {
        const Request& r = Engine.RequestQueue[Engine.RequestRead];
        EXPECT_EQ(r.Text, std::to_string(i));
        EXPECT_EQ(r.Props.Style, i);
        EXPECT_EQ(r.TargetIndex, i);
        EXPECT_EQ(r.KeepRecords, i % 2 == 0);
        EXPECT_EQ(r.ResizeFlag, i % 2);
        DropRequest();
    }
    EXPECT_EQ(Engine.RequestCount, 0);
}

TEST_F(DesignModel, PostCopiesTextAndProps) {
    std::string text = "abc";
    GlyphRec props;
    props.Rotation = 12;
    PostRequest(0, text, props, true, 4, 1);
    // Changing both sources after the post proves that the ring holds its own copies: the caller
    // may reuse its text and GlyphRec at once.
    text = "changed";
    props.Rotation = 0;
    const Request& r = Engine.RequestQueue[0];
    EXPECT_EQ(r.Kind, 0);
    EXPECT_EQ(r.Text, "abc");
    EXPECT_EQ(r.Props.Rotation, 12);
    EXPECT_TRUE(r.KeepRecords);
    EXPECT_EQ(r.TargetIndex, 4);
    EXPECT_EQ(r.ResizeFlag, 1);
}

TEST_F(DesignModel, DropSampleRequestsKeepsTheOthersInOrderAcrossTheWrap) {
    // Start near the end of the ring so the waiting requests wrap around.
    for (int i = 0; i < 97; ++i) {
        ASSERT_TRUE(PostRequest(1, "", Engine.RequestProps, false, 0, 0));
        DropRequest();
    }
    // With the read index at 97, r0 to r5 take slots 97, 98, 99, 0, 1 and 2. The samples, kind 2,
    // are r0, r3 and r5.
    const int kinds[] = {2, 1, 0, 2, 1, 2};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(PostRequest(kinds[i], "r" + std::to_string(i), Engine.RequestProps, false, 0, 0));
    struct Case { bool keepFirst; std::vector<std::string> left; };
    // Without keepFirst the three samples go and r1 and r4 remain. With it the front request r0
    // stays although it is a sample, while r3 and r5 still go.
    for (const Case& c : {Case{false, {"r1", "r4"}}, Case{true, {"r0", "r1", "r4"}}}) {
        // DropSampleRequests changes the ring in place, so the whole state is copied and put back
        // for the second case.
        EngineState saved = Engine;
        DropSampleRequests(c.keepFirst);
        ASSERT_EQ(Engine.RequestCount, static_cast<int>(c.left.size()));
        EXPECT_EQ(Engine.RequestRead, 97);
        // The read index stays put and the survivors close up behind it, so the write index moves
        // back: 97 + 2 = 99, or 97 + 3 = 100, which wraps to 0.
        EXPECT_EQ(Engine.RequestWrite, (97 + c.left.size()) % RequestRingSize);
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(Engine.RequestQueue[(97 + i) % RequestRingSize].Text, c.left[i]) << c.keepFirst << i;
        Engine = saved;
    }
    Engine = {};
    DropSampleRequests(true);  // an empty ring stays empty
    EXPECT_EQ(Engine.RequestCount, 0);
    EXPECT_EQ(Engine.RequestWrite, 0);
}

TEST_F(DesignModel, ObjectColourAndStyle) {
    Engine.Glyphs.Redim(-1, 5);
    Engine.Glyphs[2].ColourSlot = 3;
    Engine.Glyphs[2].Style = 9;
    // An unset colour slot gives 7. Indices outside -1 to 5 give the same 7, and style 0 below,
    // instead of the exception that indexing the array would throw.
    EXPECT_EQ(ObjectColour(1), 7);
    EXPECT_EQ(ObjectColour(2), 3);
    EXPECT_EQ(ObjectColour(10), 7);
    EXPECT_EQ(ObjectColour(-2), 7);
    EXPECT_EQ(ObjectStyle(2), 9);
    EXPECT_EQ(ObjectStyle(10), 0);
}

TEST_F(DesignModel, AddObjectSelection) {
    Engine.Glyphs.Redim(-1, 2);
    Engine.Glyphs[1].Selected = -1;
    // The third argument is the new record's Selected value. With 0 the existing selection stays
    // as it is.
    AddObject("A", "Dingbats", 0, 5, 6);
    EXPECT_EQ(Engine.Glyphs.Upper(), 3);
    EXPECT_EQ(Engine.Glyphs[1].Selected, -1);
    EXPECT_EQ(Engine.Glyphs[3].Selected, 0);
    // With -1 the new object becomes the only selected one, so record 1 loses its mark. Only the
    // first character of "BC" is stored.
    AddObject("BC", "Dingbats", -1, 7, 8);
    int selected = 0;
    // Counts from -1 so that a mark left on either of the fixed records would be noticed too.
    for (int i = -1; i <= Engine.Glyphs.Upper(); ++i) selected += Engine.Glyphs[i].Selected == -1;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Engine.Glyphs[4].Selected, -1);
    const AddedObject& o = Engine.AddedObjects[2];
    EXPECT_EQ(o.Character, 'B');
    EXPECT_EQ(o.X, 7);
    EXPECT_EQ(o.Y, 8);
    // Font names are stored at a fixed length of 128, filled up with blanks: the eight letters of
    // "Dingbats" are followed by a blank.
    EXPECT_EQ(o.FontName.size(), 128u);
    EXPECT_EQ(o.FontName.substr(0, 9), "Dingbats ");
}

TEST_F(DesignModel, AddObjectCutsLongFontNames) {
    AddObject("x", std::string(200, 'f'), 0, 0, 0);
    EXPECT_EQ(Engine.AddedObjects[1].FontName, std::string(128, 'f'));
}

TEST_F(DesignModel, DeleteObjectRenumbersTheLaterObjects) {
    // A 4-character text (records 1-4) and three added objects (5-7).
    Engine.Glyphs.Redim(-1, 7);
    for (int i = 1; i <= 4; ++i) Engine.Glyphs[i].LineNo = 1;
    for (int k = 1; k <= 3; ++k) {
        // An added object's glyph record carries the negated index of its AddedObjects entry as
        // its line number. This link is what DeleteObject has to keep true.
        Engine.Glyphs[4 + k].LineNo = static_cast<int16_t>(-k);
        Engine.Glyphs[4 + k].Style = static_cast<int16_t>(10 + k);
    }
    Engine.AddedObjects.Redim(0, 3);
    for (int k = 1; k <= 3; ++k) Engine.AddedObjects[k].X = k;

    // Takes out AddedObjects[1] and its glyph record 5. Records 6 and 7 move down to 5 and 6 with
    // their styles 12 and 13, and their line numbers go from -2 and -3 to -1 and -2, matching the
    // entries that moved down as well.
    DeleteObject(1);
    EXPECT_EQ(Engine.Glyphs.Upper(), 6);
    EXPECT_EQ(Engine.Glyphs[5].LineNo, -1);
    EXPECT_EQ(Engine.Glyphs[5].Style, 12);
    EXPECT_EQ(Engine.Glyphs[6].LineNo, -2);
    EXPECT_EQ(Engine.Glyphs[6].Style, 13);
    EXPECT_EQ(Engine.AddedObjects.Upper(), 2);
    EXPECT_EQ(Engine.AddedObjects[1].X, 2);
    EXPECT_EQ(Engine.AddedObjects[2].X, 3);
}

TEST(BoundedArrayTest, BoundsAreChecked) {
    BoundedArray<int> a(-1, 2);
    EXPECT_EQ(a.Size(), 4);
    a[-1] = 5;
    a.RedimPreserve(4);
    EXPECT_EQ(a[-1], 5);
    EXPECT_EQ(a.Upper(), 4);
    EXPECT_THROW(a[5], std::out_of_range);
    EXPECT_THROW(a[-2], std::out_of_range);
    // An erased array has no elements, so its upper bound lies one below the lower bound of -1.
    a.Erase();
    EXPECT_EQ(a.Upper(), -2);
}

// The front request is dropped for as long as it and the one directly behind it are both rebuilds
// (kind 1) without the keep flag. The first pair that fails this ends the skipping, so the order
// of effects is kept.
TEST_F(DesignModel, OnlyRebuildsReplacedByTheNextRebuildAreSkipped) {
    // Each request: kind and keep flag; the text names it.
    struct Posted { int kind; bool keep; };
    struct Case {
        std::vector<Posted> ring;
        int skipped;
        std::string servedNext;  // text of the request served after the skip
    };
    const Case cases[] = {
        {{{1, false}, {1, false}, {1, false}}, 2, "r2"},  // a burst of typing: the latest wins
        {{{1, false}}, 0, "r0"},                           // nothing behind it
        {{{1, false}, {1, true}}, 0, "r0"},                // the next keeps records built by the first
        {{{1, true}, {1, false}}, 0, "r0"},                // a request that keeps records always stays
        {{{1, false}, {0, false}, {1, false}}, 0, "r0"},   // a property copy in between
        {{{1, false}, {2, false}}, 0, "r0"},               // a dialog sample behind it
        {{{2, false}, {2, false}}, 0, "r0"},               // samples are never skipped
        {{{1, false}, {1, false}, {0, false}, {1, false}}, 1, "r1"},
    };
    for (const Case& c : cases) {
        Engine = {};
        // Equal indices with a count of 0 are an empty ring wherever they stand. From 98, the
        // third request already lands in slot 0.
        Engine.RequestRead = Engine.RequestWrite = 98;  // across the end of the ring
        for (size_t i = 0; i < c.ring.size(); ++i)
            ASSERT_TRUE(PostRequest(c.ring[i].kind, "r" + std::to_string(i), Engine.RequestProps, c.ring[i].keep, 0, 0));
        EXPECT_EQ(SkipReplacedRequests(), c.skipped) << c.servedNext;
        EXPECT_EQ(Engine.RequestCount, static_cast<int>(c.ring.size()) - c.skipped);
        EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].Text, c.servedNext);
    }
}

// Requests that keep records can also be skipped, but only when the next one is a kept-records
// request of kind 1 for the same text. In the last case the first "a" goes, and the second stays
// because "b" follows it.
TEST_F(DesignModel, KeptRecordsRegenerationsOfTheSameTextAreCoalesced) {
    struct Posted {
        int kind;
        bool keep;
        std::string text;
    };
    struct Case {
        std::vector<Posted> ring;
        int skipped;
        int servedNext;  // index of the request served after the skip
    };
    const Case cases[] = {
        {{{1, true, "a"}, {1, true, "a"}, {1, true, "a"}}, 2, 2},  // a burst of restyles: the latest stays
        {{{1, true, "a"}, {1, true, "b"}}, 0, 0},                  // another text: the first is needed
        {{{1, true, "a"}, {1, false, "a"}}, 0, 0},                 // a rebuild behind it
        {{{1, false, "a"}, {1, true, "a"}}, 0, 0},                 // keeps what the rebuild builds
        {{{1, true, "a"}, {0, false, ""}, {1, true, "a"}}, 0, 0},  // a property copy in between
        {{{1, true, "a"}, {2, true, "a"}, {1, true, "a"}}, 0, 0},  // a sample in between
        {{{2, true, "a"}, {2, true, "a"}}, 0, 0},                  // samples are never skipped
        {{{0, false, ""}, {0, false, ""}}, 0, 0},                  // nor property copies
        {{{1, true, "a"}, {1, true, "a"}, {0, false, ""}, {1, true, "a"}}, 1, 1},
        {{{1, true, "a"}, {1, true, "a"}, {1, true, "b"}, {1, true, "b"}}, 1, 1},
    };
    for (const Case& c : cases) {
        Engine = {};
        Engine.RequestRead = Engine.RequestWrite = 98;  // across the end of the ring
        for (size_t i = 0; i < c.ring.size(); ++i) {
            // Texts repeat in these cases, so the target index carries the position in the ring
            // and identifies the request that is served.
            ASSERT_TRUE(PostRequest(c.ring[i].kind, c.ring[i].text, Engine.RequestProps, c.ring[i].keep,
                                    static_cast<int>(i), 0));
        }
        EXPECT_EQ(SkipReplacedRequests(), c.skipped) << c.servedNext;
        EXPECT_EQ(Engine.RequestCount, static_cast<int>(c.ring.size()) - c.skipped);
        EXPECT_EQ(Engine.RequestQueue[Engine.RequestRead].TargetIndex, c.servedNext);
    }
}

namespace {
// Letters of lines given as strings, line numbers from 1 (an empty string an empty line).
std::vector<LetterPlace> Lines(const std::vector<std::string>& lines) {
    std::vector<LetterPlace> letters;
    for (size_t i = 0; i < lines.size(); ++i)
        for (char c : lines[i]) letters.push_back({c, static_cast<int16_t>(i + 1)});
    return letters;
}
}  // namespace

TEST_F(DesignModel, LettersAreMatchedByTheirCommonStartAndEndALineStepCountingTwo) {
    struct Case {
        const char* name;
        std::vector<std::string> before, now;
        // For each letter now, the index of the earlier letter whose record it takes, or -1 if it
        // starts with a new one.
        std::vector<int> from;
        // True for letters outside the common start and end, even if they take over a record: the
        // X typed over b in "aXcd" has from 1 and is changed.
        std::vector<bool> changed;
    } cases[] = {
        {"insert", {"abcd"}, {"abXcd"}, {0, 1, -1, 2, 3}, {false, false, true, false, false}},
        {"one over one", {"abcd"}, {"aXcd"}, {0, 1, 2, 3}, {false, true, false, false}},
        {"two over one", {"abcd"}, {"aXYcd"}, {0, -1, -1, 2, 3}, {false, true, true, false, false}},
        // a line step and a letter are three: two letters over them are new
        {"over a line step", {"ab", "cd"}, {"aXYd"}, {0, -1, -1, 3}, {false, true, true, false}},
        {"three over a line step and two letters", {"ab", "cd"}, {"aXYZd"}, {0, -1, -1, -1, 3},
         {false, true, true, true, false}},
        {"four over them", {"ab", "cd"}, {"aWXYZd"}, {0, 1, -1, -1, 2, 3}, {false, true, true, true, true, false}},
        {"a line step over a letter", {"abcd"}, {"ab", "d"}, {0, 1, 3}, {false, false, false}},
        {"an empty line in between", {"ab"}, {"a", "", "b"}, {0, 1}, {false, false}},
        {"all new", {"ab"}, {"xyz"}, {-1, -1, -1}, {true, true, true}},
    };
    for (const Case& c : cases) {
        // Replaced letters pass on their records one to one only if as many characters replace
        // them. In "four over them" W, X, Y and Z stand over b, a line step of two, and c: W takes
        // b's record, Z takes c's, and X and Y fall on the step and get -1.
        const LetterMatch m = MatchLetters(Lines(c.before), Lines(c.now));
        EXPECT_EQ(m.From, c.from) << c.name;
        EXPECT_EQ(m.Changed, c.changed) << c.name;
    }
}

TEST_F(DesignModel, FollowLettersMovesEachLettersAndObjectsRecord) {
    // "abc" and one added object, as a generation leaves them
    Engine.AddedObjects.Redim(0, 1);
    // Records 1 to 3 are the letters and record 4 the added object, which comes after all letters
    // and so has to move when the text grows.
    Engine.Glyphs.Redim(-1, 4);
    const char* text = "abc";
    for (int i = 1; i <= 3; ++i) {
        Engine.Glyphs[i].Character = text[i - 1];
        Engine.Glyphs[i].LineNo = 1;
        Engine.Glyphs[i].Style = static_cast<int16_t>(i);
        Engine.Glyphs[i].PartCount[0] = 10 * i;
    }
    Engine.Glyphs[4].LineNo = -1;
    Engine.Glyphs[4].ColourSlot = 5;
    Engine.Glyphs[-1].OffsetX = 7;
    FollowLetters(Lines({"Xabc"}));
    ASSERT_EQ(Engine.Glyphs.Upper(), 5);
    EXPECT_EQ(Engine.Glyphs[-1].OffsetX, 7);
    // The inserted X gets a fresh record with only its character and line filled in; a, b and c
    // move up one place with their whole records, stitch counts included.
    EXPECT_EQ(Engine.Glyphs[1].Style, 0);
    EXPECT_EQ(Engine.Glyphs[1].Character, 'X');
    EXPECT_EQ(Engine.Glyphs[1].LineNo, 1);
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(Engine.Glyphs[i].Style, i - 1);
        EXPECT_EQ(Engine.Glyphs[i].PartCount[0], 10 * (i - 1));
    }
    EXPECT_EQ(Engine.Glyphs[5].LineNo, -1);
    EXPECT_EQ(Engine.Glyphs[5].ColourSlot, 5);

    // "aXc" typed over "abc", and then undone: the b comes back with its
    // record from the design's records at "abc"; the letters that stayed keep
    // their own, as they are now
    const auto records = [](const char* letters, int turn) {
        BoundedArray<GlyphRec> r(-1, 3);
        for (int i = 1; i <= 3; ++i) {
            r[i].Character = letters[i - 1];
            r[i].LineNo = 1;
            r[i].Rotation = static_cast<int16_t>(turn * i);
        }
        return r;
    };
    // Without added objects, all three records in the arrays below are letters.
    Engine.AddedObjects.Redim(0, 0);
    const BoundedArray<GlyphRec> earlier = records("abc", 11);
    // The rotations are 10, 20, 30 now and 11, 22, 33 in the earlier records. With undo only the
    // changed letter b takes the earlier 22, while a and c keep 10 and 30.
    for (const bool undo : {true, false}) {
        Engine.Glyphs = records("aXc", 10);
        FollowLetters(Lines({"abc"}), undo ? &earlier : nullptr);
        ASSERT_EQ(Engine.Glyphs.Upper(), 3);
        EXPECT_EQ(Engine.Glyphs[1].Rotation, 10);
        EXPECT_EQ(Engine.Glyphs[2].Rotation, undo ? 22 : 20) << undo;  // else typed over X: X's record
        EXPECT_EQ(Engine.Glyphs[2].Character, 'b');
        EXPECT_EQ(Engine.Glyphs[3].Rotation, 30);
    }
}

TEST_F(DesignModel, TheTextHistoryKeepsTheLastTextsAndFindsTheNewestOfAText) {
    std::deque<TextRecords> history;
    Engine.Glyphs.Redim(-1, 1);
    Engine.Glyphs[1].Style = 1;
    RememberTextRecords(history, "same");
    // The first "same", these texts and the second "same" fill the history exactly, so a text
    // stored twice takes two places.
    for (int i = 0; i < TextHistoryLength - 2; ++i) RememberTextRecords(history, "t" + std::to_string(i));
    Engine.Glyphs[1].Style = 2;
    RememberTextRecords(history, "same");
    ASSERT_EQ(static_cast<int>(history.size()), TextHistoryLength);
    ASSERT_NE(RecordsAtText(history, "same"), nullptr);
    EXPECT_EQ((*RecordsAtText(history, "same"))[1].Style, 2);  // the newest
    EXPECT_NE(RecordsAtText(history, "t0"), nullptr);
    // One entry too many pushes out the oldest, the first "same". The next one pushes out "t0",
    // after which the lookup returns null, as it does for a text never stored.
    RememberTextRecords(history, "one more");
    EXPECT_EQ(static_cast<int>(history.size()), TextHistoryLength);
    EXPECT_NE(RecordsAtText(history, "t0"), nullptr);  // the oldest was the first "same"
    RememberTextRecords(history, "and more");
    EXPECT_EQ(RecordsAtText(history, "t0"), nullptr);
    EXPECT_EQ(RecordsAtText(history, "never"), nullptr);
}
