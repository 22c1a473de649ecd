// Variable_BuiltIn: the rows of the built-in variable table this area implements.
// Instance variables are registered first (so `x` is id 0), then global ones.
// The remaining rows are added by their owning units in the same order.
#include "core/Code_Settings.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

// Rows of the running world (Variable_BuiltIn_Instance.cpp, Variable_BuiltIn_Game.cpp).
void RegisterInstanceVariables();
void RegisterArgumentRelativeVariable();
void RegisterGameVariables();

namespace {

// argument0 ... argument15: one routine pair per slot number.
template <int N>
bool GetArgumentN(CInstance*, int32_t, RValue& v) {
    v = ArgumentSlots()[N];
    return true;
}
template <int N>
bool SetArgumentN(CInstance*, int32_t, const RValue& v) {
    MarkArgumentSlotsWritten();
    ArgumentSlots()[N] = v;
    return true;
}

int32_t ArgumentIndex(int32_t arr) {
    return arr >= 0 && arr < MAX_ARGUMENTS ? arr : 0;
}

bool GetArgument(CInstance*, int32_t arr, RValue& v) {
    int32_t i = ArgumentIndex(arr);
    v = ArgumentSlots()[i];
    if (ScriptSettings().argumentCheck && i >= ArgumentCount()) {
        RuntimeError("Illegal array index in script \"" + RunningScriptName() +
                         "\".\rtrying to access argument[" + std::to_string(i) + "], but only " +
                         std::to_string(ArgumentCount()) + " arguments have been supplied.",
                     false);
        return false;
    }
    return true;
}

bool SetArgument(CInstance*, int32_t arr, const RValue& v) {
    MarkArgumentSlotsWritten();
    ArgumentSlots()[ArgumentIndex(arr)] = v;
    return true;
}

bool GetArgumentCount(CInstance*, int32_t, RValue& v) {
    return v.SetReal(ArgumentCount()), true;
}

template <int... N>
void AddArgumentRows(std::integer_sequence<int, N...>) {
    (AddBuiltinVariable("argument" + std::to_string(N), GetArgumentN<N>, SetArgumentN<N>, true), ...);
}
}  // namespace

void RegisterBuiltinVariables() {
    RegisterInstanceVariables();
    RegisterArgumentRelativeVariable();
    AddArgumentRows(std::make_integer_sequence<int, MAX_ARGUMENTS>());
    AddBuiltinVariable("argument", GetArgument, SetArgument, true);
    AddBuiltinVariable("argument_count", GetArgumentCount, nullptr, false);
    RegisterGameVariables();
}
