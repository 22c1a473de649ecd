// Runs every case of tests/bind/cases/*.txt.
//
// A file holds cases, each starting with "=== name". Inside a case:
//   @instance OBJ X Y     create an instance (the first one is self)
//   @parent CHILD PARENT  object parent for `with`/targets over object indices
//   @other N              the N-th instance (0-based) is other (default: self)
//   @setting NAME         uninitialized_zero | no_argument_check
//   @script NAME          the following lines (to the next @) are a script
//   @main / @expr         the following lines are the code (program / expression)
// Expectations, in order, anywhere in the case:
//   // expect: LINE                  one line of out(...) or "report: MESSAGE"
//   // expect result: VALUE          the result slot (strings quoted)
//   // expect compile error: SUMMARY a script or the main code fails to compile
//   // expect error: SUMMARY         execution fails with this recorded error
// SUMMARY is "line L position C: message" (see ErrorSummary).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Script_TestSupport.h"
#include "script/Script_Main.h"

namespace {
struct RCase {
    std::string file, name;
    std::vector<std::string> lines;
};

std::vector<RCase> LoadCases() {
    std::vector<RCase> cases;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(ZANDOR_SOURCE_DIR "/tests/bind/cases"))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("=== ", 0) == 0) {
                cases.push_back({f.stem().string(), line.substr(4), {}});
            } else if (!cases.empty()) {
                cases.back().lines.push_back(line);
            }
        }
    }
    return cases;
}

std::string After(const std::string& line, const std::string& key) {
    size_t p = line.find(key);
    return p == std::string::npos ? std::string() : line.substr(p + key.size());
}

class ScriptCase : public testing::TestWithParam<RCase> {};

TEST_P(ScriptCase, Runs) {
    const RCase& c = GetParam();
    scripttest::Reset();
    std::vector<std::string> expectOut;
    std::string expectResult, expectCompile, expectError;
    bool hasResult = false, isExpr = false;
    std::string mainText, *section = nullptr;
    std::vector<std::pair<std::string, std::string>> scripts;
    std::vector<CInstance*> instances;
    int otherIndex = -1;
    for (const std::string& line : c.lines) {
        std::istringstream ss(line);
        std::string word;
        ss >> word;
        if (word == "@instance") {
            int obj;
            double x, y;
            ss >> obj >> x >> y;
            instances.push_back(Instances::Create(obj, x, y));
        } else if (word == "@parent") {
            int child, parent;
            ss >> child >> parent;
            scripttest::Parents()[child] = parent;
        } else if (word == "@other") {
            ss >> otherIndex;
        } else if (word == "@setting") {
            ss >> word;
            if (word == "uninitialized_zero") ScriptSettings().uninitializedZero = true;
            if (word == "no_argument_check") ScriptSettings().argumentCheck = false;
        } else if (word == "@script") {
            ss >> word;
            scripts.emplace_back(word, "");
            section = &scripts.back().second;
        } else if (word == "@main" || word == "@expr") {
            isExpr = word == "@expr";
            section = &mainText;
        } else {
            if (section) *section += (section->empty() ? "" : "\n") + line;
            if (line.find("// expect: ") != std::string::npos)
                expectOut.push_back(After(line, "// expect: "));
            if (line.find("// expect result: ") != std::string::npos) {
                expectResult = After(line, "// expect result: ");
                hasResult = true;
            }
            if (line.find("// expect compile error: ") != std::string::npos)
                expectCompile = After(line, "// expect compile error: ");
            if (line.find("// expect error: ") != std::string::npos)
                expectError = After(line, "// expect error: ");
        }
    }
    while (!mainText.empty() && mainText.back() == '\n') mainText.pop_back();
    Instances::RemoveMarked();  // rebuilds the per-object lists with the parents now known
    // Scripts are added first so that the code can call them by name.
    for (const auto& [name, text] : scripts) AddScript(name, text);
    for (int i = 0; i < ScriptCount(); ++i) {
        if (!CompileScript(*GetScript(i))) {
            EXPECT_EQ(scripttest::ErrorSummary(CodeErrorText()), expectCompile) << "script " << ScriptName(i);
            return;
        }
    }
    if (instances.empty()) instances.push_back(Instances::Create(0, 0, 0));
    CInstance* self = instances[0];
    CInstance* other = otherIndex >= 0 ? instances.at(otherIndex) : self;

    CCode code(mainText, isExpr);
    if (!code.Compile()) {
        EXPECT_EQ(scripttest::ErrorSummary(CodeErrorText()), expectCompile) << CodeErrorText();
        return;
    }
    ASSERT_EQ(expectCompile, "") << "compiled, but a compile error was expected";
    RValue result;
    bool ok = ExecuteCode(self, other, &code, result);
    EXPECT_EQ(scripttest::Output(), expectOut);
    if (!ok) {
        EXPECT_EQ(scripttest::ErrorSummary(CodeErrorText()), expectError) << CodeErrorText();
    } else {
        EXPECT_EQ(expectError, "") << "ran, but an error was expected";
    }
    if (hasResult) {
        EXPECT_EQ(scripttest::Show(result), expectResult);
    }
}

// The file and the first words of the case's title, cut at a word end so the
// name stays short; the index keeps names unique.
std::string CaseName(const testing::TestParamInfo<RCase>& info) {
    constexpr size_t kTitle = 36;
    std::string title = info.param.name;
    if (title.size() > kTitle) {
        size_t cut = title.rfind(' ', kTitle);
        title.resize(cut == std::string::npos || cut == 0 ? kTitle : cut);
    }
    std::string n = info.param.file + "_" + title;
    for (char& ch : n) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return n + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase, testing::ValuesIn(LoadCases()), CaseName);
}  // namespace
