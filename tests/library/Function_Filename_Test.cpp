/*
 * Checks the pure string helpers for game-style file names. They split a name into file name,
 * path, folder, drive and extension, replace the extension, map drive letters and backslashes onto
 * local paths, and tell whether a name carries any folder part. Backslash and slash both count as
 * separators, a letter followed by a colon counts as a drive, and a leading pair of backslashes
 * starts a server drive.
 */
#include <gtest/gtest.h>

#include "core/Function_Secure.h"
#include "library/Function_Filename.h"

TEST(Filename, Parts) {
    struct Case {
        const char *name, *fname, *path, *dir, *drive, *ext;
    } cases[] = {
        {"C:\\games\\save.dat", "save.dat", "C:\\games\\", "C:\\games", "C:", ".dat"},
        {"C:\\save.dat", "save.dat", "C:\\", "C:\\", "C:", ".dat"},
        {"C:save", "save", "C:", "C:", "C:", ""},
        {"\\\\server\\share\\dir\\a.b.c", "a.b.c", "\\\\server\\share\\dir\\", "\\\\server\\share\\dir",
         "\\\\server\\share", ".c"},
        {"\\\\server", "server", "\\\\", "\\\\", "\\\\server", ""},
        {"/home/p/game/level.ini", "level.ini", "/home/p/game/", "/home/p/game", "", ".ini"},
        {"/a.txt", "a.txt", "/", "/", "", ".txt"},
        {"dir.d\\noext", "noext", "dir.d\\", "dir.d", "", ""},
        {"trailing\\", "", "trailing\\", "trailing", "", ""},
        {".hidden", ".hidden", "", "", "", ".hidden"},
        {"", "", "", "", "", ""},
    };
    // Path keeps the trailing separator and Dir drops it, except at a root such as "C:\\" or "/",
    // where nothing would be left. An extension taken from a name that starts with a dot is the
    // whole name.
    for (const Case& c : cases) {
        EXPECT_EQ(FilenameName(c.name), c.fname) << c.name;
        EXPECT_EQ(FilenamePath(c.name), c.path) << c.name;
        EXPECT_EQ(FilenameDir(c.name), c.dir) << c.name;
        EXPECT_EQ(FilenameDrive(c.name), c.drive) << c.name;
        EXPECT_EQ(FilenameExt(c.name), c.ext) << c.name;
    }
}

TEST(Filename, ChangeExt) {
    EXPECT_EQ(FilenameChangeExt("a\\b.txt", ".ini"), "a\\b.ini");
    EXPECT_EQ(FilenameChangeExt("a.d\\b", ".ini"), "a.d\\b.ini");  // a dot in a folder is no extension
    // Only the last extension is replaced, and an empty new extension simply removes it.
    EXPECT_EQ(FilenameChangeExt("x.tar.gz", ""), "x.tar");
    EXPECT_EQ(FilenameChangeExt("", ".a"), ".a");
}

TEST(Filename, MapGamePath) {
    struct Case {
        const char *game, *local;
    } cases[] = {
        {"save.dat", "save.dat"},
        {"data\\level1.txt", "data/level1.txt"},
        {"C:\\Users\\p\\x.ini", "/Users/p/x.ini"},
        {"d:/x", "/x"},
        {"C:x.txt", "/x.txt"},
        {"C:", "/"},
        {"\\\\server\\share\\f", "/server/share/f"},
        {"/already/local", "/already/local"},
        {"1:x", "1:x"},  // not a drive
        {"", ""},
    };
    // A drive letter in either case is dropped and the rest is rooted at "/", and server names
    // lose their leading pair. "1:x" is left alone because a digit is not a drive.
    for (const Case& c : cases) EXPECT_EQ(MapGamePath(c.game), c.local) << c.game;
}

TEST(Filename, NameHasPath) {
    for (const char* n : {"a\\b", "a/b", "C:x", "\\x", "..\\x"}) EXPECT_TRUE(NameHasPath(n)) << n;
    // ".." by itself carries no folder part, but "..\\x" does.
    for (const char* n : {"save.dat", "..", "", "a b.txt"}) EXPECT_FALSE(NameHasPath(n)) << n;
}
