/*
 * Checks the event word conversions. SplitEventWord turns a word into an event type plus the
 * remaining text, EventNumberOfWord turns that rest into a number for the type, and EventWord
 * builds a word back from a type and number. Each table row is parsed, rebuilt and parsed again,
 * and both passes must give the same pair. Unknown words, bad suffixes and overlong digit runs
 * give -1.
 */
#include "data/Event_Names.h"

#include <gtest/gtest.h>

namespace {

TEST(EventNames, WordsGiveTypeAndNumberAndBack) {
    struct Case {
        const char* word;
        int type, number;
    } cases[] = {
        {"create", 0, 0},
        {"alarm_3", 2, 3},
        {"step", 3, 0},
        {"step_begin", 3, 1},
        {"step_end", 3, 2},
        {"keyboard_vk_left", 5, 37},
        {"keypress_vk_space", 9, 32},
        {"keypress_A", 9, 65},
        {"keyrelease_7", 10, '7'},
        {"mouse_left_press", 6, 4},
        {"other_room_start", 7, 4},
        {"other_user15", 7, 25},
        {"draw", 8, 0},
        {"trigger_2", 11, 2},
        {"other_99", 7, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        REventWord w = SplitEventWord(c.word);
        EXPECT_EQ(w.type, c.type);
        EXPECT_EQ(EventNumberOfWord(w.type, w.rest), c.number);
        // Only the type and number of the rebuilt word are compared, not its text against c.word.
        REventWord back = SplitEventWord(EventWord(c.type, c.number));
        EXPECT_EQ(back.type, c.type);
        EXPECT_EQ(EventNumberOfWord(back.type, back.rest), c.number) << EventWord(c.type, c.number);
    }
    // Lower-case letters name the same key; a longer type word is not mistaken for a shorter one.
    EXPECT_EQ(EventNumberOfWord(9, "a"), 65);
    EXPECT_EQ(SplitEventWord("keyrelease").type, 10);
    EXPECT_EQ(SplitEventWord("collision_obj_wall").rest, "obj_wall");
    EXPECT_EQ(EventWord(4, 3, "obj_wall"), "collision_obj_wall");
}

TEST(EventNames, UnknownWordsAreRefused) {
    // A leading or trailing underscore, an extra letter and a capital letter each make the word
    // unknown, so the type must match exactly and by case.
    for (const char* word : {"", "stepp", "step_", "_create", "Create"})
        EXPECT_EQ(SplitEventWord(word).type, -1) << word;
    EXPECT_EQ(EventNumberOfWord(3, "middle"), -1);
    EXPECT_EQ(EventNumberOfWord(9, "vk_nothing"), -1);
    EXPECT_EQ(EventNumberOfWord(7, "9999999"), -1);  // more digits than any event number
}

}  // namespace
