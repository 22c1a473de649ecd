/*
 * Tests the error form: how each Prepare adds its text to a memo under a rule, which keys and
 * buttons give Abort or Ignore, and that Clear and Copy leave the form open. The last test
 * installs Dialog_ShowErrorForm as the error hook, so ReportError goes through the form headless
 * and takes a queued answer or the default Abort. That test removes the hook when it ends.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Dialog_TestSupport.h"
#include "core/Code_Settings.h"
#include "runtime/Dialog_Error.h"
#include "script/Code_Error.h"

namespace {
constexpr int kEnter = 13, kEscape = 27;

class ErrorFormTest : public testing::Test {
  protected:
    void SetUp() override { Dialog_ClearAnswers(); }
    CErrorForm form;
};

TEST_F(ErrorFormTest, MemoKeepsEveryErrorUnderARule) {
    form.Prepare("ERROR in\r\naction number 1\r\n\r\nfirst", true);
    form.Prepare("second", false);
    const std::string rule(43, '_');
    // Each error is preceded by a newline, a rule of 43 underscores and another newline, and its
    // CRLF pairs become LF. PlainText holds only the latest error.
    EXPECT_EQ(form.Memo(), "\n" + rule + "\nERROR in\naction number 1\n\nfirst\n" + rule + "\nsecond");
    EXPECT_EQ(form.PlainText(), "\n" + rule + "\nsecond");
}

TEST_F(ErrorFormTest, KeysAndButtonsGiveTheAnswer) {
    struct Case {
        const char* name;
        bool allowIgnore;
        std::function<void(TFormDriver&)> act;
        CErrorForm::EResult expected;
    };
    const Case cases[] = {
        {"Enter takes the default", true, [](TFormDriver& d) { d.Key(kEnter); }, CErrorForm::Abort},
        {"Escape aborts", true, [](TFormDriver& d) { d.Key(kEscape); }, CErrorForm::Abort},
        {"Ignore button", true, [](TFormDriver& d) { EXPECT_TRUE(d.Click("Ignore")); }, CErrorForm::Ignore},
        {"Alt+I", true, [](TFormDriver& d) { d.Key('I', false, true); }, CErrorForm::Ignore},
        {"Abort button", true, [](TFormDriver& d) { EXPECT_TRUE(d.Click("Abort")); }, CErrorForm::Abort},
        {"Alt+I on a fatal error", false,
         [](TFormDriver& d) {
             d.Key('I', false, true);
             d.Key(kEnter);
         },
         CErrorForm::Abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.Prepare("text", c.allowIgnore);
        TFormDriver drive(form);
        // Ignore is shown only when the error allows it.
        EXPECT_EQ(drive.Shown("Ignore"), c.allowIgnore);
        c.act(drive);
        EXPECT_TRUE(drive.Done());
        EXPECT_EQ(form.Result(), c.expected);
    }
}

TEST_F(ErrorFormTest, ClearEmptiesTheMemoAndKeepsTheFormOpen) {
    form.Prepare("one", true);
    TFormDriver drive(form);
    ASSERT_TRUE(drive.Click("Clear"));
    EXPECT_EQ(form.Memo(), "");
    EXPECT_FALSE(drive.Done());
    ASSERT_TRUE(drive.Click("Copy"));
    EXPECT_FALSE(drive.Done());
}

// The error routine with the form installed: headless it aborts unless a test
// queued Ignore; a fatal error has no Ignore to choose.
TEST_F(ErrorFormTest, ReportErrorTakesTheQueuedOrDefaultAnswer) {
    ErrorHooks().showErrorForm = Dialog_ShowErrorForm;
    struct Case {
        bool fatal;
        bool queueIgnore;
        bool terminating;
    } cases[] = {{false, false, true}, {false, true, false}, {true, true, true}};
    // Trace: a non-fatal error with nothing queued aborts and terminates. With Ignore queued, it
    // goes on. A fatal error terminates even with Ignore queued.
    for (const Case& c : cases) {
        ResetErrorReporting();
        if (c.queueIgnore) Dialog_QueueAnswer({CErrorForm::Ignore, ""});
        ReportError("boom", c.fatal);
        EXPECT_EQ(ErrorTerminating(), c.terminating) << c.fatal << c.queueIgnore;
        EXPECT_TRUE(ErrorOccurred());
        // The queued answer is used up in every case, even when the form has no Ignore to take it.
        EXPECT_EQ(Dialog_QueuedAnswers(), 0u);
    }
    ErrorHooks().showErrorForm = nullptr;
    ResetErrorReporting();
}
}  // namespace
