// Function_File: binary and text files behind numbered handles.
//
// Two slot tables live for the whole game: binary files 1..32 (byte records)
// and text files 0..32, where slot 0 belongs to the single-file routines
// (FileOpenRead ...) and 1..32 to the FileText routines. Opening takes the
// lowest free slot; every other routine checks the handle and the state it
// needs, reports misuse through FileError and then does nothing or gives its
// failure value. Names are game names (see Function_Filename, MapGamePath).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kMaxFiles = 32;

// -- binary files ------------------------------------------------------------
// mode 0 read, 1 write, anything else both; a missing file is created. -1 on failure.
int FileBinOpen(std::string_view name, int mode);
void FileBinRewrite(int file);
void FileBinClose(int file);
int64_t FileBinSize(int file);      // 0 on failure
int64_t FileBinPosition(int file);  // 0 on failure
void FileBinSeek(int file, int64_t pos);
int FileBinReadByte(int file);  // 0 on failure
void FileBinWriteByte(int file, uint8_t byte);

// -- text files with handles ---------------------------------------------------
int FileTextOpenRead(std::string_view name);  // -1, silently, for a missing file
int FileTextOpenWrite(std::string_view name);
int FileTextOpenAppend(std::string_view name);
void FileTextClose(int file);
std::string FileTextReadString(int file);
double FileTextReadReal(int file);
void FileTextReadln(int file);
// Misuse answers true, so a loop "until end of file" on a bad handle ends.
bool FileTextEof(int file);
bool FileTextEoln(int file);
void FileTextWriteString(int file, std::string_view text);
void FileTextWriteReal(int file, double x);
void FileTextWriteln(int file);

// -- the single text file (slot 0) ----------------------------------------------
void FileOpenRead(std::string_view name);
void FileOpenWrite(std::string_view name);
void FileOpenAppend(std::string_view name);
void FileClose();
std::string FileReadString();
double FileReadReal();
void FileReadln();
bool FileEof();
bool FileEoln();
void FileWriteString(std::string_view text);
void FileWriteReal(double x);
void FileWriteln();

// Closes every binary and text file (game end).
void FileCloseAll();

// The text form of a real in text files: " 3.500000", " -2.250000", " 7".
std::string FormatFileReal(double x);
