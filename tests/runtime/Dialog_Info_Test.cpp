/*
 * Tests the conversion of rich text to plain text and the game information form. load_info reads
 * an RTF file into the game data, CInfoForm shows it as plain text, and Escape closes the form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Dialog_TestSupport.h"
#include "data/DataNew_Main.h"
#include "runtime/Dialog_Info.h"

namespace {
TEST(RichTextPlain, KeepsTextParagraphsAndCharacters) {
    struct Case {
        const char* rtf;
        const char* plain;
    } cases[] = {
        {"plain text", "plain text"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
         "\\f0\\fs24 Hello \\b World\\b0\\par Second\\tab line\\par}",
         "Hello World\nSecond\tline"},
        {"{\\rtf1 a\\'e9b \\{x\\} c\\\\d}",
         "a\xC3\xA9"
         "b {x} c\\d"},
        {"{\\rtf1{\\*\\generator Writer;}x}", "x"},
        {"{\\rtf1 cut\\", "cut"},
        {"{\\rtf1 bad\\'z", "bad"},
    };
    // Control words and groups such as the font and colour tables and starred destinations drop
    // out. A par becomes a newline (none after the last one), a tab becomes a tab, and a hex
    // escape becomes its character in UTF-8. Escaped braces and backslashes stand for themselves,
    // and a cut control word or a bad hex escape ends the text.
    for (const Case& c : cases) EXPECT_EQ(RichTextPlain(c.rtf), c.plain) << c.rtf;
    // Deep nesting and unbalanced groups end without harm.
    EXPECT_EQ(RichTextPlain("{\\rtf1" + std::string(100000, '{') + "x" + std::string(200000, '}')), "x");
}

TEST(GameInformation, LoadInfoReplacesTheTextAndRefusesMissingFiles) {
    const std::string path = (std::filesystem::temp_directory_path() / "zandor_info_test.rtf").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "{\\rtf1 New\\par info}";
    }
    EXPECT_FALSE(load_info(path + ".missing"));
    ASSERT_TRUE(load_info(path));
    CInfoForm form;
    form.Prepare();
    EXPECT_EQ(form.Text(), "New\ninfo");
    TFormDriver drive(form);
    EXPECT_FALSE(drive.Done());
    drive.Key(27);
    EXPECT_TRUE(drive.Done());
    std::remove(path.c_str());
    // Empties the game information so later tests start without text.
    GameData().gameInfo.text.clear();
    show_info();  // headless: printed, and back at once
}
}  // namespace
