#include "platform/Platform_Process.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace {
// Children not yet reaped; kept so that programs started without waiting do
// not linger as zombies, and so that we never reap a child we did not start.
std::vector<int> g_children;

void Forget(int pid) {
    g_children.erase(std::remove(g_children.begin(), g_children.end(), pid), g_children.end());
}
}  // namespace

int Platform_StartProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) return -1;
    // glibc reports exec failures through posix_spawnp itself (it uses vfork
    // semantics), so a started child here ran the program or is running it.
    g_children.push_back(int(pid));
    return int(pid);
}

bool Platform_ProcessRunning(int pid) {
    if (std::find(g_children.begin(), g_children.end(), pid) == g_children.end()) return false;
    int status = 0;
    pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
    if (r == 0) return true;
    if (r < 0 && errno == EINTR) return true;
    Forget(pid);
    return false;
}

void Platform_ReapProcesses() {
    std::vector<int> children = g_children;
    for (int pid : children) Platform_ProcessRunning(pid);
}

bool Platform_SetPriority(int level) {
    // Nice values for the levels; the process classes of other systems have no
    // equivalent here, the main thread's nice value stands for both.
    int nice = 0;
    switch (level) {
        case 3:
            nice = -20;
            break;
        case 2:
            nice = -10;
            break;
        case 1:
            nice = -5;
            break;
        case -1:
            nice = 5;
            break;
        case -2:
            nice = 10;
            break;
        case -3:
            nice = 19;
            break;
        default:
            nice = 0;
            break;
    }
    // On Linux who = 0 is the calling thread: the main thread runs the game.
    return setpriority(PRIO_PROCESS, 0, nice) == 0;
}
