// The function library against Lua 5.4's own libraries: a string-heavy and a
// maths-heavy program, each as bench/library/<name>.txt (ours, run in-process)
// and bench/library/<name>.lua (run by the lua5.4 binary, whose start-up of a few
// milliseconds is included). Prints the best of three wall-clock times, the ratio
// ours / Lua and both results, which must agree.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Bench_Lua.h"
#include "bind/Function_Register.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"

namespace {
double RunOurs(const std::string& name, std::string& resultText) {
    RValue result;
    double t = bench::RunOurs(std::string(ZANDOR_SOURCE_DIR "/bench/library/") + name + ".txt", result);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", result.val);
    resultText = buf;
    return t;
}

double RunLua(const std::string& name, std::string& resultText) {
    return bench::RunLua(std::string(ZANDOR_SOURCE_DIR "/bench/library/") + name + ".lua", resultText);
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
