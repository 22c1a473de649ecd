/*
 * Finds the running program's own path through the /proc/self/exe link, and creates single folders
 * only this user may use, telling an existing folder apart from a failure.
 */
#include "platform/Platform_System.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

std::string Platform_ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, size_t(n));
}

EMakeDir Platform_MakePrivateDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0) return EMakeDir::Created;
    return errno == EEXIST ? EMakeDir::Exists : EMakeDir::Failed;
}
