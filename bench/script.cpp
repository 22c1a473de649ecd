// The script language against Lua 5.4 on five programs: each program exists as
// bench/script/<name>.txt (ours, run in-process) and bench/lua/<name>.lua (run by
// the lua5.4 binary). Prints the best of three wall-clock times and the ratio
// ours / Lua; the goal is a ratio of at most 2. With a program name as argument it
// runs only ours, once.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Bench_Lua.h"
#include "data/Script_Class.h"
#include "bind/Function_Room_Bind.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Script_Main.h"
#include "script/Variable_Main.h"

namespace {
double RunOurs(const std::string& name, std::string& resultText) {
    RValue result;
    double t = bench::RunOurs(std::string(ZANDOR_SOURCE_DIR "/bench/script/") + name + ".txt", result);
    resultText =
        result.IsString() ? std::to_string(result.str.size()) + " characters" : RealToText(result.val);
    return t;
}

double RunLua(const std::string& name) {
    std::string output;  // the programs print only their check value
    return bench::RunLua(std::string(ZANDOR_SOURCE_DIR "/bench/lua/") + name + ".lua", output);
}
}  // namespace

int main(int argc, char** argv) {
    RegisterBuiltinVariables();
    RegisterBuiltinConstants();
    RegisterScriptFunctions();
    InitGlobals();
    AddScript("fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);");
    AddScript("add", "return argument0 + argument1;");
    if (!CompileScripts()) return 1;

    // `bench_script <program>` runs only our side of one program, once (for
    // instruction counts under a profiler).
    if (argc > 1) {
        std::string result;
        double ours = RunOurs(argv[1], result);
        std::printf("%s %.1f ms   %s\n", argv[1], ours * 1000, result.c_str());
        return 0;
    }

    std::printf("%-10s %12s %12s %8s   %s\n", "program", "ours (ms)", "lua (ms)", "ratio", "result");
    bool allWithinGoal = true;
    for (const char* name : {"numeric", "fib", "string", "arrays", "calls"}) {
        double ours = 1e9, lua = 1e9;
        std::string result;
        for (int i = 0; i < 3; ++i) {
            ours = std::min(ours, RunOurs(name, result));
            lua = std::min(lua, RunLua(name));
        }
        double ratio = ours / lua;
        allWithinGoal = allWithinGoal && ratio <= 2.0;
        std::printf("%-10s %12.1f %12.1f %8.2f   %s\n", name, ours * 1000, lua * 1000, ratio, result.c_str());
    }
    std::printf("%s\n", allWithinGoal ? "every ratio <= 2.0" : "some ratio > 2.0");
    return 0;
}
