// Any text compiles or gives a compile error: never a crash, a hang or a leak.
// Each input is compiled as a program and as an expression.
#include <cstddef>
#include <cstdint>
#include <string>

#include "script/Code_Error.h"
#include "bind/Function_Room_Bind.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        RegisterBuiltinVariables();
        RegisterBuiltinConstants();
        RegisterScriptFunctions();
        return true;
    }();
    (void)registered;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool isexp : {false, true}) {
        CCode code(text, isexp);
        code.Compile();
        ClearCodeError();
    }
    return 0;
}
