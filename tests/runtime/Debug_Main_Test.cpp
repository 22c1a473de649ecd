/*
 * Tests the debugger's parts: the bounded list of debug messages, the text of values and variable
 * lines, the watch list, the debug window's buttons and shortcuts, and the loop while paused. The
 * window tests set RunState by hand because which buttons are enabled depends on running and
 * paused. Each test clears the messages, watches or run state it touched, so later tests start
 * empty.
 */
#include <gtest/gtest.h>

#include "runtime/Debug_Main.h"

namespace {
// The list keeps the latest lines only, in order.
TEST(DebugMessages, KeepTheLatestLines) {
    Debug_ClearMessages();
    testing::internal::CaptureStderr();
    // Adding kMaxDebugMessages + 5 lines pushes out the first five. That leaves "5" at the front
    // and the number kMaxDebugMessages + 4 at the back.
    for (size_t i = 0; i < kMaxDebugMessages + 5; ++i) Debug_AddMessage(std::to_string(i));
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(Debug_Messages().size(), kMaxDebugMessages);
    EXPECT_EQ(Debug_Messages().front(), "5");
    EXPECT_EQ(Debug_Messages().back(), std::to_string(kMaxDebugMessages + 4));
    // Every line is printed to stderr with a newline, even one later dropped from the list.
    EXPECT_EQ(printed.substr(0, 4), "0\n1\n");
    Debug_ClearMessages();
}
}  // namespace

#include "Dialog_TestSupport.h"
#include "core/Code_Value.h"
#include "runtime/Debug_Window.h"
#include "runtime/Run_Main.h"
#include "world/Instance_Class.h"

namespace {
TEST(DebugValues, TextOfValuesAndVariableLines) {
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue(0.5), "0.50"},     {RValue(1.0 / 3), "0.3333333333"},
        {RValue(7.0), "7"},        {RValue(-3.0000000000001), "-3"},
        {RValue(0.125), "0.1250"}, {RValue(1e-7), "0.00000010"},
        {RValue(-0.0), "0"},       {RValue(std::string("abc")), "abc"},
    };
    // Whole values have no decimals, including one within rounding of -3 and negative zero. Other
    // numbers keep the digit counts shown, with 1/3 stopping at ten decimals.
    for (const Case& c : cases) EXPECT_EQ(Debug_ValueText(c.value), c.text) << c.text;
    // A short name is padded so the line reaches 24 characters before CRLF. A name too long for
    // that runs straight into the value, and the NUL inside the string value is dropped.
    EXPECT_EQ(Debug_VariableLine("x", RValue(2.5)), "x:                  2.50\r\n");
    EXPECT_EQ(Debug_VariableLine("a_rather_long_variable_name", RValue(std::string("a\0b", 3))),
              "a_rather_long_variable_name:ab\r\n");
}

TEST(DebugWatches, EvaluatedEachTimeAndACompileErrorStaysLocal) {
    Debug_Watches().clear();
    for (const char* e : {"1+1", "1/3", "(", "", "\"a\" + \"b\""}) Debug_AddWatch(e);
    ASSERT_EQ(Debug_Watches().size(), 4u);  // the empty expression is not added
    Debug_EvaluateWatches();
    const char* values[] = {"2", "0.3333333333", "COMPILE ERROR", "ab"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Debug_Watches()[i].value, values[i]) << Debug_Watches()[i].expression;
    // Trace: changing index 2 turns "(" into 2*3, and deleting index 0 leaves 1/3, 2*3 and the
    // string sum. The change past the end then appends 4, so 2*3 sits at index 1 and 4 at index 3.
    Debug_ChangeWatch(2, "2*3");
    Debug_DeleteWatch(0);
    Debug_DeleteWatch(99);       // past the list: nothing
    Debug_ChangeWatch(99, "4");  // the empty last row: added
    Debug_EvaluateWatches();
    ASSERT_EQ(Debug_Watches().size(), 4u);
    EXPECT_EQ(Debug_Watches()[1].value, "6");
    EXPECT_EQ(Debug_Watches()[3].value, "4");
    Debug_Watches().clear();
}

TEST(DebugWindow, ControlsAnswerByButtonAndShortcutAndWatchesAreAdded) {
    RunState().running = true;
    RunState().paused = true;
    Debug_Watches().clear();
    struct Case {
        const char* button;
        char shortcut;
        EDebugAnswer answer;
    } cases[] = {{"Run", 'R', EDebugAnswer::Run},
                 {"Step", 'S', EDebugAnswer::Step},
                 {"Restart", 'N', EDebugAnswer::Restart},
                 {"Stop", 0, EDebugAnswer::Stop}};
    // Each case uses a fresh form, because a form that has answered is done. Stop has no shortcut
    // and is checked by its button only.
    for (const Case& c : cases) {
        CDebugForm form;
        TFormDriver drive(form);
        EXPECT_EQ(form.Answer(), EDebugAnswer::None);
        ASSERT_TRUE(drive.Click(c.button)) << c.button;
        EXPECT_TRUE(drive.Done());
        EXPECT_EQ(form.Answer(), c.answer) << c.button;
        if (!c.shortcut) continue;
        CDebugForm keyed;
        TFormDriver keys(keyed);
        // The shortcut is pressed with both modifier flags set.
        keys.Key(c.shortcut, true, true);
        EXPECT_EQ(keyed.Answer(), c.answer) << c.shortcut;
    }
    // Running, not paused: only Pause, Restart and Stop are enabled.
    RunState().paused = false;
    CDebugForm running;
    TFormDriver drive(running);
    // Run and Step are disabled, so clicking them gives no answer and the form stays open.
    drive.Click("Run");
    drive.Click("Step");
    EXPECT_FALSE(drive.Done());
    RunState().paused = true;

    CDebugForm form;
    TFormDriver watch(form);
    watch.Type("2+3");  // the expression field has the focus when the window opens
    watch.Click("Add");
    ASSERT_EQ(Debug_Watches().size(), 1u);
    EXPECT_EQ(Debug_Watches()[0].expression, "2+3");
    // The watch is evaluated as soon as it is added, and adding it does not close the form.
    EXPECT_EQ(Debug_Watches()[0].value, "5");
    EXPECT_FALSE(watch.Done());
    Debug_Watches().clear();
}

TEST(DebugWindow, WhilePausedStopsOrResumesByTheAnswer) {
    for (int button : {1, 4}) {
        RunState().running = true;
        RunState().paused = true;
        Dialog_QueueAnswer({button, ""});
        testing::internal::CaptureStderr();
        // Button 1 resumes the run and button 4 stops it; either way paused is cleared. Stderr is
        // captured only to keep the output quiet.
        Debug_WhilePaused();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(RunState().paused);
        EXPECT_EQ(RunState().running, button == 1);
    }
    // Resets the shared run state for the tests that follow.
    RunState() = RRunState{};
}
}  // namespace
