// Platform_Files: opening files with exactly the access a game asked for, and
// the few file facts the standard library does not give.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class EFileAccess {
    Read,       // read only
    Write,      // write only, keeps the contents
    ReadWrite,  // both, keeps the contents
};

enum class EFileCreate {
    Never,   // a missing file fails
    Keep,    // a missing file is created, an existing one kept as it is
    Empty,   // created when missing, emptied when present
    Append,  // created when missing; every write goes to the end
};

// Opens a buffered binary stream positioned at 0 (for Append, at the end).
// Folders never open. nullptr on failure; the caller closes it with std::fclose.
std::FILE* Platform_OpenFile(const std::string& path, EFileAccess access, EFileCreate create);
// Size in bytes of the file behind a stream whose written bytes are flushed; -1 on failure.
int64_t Platform_FileSize(std::FILE* file);
// Moves to byte `pos` (past the end is allowed, as for writing there). False on failure.
bool Platform_SeekFile(std::FILE* file, int64_t pos);
// Cuts the file behind an open stream to length 0. False on failure.
bool Platform_TruncateFile(std::FILE* file);
// A file this user may run (also checks the search permission on the way).
bool Platform_IsExecutable(const std::string& path);
// Writes `size` bytes as the whole new content of `path` without ever leaving a
// partial file there: the bytes go to a fresh file in the same folder, are
// flushed to the disk, and that file is then renamed over `path`. On any failure
// the old file (if any) is unchanged, the fresh one removed, and false returned.
bool Platform_ReplaceFile(const std::string& path, const void* data, size_t size);
