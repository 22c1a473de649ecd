// Function_External_Bind: external_define, external_call, external_free and
// their numbered forms, over the external-call table (script/Support_DLL).
//
// Every one of them refuses to work in secure mode. A definition that fails
// gives -1 (never 0, which may be the id of another function) and reports
// "Error defining an external function." or the check that failed.
#include <algorithm>
#include <array>

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "core/Function_Secure.h"
#include "script/Code_Error.h"
#include "script/Support_DLL.h"

namespace {
// True (after the report) in secure mode.
bool Refused() {
    if (!FileSecureMode()) return false;
    RuntimeError("In secure mode you cannot use DLLs", false);
    return true;
}

// A type argument: 1 for a value that rounds to 1, else 0.
int32_t TypeOf(const RValue& v) {
    return RoundClamp(v.val) == 1 ? TY_STRING : TY_REAL;
}

// Defines (dll, name) from the first two arguments; the id or -1 as the result.
void Define(RValue& r, RArgs a, int32_t calltype, const RValue& restype, const int32_t* types, int count) {
    const int32_t id = DefineExternal(std::string(ArgText(a, 0)), std::string(ArgText(a, 1)), calltype,
                                      TypeOf(restype), types, count);
    if (id < 0) RuntimeError("Error defining an external function.", false);
    r.SetReal(id);
}

// (dll, name, calltype, restype, argnumb, argtype1 ... argtypeN)
void F_ExternalDefine(RValue& r, RInst, RInst, int argc, RArgs a) {
    if (Refused()) return;
    r.SetReal(-1);
    if (argc < 5 || ArgCount(a, 4) != argc - 5) {
        RuntimeError("Wrong number of arguments to external_define()", false);
        return;
    }
    const int count = argc - 5;
    if (count > kMaxExternalArguments) {
        RuntimeError("DLL functions can have at most 16 arguments", false);
        return;
    }
    std::array<int32_t, kMaxExternalArguments> types{};
    for (int i = 0; i < count; ++i) types[size_t(i)] = TypeOf(a[5 + i]);
    if (count > kMaxExternalStringArguments && std::count(types.begin(), types.end(), TY_STRING) > 0) {
        RuntimeError("DLL functions with more than 4 arguments cannot have string arguments", false);
        return;
    }
    Define(r, a, RoundClamp(a[2].val) == 1 ? DLL_STDCALL : DLL_CDECL, a[3], types.data(), count);
}

// external_define0 ... 4: (dll, name, argtype1 ... argtypeN, restype), cdecl.
template <int N>
void F_ExternalDefineTyped(RValue& r, RInst, RInst, int, RArgs a) {
    if (Refused()) return;
    std::array<int32_t, N + 1> types{};
    for (int i = 0; i < N; ++i) types[size_t(i)] = TypeOf(a[2 + i]);
    Define(r, a, DLL_CDECL, a[2 + N], types.data(), N);
}

// external_define5 ... 8: (dll, name, restype) for N real arguments, cdecl.
template <int N>
void F_ExternalDefineReals(RValue& r, RInst, RInst, int, RArgs a) {
    if (Refused()) return;
    const std::array<int32_t, N> types{};
    Define(r, a, DLL_CDECL, a[2], types.data(), N);
}

// external_call and external_call0 ... 8: (id, arguments ...)
void F_ExternalCall(RValue& r, RInst, RInst, int argc, RArgs a) {
    if (Refused()) return;
    CallExternal(argc > 0 ? ArgInt(a, 0) : -1, std::max(argc - 1, 0), a + 1, r);
}

void F_ExternalFree(RValue&, RInst, RInst, int, RArgs a) {
    if (Refused()) return;
    FreeExternal(std::string(ArgText(a, 0)));
}
}  // namespace

void RegisterExternalFunctions() {
    AddFunctions({
        {"external_define", F_ExternalDefine, ARGS_ANY},
        {"external_call", F_ExternalCall, ARGS_ANY},
        {"external_free", F_ExternalFree, 1},
        {"external_define0", F_ExternalDefineTyped<0>, 3},
        {"external_define1", F_ExternalDefineTyped<1>, 4},
        {"external_define2", F_ExternalDefineTyped<2>, 5},
        {"external_define3", F_ExternalDefineTyped<3>, 6},
        {"external_define4", F_ExternalDefineTyped<4>, 7},
        {"external_define5", F_ExternalDefineReals<5>, 3},
        {"external_define6", F_ExternalDefineReals<6>, 3},
        {"external_define7", F_ExternalDefineReals<7>, 3},
        {"external_define8", F_ExternalDefineReals<8>, 3},
        {"external_call0", F_ExternalCall, 1},
        {"external_call1", F_ExternalCall, 2},
        {"external_call2", F_ExternalCall, 3},
        {"external_call3", F_ExternalCall, 4},
        {"external_call4", F_ExternalCall, 5},
        {"external_call5", F_ExternalCall, 6},
        {"external_call6", F_ExternalCall, 7},
        {"external_call7", F_ExternalCall, 8},
        {"external_call8", F_ExternalCall, 9},
    });
}
