// The function library against Lua 5.4's own libraries: a string-heavy and a
// maths-heavy program, each as bench/library/<name>.txt (ours, run in-process)
// and bench/library/<name>.lua (run by the lua5.4 binary, whose start-up of a few
// milliseconds is included). Prints the best of three wall-clock times, the ratio
// ours / Lua and both results, which must agree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/Instance_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Function_Register.h"
#include "script/Variable_Main.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double RunOurs(const std::string& name, std::string& resultText) {
    CCode code(ReadFile(std::string(ZANDOR_SOURCE_DIR "/bench/library/") + name + ".txt"), false);
    if (!code.Compile()) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), CodeErrorText().c_str());
        std::exit(1);
    }
    CInstance* self = Instances::Count() ? Instances::At(0) : Instances::Create(0, 0, 0);
    RValue result;
    auto t0 = Clock::now();
    bool ok = ExecuteCode(self, self, &code, result);
    auto t1 = Clock::now();
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), CodeErrorText().c_str());
        std::exit(1);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", result.val);
    resultText = buf;
    return Seconds(t0, t1);
}

double RunLua(const std::string& name, std::string& resultText) {
    std::string cmd = std::string("lua5.4 " ZANDOR_SOURCE_DIR "/bench/library/") + name + ".lua";
    auto t0 = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256] = {};
    size_t n = p ? std::fread(buf, 1, sizeof buf - 1, p) : 0;
    int rc = p ? pclose(p) : -1;
    auto t1 = Clock::now();
    if (rc != 0) {
        std::fprintf(stderr, "lua5.4 failed on %s\n", name.c_str());
        std::exit(1);
    }
    resultText.assign(buf, n);
    while (!resultText.empty() && resultText.back() == '\n') resultText.pop_back();
    return Seconds(t0, t1);
}
}  // namespace

int main() {
    RegisterBuiltinVariables();
    RegisterBuiltinConstants();
    RegisterAllFunctions();
    InitGlobals();

    std::printf("%-10s %12s %12s %8s   %-20s %s\n", "program", "ours (ms)", "lua (ms)", "ratio", "ours",
                "lua");
    for (const char* name : {"strings", "maths"}) {
        double ours = 1e9, lua = 1e9;
        std::string oursResult, luaResult;
        for (int i = 0; i < 3; ++i) {
            ours = std::min(ours, RunOurs(name, oursResult));
            lua = std::min(lua, RunLua(name, luaResult));
        }
        std::printf("%-10s %12.1f %12.1f %8.2f   %-20s %s\n", name, ours * 1000, lua * 1000, ours / lua,
                    oursResult.c_str(), luaResult.c_str());
    }
    return 0;
}
