// Tests of the language's pieces that case files cannot show: token codes, the
// exact error texts, error reporting, the global store, limits on nesting.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "Script_TestSupport.h"
#include "core/Runner_Progress.h"
#include "core/Variable_Class.h"
#include "script/Code_Phases.h"
#include "script/Script_Main.h"

namespace {
// Tokenizes the text as statement code and returns the symbol of each token; a failed tokenize
// fails the test with the text. Every expected list below, even the one for empty text, ends in
// -2.
std::vector<int32_t> Codes(const std::string& text) {
    CCode code(text, false);
    RTokenList1 tokens;
    EXPECT_TRUE(Tokenize(code, tokens)) << text;
    std::vector<int32_t> out;
    for (const RToken1& t : tokens) out.push_back(t.symbol);
    return out;
}

TEST(Lexer, TokenCodes) {
    // "=" and ":=" give the same codes, and the spaces around them make no difference.
    EXPECT_EQ(Codes("a=b"), Codes("a := b"));
    EXPECT_EQ(Codes("x<>y"), (std::vector<int32_t>{0, 207, 0, -2}));
    // With a space between them, "<" and ">" stay two tokens, so the pair is only joined when
    // adjacent.
    EXPECT_EQ(Codes("x< >y"), (std::vector<int32_t>{0, 204, 209, 0, -2}));
    EXPECT_EQ(Codes("$1.5"), (std::vector<int32_t>{1, 1, -2}));
    EXPECT_EQ(Codes("a.b"), (std::vector<int32_t>{0, 112, 0, -2}));
    EXPECT_EQ(Codes(""), (std::vector<int32_t>{-2}));
    // Keywords are case-sensitive: "BEGIN" comes out as an identifier, while "begin" shares its
    // code with "{" and "end" with "}".
    EXPECT_EQ(Codes("BEGIN begin { end }"), (std::vector<int32_t>{0, 11, 11, 12, 12, -2}));
    // The word forms share codes with the symbols: xor with ^^, and with &&, or with ||, not with
    // !.
    EXPECT_EQ(Codes("+= -= *= /= |= &= ^= && || ^^ << >> ! ~ ( ) [ ] , ; : . div mod xor and or not"),
              (std::vector<int32_t>{102, 103, 104, 105, 114, 115, 116, 201, 202, 216, 221, 222, 203, 220, 106,
                                    107, 110, 111, 109, 108, 113, 112, 214, 215, 216, 201, 202, 203, -2}));
    EXPECT_EQ(
        Codes("if then else while do for until repeat exit break continue with return switch case default "
              "var globalvar"),
        (std::vector<int32_t>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, -2}));
}

TEST(Lexer, TextsAndPositions) {
    CCode code("$FF 'a\"b' 1.2.3 \"abc", false);
    RTokenList1 t;
    ASSERT_TRUE(Tokenize(code, t));
    // Four text tokens plus the final -2 token that every list carries.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].str, "$FF");
    EXPECT_EQ(t[1].str, "a\"b");
    EXPECT_EQ(t[1].position, 5);
    EXPECT_EQ(t[2].str, "1.2.3");
    // An unterminated string still becomes a token rather than a tokenize failure.
    EXPECT_EQ(t[3].str, "abc   ");
}

// The whole composed text, with CR LF line ends.
TEST(CodeErrorText, ProgramLineCaretAndPosition) {
    scripttest::Reset();
    CCode code("a = 1\r\nb = 2\r\n#", false);
    EXPECT_FALSE(code.Compile());
    // The shown program line keeps the LF of its CR LF pair, so position 2 counts that LF before
    // "#", and the caret moves one column further right than in the one-line case below.
    EXPECT_EQ(CodeErrorText(), "Error in code at line 3:\r   \n#\r   ^\rat position 2: Unexpected symbol.");
    // Needed before the second compile because only the first recorded error is kept.
    ClearCodeError();
    CCode first("#", false);
    EXPECT_FALSE(first.Compile());
    EXPECT_EQ(CodeErrorText(), "Error in code at line 1:\r   #\r  ^\rat position 1: Unexpected symbol.");
}

// Bare LF line ends (texts not written with CR LF) show only the faulty line.
TEST(CodeErrorText, BareLineFeedsShowOneLine) {
    scripttest::Reset();
    CCode code("a = 1\nb = #\nc = 3", false);
    EXPECT_FALSE(code.Compile());
    EXPECT_EQ(CodeErrorText(),
              "Error in code at line 2:\r   b = #\r      ^\rat position 5: Unexpected symbol.");
}

TEST(CodeErrorText, ExpressionForm) {
    scripttest::Reset();
    CCode code("1 + ?", true);
    EXPECT_FALSE(code.Compile());
    // The expression form puts the source on the heading line and draws no caret.
    EXPECT_EQ(CodeErrorText(), "Error in expression:1 + ?\r position 5: Unexpected symbol.");
}

TEST(CodeErrorText, FirstErrorWins) {
    scripttest::Reset();
    CCode a("#", false), b("?", false);
    CodeError(&a, 1, "first");
    // Ignored while the first error is still set; only ClearCodeError makes room for a new one.
    CodeError(&b, 1, "second");
    EXPECT_NE(CodeErrorText().find("first"), std::string::npos);
}

TEST(Compile, ArgumentBookkeeping) {
    scripttest::Reset();
    CCode a("x = argument3 + argument0", false), b("x = argument[1]", false), c("x = 1", false);
    ASSERT_TRUE(a.Compile() && b.Compile() && c.Compile());
    // The count is one more than the highest argumentN named: argument3 gives 4. Indexing
    // argument[...] sets i_ArgArray instead and leaves the count at 0.
    EXPECT_EQ(a.i_Args, 4);
    EXPECT_FALSE(a.i_ArgArray);
    EXPECT_EQ(b.i_Args, 0);
    EXPECT_TRUE(b.i_ArgArray);
    EXPECT_EQ(c.i_Args, 0);
    // A second Compile on the same object is refused with an internal error.
    EXPECT_FALSE(a.Compile());
    EXPECT_NE(CodeErrorText().find("Internal Error: Recompiling compiled code."), std::string::npos);
}

TEST(Compile, ConstantExpressionsAndTargets) {
    scripttest::Reset();
    // "-5 + 2 * 3" folds to the constant 1 (-5 + 6), and "(2).x" keeps the instance number 2 from
    // the parentheses in ind2.
    CCode e("-5 + 2 * 3", true), v("(2).x", true);
    ASSERT_TRUE(e.Compile() && v.Compile());
    EXPECT_EQ(e.i_kind, CODE_CONSTANT);
    EXPECT_EQ(e.i_value.val, 1.0);
    EXPECT_EQ(v.i_token.kind, NODE_VAR_CONST);
    EXPECT_EQ(v.i_token.ind2, 2);
    RValue r;
    EXPECT_TRUE(ExecuteCode(nullptr, nullptr, &e, r));  // constants need no instance
    EXPECT_EQ(r.val, 1.0);
}

TEST(Execute, EntryPointFailures) {
    scripttest::Reset();
    CInstance* self = Instances::Create(0, 0, 0);
    CCode notCompiled("x = 1", false), ok("x = 1", false), bad("v = qq", false);
    RValue r;
    EXPECT_FALSE(ExecuteCode(self, self, &notCompiled, r));
    EXPECT_NE(CodeErrorText().find("Internal Error: Executing non-compiled code."), std::string::npos);
    ASSERT_TRUE(ok.Compile());
    EXPECT_FALSE(ExecuteCode(nullptr, self, &ok, r));
    EXPECT_NE(CodeErrorText().find("Internal Error: Executing code for nil instance."), std::string::npos);
    ASSERT_TRUE(bad.Compile());
    // The undefined variable qq makes the run fail, and the value handed back is the string
    // "ERROR".
    EXPECT_FALSE(ExecuteCodeValue(self, self, &bad, r));
    EXPECT_EQ(r.Text(), "ERROR");
    // The report path sends the error through the showErrorForm hook that Reset installed, then
    // clears the code error, which leaves exactly one "report:" line with its CRs turned into '|'.
    EXPECT_FALSE(ExecuteCodeReport(self, self, &bad, r));
    EXPECT_FALSE(CodeErrorSet());
    ASSERT_EQ(scripttest::Output().size(), 1u);
    EXPECT_EQ(scripttest::Output()[0].substr(0, 40), "report: Error in code at line 1:|   v = ");
}

// Deep nesting is a compile error (not a crash), also in the sanitizer build.
TEST(Limits, DeepNestingIsACompileError) {
    scripttest::Reset();
    for (const std::string& piece : {std::string("("), std::string("-"), std::string("{")}) {
        std::string text =
            piece == "{" ? std::string(100000, '{') : "x = " + std::string(100000, piece[0]) + "1";
        CCode code(text, false);
        EXPECT_FALSE(code.Compile()) << piece;
        EXPECT_NE(CodeErrorText().find("Code is nested too deeply."), std::string::npos) << piece;
    }
    // Long flat chains of 50000 additions or member dots must also fail to compile; their message
    // is not checked.
    std::string chain = "x = 1";
    for (int i = 0; i < 50000; ++i) chain += " + 1";
    CCode longChain(chain, false);
    EXPECT_FALSE(longChain.Compile());
    std::string dots = "x = a";
    for (int i = 0; i < 50000; ++i) dots += ".a";
    CCode dotted(dots, false);
    EXPECT_FALSE(dotted.Compile());
    // Ten levels of parentheses are still accepted.
    CCode fine("x = ((((((((((1))))))))))", false);
    EXPECT_TRUE(fine.Compile());
}

TEST(Limits, RunawayRecursionIsARunTimeError) {
    scripttest::Reset();
    // The script calls itself with no base case, so only the run-time depth limit stops it.
    AddScript("down", "return down(argument0 + 1)");
    // Index 0 is "down", the only script since Reset cleared them.
    ASSERT_TRUE(CompileScript(*GetScript(0)));
    CInstance* self = Instances::Create(0, 0, 0);
    CCode code("x = down(0)", false);
    ASSERT_TRUE(code.Compile());
    RValue r;
    EXPECT_FALSE(ExecuteCode(self, self, &code, r));
    EXPECT_NE(CodeErrorText().find("Stack overflow: code is nested too deeply."), std::string::npos);
    // The text opens with an "In script down:" line for each nested call, at least two here.
    EXPECT_EQ(CodeErrorText().substr(0, 20), "In script down:\rIn s");
}

// An armed step budget ends every kind of runaway code with one error, counts each
// loop pass and script call, and changes nothing for code that stays within it.
TEST(Limits, StepBudgetEndsRunawayCode) {
    scripttest::Reset();
    AddScript("down", "return down(argument0 + 1)");
    AddScript("spin", "while (true) {}");
    AddScript("fact", "if (argument0 <= 1) return 1; return argument0 * fact(argument0 - 1)");
    ASSERT_TRUE(CompileScripts());
    CInstance* self = Instances::Create(0, 0, 0);
    // A negative step count leaves the budget unarmed. Disarming after every run keeps a budget
    // from carrying over into the next run or test.
    auto run = [&](const std::string& text, int64_t steps, RValue& r) {
        CCode code(text, false);
        EXPECT_TRUE(code.Compile()) << text;
        if (steps >= 0) ArmStepLimit(steps);
        bool ok = ExecuteCode(self, self, &code, r);
        DisarmStepLimit();
        return ok;
    };
    for (const char* text : {
             "while (true) {}",
             "do { x = 1 } until (false)",
             "for (i = 0; true; i += 1) {}",
             "for (i = 0; 1; i += 1) continue",
             "repeat (1000000000000) { x = 1 }",
             "while (true) { repeat (3) {} }",
             "x = down(0)",
             // script_execute reports the error inside as a run-time error and goes
             // on; the budget stays used up, so the loop stops at its next pass.
             "while (true) x = script_execute(down, 0)",
             "x = spin()",
         }) {
        RValue r;
        EXPECT_FALSE(run(text, 100, r)) << text;
        EXPECT_NE(CodeErrorText().find(kStepLimitError), std::string::npos)
            << text << ": " << CodeErrorText();
    }
    // The run takes one step, and each pass one more.
    RValue r;
    // One step for the run plus five passes makes 6, so a budget of 6 is enough and 5 is not.
    EXPECT_TRUE(run("repeat (5) {}", 6, r));
    EXPECT_FALSE(run("repeat (5) {}", 5, r));

    // The for loop adds each of 0 to 3 twice, giving "00112233"; j rises to 5 and falls back to 0,
    // and fact(6) is 720, so the result is "00112233" + "720".
    const std::string normal =
        "s = ''; for (i = 0; i < 4; i += 1) { repeat (2) s += string(i) } j = 0; while (j < 5) j += 1;"
        "do j -= 1 until (j == 0) return s + string(fact(6) + j)";
    RValue unarmed, armed;
    ASSERT_TRUE(run(normal, -1, unarmed));
    ASSERT_TRUE(run(normal, 1000, armed));
    EXPECT_EQ(scripttest::Show(unarmed), "\"00112233720\"");
    // A budget of 1000 is never used up by this program, so arming it changes nothing in the
    // result.
    EXPECT_EQ(scripttest::Show(armed), scripttest::Show(unarmed));
}

TEST(Report, SettingsLogAndFatal) {
    scripttest::Reset();
    // Removes any log from an earlier run, so the contents check sees only this test's lines.
    std::remove("game_errors.log");
    int endCode = 0;
    // A lambda without captures can reach the local endCode only through a static.
    static int* s_end;
    s_end = &endCode;
    ErrorHooks().endGame = [](int code) { *s_end = code; };
    ScriptSettings().displayErrors = false;
    ScriptSettings().logErrors = true;
    ReportError("first", false);
    ReportError("second", false);
    EXPECT_EQ(ErrorLast(), "second");
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_EQ(endCode, 0);
    EXPECT_TRUE(scripttest::Output().empty());  // no dialog
    std::stringstream log;
    log << std::ifstream("game_errors.log").rdbuf();
    // Each logged error is followed by three CR LF pairs.
    EXPECT_EQ(log.str(), "first\r\n\r\n\r\nsecond\r\n\r\n\r\n");

    ScriptSettings().abortOnError = true;
    // With abortOnError the third report ends the game as fatal, and once the game is terminating,
    // later reports such as "dropped" are discarded, leaving ErrorLast at "third".
    ReportError("third", false);
    EXPECT_EQ(endCode, ROOM_CHANGE_FATAL);
    EXPECT_TRUE(ErrorTerminating());
    ReportError("dropped", false);
    EXPECT_EQ(ErrorLast(), "third");
    std::remove("game_errors.log");
}

TEST(Report, AbortInTheDialogMakesAnErrorFatal) {
    scripttest::Reset();
    static int end = 0;
    ErrorHooks().endGame = [](int code) { end = code; };
    ErrorHooks().showErrorForm = [](const std::string&, bool allowIgnore) { return allowIgnore; };  // Abort
    RuntimeError("boom", false);
    EXPECT_EQ(end, ROOM_CHANGE_FATAL);
    // Action index 2 is shown as "action number 3", together with the step 40 and the time line
    // name.
    ErrorContext() = RErrorContext{2, true, 40, "tl", "", ""};
    // Clears the fatal state left by "boom" so that the next report is not dropped.
    ResetErrorReporting();
    RuntimeError("late", true);
    EXPECT_EQ(ErrorLast(),
              "FATAL ERROR in\r\naction number 3\r\nat time step 40\r\nof time line tl:\r\n\r\nlate");
    // Restores the empty context so later tests get no time-line heading.
    ErrorContext() = RErrorContext();
}

TEST(Globals, FlagsGrowOnlyBeyondTheirEnd) {
    scripttest::Reset();
    // 109999 leaves the flag count at 10000, while 110000 raises it to 11000.
    DeclareGlobal(109999);
    EXPECT_EQ(GlobalFlagCount(), 10000);
    DeclareGlobal(110000);
    EXPECT_EQ(GlobalFlagCount(), 11000);
    EXPECT_TRUE(IsDeclaredGlobal(110000));
    EXPECT_FALSE(IsDeclaredGlobal(110001));
    EXPECT_FALSE(IsDeclaredGlobal(5));
    DeclareGlobal(5);  // built-in ids are ignored
    RValue v;
    EXPECT_TRUE(GlobalGet(110000, 0, v));
    // A declared global that was never assigned reads as the real 0.
    EXPECT_EQ(v.val, 0.0);
}

TEST(VariableList, LookupOrderAndHints) {
    CVariableList l;
    // Forty variables with ids 7 apart; every third one uses index 0 and the others index i, so
    // lookups need both id and index to match.
    for (int i = 0; i < 40; ++i) l.SetVar(100000 + i * 7, i % 3 == 0 ? 0 : i, RValue(double(i)));
    for (int i = 0; i < 40; ++i) {
        RValue v;
        ASSERT_TRUE(l.GetVar(100000 + i * 7, i % 3 == 0 ? 0 : i, v)) << i;
        EXPECT_EQ(v.val, double(i));
        // Entries stay in the order they were created and are never sorted by id.
        EXPECT_EQ(l.v_vars[i].ind, 100000 + i * 7);  // creation order kept
    }
    int32_t hint = 999;  // a stale hint is harmless
    EXPECT_EQ(l.FindValue(100000 + 5 * 7, 5, hint)->val, 5.0);
    // FindValue corrects the hint to the slot where it found the variable.
    EXPECT_EQ(hint, 5);
    CVariableList copy(l);
    RValue v;
    // A copy answers for the same ids as the original and still misses unknown ones.
    EXPECT_TRUE(copy.GetVar(100000 + 39 * 7, 0, v));
    EXPECT_FALSE(copy.GetVar(1, 0, v));
}

TEST(Values, RoundingAndText) {
    // Halves round to even: 0.5 gives 0, 1.5 and 2.5 give 2, -2.5 gives -2. NaN and values out of
    // the 64-bit range give INT64_MIN.
    EXPECT_EQ(RoundInt64(0.5), 0);
    EXPECT_EQ(RoundInt64(1.5), 2);
    EXPECT_EQ(RoundInt64(2.5), 2);
    EXPECT_EQ(RoundInt64(-2.5), -2);
    EXPECT_EQ(RoundInt64(std::nan("")), INT64_MIN);
    EXPECT_EQ(RoundInt64(1e300), INT64_MIN);
    // Whole numbers print without decimals, others with two, -0 prints as "0", and large values
    // use exponent form.
    EXPECT_EQ(ValueToText(RValue(3.0)), "3");
    EXPECT_EQ(ValueToText(RValue(-2.5)), "-2.50");
    EXPECT_EQ(ValueToText(RValue(1.0 / 3)), "0.33");
    EXPECT_EQ(ValueToText(RValue(-0.0)), "0");
    EXPECT_NE(ValueToText(RValue(1.5e20)).find('E'), std::string::npos);
    EXPECT_EQ(ValueToText(RValue(std::string("t"))), "t");
}

TEST(Values, Utf16Order) {
    EXPECT_LT(CompareUtf16Order("ab", "b"), 0);
    EXPECT_GT(CompareUtf16Order("abc", "ab"), 0);
    // U+1F600 (a surrogate pair) sorts before U+FF01 in UTF-16, unlike in UTF-8.
    EXPECT_LT(CompareUtf16Order("\xF0\x9F\x98\x80", "\xEF\xBC\x81"), 0);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("h\xC3\xA9\xF0\x9F\x98\x80")), "h\xC3\xA9\xF0\x9F\x98\x80");
    // Each invalid byte, whether the stray \xFF or the lone lead byte \xC3, becomes one U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\xFF\xC3"), u"\uFFFD\uFFFD");
}

TEST(Constants, UserConstants) {
    scripttest::Reset();
    std::vector<std::string> messages;
    static std::vector<std::string>* s_msgs;
    s_msgs = &messages;
    SetMessageHandler([](const std::string& t) { s_msgs->push_back(t); });
    struct RDefaultHandlerAfter {  // the handler points at this test's list
        ~RDefaultHandlerAfter() { SetMessageHandler(nullptr); }
    } restore;
    // Spaces around the name are trimmed. k_two is worked out when it is defined, so it stays 2
    // after k_one is redefined as 10.
    EXPECT_TRUE(DefineUserConstant("  k_one ", "1"));
    EXPECT_TRUE(DefineUserConstant("k_two", "k_one + 1"));
    EXPECT_TRUE(DefineUserConstant("k_one", "10"));  // the later definition wins
    RValue v;
    ASSERT_TRUE(FindConstant("k_two", v));
    EXPECT_EQ(v.val, 2.0);
    ASSERT_TRUE(FindConstant("k_one", v));
    EXPECT_EQ(v.val, 10.0);
    // k_later is not defined, and 9lives starts with a digit; each failure sends one message to
    // the handler.
    EXPECT_FALSE(DefineUserConstant("k_bad", "k_later"));
    EXPECT_FALSE(DefineUserConstant("9lives", "1"));
    EXPECT_EQ(messages, (std::vector<std::string>{"Value for constant k_bad  is not valid.",
                                                  "Constant name 9lives  is not valid."}));
    EXPECT_TRUE(FindConstant("cr_arrrow", v));
    EXPECT_EQ(v.val, -2.0);
    RegisterBuiltinConstants();
    EXPECT_EQ(ConstantCount(), 331);
}

TEST(Scripts, CompileFailureIsFatal) {
    scripttest::Reset();
    static int end = 0;
    ErrorHooks().endGame = [](int code) { end = code; };
    AddScript("good", "return 1");
    AddScript("broken", "x = ");
    // A single broken script makes the whole compile fail and ends the game as fatal, even though
    // "good" compiles.
    EXPECT_FALSE(CompileScripts());
    EXPECT_EQ(end, ROOM_CHANGE_FATAL);
    EXPECT_EQ(ErrorLast().substr(0, 38), "COMPILATION ERROR in Script: broken\rEr");
}
}  // namespace

#include "core/Support_Stream.h"

namespace {
TEST(VariableList, StoredLayoutRoundTrip) {
    CVariableList l;
    RValue text(std::string("h\xC3\xA9"));
    RValue realWithText(2.5);
    realWithText.SetString("kept");
    // The real 2.5 keeps the text "kept" next to it, and both survive the save and load.
    realWithText.SetRealKeepingText(2.5);
    l.SetVar(100003, 0, text);
    // The index 2 * ARRAY_ROW + 1 needs three rows; after loading, row 1 exists but is empty.
    l.SetVar(100001, 2 * ARRAY_ROW + 1, realWithText);
    l.SetVar(100002, 0, RValue(7.0));
    CStream s;
    l.SaveToStream(s);
    s.Seek(0);
    // The layout starts with the version 440, then the count, then the first variable's id in
    // creation order (100003, although 100001 is lower).
    EXPECT_EQ(s.ReadInteger(), 440);
    EXPECT_EQ(s.ReadInteger(), 3);
    EXPECT_EQ(s.ReadInteger(), 100003);  // creation order
    s.Seek(0);
    CVariableList back;
    back.LoadFromStream(s);
    ASSERT_EQ(back.v_numb(), 3);
    EXPECT_EQ(back.v_vars[1].value.size(), 3u);
    EXPECT_TRUE(back.v_vars[1].value[1].empty());
    RValue v;
    ASSERT_TRUE(back.GetVar(100001, 2 * ARRAY_ROW + 1, v));
    EXPECT_EQ(v.val, 2.5);
    EXPECT_EQ(v.Text(), "kept");
    ASSERT_TRUE(back.GetVar(100003, 0, v));
    EXPECT_EQ(v.Text(), "h\xC3\xA9");

    CStream wrong;
    // A stream with any version other than 440 loads as an empty list.
    wrong.WriteInteger(441);
    wrong.Seek(0);
    back.LoadFromStream(wrong);
    EXPECT_EQ(back.v_numb(), 0);
}

TEST(VariableList, HostileCountsDoNotAllocate) {
    CStream s;
    s.WriteInteger(440);
    // The count promises far more entries than the stream holds, so the load must end in
    // EStreamRead.
    s.WriteInteger(0x7FFFFFFF);
    s.Seek(0);
    CVariableList l;
    EXPECT_THROW(l.LoadFromStream(s), EStreamRead);
}

TEST(Globals, StoredLayoutRoundTrip) {
    scripttest::Reset();
    DeclareGlobal(110000);
    GlobalSet(110000, 3, RValue(4.0));
    CStream s;
    SaveGlobals(s);
    // InitGlobals empties the store between the save and the load, so everything checked
    // afterwards comes from the stream.
    InitGlobals();
    s.Seek(0);
    LoadGlobals(s);
    EXPECT_TRUE(IsDeclaredGlobal(110000));
    EXPECT_EQ(GlobalFlagCount(), 11000);
    RValue v;
    ASSERT_TRUE(GlobalGet(110000, 3, v));
    EXPECT_EQ(v.val, 4.0);
}
}  // namespace
