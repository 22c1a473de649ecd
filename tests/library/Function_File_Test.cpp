/*
 * Exercises the game-facing file library inside a temporary folder from FileFixture. In that
 * folder Put writes a file, Get reads one back, and TakeErrors drains the runtime errors reported
 * since its last call. Binary handles, text handles and the single unnamed text file are each
 * driven through open, read, write, seek and close. Each test then checks the exact error list, so
 * each misuse shown here must report exactly one message and return a neutral 0, empty string or
 * -1. Handles are positive integers counted from 1, and -1 means an open failed.
 */
#include <gtest/gtest.h>

#include "File_Fixture.h"
#include "core/Function_Secure.h"
#include "library/Function_File.h"

using Errors = std::vector<std::string>;

using BinaryFiles = FileFixture;

TEST_F(BinaryFiles, WriteSeekReadAndRewrite) {
    // Mode 2 allows both reading and writing, and the first handle opened in the test gets slot 1.
    int f = FileBinOpen("data.bin", 2);
    ASSERT_EQ(f, 1);
    // Four writes leave the position at 4, one past the last byte, so size and position agree
    // below.
    for (int b : {1, 2, 3, 255}) FileBinWriteByte(f, uint8_t(b));
    EXPECT_EQ(FileBinSize(f), 4);
    EXPECT_EQ(FileBinPosition(f), 4);
    FileBinSeek(f, 1);
    EXPECT_EQ(FileBinReadByte(f), 2);
    FileBinWriteByte(f, 9);  // a write right after a read lands at the position
    // Traced readback: byte 0 is 1, byte 1 was read as 2, byte 2 was overwritten from 3 to 9, and
    // byte 3 stays 255.
    FileBinSeek(f, 0);
    std::string got;
    for (int i = 0; i < 4; ++i) got += char(FileBinReadByte(f));
    EXPECT_EQ(got, std::string("\x01\x02\x09\xff"));
    // Rewrite empties the file and rewinds it, and once closed the file on disk is empty too.
    FileBinRewrite(f);
    EXPECT_EQ(FileBinSize(f), 0);
    EXPECT_EQ(FileBinPosition(f), 0);
    FileBinClose(f);
    EXPECT_EQ(Get("data.bin"), "");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(BinaryFiles, ModesKeepContentsAndLimitAccess) {
    Put("a.bin", "xyz");
    int r = FileBinOpen("a.bin", 0);
    EXPECT_EQ(FileBinReadByte(r), 'x');
    // Mode 0 is read-only, so the write reports one error and leaves 'x' in place, as the final
    // contents show.
    FileBinWriteByte(r, 'q');
    EXPECT_EQ(TakeErrors(), Errors{"Error writing byte."});
    int w = FileBinOpen("a.bin", 1);
    EXPECT_EQ(FileBinSize(w), 3);  // opening for writing keeps the contents
    // Mode 1 is write-only, so the read reports an error and returns 0.
    EXPECT_EQ(FileBinReadByte(w), 0);
    EXPECT_EQ(TakeErrors(), Errors{"Error reading byte."});
    FileBinSeek(w, 5);  // past the end: writing there extends the file
    FileBinWriteByte(w, 'e');
    // Seeking to 5 and writing one byte gives size 6, and offsets 3 and 4 are filled with zero
    // bytes.
    EXPECT_EQ(FileBinSize(w), 6);
    FileBinClose(w);
    FileBinClose(r);
    // Both handles were open on a.bin at the same time, and the contents reflect only the writes
    // through w.
    EXPECT_EQ(Get("a.bin"), std::string("xyz\0\0e", 6));
    // A missing file is created, also for reading; reading it then fails cleanly.
    int m = FileBinOpen("new.bin", 0);
    EXPECT_GE(m, 1);
    EXPECT_EQ(FileBinReadByte(m), 0);
    EXPECT_EQ(TakeErrors(), Errors{"Error reading byte."});
}

TEST_F(BinaryFiles, BadHandlesAndFailures) {
    int f = FileBinOpen("x.bin", 2);
    FileBinClose(f);
    // The bad values are a closed slot, zero, a negative number, a number past the last slot and a
    // huge one. Rewrite and Close each have their own message, the other five calls share one, and
    // Size, Position and ReadByte return 0.
    for (int bad : {f, 0, -1, 33, 1 << 30}) {
        FileBinRewrite(bad);
        FileBinClose(bad);
        EXPECT_EQ(FileBinSize(bad), 0);
        EXPECT_EQ(FileBinPosition(bad), 0);
        FileBinSeek(bad, 0);
        EXPECT_EQ(FileBinReadByte(bad), 0);
        FileBinWriteByte(bad, 1);
        EXPECT_EQ(TakeErrors(), (Errors{"Trying to rewrite unopened file.", "Trying to close unopened file.",
                                        "File is not opened.", "File is not opened.", "File is not opened.",
                                        "File is not opened.", "File is not opened."}))
            << bad;
    }
    f = FileBinOpen("x.bin", 2);
    // Seeking to a negative position or to INT64_MAX fails both times and leaves the position at
    // 0.
    FileBinSeek(f, -1);
    FileBinSeek(f, INT64_MAX);
    EXPECT_EQ(TakeErrors(), (Errors{"Error seeking.", "Error seeking."}));
    EXPECT_EQ(FileBinPosition(f), 0);
    std::filesystem::create_directory(dir / "folder");
    // A folder and a path through missing folders both fail with -1 and the same message.
    EXPECT_EQ(FileBinOpen("folder", 2), -1);
    EXPECT_EQ(FileBinOpen("missing/dir/x.bin", 1), -1);
    EXPECT_EQ(TakeErrors(), (Errors{"Error opening binary file.", "Error opening binary file."}));
}

TEST_F(BinaryFiles, ThirtyTwoOfEachKindAtOnce) {
    // Binary and text handles are numbered in separate tables, so both kinds hand out the same
    // numbers 1 to kMaxFiles side by side.
    for (int i = 1; i <= kMaxFiles; ++i) {
        EXPECT_EQ(FileBinOpen("b" + std::to_string(i), 2), i);
        EXPECT_EQ(FileTextOpenWrite("t" + std::to_string(i)), i);
    }
    // One more of either kind is refused with -1 and one message each.
    EXPECT_EQ(FileBinOpen("b33", 2), -1);
    EXPECT_EQ(FileTextOpenWrite("t33"), -1);
    EXPECT_EQ(TakeErrors(), (Errors{"Cannot open another file (maximum exceeded).",
                                    "Cannot open another file (maximum exceeded)."}));
    // Freeing slot 7 makes it the lowest free slot, so the next open takes it instead of failing.
    FileBinClose(7);
    EXPECT_EQ(FileBinOpen("again", 2), 7);  // the lowest free slot is reused
    // The single file has its own slot beside the 32 handles.
    FileOpenWrite("single.txt");
    FileWriteString("ok");
    FileClose();
    EXPECT_EQ(Get("single.txt"), "ok");
    EXPECT_TRUE(TakeErrors().empty());
}

using TextFiles = FileFixture;

TEST_F(TextFiles, WriteAndReadBack) {
    int f = FileTextOpenWrite("t.txt");
    // The string's UTF-8 bytes pass through unchanged, as the expected text below shows.
    FileTextWriteString(f, "héllo");
    // A real is written with a leading blank and six decimals, giving " 3.500000".
    FileTextWriteReal(f, 3.5);
    // Writeln ends the line with CR LF.
    FileTextWriteln(f);
    FileTextWriteReal(f, -2.25);
    FileTextClose(f);
    EXPECT_EQ(Get("t.txt"), "héllo 3.500000\r\n -2.250000");
    // Append keeps the old contents and continues after the last byte, which had no line end.
    f = FileTextOpenAppend("t.txt");
    FileTextWriteln(f);
    FileTextWriteString(f, "end");
    FileTextClose(f);

    f = FileTextOpenRead("t.txt");
    // Eoln is false while characters remain before the line end.
    EXPECT_FALSE(FileTextEoln(f));
    // ReadString reads up to the line end but does not cross it.
    EXPECT_EQ(FileTextReadString(f), "héllo 3.500000");
    EXPECT_TRUE(FileTextEoln(f));
    EXPECT_EQ(FileTextReadString(f), "");  // the line end is not consumed
    FileTextReadln(f);
    // ReadReal skips the blank that the writer put before "-2.250000".
    EXPECT_DOUBLE_EQ(FileTextReadReal(f), -2.25);
    FileTextReadln(f);
    EXPECT_FALSE(FileTextEof(f));
    EXPECT_EQ(FileTextReadString(f), "end");
    // Eof turns true as soon as the last character is read, because no line end follows "end".
    EXPECT_TRUE(FileTextEof(f));
    FileTextReadln(f);  // at the end: nothing happens
    EXPECT_EQ(FileTextReadString(f), "");
    FileTextClose(f);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TextFiles, LineEndsOfEveryKind) {
    // LF, CR, CR LF and a lone LF each end one line, and the last line needs no end.
    Put("ends.txt", "a\nb\rc\r\n\nd");
    int f = FileTextOpenRead("ends.txt");
    std::vector<std::string> lines;
    // Reading the string and then skipping the line end on each pass collects every line,
    // including the empty fourth one.
    while (!FileTextEof(f)) {
        lines.push_back(FileTextReadString(f));
        FileTextReadln(f);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST_F(TextFiles, ReadingReals) {
    struct Case {
        const char* line;
        double strict, loose;
        const char* rest;  // what the strict reader leaves on the line
    } cases[] = {
        {"  -12.5abc", -12.5, -12.5, "bc"},
        {"1 2", 1, 12, "2"},
        {"3,25", 3.25, 3.25, ""},
        {"0.5 -", -0.5, -0.5, ""},  // blanks and "-" after the separator act as before the number
        {"1.2.3", 1.2, 1.2, "3"},
        {"7-", 7, -7, ""},
        {"abc", 0, 0, "bc"},
        {"", 0, 0, ""},
        {"\t42\r\nnext", 42, 42, ""},
        {"0.30000000000000000000000001", 0.3, 0.3, ""},
        {"99999999999999999999999999999999", 1e32, 1e32, ""},
    };
    // Each line is read twice: "strict" and "rest" come from the handle reader, "loose" from the
    // single-file reader. For "1 2" the strict reader stops at the blank and consumes it, giving 1
    // and leaving "2", while the loose reader skips the blank and gives 12. For "7-" only the
    // loose reader applies the trailing minus, giving -7. For "abc" both give 0, and the strict
    // reader consumes the 'a'. "3,25" shows that both readers accept a comma as the decimal
    // separator.
    for (const Case& c : cases) {
        Put("r.txt", c.line);
        int f = FileTextOpenRead("r.txt");
        EXPECT_DOUBLE_EQ(FileTextReadReal(f), c.strict) << c.line;
        EXPECT_EQ(FileTextReadString(f), c.rest) << c.line;
        FileTextClose(f);
        FileOpenRead("r.txt");
        EXPECT_DOUBLE_EQ(FileReadReal(), c.loose) << c.line;
        FileClose();
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST(FileRealText, Format) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {{3.5, " 3.500000"},
                 {-2.25, " -2.250000"},
                 {7, " 7"},
                 {0.1, " 0.100000"},
                 {1000000.0000001, " 1000000"},
                 {0, " 0"},
                 {-0.0, " 0"},
                 {1e20, " 100000000000000000000"},
                 {1.0 / 0.0, " inf"}};
    // Every result starts with a blank. Values with a fraction get six decimals, while whole
    // values, including 1000000.0000001 and -0.0, are printed with no decimals at all.
    for (const Case& c : cases) EXPECT_EQ(FormatFileReal(c.x), c.text) << c.x;
}

TEST_F(TextFiles, MisuseIsReportedAndHarmless) {
    // A missing file opened for reading returns -1 and reports nothing.
    EXPECT_EQ(FileTextOpenRead("missing.txt"), -1);
    EXPECT_TRUE(TakeErrors().empty());
    int w = FileTextOpenWrite("w.txt");
    EXPECT_EQ(FileTextReadString(w), "");
    EXPECT_EQ(FileTextReadReal(w), 0);
    FileTextReadln(w);
    EXPECT_TRUE(FileTextEof(w));  // so a read loop on a wrong handle ends
    EXPECT_TRUE(FileTextEoln(w));
    // Five read calls on a write handle each report one error: ReadString, ReadReal, Readln, Eof
    // and Eoln.
    EXPECT_EQ(TakeErrors(), Errors(5, "File is not opened for reading."));
    Put("r.txt", "x");
    int r = FileTextOpenRead("r.txt");
    // A read handle, slot 0, a slot past the table and a negative number all refuse each of the
    // three writes with the same message.
    for (int bad : {r, 0, 33, -5}) {
        FileTextWriteString(bad, "x");
        FileTextWriteReal(bad, 1);
        FileTextWriteln(bad);
        EXPECT_EQ(TakeErrors(), Errors(3, "File not opened for writing.")) << bad;
    }
    // Numbers outside the table get a different message from a real slot that is already closed,
    // shown after this.
    FileTextClose(0);
    FileTextClose(33);
    EXPECT_EQ(TakeErrors(), Errors(2, "Trying to close unexisting text file."));
    // The first close of r succeeds, and only the second reports an error.
    FileTextClose(r);
    FileTextClose(r);
    EXPECT_EQ(TakeErrors(), Errors{"Error closing file."});
    EXPECT_EQ(FileTextOpenWrite("no/such/dir/x.txt"), -1);
    EXPECT_EQ(FileTextOpenAppend("no/such/dir/x.txt"), -1);
    std::filesystem::create_directory(dir / "folder");
    // A folder fails to open for reading and reports an error, unlike the silent missing file
    // above.
    EXPECT_EQ(FileTextOpenRead("folder"), -1);
    EXPECT_EQ(TakeErrors(), (Errors{"Error opening file for writing.", "Error opening file for appending.",
                                    "Error opening file for reading."}));
}

TEST_F(TextFiles, SingleFile) {
    // A missing single file fails silently on open, and the reads after it report errors instead.
    FileOpenRead("missing.txt");
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(FileReadString(), "");
    EXPECT_TRUE(FileEof());
    FileWriteString("x");
    // The single-file messages say "File not opened", while the handle messages above say "File is
    // not opened".
    EXPECT_EQ(TakeErrors(), (Errors{"File not opened for reading.", "File not opened for reading.",
                                    "File not opened for writing."}));
    FileClose();  // closing a closed single file is quiet
    FileOpenWrite("s.txt");
    FileWriteString("a");
    FileWriteReal(1.5);
    FileWriteln();
    FileOpenAppend("s.txt");  // opening closes (and flushes) the previous file
    FileWriteString("b");
    // Opening for reading also closes the append, so the "b" written through it shows up as the
    // second line.
    FileOpenRead("s.txt");
    EXPECT_EQ(FileReadString(), "a 1.500000");
    EXPECT_TRUE(FileEoln());
    FileReadln();
    EXPECT_EQ(FileReadString(), "b");
    EXPECT_TRUE(FileEof());
    FileClose();
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TextFiles, SecureModeRefusesWritingOutsideTheFolder) {
    Put("sub/save.dat", "s");
    // In secure mode, names that carry a drive, a slash, a backslash or a parent folder are
    // refused for writing and appending, while bare names still open.
    SetFileSecureMode(true);
    int plain = FileBinOpen("save.dat", 1);
    EXPECT_GE(plain, 1);
    EXPECT_EQ(FileBinOpen("C:\\save.dat", 1), -1);
    EXPECT_GE(FileBinOpen("sub\\save.dat", 0), 1);  // reading is allowed anywhere
    EXPECT_EQ(FileTextOpenWrite("sub/x.txt"), -1);
    EXPECT_EQ(FileTextOpenAppend("C:x.txt"), -1);
    FileOpenWrite("..\\x.txt");
    FileOpenAppend("/tmp/x.txt");
    EXPECT_EQ(TakeErrors(), (Errors{"In secure mode you cannot write file C:\\save.dat",
                                    "In secure mode you cannot write file sub/x.txt",
                                    "In secure mode you cannot append to file C:x.txt",
                                    "In secure mode you cannot write file ..\\x.txt",
                                    "In secure mode you cannot append to file /tmp/x.txt"}));
    // A refused open creates no file.
    EXPECT_FALSE(std::filesystem::exists(dir / "sub/x.txt"));
    int t = FileTextOpenWrite("plain.txt");
    EXPECT_GE(t, 1);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(TextFiles, GameNamesWithBackslashes) {
    Put("sub/deep/in.txt", "line");
    // Backslashes in the game's name are taken as folder separators on the local system.
    int f = FileTextOpenRead("sub\\deep\\in.txt");
    ASSERT_GE(f, 1);
    EXPECT_EQ(FileTextReadString(f), "line");
}
