/*
 * Tests the message box: how MessageText and MessageShortKey read their strings, which keys,
 * typing and clicks choose a button, that empty labels hide their buttons, and the input field.
 * Buttons are numbered 1 to 3 and Escape gives 0. Headless, the message functions take a queued
 * answer or their default, and the last test checks that the queue ends empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Dialog_TestSupport.h"
#include "runtime/Dialog_Message.h"

namespace {
constexpr int kEnter = 13, kEscape = 27, kSpace = 32;

TEST(MessageText, HashesBreakLinesAndBackslashKeepsThem) {
    // A hash breaks the line and a backslash before one keeps it; a lone backslash at the end
    // stays.
    EXPECT_EQ(MessageText("a\\#b#c"), "a#b\nc");
    EXPECT_EQ(MessageText("#"), "\n");
    EXPECT_EQ(MessageText("end\\"), "end\\");
    EXPECT_EQ(MessageShortKey("&Yes"), 'Y');
    // The short key is the character after the last ampersand. A trailing ampersand has none after
    // it, giving 0.
    EXPECT_EQ(MessageShortKey("a&b&c"), 'c');
    EXPECT_EQ(MessageShortKey("No&"), 0);
}

TEST(MessageForm, KeysAndClicksChooseButtons) {
    struct Case {
        const char* name;
        std::array<std::string, 3> buttons;
        std::function<void(TFormDriver&)> act;
        int expected;
    };
    // Enter and Space take the first shown button, so with only OK shown Enter gives 2. A typed
    // letter matches a short key in either case, and Ctrl with the letter does too.
    const Case cases[] = {
        {"Enter takes the first shown", {"", "OK", ""}, [](TFormDriver& d) { d.Key(kEnter); }, 2},
        {"Space likewise", {"A", "B", "C"}, [](TFormDriver& d) { d.Key(kSpace); }, 1},
        {"Escape gives 0", {"A", "B", "C"}, [](TFormDriver& d) { d.Key(kEscape); }, 0},
        {"short key typed", {"&Yes", "", "&No"}, [](TFormDriver& d) { d.Type("n"); }, 3},
        {"short key with Ctrl", {"&Yes", "", "&No"}, [](TFormDriver& d) { d.Key('Y', true); }, 1},
        {"click", {"One", "Two", "Three"}, [](TFormDriver& d) { EXPECT_TRUE(d.Click("Three##3")); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageForm form;
        form.Prepare("text", c.buttons, false, "");
        TFormDriver drive(form);
        c.act(drive);
        EXPECT_TRUE(drive.Done());
        EXPECT_EQ(form.Button(), c.expected);
    }
}

TEST(MessageForm, HiddenButtonsAreNotShown) {
    CMessageForm form;
    form.Prepare("text", {"", "OK", ""}, false, "");
    TFormDriver drive(form);
    EXPECT_TRUE(drive.Shown("OK##2"));
    // A hidden button keeps its id: an empty label followed by ##n.
    EXPECT_FALSE(drive.Shown("##1"));
    EXPECT_FALSE(drive.Shown("##3"));
}

TEST(MessageForm, InputFieldTakesTypedTextAndKeepsShortKeysOut) {
    CMessageForm form;
    form.Prepare("name?", {"", "&OK", ""}, true, "player");
    TFormDriver drive(form);
    drive.Type("ok");  // replaces the selected default; no short key while typing
    EXPECT_FALSE(drive.Done());
    drive.Key(kEnter);
    EXPECT_TRUE(drive.Done());
    EXPECT_EQ(form.Input(), "ok");
    // Enter gives the first shown button, OK, as 2, and keeps the typed text.
    EXPECT_EQ(form.Button(), 2);
}

// Headless, the functions take their default or the queued answer.
TEST(MessageFunctions, HeadlessAnswers) {
    Dialog_ClearAnswers();
    // With nothing queued, show_question answers yes, show_message_ext takes its first shown
    // button, 2, and get_string its default. A queued 3 answers no.
    EXPECT_TRUE(show_question("sure?"));
    Dialog_QueueAnswer({3, ""});
    EXPECT_FALSE(show_question("sure?"));
    EXPECT_EQ(show_message_ext("pick", "", "mid", ""), 2);
    EXPECT_EQ(get_string("name", "player"), "player");
    EXPECT_EQ(get_integer("n", 2.5), 2);
    struct {
        const char* typed;
        int64_t expected;
    } typed[] = {{"42", 42}, {" -7 ", -7}, {"4x", 3}, {"", 3}, {"99999999999999999999", 3}};
    // Surrounding spaces are trimmed. Trailing letters, an empty entry and a number beyond 64 bits
    // all give the default, 3 from 3.4.
    for (const auto& t : typed) {
        Dialog_QueueAnswer({2, t.typed});
        EXPECT_EQ(get_integer("n", 3.4), t.expected) << t.typed;
    }
    EXPECT_EQ(Dialog_QueuedAnswers(), 0u);
}
}  // namespace
