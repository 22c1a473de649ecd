/*
 * Covers the INI layer in three parts. CIniFile parses text into sections and keys, looks up both
 * case-insensitively, edits values in place and saves with CR LF line ends. IniParseReal and
 * IniFormatReal convert numbers. The Ini* functions work on one open file that is written after
 * each change. Lines that are not key=value pairs, such as comments and raw text, are kept and
 * written back where they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "File_Fixture.h"
#include "library/Function_Ini.h"

namespace fs = std::filesystem;
using Errors = std::vector<std::string>;

TEST(IniText, ParsesWhatPeopleWrite) {
    CIniFile ini;
    // One leading mark is skipped. The key above the first header sits before any section, so no
    // read finds it.
    ini.LoadFromText(
        "\xEF\xBB\xBF"
        "top=ignored by reads\n"
        "[Main]\r\n"
        "  Name =  Player One  \r\n"
        "; a comment\r"
        "novalue\n"
        "eq=a=b\n"
        "empty=\n"
        "NAME=second\n"
        "[ spaced ]\n"
        "k=1\n"
        "[main]\n"
        "other=x\n"
        "[]\n"
        "k=in nameless\n"
        "[broken\n");
    ASSERT_NE(ini.Find("main", "name"), nullptr);
    EXPECT_EQ(*ini.Find("MAIN", "NAME"), "Player One");  // the first of equal keys wins
    EXPECT_EQ(*ini.Find("Main", "eq"), "a=b");
    EXPECT_EQ(*ini.Find("Main", "empty"), "");
    // A line without "=" is not a key.
    EXPECT_EQ(ini.Find("Main", "novalue"), nullptr);
    EXPECT_EQ(ini.Find("Main", "other"), nullptr);  // a repeated section is a second section
    // Blanks around a section name are trimmed, and a header with no closing bracket is not a
    // section.
    EXPECT_EQ(*ini.Find("spaced", "k"), "1");
    EXPECT_EQ(*ini.Find("", "k"), "in nameless");
    EXPECT_EQ(ini.Find("", "top"), nullptr);
    EXPECT_FALSE(ini.SectionExists("broken"));
    // Sections come back in file order with their original case, and the nameless section is
    // included.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Main", "spaced", "main", ""}));
}

TEST(IniText, WritingKeepsWhatItDidNotTouch) {
    CIniFile ini;
    ini.LoadFromText("; header\n[A]\n; note\nx=1\nraw line\n");
    // Write finds section A and key x whatever their case, replaces only the value and keeps the
    // original spelling. A missing section is appended with its key.
    ini.Write("a", "X", "2");
    ini.Write("B", "y", "3");
    // Saving puts a blank line after each block, including the comment lines before [A].
    EXPECT_EQ(ini.SaveToText(), "; header\r\n\r\n[A]\r\n; note\r\nx=2\r\nraw line\r\n\r\n[B]\r\ny=3\r\n\r\n");
    EXPECT_TRUE(ini.DeleteKey("A", "x"));
    // DeleteKey returns false when there is nothing left to remove.
    EXPECT_FALSE(ini.DeleteKey("A", "x"));
    EXPECT_TRUE(ini.DeleteSection("b"));
    EXPECT_EQ(ini.SaveToText(), "; header\r\n\r\n[A]\r\n; note\r\nraw line\r\n\r\n");
    CIniFile again;
    again.LoadFromText(ini.SaveToText());
    EXPECT_EQ(again.SaveToText(), ini.SaveToText());  // stable when read back
}

// A kept first line that itself starts with the byte-order mark's bytes survives
// any number of writes and reads (reading skips only one mark).
TEST(IniText, LeadingMarkBytesSurviveRoundTrips) {
    const std::string mark = "\xEF\xBB\xBF";
    CIniFile ini;
    ini.LoadFromText(mark + mark + "raw\n[A]\nx=1\n");
    const std::string once = ini.SaveToText();
    CIniFile again;
    again.LoadFromText(once);
    EXPECT_EQ(again.SaveToText(), once);
    // Load strips one of the two marks, and the six bytes that come before "raw" in the saved text
    // put a mark back in front of the kept line. Each later load therefore strips that added mark
    // and leaves the line as it was.
    EXPECT_EQ(once.substr(6, 3), "raw");
}

TEST(IniNumbers, Parse) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1.5e2", 150},  {"2,5", 2.5},   {"x5", 0},
        {" 5", 0},       {"-3", -3},     {"--3", 3},
        {"1e-2", 0.01},  {"1E-", 1},     {"1.2.3", 1.2},
        {".5", 0.5},     {"5.", 5},      {"e5", 0},
        {"1e5e6", 1e5},  {"0.1", 0.1},   {"-1.5e-3", -0.0015},
        {"12abc", 12},   {"", 0},        {"1e999999999999", HUGE_VAL},
        {"1e-99999", 0}, {"0e99999", 0},
    };
    // Parsing stops at the first character that does not fit, so " 5" gives 0 and "12abc" gives
    // 12. "--3" gives 3 because the two minuses cancel. "1E-" stops before the unfinished exponent
    // and gives 1. An overflowing exponent gives HUGE_VAL and an underflowing one gives 0.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(IniParseReal(c.text), c.value) << c.text;
}

TEST(IniNumbers, Format) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {{0.1, "0.1"},
                 {150, "150"},
                 {1e20, "1E20"},
                 {1.5e-5, "1.5E-5"},
                 {-2.5, "-2.5"},
                 {1.0 / 3, "0.333333333333333"},
                 {123456789012345678.0, "1.23456789012346E17"},
                 {0.0001, "0.0001"},
                 {0, "0"}};
    // Output has at most 15 significant digits. Large and tiny values use "E" with no plus sign or
    // leading zeros, so 0.0001 stays plain while 1.5e-5 becomes "1.5E-5". The loop below checks
    // that each output parses back to the same double.
    for (const Case& c : cases) EXPECT_EQ(IniFormatReal(c.x), c.text) << c.x;
    for (double x : {0.1, 2.5, -7.0, 1e20, 1.5e-5}) EXPECT_DOUBLE_EQ(IniParseReal(IniFormatReal(x)), x);
}

using IniFiles = FileFixture;

TEST_F(IniFiles, OpenReadWriteClose) {
    Put("cfg.ini", "[Game]\nlevel=3\nname=Ann\nspeed=1.5e2\n");
    IniOpen("cfg.ini");
    // Section and key match in any case, and the default is returned only when the key is missing.
    EXPECT_EQ(IniReadString("game", "NAME", "?"), "Ann");
    EXPECT_EQ(IniReadString("game", "missing", "?"), "?");
    EXPECT_DOUBLE_EQ(IniReadReal("Game", "speed", 0), 150);
    // A key that holds text reads as 0, not as the default 7.
    EXPECT_DOUBLE_EQ(IniReadReal("Game", "name", 7), 0);
    EXPECT_DOUBLE_EQ(IniReadReal("Game", "missing", 0.25), 0.25);
    EXPECT_TRUE(IniKeyExists("Game", "level"));
    EXPECT_FALSE(IniKeyExists("Game", "nope"));
    EXPECT_TRUE(IniSectionExists("GAME"));
    IniWriteReal("Game", "level", 4);
    IniWriteString("New", "k", "v");
    // Every change is in the file at once.
    EXPECT_EQ(Get("cfg.ini"), "[Game]\r\nlevel=4\r\nname=Ann\r\nspeed=1.5e2\r\n\r\n[New]\r\nk=v\r\n\r\n");
    IniKeyDelete("Game", "name");
    IniSectionDelete("new");
    IniClose();
    // Deleting the key removes its line, and deleting the section removes the whole [New] block.
    EXPECT_EQ(Get("cfg.ini"), "[Game]\r\nlevel=4\r\nspeed=1.5e2\r\n\r\n");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(IniFiles, MissingFileFolderAndNoIni) {
    IniOpen("sub\\new.ini");  // the folder is missing
    EXPECT_FALSE(IniIsOpen());
    // The message carries the full local path under the fixture folder.
    EXPECT_EQ(TakeErrors(), Errors{"Error directory does not exist when opening ini file - " +
                                   (dir / "sub/new.ini").string()});
    // With no INI open, reads return an empty string or 0 rather than the default. Each call
    // reports one error, worded for reading, writing or changing.
    EXPECT_EQ(IniReadString("a", "b", "d"), "");
    EXPECT_EQ(IniReadReal("a", "b", 5), 0);
    EXPECT_FALSE(IniKeyExists("a", "b"));
    EXPECT_FALSE(IniSectionExists("a"));
    IniWriteString("a", "b", "c");
    IniWriteReal("a", "b", 1);
    IniKeyDelete("a", "b");
    IniSectionDelete("a");
    EXPECT_EQ(TakeErrors(),
              (Errors{"Trying to read from undefined INI file", "Trying to read from undefined INI file",
                      "Trying to read from undefined INI file", "Trying to read from undefined INI file",
                      "Trying to write to undefined INI file", "Trying to write to undefined INI file",
                      "Trying to change undefined INI file", "Trying to change undefined INI file"}));
    IniOpen("new.ini");  // a missing file in an existing folder is an empty INI
    EXPECT_TRUE(IniIsOpen());
    EXPECT_FALSE(fs::exists(dir / "new.ini"));  // nothing written before a change
    IniWriteString("s", "k", "v");
    IniOpen("other.ini");  // opening another closes the first
    IniClose();
    IniClose();
    // new.ini holds only what was written to it, and calling IniClose twice reports nothing.
    EXPECT_EQ(Get("new.ini"), "[s]\r\nk=v\r\n\r\n");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(IniFiles, UnreadableFilesAreNeverOverwritten) {
    fs::create_directory(dir / "folder.ini");
    IniOpen("folder.ini");
    EXPECT_TRUE(IniIsOpen());
    IniWriteString("a", "b", "c");  // kept in memory only
    EXPECT_EQ(IniReadString("a", "b", ""), "c");
    IniClose();
    // The folder is still a folder after the write and the close.
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
    Put("binary.ini", std::string("\0\xff[x]\0=\x01\n[s]\nk=v", 17));
    IniOpen("binary.ini");
    // Unusual bytes before a well-formed section do not stop that section from being read.
    EXPECT_EQ(IniReadString("s", "k", ""), "v");
    IniClose();
    EXPECT_TRUE(TakeErrors().empty());
}
