// Tests of the function library that case files cannot express: the registration
// order against the system's function list, the printed table, text positions
// against a UTF-16 reference, every function fed hostile arguments, and files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "Script_TestSupport.h"
#include "core/Function_Random.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_Registry.h"
#include "platform/Platform_Process.h"

namespace {
RValue Call(const std::string& name, std::vector<RValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(FindFunction(name, id)) << name;
    RValue result;
    if (id < 0 || id >= FunctionCount()) return result;
    CInstance* self = Instances::Count() ? Instances::At(0) : Instances::Create(0, 0, 0);
    args.resize(MAX_ARGUMENTS);
    FunctionRow(id).f_routine(result, self, self, static_cast<int>(args.size()), args.data());
    return result;
}

RValue S(const std::string& s) {
    return RValue(s);
}
RValue R(double v) {
    return RValue(v);
}

struct RListedFunction {
    std::string name;
    int argcount;
    int row;
};

std::map<std::string, RListedFunction> ListedFunctions() {
    std::map<std::string, RListedFunction> out;
    std::ifstream in(ZANDOR_SOURCE_DIR "/tests/bind/data/functions.tsv");
    std::string line;
    std::getline(in, line);  // header
    for (int row = 0; std::getline(in, line); ++row) {
        std::istringstream ss(line);
        RListedFunction f;
        ss >> f.name >> f.argcount;
        f.row = row;
        out.emplace(f.name, f);
    }
    return out;
}

// Ids follow the system's order as far as the units exist: every registered
// library function is listed, with the listed argument count, and rows never go
// backwards.
TEST(FunctionRegistration, FollowsTheSystemsOrder) {
    scripttest::Reset();
    auto listed = ListedFunctions();
    ASSERT_GT(listed.size(), 1000u);
    // The test built-ins of the script support and the world fixture's log.
    const std::set<std::string> testOnly = {"out", "create", "destroy", "error", "two", "log"};
    int lastRow = -1, checked = 0;
    for (int32_t id = 0; id < FunctionCount(); ++id) {
        const RFunction& f = FunctionRow(id);
        if (testOnly.count(f.f_name)) continue;
        auto it = listed.find(f.f_name);
        ASSERT_NE(it, listed.end()) << f.f_name << " is not a built-in of the system";
        EXPECT_EQ(f.f_argnumb, it->second.argcount) << f.f_name;
        EXPECT_GT(it->second.row, lastRow) << f.f_name << " registered out of order";
        lastRow = it->second.row;
        ++checked;
    }
    EXPECT_GT(checked, 140);
    // The whole maths and strings block exists, so it is complete: 71 ids in a row.
    int32_t first, last;
    ASSERT_TRUE(FindFunction("is_real", first));
    ASSERT_TRUE(FindFunction("dot_product_3d", last));
    EXPECT_EQ(last - first, 70);
}

// Built-in variable ids follow the system's table: each registered row is
// listed, once, with its read-only flag and in the listed order; and every listed
// row is there.
TEST(VariableRegistration, FollowsTheSystemsTable) {
    scripttest::Reset();
    struct RListedVariable {
        int row;
        bool readonly;
    };
    std::map<std::string, RListedVariable> listed;
    std::ifstream in(ZANDOR_SOURCE_DIR "/tests/bind/data/variables.tsv");
    std::string line;
    std::getline(in, line);  // header
    for (int row = 0; std::getline(in, line); ++row) {
        std::istringstream ss(line);
        std::string name, scope, readonly;
        ss >> name >> scope >> readonly;
        listed[name] = {row, readonly == "yes"};
    }
    ASSERT_GT(listed.size(), 160u);
    int lastRow = -1;
    for (int32_t id = 0; id < BuiltinVariableCount(); ++id) {
        const std::string name = BuiltinVariableName(id);
        auto it = listed.find(name);
        ASSERT_NE(it, listed.end()) << name << " is not a built-in variable of the system";
        EXPECT_EQ(FindBuiltinVariable(name), id) << name << " registered twice";
        EXPECT_EQ(BuiltinVariableCanSet(id), !it->second.readonly) << name;
        EXPECT_GT(it->second.row, lastRow) << name << " registered out of order";
        lastRow = it->second.row;
    }
    for (const auto& [name, row] : listed) EXPECT_GE(FindBuiltinVariable(name), 0) << name << " is missing";
}

TEST(FunctionRegistration, ListFunctionsPrintsTheTable) {
    scripttest::Reset();
    FILE* p = popen(ZANDOR_RUN_PATH " --list-functions", "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    int status = pclose(p);
    EXPECT_EQ(status, 0);
    std::istringstream lines(text);
    std::string line;
    int32_t id = 0;
    for (; std::getline(lines, line); ++id) {
        ASSERT_LT(id, FunctionCount());
        EXPECT_EQ(line, FunctionRow(id).f_name + "\t" + std::to_string(FunctionRow(id).f_argnumb));
    }
    EXPECT_GT(id, 140);
}

// The system's rules on UTF-16 units, applied to a UTF-16 copy of the text.
std::u16string RefCopy(const std::u16string& s, int64_t index, int64_t count) {
    int64_t from = std::max<int64_t>(index, 1) - 1;
    if (count <= 0 || from >= static_cast<int64_t>(s.size())) return {};
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}
std::u16string RefDelete(std::u16string s, int64_t index, int64_t count) {
    if (index < 1 || index > static_cast<int64_t>(s.size()) || count <= 0) return s;
    return s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

TEST(StringFunctions, PositionsMatchTheUtf16Rules) {
    scripttest::Reset();
    for (std::string text : {"", "a", "hello", "h\xC3\xA9llo",
                             "a\xF0\x9F\x98\x80"
                             "b",
                             "\xF0\x9F\x98\x80\xF0\x9F\x98\x81", "\xE2\x82\xAC\xF0\x9F\x98\x80x\xC3\xA9"}) {
        std::u16string u = Utf8ToUtf16(text);
        int64_t n = static_cast<int64_t>(u.size());
        for (int64_t i = -1; i <= n + 2; ++i) {
            for (int64_t c = -1; c <= n + 2; ++c) {
                EXPECT_EQ(Call("string_copy", {S(text), R(i), R(c)}).Text(), Utf16ToUtf8(RefCopy(u, i, c)))
                    << text << " " << i << " " << c;
                // Deleting from inside one pair to inside the next would join two halves
                // into a third character in UTF-16; we give two U+FFFD instead.
                auto isLow = [&](int64_t k) { return k >= 0 && k < n && u[k] >= 0xDC00 && u[k] <= 0xDFFF; };
                if (!(c > 0 && isLow(i - 1) && isLow(i - 1 + c))) {
                    EXPECT_EQ(Call("string_delete", {S(text), R(i), R(c)}).Text(),
                              Utf16ToUtf8(RefDelete(u, i, c)))
                        << text << " " << i << " " << c;
                }
            }
            std::u16string at = i >= 1 ? RefCopy(u, i, 1) : std::u16string();
            EXPECT_EQ(Call("string_char_at", {S(text), R(i)}).Text(), Utf16ToUtf8(at)) << text << " " << i;
        }
        for (int64_t i = 0; i < n; ++i) {
            std::u16string tail = u.substr(static_cast<size_t>(i), 1);
            if (tail[0] >= 0xD800 && tail[0] <= 0xDFFF) continue;  // half a pair is not a findable text
            EXPECT_EQ(Call("string_pos", {S(Utf16ToUtf8(tail)), S(text)}).val,
                      static_cast<double>(u.find(tail) + 1))
                << text << " " << i;
        }
    }
}

TEST(RandomGenerator, DrawsFollowTheRecurrence) {
    RandomSetSeed(0);
    EXPECT_EQ(RandomReal(), 1.0 / 4294967296.0);  // s = 1
    uint32_t s = 1;
    for (int i = 0; i < 100; ++i) {
        s = s * 134775813u + 1u;
        EXPECT_EQ(RandomBelow(1000), static_cast<int32_t>((uint64_t(s) * 1000) >> 32));
    }
    EXPECT_EQ(RandomGetSeed(), s);
}

// Every function, fed every kind of hostile argument at its argument count (and a
// spread of counts where any number is taken), finishes without a crash, a hang or
// undefined behaviour (the test build runs under the sanitizers).
TEST(LibraryFunctions, HostileArgumentsNeverCrash) {
    scripttest::Reset();
    // The registry and highscore functions write: into a store of this test's own.
    std::string store = (std::filesystem::temp_directory_path() / "zandor_hostile_XXXXXX").string();
    ASSERT_NE(mkdtemp(store.data()), nullptr);
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> keptConfig =
        oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
    setenv("XDG_CONFIG_HOME", store.c_str(), 1);
    RegistryReset();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<RValue> hostile = {
        R(std::nan("")),
        R(inf),
        R(-inf),
        R(1e300),
        R(-1e300),
        R(-1),
        R(0),
        R(2147483648.0),
        R(-2147483649.0),
        R(31999.5),
        S(""),
        S("abc"),
        S("\xF0\x9F\x98\x80"),
        S("\xFF\xC3"),
        S("1e999"),
        S("return argument0"),
    };
    // set_program_priority would lower this test program's own scheduling priority for good.
    const std::set<std::string> skip = {
        "sleep", "action_sleep", "set_program_priority", "out", "create", "destroy", "error", "two"};
    CInstance* self = Instances::Create(0, 0, 0);
    RValue args[MAX_ARGUMENTS];
    for (int32_t id = 0; id < FunctionCount(); ++id) {
        const RFunction& f = FunctionRow(id);
        if (skip.count(f.f_name)) continue;
        std::vector<int> counts =
            f.f_argnumb == ARGS_ANY ? std::vector<int>{0, 1, 3, 16} : std::vector<int>{f.f_argnumb};
        for (int argc : counts) {
            for (size_t k = 0; k < hostile.size(); ++k) {
                for (int i = 0; i < MAX_ARGUMENTS; ++i) args[i] = hostile[(k + i) % hostile.size()];
                RValue result;
                f.f_routine(result, self, self, argc, args);
                for (int i = 0; i < MAX_ARGUMENTS; ++i) args[i] = hostile[k];
                f.f_routine(result, self, self, argc, args);
            }
        }
    }
    if (keptConfig)
        setenv("XDG_CONFIG_HOME", keptConfig->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    RegistryReset();
    std::filesystem::remove_all(store);
}

// The platform queries answer what the built-in variables say; the alpha-blend
// switch takes reals only; the other platforms' functions do nothing; the title
// takes strings only; there is no window handle without a window.
TEST(PlatformFunctions, AnswerAndSwitchAsTheirRowsSay) {
    scripttest::Reset();
    EXPECT_EQ(Call("Pimbo_GetPlatform", {}).val, 0);
    EXPECT_EQ(Call("Pimbo_GetDevice", {}).val, 0);
    EXPECT_EQ(Call("Pimbo_GetDomain", {}).Text(), "unknown");
    struct RBlendCase {
        RValue arg;
        bool on;
    };
    for (const RBlendCase& c :
         {RBlendCase{R(0.4), false}, RBlendCase{S("1"), false}, RBlendCase{R(0.6), true},
          RBlendCase{S(""), true}, RBlendCase{R(0.5), false}}) {
        RValue r = Call("Pimbo_EnableAlphaBlend", {c.arg});
        EXPECT_EQ(GR_Settings().alpha_blend, c.on) << ValueToText(c.arg);
        EXPECT_TRUE(!r.IsString() && r.val == 0);
    }
    GR_Set_Alpha_Blend(true);
    for (const char* name :
         {"Pimbo_OpenURL", "Pimbo_OpenURL_ext", "Pimbo_OpenURL_full", "Pimbo_GetTimer", "Pimbo_AddVirtualKey",
          "Pimbo_DeleteVirtualKey", "Pimbo_ShowVirtualKey", "Pimbo_HideVirtualKey"}) {
        RValue r = Call(name, {S("http://example.invalid"), R(1), R(2), R(3), R(4)});
        EXPECT_TRUE(!r.IsString() && r.val == 0) << name;
    }
    Call("set_application_title", {S("Quest")});
    Call("set_application_title", {R(5)});
    EXPECT_EQ(Application_Title(), "Quest");
    EXPECT_EQ(Call("window_handle", {}).val, 0);
}

// Priorities are the main thread's nice value; a thread of its own shows the
// levels without touching the test program's scheduling.
TEST(PlatformFunctions, ProgramPriorityLevelsAreNiceValues) {
    std::vector<int> nice;
    std::thread([&] {
        for (int level : {0, -1, -2, -3}) {
            Platform_SetPriority(level);
            nice.push_back(getpriority(PRIO_PROCESS, 0));
        }
    }).join();
    // Raising it again needs privileges this program may not have, so 0 is
    // only seen first.
    EXPECT_EQ(nice, (std::vector<int>{0, 5, 10, 19}));
}

class ExecuteFile : public testing::Test {
  protected:
    void SetUp() override {
        scripttest::Reset();
        m_path =
            (std::filesystem::temp_directory_path() / ("zandor_exec_" + std::to_string(getpid()) + ".txt"))
                .string();
    }
    void TearDown() override { std::filesystem::remove(m_path); }
    void Write(const std::string& text) { std::ofstream(m_path, std::ios::binary) << text; }
    std::string m_path;
};

TEST_F(ExecuteFile, RunsTheLinesWithArguments) {
    Write("a = argument0 * 10\r\nb = argument1\nreturn a + b");
    EXPECT_EQ(Call("execute_file", {S(m_path), R(4), R(2)}).val, 42);
    EXPECT_TRUE(scripttest::Output().empty());
}

TEST_F(ExecuteFile, ErrorsNameTheLine) {
    Write("x = 1\ny = = 2\n");
    Call("execute_file", {S(m_path)});
    ASSERT_EQ(scripttest::Output().size(), 1u);
    const std::string& report = scripttest::Output()[0];
    EXPECT_EQ(report.rfind("report: COMPILATION ERROR in file to be executed|Error in code at line 2:", 0),
              0u)
        << report;
}

TEST_F(ExecuteFile, AFolderIsNotAFile) {
    Call("execute_file", {S(std::filesystem::temp_directory_path().string())});
    EXPECT_EQ(scripttest::Output(), std::vector<std::string>{"report: Trying to execute non-existing file."});
}
}  // namespace
