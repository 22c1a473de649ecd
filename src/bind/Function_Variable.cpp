// Function_Variable: the variable_global_ and variable_local_ functions, which
// reach variables by a name known only at run time.
//
// The name becomes an id as the compiler makes it (an unknown name is added to
// the user names). Global access goes to the global store; local access to the
// calling instance (self), where built-in names reach the built-in variables.
// With "treat uninitialized variables as 0" on, every user variable exists,
// because a read of it then always succeeds.
#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "core/Code_Settings.h"
#include "script/Variable_Main.h"

namespace {
struct RScope {
    bool (*get)(CInstance* self, int32_t id, int32_t arr, RValue& val);
    void (*set)(CInstance* self, int32_t id, int32_t arr, const RValue& val);
};

const RScope kGlobal = {
    [](CInstance*, int32_t id, int32_t arr, RValue& val) { return GlobalGet(id, arr, val); },
    [](CInstance*, int32_t id, int32_t arr, const RValue& val) { GlobalSet(id, arr, val); },
};
const RScope kLocal = {
    [](CInstance* self, int32_t id, int32_t arr, RValue& val) {
        return self && GetInstanceVar(self, id, arr, val);
    },
    [](CInstance* self, int32_t id, int32_t arr, const RValue& val) {
        if (self) SetInstanceVar(self, id, arr, val);
    },
};

int32_t IdOf(const RValue* a) {
    return VariableIdOf(ArgText(a, 0));
}

void Exists(const RScope& scope, RValue& r, CInstance* self, const RValue* a) {
    int32_t id = IdOf(a);
    RValue scratch;
    bool found =
        scope.get(self, id, 0, scratch) || (ScriptSettings().uninitializedZero && id >= USER_VARIABLE_BASE);
    r.SetReal(found ? 1 : 0);
}

// A missing variable or element reads as real 0.
void Get(const RScope& scope, RValue& r, CInstance* self, const RValue* a, int indices) {
    int32_t arr = 0;
    if (indices == 1 && !ArrayIndex(0, a[1].val, arr)) return;
    if (indices == 2 && !ArrayIndex(a[1].val, a[2].val, arr)) return;
    if (!scope.get(self, IdOf(a), arr, r)) r.Reset();
}

void Set(const RScope& scope, CInstance* self, const RValue* a, int indices) {
    int32_t arr = 0;
    if (indices == 1 && !ArrayIndex(0, a[1].val, arr)) return;
    if (indices == 2 && !ArrayIndex(a[1].val, a[2].val, arr)) return;
    scope.set(self, IdOf(a), arr, a[1 + indices]);
}
}  // namespace

void RegisterVariableFunctions() {
    AddFunctions({
        {"variable_global_exists",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Exists(kGlobal, r, self, a); }, 1},
        {"variable_global_get",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Get(kGlobal, r, self, a, 0); }, 1},
        {"variable_global_array_get",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Get(kGlobal, r, self, a, 1); }, 2},
        {"variable_global_array2_get",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Get(kGlobal, r, self, a, 2); }, 3},
        {"variable_global_set", [](RValue&, RInst self, RInst, int, RArgs a) { Set(kGlobal, self, a, 0); },
         2},
        {"variable_global_array_set",
         [](RValue&, RInst self, RInst, int, RArgs a) { Set(kGlobal, self, a, 1); }, 3},
        {"variable_global_array2_set",
         [](RValue&, RInst self, RInst, int, RArgs a) { Set(kGlobal, self, a, 2); }, 4},
        {"variable_local_exists",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Exists(kLocal, r, self, a); }, 1},
        {"variable_local_get", [](RValue& r, RInst self, RInst, int, RArgs a) { Get(kLocal, r, self, a, 0); },
         1},
        {"variable_local_array_get",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Get(kLocal, r, self, a, 1); }, 2},
        {"variable_local_array2_get",
         [](RValue& r, RInst self, RInst, int, RArgs a) { Get(kLocal, r, self, a, 2); }, 3},
        {"variable_local_set", [](RValue&, RInst self, RInst, int, RArgs a) { Set(kLocal, self, a, 0); }, 2},
        {"variable_local_array_set",
         [](RValue&, RInst self, RInst, int, RArgs a) { Set(kLocal, self, a, 1); }, 3},
        {"variable_local_array2_set",
         [](RValue&, RInst self, RInst, int, RArgs a) { Set(kLocal, self, a, 2); }, 4},
    });
}
