// links: zandor_bind
// Any text compiles or gives a compile error, and what compiles runs to its end or
// to a run-time error: never a crash, a hang or a leak. Each input is compiled as a
// program and as an expression, and each form that compiles is run by one fresh
// instance under a step budget (so `while (true) {}` ends), with only the built-ins
// that work in memory: types, random numbers, mathematics, strings, vectors,
// variable access, data structures and the script functions. Files, windows,
// drawing, sound, the network, processes, dates and code execution stay out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bind/Function_DS_Bind.h"
#include "bind/Function_Register.h"
#include "bind/Function_Room_Bind.h"
#include "core/Code_Settings.h"
#include "core/Function_Random.h"
#include "library/Support_Data_Structures.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

namespace {
// Loop passes and script calls one input may take: enough for real loops, small
// enough that a runaway one ends in milliseconds.
constexpr int64_t kSteps = 10000;

void RegisterOnce() {
    static bool registered = [] {
        RegisterBuiltinVariables();
        RegisterBuiltinConstants();
        RegisterTypeFunctions();
        RegisterRandomFunctions();
        RegisterMathFunctions();
        RegisterStringFunctions();
        RegisterVectorFunctions();
        RegisterVariableFunctions();
        RegisterScriptFunctions();
        RegisterDataStructureFunctions();
        ScriptSettings().displayErrors = false;  // errors are recorded, never shown
        return true;
    }();
    (void)registered;
}

// The state one run leaves behind goes before the next: instances, globals, data
// structures, errors; the random generator starts from the same seed each time.
void ResetWorld() {
    Instances::Clear();
    Instances::LastInstanceId() = 100000;
    InitGlobals();
    DS_ClearAll();
    ResetErrorReporting();
    ClearCodeError();
    RandomSetSeed(1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterOnce();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool isexp : {false, true}) {
        CCode code(text, isexp);
        if (code.Compile()) {
            ResetWorld();
            CInstance* self = Instances::Create(0, 0, 0);
            RValue result;
            ArmStepLimit(kSteps);
            ExecuteCode(self, self, &code, result);
            DisarmStepLimit();
        }
        ClearCodeError();
    }
    ResetWorld();
    return 0;
}
