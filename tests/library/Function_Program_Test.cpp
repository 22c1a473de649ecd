/*
 * Tests starting external programs and reading the game's own parameters and environment
 * variables. SplitArguments breaks a command string into words: double quotes group text, a
 * backslash before a quote makes the quote literal, and a doubled quote inside quotes stands for
 * one quote. ExecuteProgram and ExecuteShell pass those words to the program one by one, so shell
 * characters arrive as plain text. While waiting, the hook set with SetProgramWaitHook is called
 * again and again, and returning false ends the wait early.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "File_Fixture.h"
#include "core/Function_Secure.h"
#include "library/Function_Program.h"

namespace fs = std::filesystem;
using Errors = std::vector<std::string>;
using Args = std::vector<std::string>;

TEST(ProgramArguments, SplitLikeTheGameSystem) {
    struct Case {
        const char* text;
        Args args;
    } cases[] = {
        {"", {}},
        {"  a  b\tc ", {"a", "b", "c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"C:\\dir\\ \\\\server", {"C:\\dir\\", "\\\\server"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"; rm -rf / $(x) `y` | z", {";", "rm", "-rf", "/", "$(x)", "`y`", "|", "z"}},
        {"\"unterminated", {"unterminated"}},
    };
    // In "a\\\\\"b c\"" the backslash pair before a quote becomes one backslash and the quote
    // opens a group. Backslashes that are not before a quote, as in "C:\\dir\\", stay as they are.
    for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
}

class Programs : public FileFixture {
  protected:
    void SetUp() override {
        FileFixture::SetUp();
        // Writes each argument on its own line into out.txt.
        Put("show.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > out.txt\n");
        // The script can only be started once the owner execute bit is set.
        fs::permissions(dir / "show.sh", fs::perms::owner_exec, fs::perm_options::add);
    }
    void TearDown() override {
        // Clearing the hook stops a lambda that captured a finished test's locals from being
        // called later.
        SetProgramWaitHook(nullptr);
        FileFixture::TearDown();
    }
    // Waits up to 10 s for a program started without waiting to write its file.
    std::string AwaitOutput() {
        // At most 200 tries 50 ms apart.
        for (int i = 0; i < 200 && Get("out.txt").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Get("out.txt");
    }
};

TEST_F(Programs, ArgumentsArriveWordForWord) {
    int pumps = 0;
    SetProgramWaitHook([&] { return ++pumps, true; });
    // The script writes each argument on its own line, so the output shows every word unchanged.
    // The checks that follow confirm none of the touch commands ran.
    ExecuteProgram("show.sh", "\"a b\" ;touch pwned $(touch pwned2) 'q'", true);
    EXPECT_EQ(Get("out.txt"), "a b\n;touch\npwned\n$(touch\npwned2)\n'q'\n");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned2"));
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Programs, WaitingPumpsAndCanBeCut) {
    Put("slow.sh", "#!/bin/sh\nsleep 0.3\n");
    fs::permissions(dir / "slow.sh", fs::perms::owner_exec, fs::perm_options::add);
    int pumps = 0;
    SetProgramWaitHook([&] { return ++pumps, true; });
    auto start = std::chrono::steady_clock::now();
    // The backslash form of the path still finds the script. The call blocks for about the
    // script's 0.3 s sleep and calls the hook at least three times.
    ExecuteProgram(".\\slow.sh", "", true);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_GE(pumps, 3);
    pumps = 0;
    SetProgramWaitHook([&] { return ++pumps < 2; });  // the window closes while waiting
    start = std::chrono::steady_clock::now();
    ExecuteProgram("slow.sh", "", true);
    // The hook returns false on its second call, and ExecuteProgram returns well before the script
    // would end.
    EXPECT_EQ(pumps, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST_F(Programs, WithoutWaitingAndThroughTheShellOpener) {
    ExecuteProgram("show.sh", "x", false);
    EXPECT_EQ(AwaitOutput(), "x\n");
    fs::remove(dir / "out.txt");
    ExecuteShell("show.sh", "y \"z w\"");  // a program opened by the desktop gets its arguments
    EXPECT_EQ(AwaitOutput(), "y\nz w\n");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Programs, FailuresAndSecureMode) {
    Put("notexec.sh", "#!/bin/sh\n");
    ExecuteProgram("no-such-program-here", "", true);
    // A file without the execute bit and an empty name fail with the same message as a missing
    // program.
    ExecuteProgram("notexec.sh", "", false);
    ExecuteProgram("", "", false);
    EXPECT_EQ(TakeErrors(), (Errors{"Cannot execute no-such-program-here", "Cannot execute notexec.sh",
                                    "Cannot execute "}));
    SetFileSecureMode(true);
    ExecuteProgram("show.sh", "", true);
    // Secure mode refuses both ways of starting something, including a web address.
    ExecuteShell("http://example.com", "");
    EXPECT_EQ(TakeErrors(), (Errors{"In Secure mode you cannot execute program show.sh",
                                    "In Secure mode you cannot execute program http://example.com"}));
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

TEST(GameParameters, CountAndStrings) {
    // Index 0 is the program path and is not counted, and any index past the end or below 0 gives
    // an empty string.
    SetGameParameters("/games/run", {"-level", "3"});
    EXPECT_EQ(ParameterCount(), 2);
    EXPECT_EQ(ParameterString(0), "/games/run");
    EXPECT_EQ(ParameterString(1), "-level");
    EXPECT_EQ(ParameterString(2), "3");
    EXPECT_EQ(ParameterString(3), "");
    EXPECT_EQ(ParameterString(-1), "");
    SetGameParameters("", {});
    EXPECT_EQ(ParameterCount(), 0);
}

TEST(Environment, Variables) {
    setenv("ZANDOR_TEST_VAR", "value", 1);
    EXPECT_EQ(EnvironmentGetVariable("ZANDOR_TEST_VAR"), "value");
    EXPECT_EQ(EnvironmentGetVariable("ZANDOR_TEST_UNSET_VAR"), "");
    EXPECT_EQ(EnvironmentGetVariable(""), "");
    // An empty name or a name containing "=" gives an empty string.
    EXPECT_EQ(EnvironmentGetVariable("A=B"), "");
    unsetenv("ZANDOR_TEST_VAR");
}
