// Function_File: binary and text files behind numbered handles.
//
// [SECTION] Slot tables
// [SECTION] Opening
// [SECTION] Binary files
// [SECTION] Reading and writing text
// [SECTION] Text files with handles
// [SECTION] The single text file
#include "library/Function_File.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "library/Function_Filename.h"
#include "platform/Platform_Files.h"

// -----------------------------------------------------------------------------
// [SECTION] Slot tables

namespace {

// The last byte operation on a binary stream, used by SwitchTo to spot a change of direction; it
// is None after opening, seeking and rewriting, because those leave the stream positioned and a
// following read or write needs no extra seek.
enum class ELastOp { None, Read, Write };

// One binary slot: a null f marks it free, which is all FreeSlot tests. pos is advanced only by
// successful byte reads and writes and set only by seek and rewrite, so FileBinPosition never has
// to ask the stream.
struct RBinFile {
    std::FILE* f = nullptr;
    int64_t pos = 0;  // kept here: asking the stream costs a system call per byte
    ELastOp last = ELastOp::None;
};

// The state of a text slot. TextFile and the single-file accessors require an exact match, so a
// file opened for writing refuses reads and the reverse; kTextClosed is what a reset RTextFile
// holds.
enum ETextState { kTextClosed = 0, kTextRead = 1, kTextWrite = 2 };

struct RTextFile {
    std::FILE* f = nullptr;
    int state = kTextClosed;
};

// Index 0 of the binary table is never used: handles are 1 .. kMaxFiles.
std::array<RBinFile, kMaxFiles + 1> g_binFiles;
// Index 0 holds the single text file (SingleFile). FreeSlot starts at 1 and never hands it out,
// and InRange rejects 0, so a text handle can never reach it.
std::array<RTextFile, kMaxFiles + 1> g_textFiles;

// The one valid handle range for both tables; 0 and anything above kMaxFiles are refused.
bool InRange(int file) {
    return file >= 1 && file <= kMaxFiles;
}

// Returns the lowest index whose stream is null, so closing handle 3 of 5 open makes the next open
// return 3. It works on either table because both slot types have f, and it returns -1 after
// reporting once all 32 are taken.
template <typename Table>
int FreeSlot(const Table& table) {
    for (int i = 1; i <= kMaxFiles; ++i) {
        if (!table[size_t(i)].f) return i;
    }
    FileError("Cannot open another file (maximum exceeded).");
    return -1;
}

// Closes the stream if there is one and resets the slot, so calling it on a closed slot does
// nothing more. Reopening the single file and FileCloseAll both rely on this.
void CloseText(RTextFile& t) {
    if (t.f) std::fclose(t.f);
    t = RTextFile();
}

// -----------------------------------------------------------------------------
// [SECTION] Opening

enum class ETextOpen { Read, Write, Append };

// The refusal of secure mode for a writing open, reported; false when refused.
bool SecureAllowsWrite(std::string_view name, bool append) {
    // A write is refused only when secure mode is on and the name carries a path; a bare name
    // passes. Read opens never call this.
    if (!FileSecureMode() || !NameHasPath(name)) return true;
    FileError(
        (append ? "In secure mode you cannot append to file " : "In secure mode you cannot write file ") +
        std::string(name));
    return false;
}

// Opens `name` into the text slot; nothing reported for a missing file read.
bool OpenText(RTextFile& slot, std::string_view name, ETextOpen how) {
    // Only write and append opens are checked against secure mode, and the check runs before the
    // name is mapped.
    if (how != ETextOpen::Read && !SecureAllowsWrite(name, how == ETextOpen::Append)) return false;
    std::string path = MapGamePath(name);
    std::FILE* f = nullptr;
    switch (how) {
        case ETextOpen::Read:
            // Never creates nothing, so reading a missing name cannot leave an empty file behind.
            f = Platform_OpenFile(path, EFileAccess::Read, EFileCreate::Never);
            if (!f) {
                // Only an existing file that cannot be read is an error.
                std::error_code ec;
                // The error_code overload of exists does not throw. A failure of the check counts
                // as "missing", so it stays silent, like a missing file.
                if (std::filesystem::exists(path, ec)) FileError("Error opening file for reading.");
                return false;
            }
            break;
        case ETextOpen::Write:
            // Write and append differ only in the creation mode passed to the platform and in the
            // message.
            f = Platform_OpenFile(path, EFileAccess::Write, EFileCreate::Empty);
            if (!f) FileError("Error opening file for writing.");
            break;
        case ETextOpen::Append:
            f = Platform_OpenFile(path, EFileAccess::Write, EFileCreate::Append);
            if (!f) FileError("Error opening file for appending.");
            break;
    }
    if (!f) return false;
    // The slot is filled only on success. A failed open leaves f null and the state closed, so the
    // slot stays free for FreeSlot.
    slot.f = f;
    slot.state = how == ETextOpen::Read ? kTextRead : kTextWrite;
    return true;
}

int OpenTextHandle(std::string_view name, ETextOpen how) {
    // FreeSlot only finds a slot; it becomes taken when OpenText stores the stream in it, and on
    // failure it is left free.
    int slot = FreeSlot(g_textFiles);
    if (slot < 0) return -1;
    return OpenText(g_textFiles[size_t(slot)], name, how) ? slot : -1;
}

// -----------------------------------------------------------------------------
// [SECTION] Binary files

// The open file behind a handle, or nullptr after reporting `error`.
RBinFile* BinFile(int file, const char* error) {
    // A handle in range whose stream is null gets the same message as one out of range.
    if (InRange(file) && g_binFiles[size_t(file)].f) return &g_binFiles[size_t(file)];
    FileError(error);
    return nullptr;
}

// A stream open for update must be repositioned between reads and writes.
void SwitchTo(RBinFile& b, ELastOp op) {
    // C stdio requires a seek or flush between output and input on an update stream. Seeking by 0
    // from the current position satisfies that without moving. Example: WriteByte then ReadByte
    // switches Write to Read and triggers the seek; two reads in a row do not.
    if (b.last != ELastOp::None && b.last != op) std::fseek(b.f, 0, SEEK_CUR);
    b.last = op;
}

}  // namespace

int FileBinOpen(std::string_view name, int mode) {
    // Only mode 0 reads without the secure-mode check; 1, 2 or any other value counts as writing,
    // and the refusal message says "write", never "append".
    if (mode != 0 && !SecureAllowsWrite(name, false)) return -1;
    int slot = FreeSlot(g_binFiles);
    if (slot < 0) return -1;
    EFileAccess access = mode == 0   ? EFileAccess::Read
                         : mode == 1 ? EFileAccess::Write
                                     : EFileAccess::ReadWrite;
    std::FILE* f = Platform_OpenFile(MapGamePath(name), access, EFileCreate::Keep);
    if (!f) {
        FileError("Error opening binary file.");
        return -1;
    }
    // A fresh slot starts at position 0 with no direction, so the first byte operation needs no
    // repositioning seek.
    g_binFiles[size_t(slot)] = RBinFile{f, 0, ELastOp::None};
    return slot;
}

void FileBinRewrite(int file) {
    RBinFile* b = BinFile(file, "Trying to rewrite unopened file.");
    if (!b) return;
    // On failure the stream's flags are cleared and pos and last are kept. On success the cached
    // position drops to 0 and the direction is forgotten.
    if (!Platform_TruncateFile(b->f)) {
        std::clearerr(b->f);
        FileError("Error rewriting file.");
        return;
    }
    b->pos = 0;
    b->last = ELastOp::None;
}

void FileBinClose(int file) {
    RBinFile* b = BinFile(file, "Trying to close unopened file.");
    if (!b) return;
    // Closing and then resetting the slot makes it free for the next FreeSlot.
    std::fclose(b->f);
    *b = RBinFile();
}

int64_t FileBinSize(int file) {
    RBinFile* b = BinFile(file, "File is not opened.");
    if (!b) return 0;
    // Bytes still held in the stdio buffer after a write are flushed first, so they reach the file
    // before its size is taken. A failure gives 0, the same as an empty file.
    if (b->last == ELastOp::Write) std::fflush(b->f);
    int64_t size = Platform_FileSize(b->f);
    if (size < 0) {
        FileError("Error retrieving file size.");
        return 0;
    }
    return size;
}

int64_t FileBinPosition(int file) {
    RBinFile* b = BinFile(file, "File is not opened.");
    // Answers from the cached counter, with no system call.
    return b ? b->pos : 0;
}

void FileBinSeek(int file, int64_t pos) {
    RBinFile* b = BinFile(file, "File is not opened.");
    if (!b) return;
    // A negative position is rejected before the platform is asked. On any failure pos and last
    // keep their old values.
    if (pos < 0 || !Platform_SeekFile(b->f, pos)) {
        FileError("Error seeking.");
        return;
    }
    b->pos = pos;
    // After a seek either a read or a write may follow without SwitchTo seeking again.
    b->last = ELastOp::None;
}

int FileBinReadByte(int file) {
    RBinFile* b = BinFile(file, "File is not opened.");
    if (!b) return 0;
    SwitchTo(*b, ELastOp::Read);
    // getc gives EOF both at end of file and on error. Both are reported and return 0, which a
    // caller cannot tell apart from a zero byte; clearerr keeps the flag from sticking, and pos is
    // not advanced.
    int c = std::getc(b->f);
    if (c == EOF) {
        std::clearerr(b->f);
        FileError("Error reading byte.");
        return 0;
    }
    ++b->pos;
    return c;
}

void FileBinWriteByte(int file, uint8_t byte) {
    RBinFile* b = BinFile(file, "File is not opened.");
    if (!b) return;
    SwitchTo(*b, ELastOp::Write);
    if (std::putc(byte, b->f) == EOF) {
        std::clearerr(b->f);
        FileError("Error writing byte.");
        return;
    }
    ++b->pos;
}

// -----------------------------------------------------------------------------
// [SECTION] Reading and writing text

namespace {

// Reads one character and pushes it back; EOF is returned without a push-back. Eof, Eoln and the
// CR LF check in SkipLine depend on it.
int Peek(std::FILE* f) {
    int c = std::getc(f);
    if (c != EOF) std::ungetc(c, f);
    return c;
}

bool AtLineEnd(int c) {
    return c == EOF || c == '\r' || c == '\n';
}

// The line end is pushed back, so a string read stops at the line end and a Readln is needed to
// move on. Example: "abc\r\nx" gives "abc" and leaves '\r' next.
std::string ReadLineRest(std::FILE* f) {
    std::string s;
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
        if (c == '\r' || c == '\n') {
            std::ungetc(c, f);
            break;
        }
        s += char(c);
    }
    return s;
}

// Skips past the next line end: CR LF, LF or a lone CR.
void SkipLine(std::FILE* f) {
    // Example: "x\r\ny" and "x\ry" both stop just before 'y'; an end of file without a line end
    // simply stops.
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
        if (c == '\n') return;
        if (c == '\r') {
            if (Peek(f) == '\n') std::getc(f);
            return;
        }
    }
}

// A number from the current position up to the line end (which stays unread).
// Strict (text handles): blanks and "-" count only before the first digit and
// after the separator; anywhere else they end the number. Loose (the single
// file): blanks are skipped and "-" negates wherever they occur. Any other
// character ends the number and is consumed.
double ReadReal(std::FILE* f, bool loose) {
    // Strict, "12 34" gives 12, and the blank that ends it is consumed. Strict, "1.5 2" gives
    // 1.52, because after the separator the blank is skipped and 2 joins the fraction. Loose, "1
    // 2-3" gives -123. A second separator ends the number and is consumed.
    enum { kBefore, kInteger, kFraction } phase = kBefore;
    bool negative = false;
    double whole = 0, fracNum = 0, fracDen = 1;
    for (;;) {
        int c = std::getc(f);
        if (c == EOF) break;
        if (c == '\r' || c == '\n') {
            std::ungetc(c, f);
            break;
        }
        if (c >= '0' && c <= '9') {
            if (phase == kFraction) {
                // Digits beyond double precision change nothing; stopping keeps the denominator finite.
                if (fracDen < 1e18) {
                    fracNum = fracNum * 10 + (c - '0');
                    fracDen *= 10;
                }
            } else {
                whole = whole * 10 + (c - '0');
                phase = kInteger;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '-') {
            if (!loose && phase == kInteger) break;
            if (c == '-') negative = true;
            continue;
        }
        if ((c == '.' || c == ',') && phase != kFraction) {
            phase = kFraction;
            continue;
        }
        break;
    }
    // Example: "3,25" has whole 3, fracNum 25 and fracDen 100, giving 3.25. No digits at all gives
    // 0.
    double value = whole + fracNum / fracDen;
    return negative ? -value : value;
}

void WriteText(std::FILE* f, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), f);
}

}  // namespace

std::string FormatFileReal(double x) {
    if (std::isnan(x)) return " nan";
    if (std::isinf(x)) return x > 0 ? " inf" : " -inf";
    std::string s = x < 0 ? " -" : " ";
    double a = std::fabs(x);
    double whole = std::floor(a);
    double fraction = std::floor((a - whole) * 1000000);
    char buf[400];  // the integer part of the largest double has 309 digits
    std::snprintf(buf, sizeof buf, "%.0f", whole);
    s += buf;
    if (fraction != 0) {
        // Zero-padding keeps leading fraction zeros: a fraction of 5 gives ".000005".
        std::snprintf(buf, sizeof buf, ".%06.0f", fraction);
        s += buf;
    }
    return s;
}

// -----------------------------------------------------------------------------
// [SECTION] Text files with handles

namespace {

// The slot must be in exactly the wanted state: a closed slot fails both for reading and for
// writing.
RTextFile* TextFile(int file, int state, const char* error) {
    if (InRange(file) && g_textFiles[size_t(file)].state == state) return &g_textFiles[size_t(file)];
    FileError(error);
    return nullptr;
}

RTextFile* TextReader(int file) {
    return TextFile(file, kTextRead, "File is not opened for reading.");
}
RTextFile* TextWriter(int file) {
    return TextFile(file, kTextWrite, "File not opened for writing.");
}

// After a failed read the stream's error flag is cleared so later reads can work.
bool ReadFailed(std::FILE* f, const char* error) {
    if (!std::ferror(f)) return false;
    std::clearerr(f);
    FileError(error);
    return true;
}

}  // namespace

int FileTextOpenRead(std::string_view name) {
    return OpenTextHandle(name, ETextOpen::Read);
}
int FileTextOpenWrite(std::string_view name) {
    return OpenTextHandle(name, ETextOpen::Write);
}
int FileTextOpenAppend(std::string_view name) {
    return OpenTextHandle(name, ETextOpen::Append);
}

// This checks the stream rather than the state, so it closes read and write handles alike, with
// separate messages for a bad handle and for a closed slot.
void FileTextClose(int file) {
    if (!InRange(file)) {
        FileError("Trying to close unexisting text file.");
        return;
    }
    RTextFile& t = g_textFiles[size_t(file)];
    if (!t.f) {
        FileError("Error closing file.");
        return;
    }
    CloseText(t);
}

std::string FileTextReadString(int file) {
    RTextFile* t = TextReader(file);
    if (!t) return {};
    std::string s = ReadLineRest(t->f);
    // On a stream error the partial text is dropped and "" is returned.
    return ReadFailed(t->f, "Error reading string.") ? std::string() : s;
}

double FileTextReadReal(int file) {
    RTextFile* t = TextReader(file);
    if (!t) return 0;
    // Handles use strict number reading; the single file uses loose.
    double x = ReadReal(t->f, false);
    return ReadFailed(t->f, "Error reading real.") ? 0 : x;
}

void FileTextReadln(int file) {
    RTextFile* t = TextReader(file);
    if (!t) return;
    SkipLine(t->f);
    ReadFailed(t->f, "Error reading line.");
}

bool FileTextEof(int file) {
    RTextFile* t = TextReader(file);
    // A final line end still counts as data: for "abc\r\n", Eof stays false after ReadString and
    // becomes true only after Readln.
    return !t || Peek(t->f) == EOF;
}

bool FileTextEoln(int file) {
    RTextFile* t = TextReader(file);
    // True at CR, LF or end of file, so an empty last line also counts as a line end.
    return !t || AtLineEnd(Peek(t->f));
}

void FileTextWriteString(int file, std::string_view text) {
    if (RTextFile* t = TextWriter(file)) WriteText(t->f, text);
}

void FileTextWriteReal(int file, double x) {
    if (RTextFile* t = TextWriter(file)) WriteText(t->f, FormatFileReal(x));
}

void FileTextWriteln(int file) {
    // Every line is ended with CR LF, which SkipLine consumes as one line end.
    if (RTextFile* t = TextWriter(file)) WriteText(t->f, "\r\n");
}

// -----------------------------------------------------------------------------
// [SECTION] The single text file

namespace {

RTextFile& SingleFile() {
    return g_textFiles[0];
}

RTextFile* SingleReader() {
    if (SingleFile().state == kTextRead) return &SingleFile();
    FileError("File not opened for reading.");
    return nullptr;
}

RTextFile* SingleWriter() {
    if (SingleFile().state == kTextWrite) return &SingleFile();
    FileError("File not opened for writing.");
    return nullptr;
}

// Whatever was open is closed first, so a failed open leaves the single file closed. Nothing is
// returned; a failure shows only when later reads or writes report "not opened".
void OpenSingle(std::string_view name, ETextOpen how) {
    CloseText(SingleFile());
    OpenText(SingleFile(), name, how);
}

}  // namespace

void FileOpenRead(std::string_view name) {
    OpenSingle(name, ETextOpen::Read);
}
void FileOpenWrite(std::string_view name) {
    OpenSingle(name, ETextOpen::Write);
}
void FileOpenAppend(std::string_view name) {
    OpenSingle(name, ETextOpen::Append);
}
void FileClose() {
    CloseText(SingleFile());
}

std::string FileReadString() {
    RTextFile* t = SingleReader();
    if (!t) return {};
    std::string s = ReadLineRest(t->f);
    return ReadFailed(t->f, "Error reading string.") ? std::string() : s;
}

double FileReadReal() {
    RTextFile* t = SingleReader();
    if (!t) return 0;
    double x = ReadReal(t->f, true);
    return ReadFailed(t->f, "Error reading real.") ? 0 : x;
}

void FileReadln() {
    RTextFile* t = SingleReader();
    if (!t) return;
    SkipLine(t->f);
    ReadFailed(t->f, "Error reading line.");
}

bool FileEof() {
    RTextFile* t = SingleReader();
    return !t || Peek(t->f) == EOF;
}

bool FileEoln() {
    RTextFile* t = SingleReader();
    return !t || AtLineEnd(Peek(t->f));
}

void FileWriteString(std::string_view text) {
    if (RTextFile* t = SingleWriter()) WriteText(t->f, text);
}

void FileWriteReal(double x) {
    if (RTextFile* t = SingleWriter()) WriteText(t->f, FormatFileReal(x));
}

void FileWriteln() {
    if (RTextFile* t = SingleWriter()) WriteText(t->f, "\r\n");
}

// Both tables are walked in full: binary index 0 is never open, so it is only reset, and text
// index 0 closes the single file too.
void FileCloseAll() {
    for (auto& b : g_binFiles) {
        if (b.f) std::fclose(b.f);
        b = RBinFile();
    }
    for (auto& t : g_textFiles) CloseText(t);
}
