// Included files (export, overwrite, freeing, removal, refusals) and extension
// packages (descrambled contents written below the temporary folder).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Loader_Bytes.h"
#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "core/Support_Trace.h"
#include "data/DataNew_Main.h"

namespace fs = std::filesystem;

namespace {
// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the iterator of a failed stream starts at end.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh working folder and temporary folder per test; both removed after.
class FilesTest : public testing::Test {
  protected:
    // The folder name joins the process id and the test name so that tests and parallel runs do
    // not share files. remove_all first clears anything left under the same name.
    void SetUp() override {
        root = fs::temp_directory_path() / ("zandor_files_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "work");
        fs::create_directories(root / "tmp");
        SetTempFolder((root / "tmp").string());
        saved = fs::current_path();
        // Relative export names resolve against the current folder, so moving into root/work keeps
        // them inside the test folder.
        fs::current_path(root / "work");
        // File errors are collected in `errors`, one per line, so tests can search for the message
        // text.
        SetFileErrorRoutine([this](const std::string& t) { errors += t + "\n"; });
    }
    // Undoes SetUp. The working folder is restored before root is removed, so the process is not
    // left inside a deleted folder.
    void TearDown() override {
        SetFileErrorRoutine({});
        SetFileSecureMode(false);
        fs::current_path(saved);
        SetTempFolder("");
        fs::remove_all(root);
    }
    // Builds an included file that exists and stores the three bytes "new". The tests use `action`
    // as 0 for no export, 1 for the temporary folder, 2 for the working folder and 3 for
    // s_exportdir.
    CDataFile File(const std::string& name, int action) {
        CDataFile f;
        f.s_filename = name;
        f.s_exists = f.s_store = true;
        f.s_data = {'n', 'e', 'w'};
        f.s_size = 3;
        f.s_exportaction = action;
        return f;
    }
    fs::path root, saved;
    std::string errors;
};
}  // namespace

// Each action sends the bytes to its own target. Remove then deletes the exported copies, except
// where s_removeend was cleared.
TEST_F(FilesTest, ExportTargetsAndRemoval) {
    CDataFile temp = File("t.txt", 1), work = File("sub\\w.txt", 2), dir = File("d.txt", 3),
              none = File("n.txt", 0);
    dir.s_exportdir = (root / "exp" / "deep").string();
    fs::create_directories("sub");
    EXPECT_TRUE(temp.Prepare());
    EXPECT_TRUE(work.Prepare());
    EXPECT_TRUE(dir.Prepare());
    EXPECT_TRUE(none.Prepare());
    EXPECT_EQ(ReadFile(fs::path(TempFolder()) / "t.txt"), "new");
    EXPECT_EQ(ReadFile("sub/w.txt"), "new");  // "\" is a folder separator
    EXPECT_EQ(ReadFile(root / "exp" / "deep" / "d.txt"), "new");
    // Action 0 writes nothing, yet Prepare still reports success.
    EXPECT_FALSE(fs::exists("n.txt"));
    // s_freedata (the default) drops the data after exporting.
    EXPECT_FALSE(temp.s_exists);
    EXPECT_TRUE(temp.s_data.empty());

    // With s_removeend cleared, Remove must leave this export in place.
    work.s_removeend = false;
    for (auto* f : {&temp, &work, &dir}) f->Remove();
    EXPECT_FALSE(fs::exists(fs::path(TempFolder()) / "t.txt"));
    EXPECT_TRUE(fs::exists("sub/w.txt"));
    EXPECT_FALSE(fs::exists(root / "exp" / "deep" / "d.txt"));
}

// An existing file is kept unless s_overwrite is set, and in that case Prepare fails.
TEST_F(FilesTest, OverwriteRulesAndFreeing) {
    std::ofstream("keep.txt") << "old";
    CDataFile f = File("keep.txt", 2);
    EXPECT_FALSE(f.Prepare());
    EXPECT_EQ(ReadFile("keep.txt"), "old");
    EXPECT_FALSE(f.s_exists);  // dropped even though nothing was written
    f.Remove();                // the file was the player's before: it stays
    EXPECT_EQ(ReadFile("keep.txt"), "old");

    // With s_overwrite the old text is replaced. With s_freedata cleared the data stays loaded
    // after the export.
    CDataFile over = File("keep.txt", 2);
    over.s_overwrite = true;
    over.s_freedata = false;
    EXPECT_TRUE(over.Prepare());
    EXPECT_EQ(ReadFile("keep.txt"), "new");
    EXPECT_TRUE(over.s_exists);

    // A file marked as not existing is not written and Prepare fails.
    CDataFile absent = File("x.txt", 2);
    absent.s_exists = false;
    EXPECT_FALSE(absent.Prepare());
    EXPECT_FALSE(fs::exists("x.txt"));
}

TEST_F(FilesTest, SecureModeRefusals) {
    // In secure mode a name with a folder separator, or an export to s_exportdir, is refused. The
    // temporary folder target is still allowed.
    SetFileSecureMode(true);
    CDataFile sep = File("a/b.txt", 2), dir = File("d.txt", 3), plain = File("p.txt", 1);
    dir.s_exportdir = (root / "exp").string();
    EXPECT_FALSE(sep.Prepare());
    EXPECT_FALSE(dir.Prepare());
    EXPECT_TRUE(plain.Prepare());
    EXPECT_NE(errors.find("In secure mode you cannot export a data file to a/b.txt"), std::string::npos);
    EXPECT_NE(errors.find("In secure mode you cannot export a data file to an indicated directory."),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root / "exp"));
    EXPECT_FALSE(sep.s_exists);  // refused, and dropped all the same
    EXPECT_TRUE(sep.s_data.empty());
}

TEST_F(FilesTest, NamesThatLeaveTheirFolderAreRefused) {
    // Parent steps with either separator, absolute paths, a drive prefix and the empty name are
    // refused for every target, s_exportdir included.
    for (const char* name :
         {"../evil.txt", "..\\evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "C:\\evil.txt", ""}) {
        for (int action : {1, 2, 3}) {
            CDataFile f = File(name, action);
            f.s_exportdir = (root / "exp").string();
            EXPECT_FALSE(f.Prepare()) << name << " " << action;
            EXPECT_FALSE(f.s_exists) << "a refused export still drops the data: " << name;
        }
    }
    EXPECT_FALSE(fs::exists(root / "evil.txt"));
    // root/work/.. is root itself, so this checks for a write one level above the working folder.
    EXPECT_FALSE(fs::exists(root / "work" / ".." / "evil.txt"));
    EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
    // The refusals are reported through the error routine with this phrase.
    EXPECT_NE(errors.find("unsafe file name"), std::string::npos);
}

// ExportDataFiles still returns true when the first entry is refused, and it goes on to export the
// entry after it. RemoveDataFiles then deletes what was written.
TEST_F(FilesTest, PreparationExportsInIndexOrderAndGoesOnAfterFailures) {
    RGameData& g = GameData();
    g.datafiles.clear();
    auto bad = std::make_unique<CDataFile>(File("../x", 2));
    auto good = std::make_unique<CDataFile>(File("ok.txt", 2));
    g.datafiles.push_back(std::move(bad));
    g.datafiles.push_back(std::move(good));
    EXPECT_TRUE(ExportDataFiles());
    EXPECT_EQ(ReadFile("ok.txt"), "new");
    RemoveDataFiles();
    EXPECT_FALSE(fs::exists("ok.txt"));
    // GameData() is shared by all tests, so its list is emptied again before leaving.
    g.datafiles.clear();
}

namespace {
// An extension function record: version 700, name, external name, two integers, argument count,
// seventeen argument types (the first 1, the rest 2), then the return type.
Bytes Function(const std::string& name, const std::string& ext, int argc, int ret) {
    Bytes f;
    f.I(700).S(name).S(ext).I(12).I(7).I(argc);
    for (int i = 0; i < 17; ++i) f.I(i == 0 ? 1 : 2);
    f.I(ret);
    return f;
}

// The contents block is the seed followed by each file's bytes as a compressed block. The whole
// stream is then passed through Encrypt with that same seed.
CStream ContentsBlock(int32_t seed, const std::vector<std::string>& files) {
    CStream c;
    c.WriteInteger(seed);
    for (const auto& text : files) {
        CStream f(std::vector<uint8_t>(text.begin(), text.end()));
        c.WriteStreamC(f);
    }
    c.Encrypt(seed, 5, 0);
    return c;
}
}  // namespace

TEST_F(FilesTest, ExtensionPackageContentsAndScripts) {
    Bytes p;
    p.I(700).S("Pack").S("pk");
    // Three included files follow.
    p.I(3);
    // a library file (written), a file without contents, a script file
    p.I(700).S("lib.so").I(1).S("").S("").I(1).Raw(Function(" f_lib ", "", 6, 5).s.Bytes());
    p.I(1).I(700).S("K").S("42");
    // File 2 has kind 3, no functions and no constants.
    p.I(700).S("act").I(3).S("").S("").I(0).I(0);
    // File 3 has kind 2, init "init" and two functions with external name "sec". The 0 after them
    // is its constant count.
    p.I(700).S("s.txt").I(2).S("init").S("").I(2);
    p.Raw(Function("f1", "sec", 1, 1).s.Bytes()).Raw(Function("f2", "sec", 1, 2).s.Bytes()).I(0);
    // Only the text between "#define sec" and the next "#define" becomes the body of both
    // functions. The expected "line1\r\nline2" shows that the text before the first define, the
    // blank line and the final line break are dropped.
    std::string script = "ignored\r\n#define sec\r\n\r\nline1\r\nline2\r\n#define other\r\nx";
    // The contents block holds data only for the kind 1 and kind 2 files. The kind 3 file has
    // none.
    p.s.WriteStream(ContentsBlock(12345, {"LIBBYTES", script}));
    // Reading must stop exactly at the end of the package, leaving this marker next.
    p.I(999);
    CStream s = p.Done();
    CExtensionPackage pkg;
    ASSERT_TRUE(pkg.LoadFromExeStream(s));
    EXPECT_EQ(s.ReadInteger(), 999);
    // Kind 1 contents are written to the package folder "pk" below the temporary folder.
    EXPECT_EQ(ReadFile(fs::path(TempFolder()) / "pk" / "lib.so"), "LIBBYTES");
    const CExtensionFunction& lib = pkg.s_includes[0].s_functions[0];
    EXPECT_EQ(lib.s_name, "f_lib");
    EXPECT_EQ(lib.s_extname, "f_lib");  // trimmed, then filled from the name
    EXPECT_EQ(lib.s_argtype[0], 2);     // more than 4 arguments: all reals
    EXPECT_EQ(lib.s_returntype, 2);     // 5 is outside 1..2
    EXPECT_EQ(pkg.s_includes[0].s_constants[0].s_value, "42");
    // Both functions of the kind 2 file share the one section body.
    EXPECT_EQ(pkg.s_includes[2].s_functions[0].s_script, "line1\r\nline2");
    EXPECT_EQ(pkg.s_includes[2].s_functions[1].s_script, "line1\r\nline2");
    EXPECT_EQ(pkg.s_includes[2].s_functions[0].s_returntype, 1);
}

// A package folder that steps out of the temporary folder, or lies outside it, makes loading fail,
// and nothing is created there.
TEST_F(FilesTest, ExtensionFolderOutsideTheTemporaryFolderIsRefused) {
    for (const char* folder : {"../out", "/tmp"}) {
        Bytes p;
        p.I(700).S("Pack").S(folder).I(1).I(700).S("lib.so").I(1).S("").S("").I(0).I(0);
        p.s.WriteStream(ContentsBlock(7, {"X"}));
        CStream s = p.Done();
        CExtensionPackage pkg;
        EXPECT_FALSE(pkg.LoadFromExeStream(s)) << folder;
    }
    EXPECT_FALSE(fs::exists(root / "out"));
}

// One package folder is a link to a folder outside. The other holds a link named like the library.
// Loading still succeeds, but the outside file must keep its text.
TEST_F(FilesTest, ExtensionFilesAreNotWrittenThroughSymbolicLinks) {
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "lib.so") << "KEEP";
    fs::create_directory_symlink(root / "outside", root / "tmp" / "linked");
    fs::create_directories(root / "tmp" / "plain");
    fs::create_symlink(root / "outside" / "lib.so", root / "tmp" / "plain" / "lib.so");
    for (const char* folder : {"linked", "plain"}) {
        Bytes p;
        p.I(700).S("Pack").S(folder).I(1).I(700).S("lib.so").I(1).S("").S("").I(0).I(0);
        p.s.WriteStream(ContentsBlock(7, {"NEW"}));
        CStream s = p.Done();
        CExtensionPackage pkg;
        EXPECT_TRUE(pkg.LoadFromExeStream(s)) << folder;
    }
    EXPECT_EQ(ReadFile(root / "outside" / "lib.so"), "KEEP");
}

// A package record with every kind of file, mangled a few thousand times
// (bytes flipped, integers made huge or negative, the end cut off): reading
// it never crashes and never writes outside the temporary folder.
TEST_F(FilesTest, MangledPackagesFailCleanlyAndStayInTheirFolder) {
    // Builds a package with one file of each kind 1 to 4 and saves it with seed 4321, giving
    // well-formed bytes to mangle.
    CExtensionPackage pkg;
    pkg.s_name = "Pack";
    pkg.s_folder = "pk\\sub";
    for (int kind = 1; kind <= 4; ++kind) {
        CExtensionFile& f = pkg.s_includes.emplace_back();
        f.s_filename = "file" + std::to_string(kind) + ".dll";
        f.s_kind = kind;
        f.s_init = "init";
        if (kind != 3) f.s_contents = {'#', 'd', 'e', 'f', 'i', 'n', 'e', ' ', 'f', 13, 10, 'x'};
        CExtensionFunction fn;
        fn.s_name = fn.s_extname = "f";
        fn.s_argcount = 2;
        f.s_functions = {fn, fn};
        f.s_constants = {{"K", "1"}};
    }
    CStream original;
    pkg.SaveToExeStream(original, 4321);
    const std::vector<uint8_t> bytes = original.Bytes();
    // A fixed-seed xorshift generator makes every run apply the same mangling.
    uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Values written over four bytes: negative, zero, the largest and smallest 32-bit integers,
    // and a large positive count.
    const int32_t extremes[] = {-1, 0, 0x7FFFFFFF, int32_t(0x80000000), 1 << 24};
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> data = bytes;
        // One to four changes per round. The loop stops early once a cut has emptied the data.
        for (int m = 1 + int(next() % 4); m > 0 && !data.empty(); --m) {
            const size_t at = next() % data.size();
            switch (next() % 3) {
                case 0:
                    data[at] ^= uint8_t(1 + next() % 255);
                    break;
                case 1:
                    // An integer is written only where all four bytes fit.
                    if (at + 4 <= data.size()) {
                        const int32_t v = extremes[next() % 5];
                        std::memcpy(&data[at], &v, 4);
                    }
                    break;
                default:
                    // Cuts the data at the chosen position.
                    data.resize(at);
            }
        }
        CStream s(std::move(data));
        CExtensionPackage loaded;
        // A read past the end may throw EStreamRead. Any other exception, or a crash, fails the
        // test.
        try {
            loaded.LoadFromExeStream(s);
        } catch (const EStreamRead&) {
        }
    }
    // Nothing may land in the working folder. Every path under root must start with root/tmp or be
    // the working folder itself.
    EXPECT_TRUE(fs::is_empty(root / "work"));
    for (const auto& e : fs::recursive_directory_iterator(root))
        EXPECT_EQ(e.path().string().rfind((root / "tmp").string(), 0) == 0 || e.path() == root / "work", true)
            << e.path();
}
