#include "platform/Platform_Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* Platform_OpenFile(const std::string& path, EFileAccess access, EFileCreate create) {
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
            mode = "r+b";
            break;
    }
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    // A folder opens read-only on this system; the game's system refuses it.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

int64_t Platform_FileSize(std::FILE* file) {
    struct stat st;
    if (fstat(fileno(file), &st) != 0) return -1;
    return int64_t(st.st_size);
}

bool Platform_SeekFile(std::FILE* file, int64_t pos) {
    return fseeko(file, off_t(pos), SEEK_SET) == 0;
}

bool Platform_TruncateFile(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    if (ftruncate(fileno(file), 0) != 0) return false;
    return std::fseek(file, 0, SEEK_SET) == 0;
}

bool Platform_IsExecutable(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return access(path.c_str(), X_OK) == 0;
}
