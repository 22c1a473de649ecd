// The file and renderer-core built-ins, called from compiled code: arguments
// are converted as the language rounds, results come back as the language's
// values, and misuse reaches the run-time error routine with the system's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Script_TestSupport.h"
#include "bind/Function_Bind.h"
#include "core/Function_Secure.h"
#include "graphics/Graphics_Main.h"
#include "library/Function_Directory.h"
#include "library/Function_File.h"
#include "library/Function_Ini.h"
#include "library/Function_Registry.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
// Compiles and runs a program; the lines written by out() and the reported errors.
Lines RunCode(const std::string& text) {
    // Each program starts from Reset, so the returned lines belong to this program only. A compile
    // error yields that single line and nothing runs.
    scripttest::Reset();
    CCode code(text, false);
    if (!code.Compile()) return {"compile error: " + CodeErrorText()};
    RValue result;
    // The one instance serves as both self and other. On a run-time failure, the error line
    // follows whatever out() had already written.
    CInstance* self = Instances::Create(0, 0, 0);
    if (!ExecuteCode(self, self, &code, result)) scripttest::Output().push_back("error: " + CodeErrorText());
    return scripttest::Output();
}

// A program and the exact lines it must produce, in order.
struct RCase {
    const char* code;
    Lines expect;
};

// Each test runs in a fresh temporary folder with its own registry store.
class Library : public testing::Test {
  protected:
    // Order matters here: handles are closed before the working directory moves, so relative names
    // in each test resolve inside the new folder. mkdtemp fills the XXXXXX in place, which is why
    // the string's own buffer is passed. XDG_CONFIG_HOME is pointed at the folder, and its old
    // value is kept for TearDown.
    void SetUp() override {
        CloseAll();  // what earlier tests of this program left open
        oldDir = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "zandor_library_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::current_path(dir);
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) oldConfig = c;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        RegistryReset();
        RegistrySetRoot(0);
        RegistrySetGameId(77);
        SetFileSecureMode(false);
    }
    // TearDown undoes SetUp in reverse. Files are closed before the folder is removed. The
    // variable is unset if it was unset before. The old directory is restored before removal, and
    // the error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        CloseAll();
        RegistryReset();
        SetFileSecureMode(false);
        if (oldConfig)
            setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::current_path(oldDir);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // This covers text and binary file handles, the open INI file and any running file search.
    static void CloseAll() {
        FileCloseAll();
        IniClose();
        FileFindClose();
    }
    // Each case is a separate program with its own Reset, and the code is printed when a case's
    // lines differ.
    void RunCases(std::initializer_list<RCase> cases) {
        for (const RCase& c : cases) EXPECT_EQ(RunCode(c.code), c.expect) << c.code;
    }
    // The file is read whole in binary, so "\r\n" survives as written; a missing file gives an
    // empty string.
    std::string Get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir, oldDir;
    std::optional<std::string> oldConfig;
};

TEST_F(Library, TextFiles) {
    RunCases({
        {"f = file_text_open_write(\"a.txt\"); file_text_write_string(f, \"hé\"); file_text_write_real(f, "
         "3.5);"
         "file_text_writeln(f); file_text_write_real(f, -2.25); file_text_close(f); out(f)",
         {"1"}},
        {"f = file_text_open_read(\"a.txt\"); out(file_text_read_string(f), file_text_eoln(f));"
         "file_text_readln(f); out(file_text_read_real(f), file_text_eof(f)); file_text_close(f)",
         {"\"hé 3.500000\" 1", "-2.25 1"}},
        {"out(file_text_open_read(\"missing.txt\"))", {"-1"}},
        {"file_open_append(\"b.txt\"); file_write_real(7); file_writeln(); file_close();"
         "file_open_read(\"b.txt\"); out(file_read_real(), file_eof()); file_readln(); out(file_eof()); "
         "file_close()",
         {"7 0", "1"}},
        {"out(file_text_read_string(5), file_read_string())",
         {"report: File is not opened for reading.", "report: File not opened for reading.", "\"\" \"\""}},
        {"file_text_write_string(1.4, \"x\"); file_text_close(40)",
         {"report: File not opened for writing.", "report: Trying to close unexisting text file."}},
    });
    // A real is written with a leading space and six decimals, and writeln adds "\r\n". That is
    // why the first read_string returns the whole line "hé 3.500000".
    EXPECT_EQ(Get("a.txt"), "hé 3.500000\r\n -2.250000");
}

TEST_F(Library, BinaryFilesRoundHandlesAndPositions) {
    // Mode 1.4 rounds to 1. Seeking to 2.5 rounds to 2, so the byte read is 66 and the position is
    // 3. The huge and the negative seek are both reported and leave the position at 3.
    RunCases({
        {"f = file_bin_open(\"d.bin\", 1.4); file_bin_write_byte(f, 300); file_bin_write_byte(f, -1);"
         "file_bin_write_byte(f, 65.5); file_bin_write_byte(f, 66.5); out(f, file_bin_size(f), "
         "file_bin_position(f));"
         "file_bin_close(f)",
         {"1 4 4"}},
        {"f = file_bin_open(\"d.bin\", 0); file_bin_seek(f, 2.5); out(file_bin_read_byte(f), "
         "file_bin_position(f));"
         "file_bin_seek(f, 100000000000000000000000); file_bin_seek(f, -1); out(file_bin_position(f)); "
         "file_bin_close(f)",
         {"66 3", "report: Error seeking.", "report: Error seeking.", "3"}},
        {"file_bin_close(0); file_bin_rewrite(33); out(file_bin_read_byte(100000000000000000000000))",
         {"report: Trying to close unopened file.", "report: Trying to rewrite unopened file.",
          "report: File is not opened.", "0"}},
    });
    // The bytes written were 300, -1, 65.5 and 66.5. They keep the low 8 bits after ties-to-even
    // rounding: 300 becomes 44 (0x2c), -1 becomes 255, and 65.5 and 66.5 both become 66 (0x42).
    EXPECT_EQ(Get("d.bin"), std::string("\x2c\xff\x42\x42", 4));
}

TEST_F(Library, FoldersNamesAndSecureMode) {
    RunCases({
        {"directory_create(\"sub/deep\"); f = file_text_open_write(\"sub/deep/x.txt\"); file_text_close(f);"
         "out(directory_exists(\"sub\"), file_exists(\"sub/deep/x.txt\"), file_exists(\"sub\"),"
         "file_copy(\"sub/deep/x.txt\", \"y.txt\"), file_exists(\"y.txt\"), file_attributes(\"nope\", 0))",
         {"1 1 0 0 1 -1"}},
        {"out(file_find_first(\"*.TXT\", 0), file_find_next(), file_delete(\"y.txt\"), "
         "file_exists(\"y.txt\"))",
         {"\"y.txt\" \"\" 0 0"}},
        {"out(filename_ext(\"C:\\\\a\\\\b.tar.gz\"), filename_name(\"C:\\\\a\\\\b.txt\"),"
         "filename_change_ext(\"x.txt\", \".ini\"), filename_drive(\"C:\\\\a\"))",
         {"\".gz\" \"b.txt\" \"x.ini\" \"C:\""}},
    });
    // In secure mode, each write, delete, directory, shell and registry write below is reported
    // and skipped. Opening a binary file in mode 1 is still allowed and returns handle 1.
    SetFileSecureMode(true);
    RunCases({
        {"file_text_open_write(\"sub/z.txt\"); file_open_append(\"sub/z.txt\"); file_delete(\"sub/x\");"
         "directory_create(\"sub/q\"); execute_shell(\"ls\", \"\"); registry_write_real_ext(\"k\", \"n\", 1)",
         {"report: In secure mode you cannot write file sub/z.txt",
          "report: In secure mode you cannot append to file sub/z.txt",
          "report: In Secure mode you cannot delete file sub/x",
          "report: In Secure mode you cannot create directory sub/q",
          "report: In Secure mode you cannot execute program ls",
          "report: In Secure mode you cannot write registry entries in k"}},
        {"f = file_bin_open(\"plain.dat\", 1); out(f); file_bin_close(f)", {"1"}},
    });
}

// INI sections and keys match regardless of case ("s"/"K" finds 1.5). After ini_close, a read is
// reported and returns 0, not the given default. A registry string read as a real gives 0. Root
// 7.4 rounds to 7, and a path with a leading backslash names the same key as one without.
TEST_F(Library, IniRegistryProgramsAndDisks) {
    RunCases({
        {"ini_open(\"g.ini\"); ini_write_real(\"S\", \"k\", 1.5); ini_write_string(\"S\", \"t\", \"x\");"
         "out(ini_read_real(\"s\", \"K\", 0), ini_read_string(\"S\", \"t\", \"d\"), ini_key_exists(\"S\", "
         "\"t\"),"
         "ini_section_exists(\"T\")); ini_key_delete(\"S\", \"t\"); out(ini_read_string(\"S\", \"t\", "
         "\"d\")); ini_close()",
         {"1.50 \"x\" 1 0", "\"d\""}},
        {"out(ini_read_real(\"S\", \"k\", 3)); ini_write_real(\"S\", \"k\", 1); ini_section_delete(\"S\")",
         {"report: Trying to read from undefined INI file", "0",
          "report: Trying to write to undefined INI file", "report: Trying to change undefined INI file"}},
        {"registry_write_real(\"r\", 2.5); registry_write_string(\"s\", \"v\");"
         "out(registry_read_real(\"r\"), registry_read_string(\"s\"), registry_read_real(\"s\"), "
         "registry_exists(\"q\"))",
         {"2.50 \"v\" 0 0"}},
        {"registry_set_root(7.4); registry_write_string_ext(\"\\\\Software\\\\T\", \"n\", \"w\");"
         "out(registry_read_string_ext(\"Software\\\\T\", \"n\"), registry_exists_ext(\"Software\\\\T\", "
         "\"n\"))",
         {"\"w\" 1"}},
        {"execute_program(\"zandor-no-such-program\", \"a b\", 1)",
         {"report: Cannot execute zandor-no-such-program"}},
        {"out(disk_free() > 0, disk_size(\"\") >= disk_free(\"\"), disk_size(\"1\"), disk_free(0) > 0)",
         {"1 1 -1 1"}},
        {"out(environment_get_variable(\"ZANDOR_UNSET_VARIABLE\"), parameter_string(-1))", {"\"\" \"\""}},
    });
}

// make_color packs red + green·256 + blue·65536, e.g. 1 + 2·256 + 3·65536 = 197121.
// make_color_rgb(300, 0, 0) keeps 300 without clamping. merge_color takes 127.5 to 128 by ties to
// even. Alpha is clamped to 0..1, while colour 254.5 rounds to 254.
TEST_F(Library, RendererCoreWithoutADevice) {
    RunCases({
        {"out(make_color_rgb(300, 0, 0), make_color(1, 2, 3), make_color_hsv(0, 0, 255), make_color_hsv(255, "
         "255, "
         "255))",
         {"300 197121 16777215 255"}},
        {"out(color_get_red(-1), color_get_green(65280), color_get_blue(make_color_rgb(0, 0, 9)),"
         "merge_color(0, 255, 0.5), color_get_value(255))",
         {"-1 255 9 128 255"}},
        {"draw_set_alpha(1.5); draw_set_color(254.5); out(draw_get_alpha(), draw_get_color());"
         "draw_set_alpha(-1); out(draw_get_alpha(), draw_get_color())",
         {"1 254", "0 254"}},
        {"out(texture_exists(0), texture_get_width(-1), texture_get_height(3), display_get_width())",
         {"0 1 1 0"}},
        {"screen_save(\"\"); screen_save_part(\"\", 0, 0, 1, 1); screen_save(\"shot.png\"); display_reset()",
         {"report: Trying to save screen to empty image file name.",
          "report: Trying to save screen to empty image file name."}},
    });
    // Interpolation 0.5 reads as true and repeat 0.49 as false, by the same rule ArgBool follows
    // at the end of the conversion test.
    RunCode("draw_set_blend_mode(1); texture_set_interpolation(0.5); texture_set_repeat(0.49)");
    EXPECT_EQ(GR_Settings().blend_src, 5);
    EXPECT_EQ(GR_Settings().blend_dest, 2);
    EXPECT_TRUE(GR_Get_Interpolation());
    EXPECT_FALSE(GR_Get_Repeat());
    RunCode("draw_set_blend_mode_ext(2, 1); draw_set_alpha(1); texture_set_interpolation(0)");
    EXPECT_EQ(GR_Settings().blend_src, 2);
    EXPECT_EQ(GR_Settings().blend_dest, 1);
    // With no device, screen_save of a real name reports nothing yet writes nothing.
    EXPECT_FALSE(fs::exists(dir / "shot.png"));  // nothing to capture without a device
}

// The one integer reading of every built-in: ties to even into 64 bits, then the
// low 32 bits (a colour or mask written as 0xFFFFFFFF keeps its bits); 64-bit and
// count parameters saturate instead, so a huge size never wraps to a small one.
TEST(Bind, ConversionsRoundHalfToEvenThenNarrow) {
    // Each row gives one input and the expected result of every reading: 32-bit, 64-bit, count and
    // byte.
    struct RInt {
        double v;
        int32_t i32;
        int64_t i64;
        int64_t count;
        uint8_t byte;
    } cases[] = {
        {2.5, 2, 2, 2, 2},
        {3.5, 4, 4, 4, 4},
        {-0.5, 0, 0, 0, 0},
        {-2.5, -2, -2, -2, 254},
        {300, 300, 300, 300, 44},
        {2147483647.4, INT32_MAX, 2147483647, 2147483647, 255},
        {2147483648.0, INT32_MIN, 2147483648, 2147483648, 0},
        {4294967295.0, -1, 4294967295, 4294967295, 255},
        {4294967297.0, 1, 4294967297, 4294967297, 1},
        {1e20, 0, INT64_MAX, 9007199254740992, 0},
        {-1e20, 0, INT64_MIN, -9007199254740992, 0},
        {std::nan(""), 0, INT64_MIN, 0, 0},
    };
    // The plain, indexed and template readings of a 32-bit integer must all agree.
    for (const RInt& c : cases) {
        RValue v(c.v);
        EXPECT_EQ(ArgInt(v), c.i32) << c.v;
        EXPECT_EQ(ArgInt(&v, 0), c.i32) << c.v;
        EXPECT_EQ(bindimpl::Arg<int32_t>::Get(v), c.i32) << c.v;
        EXPECT_EQ(ArgInt64(v), c.i64) << c.v;
        EXPECT_EQ(ArgCount(&v, 0), c.count) << c.v;
        EXPECT_EQ(bindimpl::Arg<uint8_t>::Get(v), c.byte) << c.v;
    }
    EXPECT_TRUE(ArgBool(RValue(0.5)));
    EXPECT_FALSE(ArgBool(RValue(0.4999)));
}

// g_seen holds what ThreeParameters last received, with the string stored as its length.
double g_seen[3];
std::string ThreeParameters(double a, int32_t b, const std::string& c) {
    g_seen[0] = a;
    g_seen[1] = b;
    g_seen[2] = double(c.size());
    return "r";
}

// A routine given fewer arguments than its parameters reads real 0 for the rest.
TEST(Bind, MissingArgumentsReadAsZero) {
    double* seen = g_seen;
    RValue result;
    // No arguments and null pointers: the real and integer parameters read 0, and the string
    // parameter is empty, so its recorded size is 0. The string result still comes back as a
    // string value.
    Bind<ThreeParameters>(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 0);
    EXPECT_EQ(seen[2], 0);
    EXPECT_EQ(result.Text(), "r");
    EXPECT_TRUE(result.IsString());
}
}  // namespace
