// Shared libraries named the way games name them, and calls of their
// functions: where a name is looked up, what is refused, the system's own
// libraries, a small library compiled here, unloading, and failures.
#include "platform/Platform_Library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
using namespace platform;
using Paths = std::vector<std::string>;

// R and S shorten the two value types used in the tables below.
constexpr EExternalType R = EExternalType::Real;
constexpr EExternalType S = EExternalType::String;

//---- Candidates -----------------------------------------------------------------
TEST(LibraryCandidatesTest, GameNamesBecomeFilesInTheGivenFoldersThenTheSystemPath) {
    // The flag adds bare names for the system loader's own search after the folder paths; with
    // false, only folder paths come out. The trailing slash of "/p/" is dropped, giving
    // "/p/ext.so".
    const RLibrarySearch both{{"/g", "/p/"}, true};
    const RLibrarySearch folders_only{{"/g", "/p/"}, false};
    const Paths bare = {"/g/ext.so", "/g/libext.so", "/p/ext.so", "/p/libext.so", "ext.so", "libext.so"};
    // Candidates come in this order: for each folder, the name with .dll turned into .so, then the
    // same with a lib prefix. That prefix is not doubled for a name already starting with lib, and
    // a name already ending in .so keeps it. The bare forms follow. Backslashes become slashes,
    // and . and .. are folded within the name.
    struct Case {
        const char* name;
        RLibrarySearch search;
        Paths paths;
        const char* why = "";
    } cases[] = {
        {"ext.dll", both, bare},
        {"ext", both, bare, "no extension means .dll"},
        {"Ext.DLL", folders_only, {"/g/Ext.so", "/g/libExt.so", "/p/Ext.so", "/p/libExt.so"}},
        {"libext.dll", both, {"/g/libext.so", "/p/libext.so", "libext.so"}},
        {"libm.so.6", both, {"/g/libm.so.6", "/p/libm.so.6", "libm.so.6"}},
        {"dlls\\ext.dll",
         both,
         {"/g/dlls/ext.so", "/g/dlls/libext.so", "/p/dlls/ext.so", "/p/dlls/libext.so"}},
        {"dlls\\..\\.\\ext.dll", both, bare},
        {"C:\\g\\dlls\\ext.dll", both, {"/g/dlls/ext.so", "/g/dlls/libext.so"}},
        {"/p\\ext.dll", both, {"/p/ext.so", "/p/libext.so"}},
        {"C:\\Windows\\ext.dll", both, bare, "elsewhere: only the file name counts"},
        {"\\\\server\\share\\ext.dll", both, bare},
        {"/g/../etc/ext.dll", both, bare},
        {"/gx/ext.dll", both, bare, "a folder is matched by components, not text"},
        {"ext.dll", {{}, false}, {}, "nowhere to look"},
    };
    // A drive or absolute path inside one of the folders keeps its subfolder and gives only that
    // folder's candidates, with no bare names. A path elsewhere, a UNC path, or one that leaves a
    // folder through .. is cut down to its file name.
    for (const Case& c : cases) {
        Paths paths;
        std::string error;
        EXPECT_TRUE(LibraryCandidates(c.name, c.search, paths, error)) << c.name << ": " << error;
        EXPECT_EQ(paths, c.paths) << c.name << " " << c.why;
    }
}

// Refused: an empty name, .. climbing above the folder, a trailing separator, "C:" or "a\\.." with
// no file, and an embedded NUL kept by the 8-byte length. "stale" checks that the list is emptied
// on failure.
TEST(LibraryCandidatesTest, NamesThatClimbOutOrNameNoFileAreRefused) {
    const RLibrarySearch search{{"/g"}, true};
    for (const std::string& name : Paths{"", "..\\ext.dll", "dlls\\..\\..\\ext.dll", "dlls\\", "C:", "a\\..",
                                         std::string("ext\0.dll", 8)}) {
        Paths paths = {"stale"};
        std::string error;
        EXPECT_FALSE(LibraryCandidates(name, search, paths, error)) << name;
        EXPECT_TRUE(paths.empty()) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

//---- The system's own libraries -------------------------------------------------
std::unique_ptr<CExternalFunction> Bind(const std::string& library_name, const RLibrarySearch& search,
                                        const std::string& symbol, std::vector<EExternalType> args,
                                        EExternalType result, std::string& error) {
    // Loads the library, then binds one cdecl symbol. Null comes back with the error of whichever
    // step failed. The local library pointer may go out of scope because the function keeps the
    // library loaded, as the unloading test shows.
    std::shared_ptr<CLibrary> library = CLibrary::Load(library_name, search, error);
    if (!library) return nullptr;
    return CExternalFunction::Create(library, symbol, ECallConvention::Cdecl, args, result, error);
}

TEST(ExternalFunctionTest, CallsFunctionsOfTheSystemLibraries) {
    // A UTF-8 value checks that getenv's text comes back byte for byte. unsetenv makes the second
    // name absent, so getenv returns null, which must read back as empty text.
    ASSERT_EQ(setenv("ZT_LIBRARY_TEST", "h\xC3\xA9llo", 1), 0);
    unsetenv("ZT_LIBRARY_UNSET");
    struct Case {
        const char* library;
        const char* symbol;
        std::vector<EExternalType> types;
        EExternalType result;
        std::vector<RExternalValue> args;
        RExternalValue expected;
    } cases[] = {
        {"libm.so.6", "cos", {R}, R, {RExternalValue::Real(0.5)}, RExternalValue::Real(std::cos(0.5))},
        {"libm.so.6",
         "pow",
         {R, R},
         R,
         {RExternalValue::Real(2), RExternalValue::Real(10)},
         RExternalValue::Real(1024)},
        {"libc.so.6", "atof", {S}, R, {RExternalValue::Text("2.5e3")}, RExternalValue::Real(2500)},
        {"libc.so.6",
         "getenv",
         {S},
         S,
         {RExternalValue::Text("ZT_LIBRARY_TEST")},
         RExternalValue::Text("h\xC3\xA9llo")},
        {"libc.so.6", "getenv", {S}, S, {RExternalValue::Text("ZT_LIBRARY_UNSET")}, RExternalValue::Text("")},
    };
    for (const Case& c : cases) {
        std::string error;
        // No folders and the system search on, so "libm.so.6" and "libc.so.6" are found by the
        // dynamic loader itself.
        auto function = Bind(c.library, {{}, true}, c.symbol, c.types, c.result, error);
        ASSERT_TRUE(function) << c.symbol << ": " << error;
        RExternalValue result;
        // Each function is called twice to show that a bound function can be reused and that each
        // call overwrites the whole result.
        for (int repeat = 0; repeat < 2; repeat++) {
            ASSERT_TRUE(function->Call(c.args, result)) << c.symbol;
            EXPECT_EQ(result.kind, c.expected.kind) << c.symbol;
            EXPECT_DOUBLE_EQ(result.real, c.expected.real) << c.symbol;
            EXPECT_EQ(result.text, c.expected.text) << c.symbol;
        }
    }
}

TEST(ExternalFunctionTest, MissingLibraryOrSymbolIsAFailureWithTheReason) {
    std::string error;
    // The error must name both the requested library and each candidate tried, marked "not found".
    // "/nonexistent/libzt_no_such_library.so" is one of those candidates.
    EXPECT_FALSE(CLibrary::Load("zt_no_such_library.dll", {{"/nonexistent"}, true}, error));
    EXPECT_NE(error.find("zt_no_such_library.dll"), std::string::npos) << error;
    EXPECT_NE(error.find("/nonexistent/libzt_no_such_library.so: not found"), std::string::npos) << error;

    error.clear();
    // A missing symbol fails when binding, not when calling, and the error names the symbol.
    EXPECT_FALSE(Bind("libm.so.6", {{}, true}, "zt_no_such_symbol", {R}, R, error));
    EXPECT_NE(error.find("zt_no_such_symbol"), std::string::npos) << error;
}

//---- A library of our own -------------------------------------------------------
constexpr const char* kSource = R"(
#include <stdio.h>
#include <string.h>
double zt_which(void) { return WHICH; }
double zt_weigh16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                  double a9, double a10, double a11, double a12, double a13, double a14, double a15,
                  double a16) {
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 + 11 * a11
           + 12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}
double zt_mix(double a, const char* s, double b, const char* t) {
    return a * 1000 + strlen(s) * 100 + b * 10 + strlen(t);
}
const char* zt_join4(const char* a, const char* b, const char* c, const char* d) {
    static char text[256];
    snprintf(text, sizeof text, "%s|%s|%s|%s", a, b, c, d);
    return text;
}
const char* zt_null(void) { return 0; }
)";

// root/game/libzt.so (1), root/game/sub/zt.so (3), root/pkg/zt.so (2),
// root/outside/zt.so (4), and root/game/bad.so, which is no library.
class OwnLibraryTest : public ::testing::Test {
  protected:
    // Runs once for the whole suite: it makes a temporary root and compiles four copies with WHICH
    // 1 to 4, so zt_which tells which file was loaded. If mkdtemp fails, s_built stays false and
    // every test fails in SetUp; with no cc, every test is skipped.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/zt_library_XXXXXX";
        if (!mkdtemp(pattern)) return;
        s_root = pattern;
        if (std::system("command -v cc >/dev/null 2>&1") != 0) {
            s_skip = "no C compiler (cc) to build the test library";
            return;
        }
        std::ofstream(s_root + "/zt.c") << kSource;
        // && stops at the first compile that fails, so the later libraries are not built and
        // s_built is false.
        s_built = Compile(1, "game/libzt.so") && Compile(2, "pkg/zt.so") && Compile(3, "game/sub/zt.so") &&
                  Compile(4, "outside/zt.so");
        // bad.so holds plain text. It is written after the compiles, which have already created
        // the game folder.
        std::ofstream(s_root + "/game/bad.so") << "not a library";
    }
    // Removes the whole tree. The error_code overload reports a failure in ec instead of throwing.
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!s_root.empty()) std::filesystem::remove_all(s_root, ec);
    }
    // Creates the target's folders first, because cc writes only the file. The paths are
    // single-quoted for the shell.
    static bool Compile(int which, const std::string& file) {
        const std::string path = s_root + "/" + file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::string command = "cc -shared -fPIC -O1 -DWHICH=" + std::to_string(which) + " -o '" + path +
                                    "' '" + s_root + "/zt.c'";
        return std::system(command.c_str()) == 0;
    }
    // Every test is skipped when no compiler exists, and fails when any of the four builds failed.
    void SetUp() override {
        if (!s_skip.empty()) GTEST_SKIP() << s_skip;
        ASSERT_TRUE(s_built) << "the test library did not build";
    }
    static std::string Game() { return s_root + "/game"; }
    static std::string Pkg() { return s_root + "/pkg"; }
    // The system search is off, so only the test folders count and no library elsewhere with the
    // same name can answer.
    static RLibrarySearch Search(std::vector<std::string> folders) { return {std::move(folders), false}; }
    // Records a failed call, but still returns whatever result the call left.
    static RExternalValue CallBound(CExternalFunction& function, std::vector<RExternalValue> args) {
        RExternalValue result;
        EXPECT_TRUE(function.Call(args, result)) << function.Symbol();
        return result;
    }

    static inline std::string s_root;
    static inline std::string s_skip;
    static inline bool s_built = false;
};

TEST_F(OwnLibraryTest, LookupFollowsTheFolderOrderAndStaysInsideTheFolders) {
    // The game path with backslashes, used to write a drive-letter path as a game would.
    std::string windows_game = Game();
    std::replace(windows_game.begin(), windows_game.end(), '/', '\\');
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> folders;
        double which;  // 0: refused
    } cases[] = {
        {"game folder first: its libzt.so", "zt.dll", {Game(), Pkg()}, 1},
        {"package folder first: its zt.so", "zt.dll", {Pkg(), Game()}, 2},
        {"a subfolder", "sub\\zt.dll", {Game()}, 3},
        {"a drive path inside the second folder", "C:" + windows_game + "\\sub\\zt.dll", {Pkg(), Game()}, 3},
        {"the working folder + name", Game() + "\\sub/zt.dll", {Game()}, 3},
        {"an absolute path outside: only the file name counts", s_root + "/outside/zt.dll", {Game()}, 1},
        {"climbing out with ..", "..\\outside\\zt.dll", {Game()}, 0},
        {"climbing out from a subfolder", "sub\\..\\..\\outside\\zt.dll", {Game()}, 0},
    };
    // The first candidate that exists wins: game/ has no zt.so, so its libzt.so (1) is loaded,
    // while pkg/zt.so (2) is found first when pkg comes first. Refused names must say "reaches
    // outside".
    for (const Case& c : cases) {
        std::string error;
        auto function = Bind(c.name, Search(c.folders), "zt_which", {}, R, error);
        if (c.which == 0) {
            EXPECT_FALSE(function) << c.what;
            EXPECT_NE(error.find("reaches outside"), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_TRUE(function) << c.what << ": " << error;
        EXPECT_EQ(CallBound(*function, {}).real, c.which) << c.what;
    }
}

// The functions are bound as Stdcall, and the calls into this plain C library still give the right
// results.
TEST_F(OwnLibraryTest, ArgumentsArriveInOrderWithTheirTypes) {
    std::string error;
    std::shared_ptr<CLibrary> library = CLibrary::Load("zt.dll", Search({Pkg()}), error);
    ASSERT_TRUE(library) << error;
    auto bind = [&](const char* symbol, std::vector<EExternalType> args, EExternalType result) {
        auto function =
            CExternalFunction::Create(library, symbol, ECallConvention::Stdcall, args, result, error);
        EXPECT_TRUE(function) << symbol << ": " << error;
        return function;
    };
    auto weigh16 = bind("zt_weigh16", std::vector<EExternalType>(16, R), R);
    auto mix = bind("zt_mix", {R, S, R, S}, R);
    auto join4 = bind("zt_join4", {S, S, S, S}, S);
    auto null = bind("zt_null", {}, S);
    ASSERT_TRUE(weigh16 && mix && join4 && null);

    std::vector<RExternalValue> sixteen;
    for (int i = 1; i <= 16; i++) sixteen.push_back(RExternalValue::Real(i));
    // 1*1 + 2*2 + ... + 16*16 = 1496.
    EXPECT_EQ(CallBound(*weigh16, sixteen).real, 1496);  // the sum of squares: any swap changes it
    // 7*1000 + strlen("abc")*100 + 5*10 + strlen("xy") = 7000 + 300 + 50 + 2 = 7352.
    EXPECT_EQ(CallBound(*mix, {RExternalValue::Real(7), RExternalValue::Text("abc"), RExternalValue::Real(5),
                               RExternalValue::Text("xy")})
                  .real,
              7352);
    // A real where a string is declared passes its (empty) text.
    EXPECT_EQ(CallBound(*mix, {RExternalValue::Real(1), RExternalValue::Real(9), RExternalValue::Real(0),
                               RExternalValue::Text("z")})
                  .real,
              1001);
    const RExternalValue joined =
        CallBound(*join4, {RExternalValue::Text("a"), RExternalValue::Text(""),
                           RExternalValue::Text("\xC3\xA9"), RExternalValue::Text("d")});
    EXPECT_EQ(joined.kind, S);
    // An empty text arrives as an empty string, and the UTF-8 bytes pass through unchanged.
    EXPECT_EQ(joined.text, "a||\xC3\xA9|d");
    const RExternalValue nothing = CallBound(*null, {});
    EXPECT_EQ(nothing.kind, S);
    // A null char pointer comes back as empty text.
    EXPECT_EQ(nothing.text, "");

    RExternalValue result = RExternalValue::Text("stale");
    // A call with the wrong argument count is refused and resets the result to the real 0,
    // replacing the stale text.
    EXPECT_FALSE(mix->Call(sixteen, result)) << "wrong argument count";
    EXPECT_EQ(result.kind, R);
    EXPECT_EQ(result.real, 0);
}

TEST_F(OwnLibraryTest, BindingRefusesTooManyArgumentsAndMissingSymbols) {
    std::string error;
    // "zt" with no extension is looked up as zt.dll, and Path reports the file actually chosen.
    std::shared_ptr<CLibrary> library = CLibrary::Load("zt", Search({Pkg()}), error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Path(), Pkg() + "/zt.so");
    const std::vector<EExternalType> seventeen(17, R);
    struct Case {
        const char* symbol;
        // A span lets the 17-type vector and an empty list fill the same field.
        std::span<const EExternalType> args;
        const char* reason;
    } cases[] = {
        {"zt_weigh16", seventeen, "at most 16"},
        {"zt_absent", {}, "zt_absent"},
        {"", {}, "invalid function name"},
    };
    // The error must name the cause: more than 16 arguments, the missing symbol, or an empty name.
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(CExternalFunction::Create(library, c.symbol, ECallConvention::Cdecl, c.args, R, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.symbol << ": " << error;
    }
}

TEST_F(OwnLibraryTest, AFileThatIsNoLibraryGivesTheLoadersMessage) {
    std::string error;
    EXPECT_FALSE(CLibrary::Load("bad.dll", Search({Game()}), error));
    // The loader's own reason follows the path, so the message is not the plain "not found" of a
    // missing file.
    EXPECT_NE(error.find(Game() + "/bad.so: "), std::string::npos) << error;
    EXPECT_EQ(error.find(Game() + "/bad.so: not found"), std::string::npos) << error;
}

TEST_F(OwnLibraryTest, TheLibraryIsUnloadedWithItsLastFunction) {
    const std::string path = Pkg() + "/zt.so";
    // With RTLD_NOLOAD, dlopen returns a handle only if the file is already loaded, without
    // loading it; the dlclose drops the reference that call added.
    auto loaded = [&] {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    };
    std::string error;
    std::shared_ptr<CLibrary> library = CLibrary::Load("zt.dll", Search({Pkg()}), error);
    ASSERT_TRUE(library) << error;
    auto first = CExternalFunction::Create(library, "zt_which", ECallConvention::Cdecl, {}, R, error);
    // second takes the library from first->Library(), so both functions share ownership of it.
    auto second =
        CExternalFunction::Create(first->Library(), "zt_null", ECallConvention::Cdecl, {}, S, error);
    // The test's own pointer goes first, then first. The library must stay loaded while second
    // lives and be unloaded once second is gone.
    library.reset();
    ASSERT_TRUE(first && second) << error;
    first.reset();
    EXPECT_TRUE(loaded());
    EXPECT_EQ(CallBound(*second, {}).text, "");
    second.reset();
    EXPECT_FALSE(loaded());
}

}  // namespace
