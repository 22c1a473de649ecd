// An external call against a built-in call of the same shape: one real in, one
// real out, a million times in a script loop. The external function is the C
// library's fabs, defined with external_define1 and called with external_call1;
// the built-in is abs. Prints both times and the ratio external / built-in; the
// goal is a ratio of at most 3.
#include <algorithm>
#include <cstdio>
#include <string>

#include "Bench_Lua.h"
#include "bind/Function_Register.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Support_DLL.h"
#include "script/Variable_Main.h"

namespace {
// The time of a million-step loop that sums `call` (after `setup`).
double Run(const std::string& setup, const std::string& call) {
    const std::string text =
        "var i, s, f; " + setup + " s = 0; for (i = 0; i < 1000000; i += 1) s += " + call + "; return s;";
    CCode code(text, false);
    if (!code.Compile()) {
        std::fprintf(stderr, "%s\n", CodeErrorText().c_str());
        std::exit(1);
    }
    CInstance* self = Instances::Count() ? Instances::At(0) : Instances::Create(0, 0, 0);
    RValue result;
    const auto t0 = bench::Clock::now();
    const bool ok = ExecuteCode(self, self, &code, result);
    const auto t1 = bench::Clock::now();
    if (!ok || result.val != 499999500000.0) {
        std::fprintf(stderr, "wrong result %.17g: %s\n", result.val, CodeErrorText().c_str());
        std::exit(1);
    }
    return bench::Seconds(t0, t1);
}
}  // namespace

int main() {
    RegisterBuiltinVariables();
    RegisterBuiltinConstants();
    RegisterAllFunctions();
    InitGlobals();
    double builtin = 1e9, external = 1e9;
    for (int i = 0; i < 3; ++i) {
        builtin = std::min(builtin, Run("f = 0;", "abs(i)"));
        external = std::min(external, Run("f = external_define1(\"libm.so.6\", \"fabs\", ty_real, ty_real);",
                                          "external_call1(f, i)"));
    }
    FreeAllExternals();
    const double ratio = external / builtin;
    std::printf("%-24s %10.1f ms\n%-24s %10.1f ms\nratio %.2f (goal <= 3)\n", "built-in abs", builtin * 1000,
                "external_call1 fabs", external * 1000, ratio);
    return ratio <= 3.0 ? 0 : 2;
}
