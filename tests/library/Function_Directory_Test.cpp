/*
 * Checks the file and folder routines against a real scratch folder: copying, renaming, deleting
 * and creating with both slash styles, refusals in secure mode and the error texts they report,
 * attribute matching, searches by mask and attribute, and disk space queries by drive name.
 */
#include <gtest/gtest.h>

#include "File_Fixture.h"
#include "core/Function_Secure.h"
#include "library/Function_Directory.h"

namespace fs = std::filesystem;
using Errors = std::vector<std::string>;
using Directories = FileFixture;

TEST_F(Directories, ExistsDeleteRenameCopy) {
    Put("a.txt", "A");
    fs::create_directory(dir / "sub");
    EXPECT_TRUE(FileExists("a.txt"));
    // A folder is not a file, and a file is not a folder.
    EXPECT_FALSE(FileExists("sub"));
    EXPECT_TRUE(DirectoryExists("sub"));
    EXPECT_FALSE(DirectoryExists("a.txt"));

    EXPECT_TRUE(FileCopy("a.txt", "sub\\b.txt"));
    Put("c.txt", "C");
    // Copy overwrites an existing target, unlike rename below.
    EXPECT_TRUE(FileCopy("c.txt", "sub\\b.txt"));  // replaces the target
    EXPECT_EQ(Get("sub/b.txt"), "C");
    // Copying a file onto itself is refused, so the source keeps its content.
    EXPECT_FALSE(FileCopy("a.txt", "a.txt"));  // never empties the source
    // A source outside the current folder is refused, as is a folder as source.
    EXPECT_FALSE(FileCopy("..\\a.txt", "sub\\x.txt"));
    EXPECT_FALSE(FileCopy("sub", "x"));
    EXPECT_EQ(Get("a.txt"), "A");

    EXPECT_FALSE(FileRename("a.txt", "c.txt"));  // an existing target is kept
    EXPECT_EQ(Get("c.txt"), "C");
    EXPECT_TRUE(FileRename("a.txt", "sub\\moved.txt"));
    EXPECT_FALSE(FileExists("a.txt"));
    EXPECT_EQ(Get("sub/moved.txt"), "A");
    EXPECT_FALSE(FileRename("missing", "x"));

    EXPECT_FALSE(FileDelete("sub"));  // folders are not files
    EXPECT_TRUE(DirectoryExists("sub"));
    EXPECT_TRUE(FileDelete("c.txt"));
    EXPECT_FALSE(FileDelete("c.txt"));

    EXPECT_TRUE(DirectoryCreate("x\\y\\z"));
    EXPECT_TRUE(DirectoryExists("x/y/z"));
    // A file part-way along the path makes folder creation fail instead of replacing the file.
    EXPECT_FALSE(DirectoryCreate("sub\\moved.txt\\under"));  // a file in the way
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Directories, SecureModeRefusals) {
    Put("a.txt", "A");
    // Secure mode refuses names with a folder part or a drive, and each refusal is reported; the
    // plain names tried afterwards still work.
    SetFileSecureMode(true);
    EXPECT_FALSE(FileDelete("sub\\a.txt"));
    EXPECT_FALSE(FileRename("a.txt", "sub\\b.txt"));
    EXPECT_FALSE(FileCopy("C:\\a.txt", "b.txt"));
    EXPECT_FALSE(DirectoryCreate("x/y"));
    EXPECT_EQ(TakeErrors(), (Errors{"In Secure mode you cannot delete file sub\\a.txt",
                                    "In Secure mode you cannot rename file a.txt into sub\\b.txt",
                                    "In Secure mode you cannot copy file C:\\a.txt to b.txt",
                                    "In Secure mode you cannot create directory x/y"}));
    EXPECT_TRUE(FileCopy("a.txt", "b.txt"));
    EXPECT_TRUE(FileRename("b.txt", "c.txt"));
    EXPECT_TRUE(DirectoryCreate("plain"));
    EXPECT_TRUE(FileDelete("c.txt"));
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Directories, Attributes) {
    Put("plain.txt", "");
    Put(".hidden", "");
    Put("ro.txt", "");
    // Clearing every write bit makes the file count as read-only.
    fs::permissions(dir / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(dir / "sub");
    struct Case {
        const char* name;
        int attr, result;
    } cases[] = {
        {"plain.txt", fa_archive, 1}, {"plain.txt", fa_readonly | fa_directory, 0},
        {"plain.txt", 0, 0},          {"ro.txt", fa_readonly, 1},
        {".hidden", fa_hidden, 1},    {"sub", fa_directory, 1},
        {"sub", fa_archive, 0},       {"missing", 63, -1},
        {"sub\\nothing", 63, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileAttributes(c.name, c.attr), c.result) << c.name << " " << c.attr;
}

TEST_F(Directories, FindFiltersByMaskAndAttribute) {
    for (const char* n : {"b.txt", "A.TXT", "c.dat", ".secret.txt", "noext"}) Put(std::string("d/") + n, "");
    fs::create_directory(dir / "d" / "folder.txt");
    auto all = [](std::string first) {
        std::vector<std::string> names;
        for (std::string n = first; !n.empty(); n = FileFindNext()) names.push_back(n);
        return names;
    };
    using Names = std::vector<std::string>;
    // Masks match regardless of case; the hidden dot file and the folder appear only when their
    // attribute is asked for.
    EXPECT_EQ(all(FileFindFirst("d\\*.txt", 0)), (Names{"A.TXT", "b.txt"}));
    EXPECT_EQ(all(FileFindFirst("d/*.TXT", fa_hidden)), (Names{".secret.txt", "A.TXT", "b.txt"}));
    EXPECT_EQ(all(FileFindFirst("d\\*.txt", fa_directory)), (Names{"A.TXT", "b.txt", "folder.txt"}));
    // With folders asked for, "*.*" also yields "." and "..", and matches "noext" though it has no
    // dot.
    EXPECT_EQ(all(FileFindFirst("d\\*.*", fa_directory)),
              (Names{".", "..", "A.TXT", "b.txt", "c.dat", "folder.txt", "noext"}));
    EXPECT_EQ(all(FileFindFirst("d\\?.dat", 0)), (Names{"c.dat"}));
    EXPECT_EQ(FileFindFirst("d\\*.none", 63), "");
    EXPECT_EQ(FileFindFirst("missing\\*", 63), "");
    EXPECT_EQ(FileFindFirst("d\\", 63), "");
    // After a failed FileFindFirst there is no search left for FileFindNext to continue.
    EXPECT_EQ(FileFindNext(), "");
    FileFindFirst("d\\*", 0);
    FileFindClose();
    EXPECT_EQ(FileFindNext(), "");  // no search after closing
}

TEST_F(Directories, DiskSpace) {
    // An empty name and the drive written as a letter, with a colon or as a path all name a usable
    // disk.
    for (const char* d : {"", "C", "c:", "C:\\windows"}) {
        EXPECT_GT(DiskSize(d), 0) << d;
        EXPECT_GE(DiskFree(d), 0) << d;
        EXPECT_LE(DiskFree(d), DiskSize(d)) << d;
    }
    // A name that is no drive letter gives -1 for both size and free space.
    EXPECT_EQ(DiskFree("1"), -1);
    EXPECT_EQ(DiskSize("\\"), -1);
}
