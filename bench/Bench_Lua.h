// What the benchmarks against Lua 5.4 share: our program compiled and run
// in-process, the same work run by the lua5.4 binary (its start-up of a few
// milliseconds included), both timed in processor time (ours: the thread's; Lua:
// the child's user and system time), so other work on a busy machine counts less.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <time.h>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "world/Instance_Class.h"

namespace bench {
using Clock = std::chrono::steady_clock;

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Processor time of the calling thread.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor time of the finished children, user and system.
inline double ChildrenSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto sec = [](const timeval& v) {
        return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
    };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// Compiles and runs the program in `path`; the time of the run alone. Any
// error ends the benchmark.
inline double RunOurs(const std::string& path, RValue& result) {
    CCode code(ReadFile(path), false);
    if (!code.Compile()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), CodeErrorText().c_str());
        std::exit(1);
    }
    CInstance* self = Instances::Count() ? Instances::At(0) : Instances::Create(0, 0, 0);
    double t0 = ThreadSeconds();
    bool ok = ExecuteCode(self, self, &code, result);
    double t1 = ThreadSeconds();
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), CodeErrorText().c_str());
        std::exit(1);
    }
    return t1 - t0;
}

// Runs `lua5.4 path`; its printed output (without the last line ends) goes to
// `output`.
inline double RunLua(const std::string& path, std::string& output) {
    std::string cmd = "lua5.4 " + path;
    double t0 = ChildrenSeconds();
    FILE* p = popen(cmd.c_str(), "r");
    output.clear();
    char buf[4096];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    int rc = p ? pclose(p) : -1;
    double t1 = ChildrenSeconds();
    if (rc != 0) {
        std::fprintf(stderr, "lua5.4 failed on %s\n", path.c_str());
        std::exit(1);
    }
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return t1 - t0;
}
}  // namespace bench
