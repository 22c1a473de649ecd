// The script language against Lua 5.4 on what games do: each program exists as
// bench/script/<name>.txt (ours, run in-process, by an instance that is one of
// 1,000 instances of object 0) and bench/lua/<name>.lua (run by the lua5.4
// binary; instance variables are fields of a table there). Prints the best of
// five wall-clock times and the ratio ours / Lua per program, then the worst
// ratio; the goal is a ratio of at most 1.2. With a program name as argument it
// runs only ours, once.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Bench_Lua.h"
#include "bind/Function_Register.h"
#include "data/Script_Class.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Script_Main.h"
#include "script/Variable_Main.h"

namespace {
double RunOurs(const std::string& name, std::string& resultText) {
    RValue result;
    Instances::At(0)->i_vars.Clear();  // every run starts without instance variables
    double t = bench::RunOurs(std::string(ZANDOR_SOURCE_DIR "/bench/script/") + name + ".txt", result);
    resultText =
        result.IsString() ? std::to_string(result.Text().size()) + " characters" : RealToText(result.val);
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
    RegisterAllFunctions();
    InitGlobals();
    for (int i = 0; i < 1000; ++i) Instances::Create(0, i, 0);
    AddScript("fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);");
    AddScript("add", "return argument0 + argument1;");
    AddScript("add3", "return argument0 + argument1 - argument2;");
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
    double worst = 0;
    const char* worstName = "";
    for (const char* name : {"numeric", "fib", "string", "arrays", "calls", "instance", "instarrays",
                             "calls3", "with", "builtins"}) {
        double ours = 1e9, lua = 1e9;
        std::string result;
        for (int i = 0; i < 5; ++i) {
            ours = std::min(ours, RunOurs(name, result));
            lua = std::min(lua, RunLua(name));
        }
        double ratio = ours / lua;
        if (ratio > worst) {
            worst = ratio;
            worstName = name;
        }
        std::printf("%-10s %12.1f %12.1f %8.2f   %s\n", name, ours * 1000, lua * 1000, ratio, result.c_str());
    }
    std::printf("worst: %s %.2f (%s)\n", worstName, worst, worst <= 1.2 ? "within 1.2" : "above 1.2");
    return 0;
}
