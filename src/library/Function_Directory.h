// Function_Directory: files and folders as wholes: existence, delete, rename,
// copy, folder creation, attributes, the directory search and disk space.
//
// Attributes are those of the game's system, derived here from the entry:
// fa_directory for folders, fa_hidden for names starting with ".",
// fa_readonly when the owner may not write, fa_sysfile for devices, pipes and
// sockets, fa_archive for plain files; fa_volumeid never.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum : int {
    fa_readonly = 1,
    fa_hidden = 2,
    fa_sysfile = 4,
    fa_volumeid = 8,
    fa_directory = 16,
    fa_archive = 32,
};

bool FileExists(std::string_view name);  // a file, not a folder
bool DirectoryExists(std::string_view name);
bool FileDelete(std::string_view name);
// Moves a file or folder; an existing target is never replaced.
bool FileRename(std::string_view oldName, std::string_view newName);
// Copies a file, replacing an existing target (never the source itself).
bool FileCopy(std::string_view name, std::string_view newName);
bool DirectoryCreate(std::string_view name);  // with every missing parent

// The search: mask with * and ? (compared without regard to case), attribute
// filter as above (plain files always match). "" when nothing (more) matches.
std::string FileFindFirst(std::string_view mask, int attr);
std::string FileFindNext();
void FileFindClose();

// 1 when the entry has any of the bits of attr, 0 when none, -1 when it does not exist.
int FileAttributes(std::string_view name, int attr);

// Free (available to this user) and total bytes of a drive; "" means the drive
// of the current folder, a letter (any case, "C", "c:\...") the root the
// drive letters map to. -1 for anything else.
int64_t DiskFree(std::string_view drive);
int64_t DiskSize(std::string_view drive);
