// Variable_Main: variable ids and names, the built-in variable table, the global
// store, and reading/writing a variable of an instance or of a target id.
//
// Ids: 0..499 built-in rows (anything below 10000 counts as built-in), 100000 + n
// the n-th user variable name. Names are resolved once, when code is compiled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Code_Value.h"
#include "core/Variable_Class.h"

class CInstance;
class CStream;
class CVariableList;

constexpr int32_t MAX_BUILTIN_VARIABLES = 500;
constexpr int32_t BUILTIN_LIMIT = 10000;
constexpr int32_t USER_VARIABLE_BASE = 100000;

// Built-in variable routines. `arr` is the encoded array index.
using TVarGetter = bool (*)(CInstance* inst, int32_t arr, RValue& out);
using TVarSetter = bool (*)(CInstance* inst, int32_t arr, const RValue& val);

struct RBuiltinVariable {
    std::string b_name;
    TVarGetter b_getter = nullptr;
    TVarSetter b_setter = nullptr;
    bool b_canset = false;
};

int32_t AddBuiltinVariable(std::string_view name, TVarGetter getter, TVarSetter setter, bool canset);
int32_t FindBuiltinVariable(std::string_view name);
std::string BuiltinVariableName(int32_t id);
// Whether the row has a write routine (false for read-only rows and unknown ids).
bool BuiltinVariableCanSet(int32_t id);
int BuiltinVariableCount();

int32_t UserVariableId(std::string_view name);
int32_t VariableIdOf(std::string_view name);
std::string VariableNameOf(int32_t id);

// Argument bookkeeping of the unit being compiled (read by CCode::Compile).
void ResetArgumentBookkeeping();
int32_t HighestArgumentUsed();  // -1 when none
bool ArgumentArrayUsed();
// N when `id` is the built-in argumentN, else -1.
int ArgumentNumberOf(int32_t id);

// The global store.
void InitGlobals();
void DeclareGlobal(int32_t id);
// The declared-global flags, indexed by id - 100000 (read inline by the executor).
extern std::vector<bool> g_DeclaredGlobal;
inline bool IsDeclaredGlobal(int32_t id) {
    size_t pos = static_cast<size_t>(static_cast<int64_t>(id) - USER_VARIABLE_BASE);
    return pos < g_DeclaredGlobal.size() && g_DeclaredGlobal[pos];
}
bool GlobalGet(int32_t id, int32_t arr, RValue& val);
void GlobalSet(int32_t id, int32_t arr, const RValue& val);
CVariableList& GlobalVars();
int GlobalFlagCount();
void ReplaceGlobalFlags(std::vector<bool> flags);
void SaveGlobals(CStream& s);
void LoadGlobals(CStream& s);
// The global store as read from a stream, not yet in use: ReadGlobals only reads
// (false for a record of another version; a short read throws EStreamRead), and
// UseGlobals makes it the running store.
struct RGlobalStore {
    CVariableList vars;
    std::vector<bool> flags;
};
bool ReadGlobals(CStream& s, RGlobalStore& out);
void UseGlobals(RGlobalStore&& store);

bool GetInstanceVar(CInstance* inst, int32_t id, int32_t arr, RValue& val);
bool SetInstanceVar(CInstance* inst, int32_t id, int32_t arr, const RValue& val);
// Target: `all`, an object index or an instance id; other negative targets fail.
bool GetTargetVar(int32_t target, int32_t id, int32_t arr, RValue& val);
bool SetTargetVar(int32_t target, int32_t id, int32_t arr, const RValue& val);

// Registers the built-in variables this area implements (call once at start-up).
void RegisterBuiltinVariables();
