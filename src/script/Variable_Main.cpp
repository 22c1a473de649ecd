// Variable_Main
//
// [SECTION] Built-in variable table
// [SECTION] User variable names and name resolution
// [SECTION] Global store
// [SECTION] Instance and target access
#include "script/Variable_Main.h"

#include <unordered_map>
#include <vector>

#include "core/Runner_Progress.h"
#include "core/Variable_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "world/Instance_Class.h"

//-----------------------------------------------------------------------------
// [SECTION] Built-in variable table
//-----------------------------------------------------------------------------
namespace {
// One instance holds the built-in rows, the interned user names, the argument bookkeeping of the
// unit being compiled and the global store.
struct RVariableTables {
    std::vector<RBuiltinVariable> builtins;
    std::unordered_map<std::string, int32_t> builtinIndex;  // first row of each name
    std::vector<std::string> userNames;
    std::unordered_map<std::string, int32_t> userIndex;
    // Argument bookkeeping of the unit being compiled.
    int32_t argumentIds[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t argumentArrayId = -1;
    int32_t highestArgument = -1;
    bool argumentArray = false;
    // Global store.
    CVariableList globals;
};

}  // namespace

// Declared-global flag per user variable, indexed by id - 100000; starts with 10000 entries and
// grows in DeclareGlobal.
std::vector<bool> g_DeclaredGlobal(10000, false);

namespace {
RVariableTables& Tables() {
    static RVariableTables t;
    return t;
}
}  // namespace

int32_t AddBuiltinVariable(std::string_view name, TVarGetter getter, TVarSetter setter, bool canset) {
    RVariableTables& t = Tables();
    // On overflow the returned id is 0, which is also the id of the first row.
    if (static_cast<int32_t>(t.builtins.size()) >= MAX_BUILTIN_VARIABLES) {
        ShowMessage("INTERNAL ERROR: Adding too many variables");
        return 0;
    }
    int32_t id = static_cast<int32_t>(t.builtins.size());
    t.builtins.push_back(
        {std::string(name.substr(0, 64)), getter, canset ? setter : nullptr, canset && setter});
    // emplace keeps an existing entry, so for a duplicate name the first row stays the one found
    // by name.
    t.builtinIndex.emplace(t.builtins.back().b_name, id);
    const std::string& n = t.builtins.back().b_name;
    // Remembers the ids of argument and argument0..argument15 as they are registered, for the
    // compile-time bookkeeping below.
    if (n == "argument") t.argumentArrayId = id;
    for (int i = 0; i < 16; ++i)
        if (n == "argument" + std::to_string(i)) t.argumentIds[i] = id;
    return id;
}

int32_t FindBuiltinVariable(std::string_view name) {
    auto& idx = Tables().builtinIndex;
    auto it = idx.find(std::string(name));
    return it == idx.end() ? -1 : it->second;
}

std::string BuiltinVariableName(int32_t id) {
    const auto& b = Tables().builtins;
    return id >= 0 && id < static_cast<int32_t>(b.size()) ? b[id].b_name : "<unknown built-in variable>";
}

bool BuiltinVariableCanSet(int32_t id) {
    const auto& b = Tables().builtins;
    return id >= 0 && id < static_cast<int32_t>(b.size()) && b[id].b_canset;
}

int BuiltinVariableCount() {
    return static_cast<int>(Tables().builtins.size());
}

//-----------------------------------------------------------------------------
// [SECTION] User variable names and name resolution
//-----------------------------------------------------------------------------
int32_t UserVariableId(std::string_view name) {
    RVariableTables& t = Tables();
    std::string key(name);
    auto it = t.userIndex.find(key);
    // Interning: each new name takes the next slot, so the first name gets 100000 and the next
    // 100001, and a repeated name returns its old id.
    if (it != t.userIndex.end()) return USER_VARIABLE_BASE + it->second;
    int32_t pos = static_cast<int32_t>(t.userNames.size());
    t.userNames.push_back(key);
    t.userIndex.emplace(std::move(key), pos);
    return USER_VARIABLE_BASE + pos;
}

int32_t VariableIdOf(std::string_view name) {
    RVariableTables& t = Tables();
    int32_t id = FindBuiltinVariable(name);
    // Built-in names are looked up first, so a user name can never take the place of a built-in
    // one.
    if (id < 0) return UserVariableId(name);
    // Scans only the numbers above the highest seen so far: with highest 2, argument5 raises it to
    // 5, and a later argument1 leaves it at 5.
    for (int32_t i = 15; i > t.highestArgument; --i) {
        if (t.argumentIds[i] == id) {
            t.highestArgument = i;
            break;
        }
    }
    if (id == t.argumentArrayId) t.argumentArray = true;
    return id;
}

std::string VariableNameOf(int32_t id) {
    // Every id below 100000 is handed to the built-in lookup, which names unknown ones.
    if (id < USER_VARIABLE_BASE) return BuiltinVariableName(id);
    const auto& names = Tables().userNames;
    size_t pos = static_cast<size_t>(id - USER_VARIABLE_BASE);
    return pos < names.size() ? names[pos] : "<unknown variable>";
}

// Call before compiling each unit so its counts do not carry over from the previous one.
void ResetArgumentBookkeeping() {
    Tables().highestArgument = -1;
    Tables().argumentArray = false;
}
int32_t HighestArgumentUsed() {
    return Tables().highestArgument;
}
bool ArgumentArrayUsed() {
    return Tables().argumentArray;
}
int ArgumentNumberOf(int32_t id) {
    for (int i = 0; i < 16; ++i)
        if (id >= 0 && Tables().argumentIds[i] == id) return i;
    return -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Global store
//-----------------------------------------------------------------------------
void InitGlobals() {
    Tables().globals.Clear();
    // The flags go back to 10000 false entries, whatever size they had grown to.
    g_DeclaredGlobal.assign(10000, false);
}

void DeclareGlobal(int32_t id) {
    int32_t pos = id - USER_VARIABLE_BASE;
    // Built-in ids give a negative position and are ignored.
    if (pos < 0) return;
    auto& flags = g_DeclaredGlobal;
    // Grows to id - 99000 entries, that is position + 1000: declaring id 110000 (position 10000)
    // makes 11000 flags.
    if (static_cast<size_t>(pos) >= flags.size()) flags.resize(static_cast<size_t>(id) - 99000, false);
    flags[pos] = true;
    Tables().globals.Init(id);
}

bool GlobalGet(int32_t id, int32_t arr, RValue& val) {
    return Tables().globals.GetVar(id, arr, val);
}
void GlobalSet(int32_t id, int32_t arr, const RValue& val) {
    Tables().globals.SetVar(id, arr, val);
}
CVariableList& GlobalVars() {
    return Tables().globals;
}
int GlobalFlagCount() {
    return static_cast<int>(g_DeclaredGlobal.size());
}
void ReplaceGlobalFlags(std::vector<bool> flags) {
    g_DeclaredGlobal = std::move(flags);
}

//-----------------------------------------------------------------------------
// [SECTION] Instance and target access
//-----------------------------------------------------------------------------
bool GetInstanceVar(CInstance* inst, int32_t id, int32_t arr, RValue& val) {
    // Ids below 10000 go through the row's routines; a missing row or missing getter reads as
    // failure.
    if (id < BUILTIN_LIMIT) {
        const auto& b = Tables().builtins;
        if (id < 0 || id >= static_cast<int32_t>(b.size()) || !b[id].b_getter) return false;
        return b[id].b_getter(inst, arr, val);
    }
    // Every other id is read from the instance's own variable list.
    return inst->i_vars.GetVar(id, arr, val);
}

bool SetInstanceVar(CInstance* inst, int32_t id, int32_t arr, const RValue& val) {
    if (id < BUILTIN_LIMIT) {
        const auto& b = Tables().builtins;
        // b_canset is only true when a setter was stored, so the call below always has a routine.
        if (id < 0 || id >= static_cast<int32_t>(b.size()) || !b[id].b_canset) return false;
        return b[id].b_setter(inst, arr, val);
    }
    // Writing a user variable to an instance always reports success.
    inst->i_vars.SetVar(id, arr, val);
    return true;
}

namespace {
// The instance a read through `target` uses: the first unmarked one.
CInstance* FirstTargetInstance(int32_t target) {
    // Marked instances are skipped throughout, so a target whose instances are all marked has none
    // to read.
    if (target == TARGET_ALL) {
        for (int i = 0, n = Instances::Count(); i < n; ++i)
            if (!Instances::At(i)->i_marked) return Instances::At(i);
        return nullptr;
    }
    if (target < 0) return nullptr;
    // Targets from 0 up to 100000 are object indexes; larger ones are instance ids.
    if (target < USER_VARIABLE_BASE) {
        for (int i = 0, n = Instances::ObjCountRecursive(target); i < n; ++i)
            if (!Instances::ObjInstanceRecursive(target, i)->i_marked)
                return Instances::ObjInstanceRecursive(target, i);
        return nullptr;
    }
    CInstance* inst = Instances::Find(target);
    return inst && !inst->i_marked ? inst : nullptr;
}
}  // namespace

// Fails when no unmarked instance is addressed or the variable cannot be read there.
bool GetTargetVar(int32_t target, int32_t id, int32_t arr, RValue& val) {
    CInstance* inst = FirstTargetInstance(target);
    return inst && GetInstanceVar(inst, id, arr, val);
}

// Writing reaches every addressed instance; a missing instance is not a failure
// (reading one is).
bool SetTargetVar(int32_t target, int32_t id, int32_t arr, const RValue& val) {
    // Starts true, so a target with no unmarked instances succeeds; afterwards it holds the result
    // of the last instance written.
    bool ok = true;
    if (target == TARGET_ALL) {
        for (int i = 0, n = Instances::Count(); i < n; ++i)
            if (!Instances::At(i)->i_marked) ok = SetInstanceVar(Instances::At(i), id, arr, val);
        return ok;
    }
    if (target < 0) return false;
    if (target < USER_VARIABLE_BASE) {
        for (int i = 0, n = Instances::ObjCountRecursive(target); i < n; ++i) {
            CInstance* inst = Instances::ObjInstanceRecursive(target, i);
            if (!inst->i_marked) ok = SetInstanceVar(inst, id, arr, val);
        }
        return ok;
    }
    CInstance* inst = Instances::Find(target);
    return inst && !inst->i_marked ? SetInstanceVar(inst, id, arr, val) : true;
}
