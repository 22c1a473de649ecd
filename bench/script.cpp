// The script language against Lua 5.4 on five programs: each program exists as
// bench/script/<name>.txt (ours, run in-process) and bench/lua/<name>.lua (run by
// the lua5.4 binary). Prints the best of three wall-clock times and the ratio
// ours / Lua; the goal is a ratio of at most 2. With a program name as argument it
// runs only ours, once.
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
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Script_Class.h"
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
    CCode code(ReadFile(std::string(ZANDOR_SOURCE_DIR "/bench/script/") + name + ".txt"), false);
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
    resultText =
        result.IsString() ? std::to_string(result.str.size()) + " characters" : RealToText(result.val);
    return Seconds(t0, t1);
}

double RunLua(const std::string& name) {
    std::string cmd = std::string("lua5.4 " ZANDOR_SOURCE_DIR "/bench/lua/") + name + ".lua > /dev/null";
    auto t0 = Clock::now();
    int rc = std::system(cmd.c_str());
    auto t1 = Clock::now();
    if (rc != 0) {
        std::fprintf(stderr, "lua5.4 failed on %s\n", name.c_str());
        std::exit(1);
    }
    return Seconds(t0, t1);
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
