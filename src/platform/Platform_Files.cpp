/*
 * POSIX file helpers. Platform_OpenFile turns the access and create choices into open() flags,
 * refuses folders, and then wraps the descriptor in a stdio stream whose fdopen mode matches the
 * flags. The size, seek and truncate helpers act on such streams through their descriptors.
 * Platform_ReplaceFile writes a temporary file beside the target, gives it the old file's mode,
 * syncs it and renames it over the target.
 */
#include "platform/Platform_Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

std::FILE* Platform_OpenFile(const std::string& path, EFileAccess access, EFileCreate create) {
    // O_CLOEXEC keeps the descriptor from leaking into child processes started with exec.
    int flags = O_CLOEXEC;
    switch (create) {
        case EFileCreate::Never:
            break;
        case EFileCreate::Keep:
            flags |= O_CREAT;
            break;
        case EFileCreate::Empty:
            flags |= O_CREAT | O_TRUNC;
            break;
        case EFileCreate::Append:
            flags |= O_CREAT | O_APPEND;
            break;
    }
    const char* mode = "rb";
    switch (access) {
        case EFileAccess::Read:
            flags |= O_RDONLY;
            break;
        case EFileAccess::Write:
            flags |= O_WRONLY;
            mode = create == EFileCreate::Append ? "ab" : "wb";  // fdopen never truncates
            break;
        case EFileAccess::ReadWrite:
            flags |= O_RDWR;
            // With Append, O_APPEND still sends every write to the end, even though the stream
            // mode is "r+b".
            mode = "r+b";
            break;
    }
    // For a new file, the process umask narrows 0666.
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    // A folder opens read-only on this system; the game's system refuses it.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, mode);
    // If fdopen fails, no stream owns the descriptor, so it is closed here.
    if (!f) close(fd);
    return f;
}

int64_t Platform_FileSize(std::FILE* file) {
    struct stat st;
    // fstat sees only bytes that have reached the descriptor, not those still in the stdio buffer.
    if (fstat(fileno(file), &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool Platform_SeekFile(std::FILE* file, int64_t pos) {
    // fseeko takes an off_t, so positions past the range of long work wherever off_t is 64-bit.
    return fseeko(file, off_t(pos), SEEK_SET) == 0;
}

bool Platform_TruncateFile(std::FILE* file) {
    // The flush comes first so that buffered writes cannot land after the cut; the stream is then
    // moved back to 0.
    if (std::fflush(file) != 0) return false;
    if (ftruncate(fileno(file), 0) != 0) return false;
    return std::fseek(file, 0, SEEK_SET) == 0;
}

bool Platform_IsExecutable(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // access() checks against the real user ID, not the effective one.
    return access(path.c_str(), X_OK) == 0;
}

namespace {
bool WriteAll(int fd, const uint8_t* p, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        // A write interrupted by a signal is retried; a write of 0 bytes counts as failure so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}
}  // namespace

bool Platform_ReplaceFile(const std::string& path, const void* data, size_t size) {
    if (path.empty()) return false;
    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) return false;
    // The old file's permission bits are kept, including setuid, setgid and sticky; a new file
    // gets 0644, because mkstemp creates it 0600.
    const mode_t mode = existed ? (st.st_mode & 07777) : 0644;
    std::string temp = path + ".XXXXXX";
    // mkstemp fills in the XXXXXX in place; the temporary file sits in the same folder, so rename
    // stays on one filesystem.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    // Each step runs even after an earlier one failed, so the descriptor is always closed; ok
    // stays false once any step fails.
    ok = ::fchmod(fd, mode) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}
