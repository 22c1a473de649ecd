// External library calls from game code (external_define ... external_free)
// and extension packages (constants, library and script functions, their
// initialization and finalization), over a small library compiled here from
// tests/games/extension_package/zt_ext.c.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Script_TestSupport.h"
#include "core/Function_Secure.h"
#include "core/Support_Trace.h"
#include "data/Extension_Class.h"
#include "script/Extension_Main.h"
#include "script/Support_DLL.h"

namespace fs = std::filesystem;

namespace {
// root/game/zt.so (the game's folder), root/temp/pkg/zt.so (a package's folder
// below the temporary folder), root/log.txt (the library's notes).
class ExternalCallTest : public testing::Test {
  protected:
    // Builds the library once for the whole suite: in the game folder for game code, and copied
    // below the temporary folder for packages.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/zt_external_XXXXXX";
        // If no temporary folder can be made, s_root stays empty and s_built stays false, so each
        // SetUp fails its assertion instead of skipping.
        if (!mkdtemp(pattern)) return;
        s_root = pattern;
        // Without a compiler every test is skipped with this text rather than failed.
        if (std::system("command -v cc >/dev/null 2>&1") != 0) {
            s_skip = "no C compiler (cc) to build the test library";
            return;
        }
        fs::create_directories(s_root / "game");
        fs::create_directories(s_root / "temp" / "pkg");
        // ZANDOR_SOURCE_DIR is a string literal, so it joins the neighbouring literals at compile
        // time.
        const std::string command = "cc -shared -fPIC -O1 -o '" + (s_root / "game" / "zt.so").string() +
                                    "' '" + ZANDOR_SOURCE_DIR "/tests/games/extension_package/zt_ext.c'";
        s_built = std::system(command.c_str()) == 0;
        std::error_code ec;
        // A failed copy is ignored here; it only shows up later, when a package test cannot find
        // its library.
        if (s_built) fs::copy_file(s_root / "game" / "zt.so", s_root / "temp" / "pkg" / "zt.so", ec);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!s_root.empty()) fs::remove_all(s_root, ec);
    }
    // Every test starts with no defined externals, no packages, and the folders pointing into this
    // suite's root.
    void SetUp() override {
        // GTEST_SKIP inside SetUp also stops the test body from running.
        if (!s_skip.empty()) GTEST_SKIP() << s_skip;
        ASSERT_TRUE(s_built) << "the test library did not build";
        scripttest::Reset();
        FreeAllExternals();
        ClearPackages();
        SetExternalGameFolder((s_root / "game").string());
        SetTempFolder((s_root / "temp").string());
        // The library writes its notes to the file named by ZT_EXT_LOG, and removing the file
        // first makes Notes show only this test's notes.
        setenv("ZT_EXT_LOG", Log().c_str(), 1);
        fs::remove(Log());
    }
    // Undoes the process-wide settings, so that secure mode or a loaded library cannot leak into
    // the next test.
    void TearDown() override {
        FreeAllExternals();
        ClearPackages();
        SetFileSecureMode(false);
        SetTempFolder("");
        SetExternalGameFolder("");
        unsetenv("ZT_EXT_LOG");
    }

    static std::string Log() { return (s_root / "log.txt").string(); }
    // If the library never wrote, the file is missing and the stream yields the empty text.
    static std::string Notes() {
        std::ifstream in(Log());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Compiles and runs `text` as a program for a fresh instance.
    static RValue Run(const std::string& text) {
        CCode code(text, false);
        RValue result;
        EXPECT_TRUE(code.Compile()) << text << ": " << CodeErrorText();
        // Each run gets a fresh instance, so state is carried between runs only through globals.
        CInstance* self = Instances::Create(0, 0, 0);
        ExecuteCodeReport(self, self, &code, result);
        return result;
    }
    // The reported errors, one per line.
    static std::string Reports() {
        std::string text;
        // Keeps only the lines that start with "report: " and strips those 8 characters.
        for (const std::string& line : scripttest::Output())
            if (line.rfind("report: ", 0) == 0) text += line.substr(8) + "\n";
        return text;
    }

    // Inline statics are shared by all tests of the suite and set once in SetUpTestSuite.
    static inline fs::path s_root;
    static inline std::string s_skip;
    static inline bool s_built = false;
};

//---- Game code ------------------------------------------------------------------
TEST_F(ExternalCallTest, GameCodeDefinesAndCallsLibraryFunctions) {
    // The ".dll" name, a bare "zt" and "ZT.dll" all resolve to zt.so in the game folder,
    // regardless of letter case.
    Run(R"(
        var a, m, g, n, w5, w8, w;
        a = external_define("zt.dll", "zt_add", dll_cdecl, ty_real, 2, ty_real, ty_real);
        out(external_call(a, 40, 2), external_call2(a, "text is no number", 2));
        m = external_define4("zt", "zt_mix", ty_real, ty_string, ty_real, ty_string, ty_real);
        out(external_call4(m, 7, "abc", 5, "xy"), external_call4(m, 1, 9, 0, "z"));
        g = external_define1("zt.dll", "zt_greet", ty_string, ty_string);
        n = external_define0("ZT.dll", "zt_null", ty_string);
        out(external_call1(g, "b" + chr(233) + "b"), external_call0(n));
        w5 = external_define5("zt.dll", "zt_weigh5", ty_real);
        w8 = external_define8("zt.dll", "zt_weigh8", ty_real);
        w = external_define("zt.dll", "zt_weigh5", 1, ty_real, 5, 0, 0, 0, 0, 0);
        out(external_call5(w5, 1, 2, 3, 4, 5), external_call8(w8, 1, 2, 3, 4, 5, 6, 7, 8), external_call(w, 1, 1, 1, 1, 1));
        out(a, m, g, n);
    )");
    EXPECT_EQ(Reports(), "");
    // The expected numbers fit the library's arithmetic: zt_mix(7,"abc",5,"xy") gives 7·1000 +
    // 3·100 + 5·10 + 2 = 7352, the weighings give 1·1+…+5·5 = 55 and 1·1+…+8·8 = 204, all ones
    // give 1+2+3+4+5 = 15, and ids count up from 0.
    const std::vector<std::string> expected = {
        "42 2",
        "7352 1001",  // a real given for a string passes the empty text
        "\"hello b\xC3\xA9"
        "b\" \"\"",  // a null string result is the empty text
        "55 204 15",
        "0 1 2 3",
    };
    EXPECT_EQ(scripttest::Output(), expected);
}

// Definition failures are reported and give -1. Call failures are not reported but record a code
// error text and give 0. Secure mode reports and gives 0.
TEST_F(ExternalCallTest, EveryFailureGivesItsText) {
    struct Case {
        const char* code;
        const char* report;    // reported run-time error, or ""
        const char* recorded;  // the recorded code error text of an unreported failure, or ""
        double result;
        // Defaults to false, so the table's rows without a fifth field run outside secure mode.
        bool secure = false;
    } cases[] = {
        {"return external_define(\"zt.dll\", \"zt_add\", 0, 0)",
         "Wrong number of arguments to external_define()", "", -1},
        {"return external_define(\"zt.dll\", \"zt_add\", 0, 0, 3, 0, 0)",
         "Wrong number of arguments to external_define()", "", -1},
        {"return external_define(\"zt.dll\", \"zt_weigh5\", 0, 0, 5, 0, 0, 1, 0, 0)",
         "DLL functions with more than 4 arguments cannot have string arguments", "", -1},
        {"return external_define0(\"zt_absent.dll\", \"zt_null\", 1)", "Error defining an external function.",
         "", -1},
        {"return external_define0(\"zt.dll\", \"zt_absent\", 1)", "Error defining an external function.", "",
         -1},
        {"return external_define0(\"..\\game\\zt.dll\", \"zt_null\", 1)",
         "Error defining an external function.", "", -1},
        {"return external_call(99)", "", "Unable to find DLL function with id=99", 0},
        {"return external_call1(external_define2(\"zt.dll\", \"zt_add\", 0, 0, 0), 1)", "",
         "Calling DLL function with wrong number of arguments.", 0},
        {"var i; i = external_define2(\"zt.dll\", \"zt_add\", 0, 0, 0); external_free(\"ZT.DLL\");"
         "return external_call2(i, 1, 2)",
         "", "Calling DLL function - unable to load DLL", 0},
        {"return external_define0(\"zt.dll\", \"zt_null\", 1)", "In secure mode you cannot use DLLs", "", 0,
         true},
        {"return external_call(0)", "In secure mode you cannot use DLLs", "", 0, true},
        {"external_free(\"zt.dll\")", "In secure mode you cannot use DLLs", "", 0, true},
    };
    // The setup is repeated per case because the fixture's SetUp runs only once for the whole
    // loop.
    for (const Case& c : cases) {
        scripttest::Reset();
        // Freeing makes ids start again at 0, so id 99 never exists and the secure rows find
        // nothing already defined.
        FreeAllExternals();
        SetFileSecureMode(c.secure);
        // Clearing first ensures that the recorded text checked below comes from this case only.
        ReplaceCodeErrorText("");
        const RValue result = Run(c.code);
        // Secure mode is switched off before reading the results, so it cannot leak into the next
        // case.
        SetFileSecureMode(false);
        const std::string reports = Reports();
        if (*c.report) {
            EXPECT_NE(reports.find(c.report), std::string::npos) << c.code << "\n" << reports;
        } else {
            EXPECT_EQ(reports, "") << c.code;
        }
        if (*c.recorded) {
            EXPECT_EQ(CodeErrorText(), c.recorded) << c.code;
        }
        EXPECT_EQ(result.val, c.result) << c.code;
    }
}

// Two definitions of one library, whose names differ only in case, share a single load; one free
// unloads it for both.
TEST_F(ExternalCallTest, DefinitionsOfOneLibraryShareItUntilItIsFreed) {
    const std::string path = (s_root / "game" / "zt.so").string();
    auto loaded = [&] {
        // RTLD_NOLOAD returns a handle only when the library is already loaded and never loads it;
        // dlclose drops the reference that this call added.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    };
    Run(R"(
        global.a = external_define2("zt.dll", "zt_add", 0, 0, 0);
        global.b = external_define2("Zt.Dll", "zt_add", 0, 0, 0);
        out(global.a, global.b, external_call2(global.a, 1, 2), external_call2(global.b, 3, 4));
    )");
    EXPECT_TRUE(loaded());
    // After the free, both old ids give 0 without a report.
    Run("external_free(\"zt.dll\"); out(external_call2(global.a, 1, 2), external_call2(global.b, 3, 4));");
    EXPECT_FALSE(loaded()) << "one free unloads the library of both definitions";
    // A new definition reloads the library and takes the next id, 2, while global.a stays unbound
    // and still gives 0.
    Run("global.c = external_define2(\"zt.dll\", \"zt_add\", 0, 0, 0); out(global.c, "
        "external_call2(global.c, 5, 6), external_call2(global.a, 1, 2));");
    const std::vector<std::string> expected = {"0 1 3 7", "0 0", "2 11 0"};
    EXPECT_EQ(scripttest::Output(), expected);
    EXPECT_EQ(Reports(), "");
}

// Calls the C-level table directly, with argument-type arrays instead of game code.
TEST_F(ExternalCallTest, TheTableTakesSixteenRealsAndRefusesWhatItCannotCall) {
    std::array<int32_t, 17> reals{};
    std::array<int32_t, 17> strings;
    strings.fill(TY_STRING);
    // The zero-filled type array with 16 entries is accepted and gives the first id.
    const int32_t id = DefineExternal("zt.dll", "zt_weigh16", DLL_CDECL, TY_REAL, reals.data(), 16);
    ASSERT_GE(id, 0);
    std::vector<RValue> args;
    for (int i = 1; i <= 16; ++i) args.emplace_back(double(i));
    RValue result;
    CallExternal(id, 16, args.data(), result);
    EXPECT_EQ(result.val, 1496);  // the sum of squares: any swap changes it
    // A 17th argument, five string arguments, or a negative count are all refused with -1.
    EXPECT_EQ(DefineExternal("zt.dll", "zt_weigh16", DLL_CDECL, TY_REAL, reals.data(), 17), -1);
    EXPECT_EQ(DefineExternal("zt.dll", "zt_weigh5", DLL_CDECL, TY_REAL, strings.data(), 5), -1);
    EXPECT_EQ(DefineExternal("zt.dll", "zt_add", DLL_CDECL, TY_REAL, reals.data(), -1), -1);
    // Four strings are still allowed, and the failed definitions took no id, so this one is id + 1
    // and the count is 2.
    EXPECT_EQ(DefineExternal("zt.dll", "zt_mix", DLL_STDCALL, TY_REAL, strings.data(), 4), id + 1);
    EXPECT_EQ(ExternalCount(), 2);
}

//---- Extension packages ---------------------------------------------------------
CExtensionFunction Function(const char* name, const char* extname, int32_t id, int32_t argcount,
                            std::vector<int32_t> argtypes = {}, int32_t returntype = 2) {
    // Builds one function record; argtypes are copied into the fixed s_argtype array, and entries
    // not given keep their defaults.
    CExtensionFunction f;
    f.s_name = name;
    f.s_extname = extname;
    f.s_kind = 12;
    f.s_id = id;
    f.s_argcount = argcount;
    std::copy(argtypes.begin(), argtypes.end(), f.s_argtype.begin());
    f.s_returntype = returntype;
    return f;
}

// A library file, a script file and a file of another kind, in the folder "pkg".
std::vector<CExtensionPackage> Packages(const std::string& library = "zt.dll",
                                        const std::string& script = "return argument0 * 2;") {
    // One package with three files: a library whose init and final name its own functions, a
    // script file split into sections, and a file of another kind whose function stays unbound.
    std::vector<CExtensionPackage> packages(1);
    CExtensionPackage& p = packages[0];
    p.s_name = "Test package";
    p.s_folder = "pkg";
    CExtensionFile& lib = p.s_includes.emplace_back();
    lib.s_filename = library;
    lib.s_kind = 1;
    lib.s_init = "ext_init";
    lib.s_final = "ext_final";
    lib.s_functions = {
        Function("ext_add", "zt_add", 0, 2),          Function("ext_greet", "zt_greet", 1, 1, {1}, 1),
        Function("ext_weigh16", "zt_weigh16", 2, 16), Function("ext_init", "zt_init", 3, 0),
        Function("ext_final", "zt_final", 4, 0),      Function("ext_missing", "zt_absent", 5, 1),
    };
    lib.s_constants = {{"ZT_ANSWER", "6 * 7"}};
    CExtensionFile& scripts = p.s_includes.emplace_back();
    scripts.s_filename = "scripts.gml";
    scripts.s_kind = 2;
    scripts.s_functions = {
        Function("scr_double", "double", 6, 1),
        Function("scr_count", "count", 7, -1),
        Function("scr_bad", "bad", 8, 0),
    };
    // Text before the first "#define" belongs to no section and does not stop preparation; scr_bad
    // compiles and fails only when it runs.
    const std::string text = "text before any section\r\n#define double\r\n\r\n" + script +
                             "\r\n#define count\r\nreturn argument_count * 10 + argument1;\r\n"
                             "#define bad\r\nreturn zt_no_such_variable;";
    scripts.CreateScripts(std::vector<uint8_t>(text.begin(), text.end()));
    CExtensionFile& other = p.s_includes.emplace_back();
    other.s_filename = "readme.txt";
    other.s_kind = 4;
    other.s_functions = {Function("ext_other", "zt_add", 9, 2)};
    return packages;
}

// Package functions get ids above FUNCTION_EXTENSION_BASE, and constants are evaluated when the
// packages are prepared.
TEST_F(ExternalCallTest, PackageFunctionsAndConstantsAreCalledLikeBuiltIns) {
    auto packages = Packages();
    ASSERT_TRUE(PreparePackages(packages));
    EXPECT_TRUE(packages[0].s_includes[1].s_functions[0].s_script.empty())
        << "the source is freed once compiled";
    Run(R"(
        out(ext_add(2, 3.5), ext_greet("bob"), ext_weigh16(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
        out(scr_double(21), scr_count(5, 6), scr_count(), ZT_ANSWER);
        out(ext_missing(1), ext_other(1, 2));
    )");
    // scr_count(5, 6) gives 2·10 + 6 = 26, and with no arguments 0·10 + argument1 gives 0;
    // ZT_ANSWER gives 6 * 7 = 42.
    const std::vector<std::string> expected = {"5.50 \"hello bob\" 1496", "42 26 0 42", "0 0"};
    EXPECT_EQ(scripttest::Output(), expected);
    EXPECT_EQ(Reports(), "") << "unbound functions give real 0 without a report";

    struct Case {
        const char* name;
        int32_t id, argcount;
    } cases[] = {{"ext_add", 0, 2}, {"scr_count", 7, ARGS_ANY}, {"ext_other", 9, 2}};
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(FindFunction(c.name, id)) << c.name;
        EXPECT_EQ(id, FUNCTION_EXTENSION_BASE + c.id) << c.name;
        EXPECT_EQ(FunctionArgCount(id), c.argcount) << c.name;
        EXPECT_EQ(ExtensionFunctionName(c.id), c.name);
    }
    // The largest id is 9, so 10 is out of range, as is -1 below.
    EXPECT_EQ(ExtensionArgCount(10), ARGS_UNKNOWN);
    RValue result;
    EXPECT_FALSE(CallExtensionFunction(10, nullptr, nullptr, result, nullptr, 0)) << "beyond the largest id";
    EXPECT_FALSE(CallExtensionFunction(-1, nullptr, nullptr, result, nullptr, 0));
}

// InitPackages runs again after FinalPackages, and each init and final call leaves one line in the
// notes.
TEST_F(ExternalCallTest, InitializationAndFinalizationRunTheirFunctions) {
    auto packages = Packages();
    ASSERT_TRUE(PreparePackages(packages));
    EXPECT_TRUE(InitPackages());
    EXPECT_TRUE(FinalPackages());
    EXPECT_TRUE(InitPackages());
    EXPECT_EQ(Notes(), "init\nfinal\ninit\n");
    EXPECT_EQ(Reports(), "");
}

// Each case changes one thing in a fresh package and states whether preparation and start succeed,
// and what report, if any, they give.
TEST_F(ExternalCallTest, PackageFailuresGiveTheirTexts) {
    struct Case {
        const char* what;
        void (*change)(std::vector<CExtensionPackage>&);
        bool secure;
        bool prepared, started;
        const char* report;
    } cases[] = {
        {"init of another file's function", [](auto& p) { p[0].s_includes[0].s_init = "scr_double"; }, false,
         true, false, "Could not locate initialization function scr_double"},
        {"a missing final", [](auto& p) { p[0].s_includes[1].s_final = "nothing"; }, false, true, true,
         "Could not locate finalization function nothing"},
        {"secure mode with an init", [](auto&) {}, true, true, false,
         "In secure mode you cannot use extension packages."},
        {"secure mode without init or final",
         [](auto& p) {
             p[0].s_includes[0].s_init.clear();
             p[0].s_includes[0].s_final.clear();
         },
         true, true, true, ""},
        {"an init whose script fails", [](auto& p) { p[0].s_includes[1].s_init = "scr_bad"; }, false, true,
         false, "In extension function scr_bad:"},
        {"a constant that is no expression",
         [](auto& p) { p[0].s_includes[0].s_constants[0].s_value = "6 *"; }, false, false, false, ""},
    };
    for (const Case& c : cases) {
        scripttest::Reset();
        auto packages = Packages();
        // The change is applied before secure mode is set, so preparation sees both together.
        c.change(packages);
        SetFileSecureMode(c.secure);
        EXPECT_EQ(PreparePackages(packages), c.prepared) << c.what;
        if (c.prepared) {
            EXPECT_EQ(InitPackages(), c.started) << c.what;
            // FinalPackages is called only after a successful start.
            if (c.started) FinalPackages();
        }
        SetFileSecureMode(false);
        const std::string reports = Reports();
        if (*c.report) {
            EXPECT_NE(reports.find(c.report), std::string::npos) << c.what << "\n" << reports;
        } else {
            EXPECT_EQ(reports, "") << c.what;
        }
        // Cleaned up here, because TearDown runs only after the last case.
        FreeAllExternals();
        ClearPackages();
    }
}

// Errors are prefixed with the package or function name followed by "|".
TEST_F(ExternalCallTest, ScriptFunctionErrorsNameTheFunctionAndThePackage) {
    auto packages = Packages("zt.dll", "return (;");
    // A script section that does not compile makes the whole preparation fail.
    EXPECT_FALSE(PreparePackages(packages));
    EXPECT_NE(Reports().find("COMPILATION ERROR in extension package Test package|"), std::string::npos)
        << Reports();

    scripttest::Reset();
    packages = Packages();
    ASSERT_TRUE(PreparePackages(packages));
    Run("scr_bad()");
    EXPECT_NE(Reports().find("In extension function scr_bad:|"), std::string::npos) << Reports();

    scripttest::Reset();
    // Secure mode set after preparation still blocks a call to a library function; TearDown
    // switches it off again.
    SetFileSecureMode(true);
    Run("ext_add(1, 2)");
    EXPECT_NE(Reports().find("In secure mode you cannot use extension packages."), std::string::npos)
        << Reports();
}

// A library that cannot be loaded leaves its functions unbound, while the package's scripts still
// run.
TEST_F(ExternalCallTest, AMissingPackageLibraryLeavesItsFunctionsCallable) {
    auto packages = Packages("zt_absent.dll");
    ASSERT_TRUE(PreparePackages(packages));
    EXPECT_TRUE(InitPackages()) << "an unbound init gives real 0, not a failure";
    Run("out(ext_add(1, 2), ext_greet(\"x\"), scr_double(4))");
    // ext_add and ext_greet give 0, and scr_double(4) gives 8.
    const std::vector<std::string> expected = {"0 0 8"};
    EXPECT_EQ(scripttest::Output(), expected);
    EXPECT_EQ(Reports(), "");
    // The notes stay empty because the library's init never ran.
    EXPECT_EQ(Notes(), "");
}
}  // namespace
