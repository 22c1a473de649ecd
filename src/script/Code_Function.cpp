// Code_Function
//
// [SECTION] Built-in function table
// [SECTION] Argument slots and CallScript
// [SECTION] Script functions (script_execute ...)
#include "script/Code_Function.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Code_Settings.h"
#include "data/Script_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Frame.h"
#include "script/Code_Main.h"

//-----------------------------------------------------------------------------
// [SECTION] Built-in function table
//-----------------------------------------------------------------------------
namespace {
// Rows are indexed by function id. A name registered twice still gets a second row and id,
// reachable through FunctionRow, but name lookup keeps returning the first one because emplace
// never overwrites an existing key.
struct RFunctionTable {
    std::vector<RFunction> rows;
    std::unordered_map<std::string, int32_t> index;  // first row of each name
    RExtensionHooks extensions;
};

// The table is constructed on first use, so registration routines in other units can call
// AddFunction during start-up in any order.
RFunctionTable& Table() {
    static RFunctionTable t;
    return t;
}
}  // namespace

// The id is the row count before the push, so ids run 0, 1, 2 in registration order. The name is
// cut to 64 characters for both the row and the index: a 70-character name is stored, and can only
// be found, as its first 64 characters.
int32_t AddFunction(std::string_view name, TRoutine routine, int32_t argnumb) {
    RFunctionTable& t = Table();
    int32_t id = static_cast<int32_t>(t.rows.size());
    t.rows.push_back({std::string(name.substr(0, 64)), routine, argnumb});
    t.index.emplace(t.rows.back().f_name, id);
    return id;
}

void AddFunctions(std::initializer_list<RFunctionRow> rows) {
    for (const RFunctionRow& r : rows) AddFunction(r.name, r.routine, r.argnumb);
}

RExtensionHooks& ExtensionHooks() {
    return Table().extensions;
}

// Scripts are searched first, then extensions, then built-ins, so a script shadows an extension or
// built-in of the same name. For example, script 3 gives id 100003 and extension 2 gives id
// 500002. When nothing matches, id is left at -1.
bool FindFunction(std::string_view name, int32_t& id) {
    int32_t script = FindScript(name);
    if (script >= 0) {
        id = FUNCTION_SCRIPT_BASE + script;
        return true;
    }
    int32_t k;
    // A null find hook means there are no extensions, and the search falls through to the
    // built-ins.
    if (Table().extensions.find && Table().extensions.find(name, k)) {
        id = FUNCTION_EXTENSION_BASE + k;
        return true;
    }
    id = FindBuiltinFunction(name);
    return id >= 0;
}

int32_t FindBuiltinFunction(std::string_view name) {
    auto it = Table().index.find(std::string(name));
    return it == Table().index.end() ? -1 : it->second;
}

// Ranges are tested from the top down: 500000 and above are extensions, 100000 and above are
// scripts, and the rest are built-ins. An extension id with no argCount hook, a negative id and an
// id past the last row all give ARGS_UNKNOWN.
int32_t FunctionArgCount(int32_t id) {
    if (id >= FUNCTION_EXTENSION_BASE) {
        auto f = Table().extensions.argCount;
        return f ? f(id - FUNCTION_EXTENSION_BASE) : ARGS_UNKNOWN;
    }
    if (id >= FUNCTION_SCRIPT_BASE) return ARGS_ANY;
    if (id < 0 || id >= FunctionCount()) return ARGS_UNKNOWN;
    return Table().rows[id].f_argnumb;
}

int FunctionCount() {
    return static_cast<int>(Table().rows.size());
}
// No bounds check is made here: id must be in 0..FunctionCount()-1.
const RFunction& FunctionRow(int32_t id) {
    return Table().rows[id];
}

//-----------------------------------------------------------------------------
// [SECTION] Argument slots and CallScript
//-----------------------------------------------------------------------------
bool CheckScriptArguments(const CCode& code, int32_t index, int count) {
    // A script that uses the argument array accepts extra arguments. For example, with i_Args 3, a
    // count of 5 passes and 2 fails. Otherwise the count must be exactly i_Args.
    bool bad = code.i_ArgArray ? count < code.i_Args : count != code.i_Args;
    if (!bad) return true;
    SetCodeErrorText("Illegal argument count calling script \"" + ScriptName(index) + "\".\r" +
                     (code.i_ArgArray ? "Script requires at least " : "Script requires ") +
                     std::to_string(code.i_Args) + " arguments, " + std::to_string(count) +
                     " have been supplied.");
    return false;
}

// At namespace scope (constructed before g_ArgumentSlots below, nothing uses it
// during static initialisation): a function-local static would cost a guard check
// on every script call.
RArguments g_arguments;
RValue* g_ArgumentSlots = Arguments().frames[0]->slots;

// Frames are heap objects that are kept after release and reused, so the vector only grows to the
// deepest nesting reached. Slot pointers handed out earlier stay valid when it grows.
RValue* AcquireArgumentFrame() {
    RArguments& a = Arguments();
    if (++a.top >= static_cast<int>(a.frames.size())) a.frames.emplace_back(new RFrame);
    return a.frames[a.top]->slots;
}

// Every slot is marked dirty, since the caller may have written any of the 16.
void ReleaseArgumentFrame() {
    RArguments& a = Arguments();
    a.frames[a.top]->dirty = MAX_ARGUMENTS;
    --a.top;
}

// Dirty only ever rises. A dirty count of 5 with count 3 stays 5, and a dirty count of 2 with
// count 4 becomes 4.
void ReleaseArgumentFrameUsed(int count) {
    RArguments& a = Arguments();
    RFrame& f = *a.frames[a.top];
    if (f.dirty < count) f.dirty = count;
    --a.top;
}

// This acts on the running call's frame (current), not on the top of the frame stack.
void MarkArgumentSlotsWritten() {
    Arguments().current->dirty = MAX_ARGUMENTS;
}

int32_t ArgumentCount() {
    return Arguments().current->count;
}
std::string RunningScriptName() {
    const RFrame& f = *Arguments().current;
    // Frames from RunCodeAsFunction carry their name by pointer, and every other frame looks its
    // name up by script index.
    return f.script == kNamedRun ? *f.named : ScriptName(f.script);
}

bool CallScriptFrame(int32_t index, CInstance* self, CInstance* other, RValue& result, bool check,
                     int count) {
    CScript* script = GetScript(index);
    // A missing script, or one without code, releases the frame here, returns false and records no
    // error text.
    if (!script || !script->s_code) {
        ReleaseArgumentFrameUsed(count);
        return false;
    }
    // On this path the frame is released by RFrameRun rather than by an explicit call.
    RFrameRun run(TopFrame(), count, index, nullptr);
    result.Reset();
    CCode* code = script->s_code.get();
    bool ok = ExecuteCode(self, other, code, result);
    if (!ok) {
        result.SetString("ERROR");
        // The script's own error text is kept and prefixed with the script name.
        SetCodeErrorText("In script " + ScriptName(index) + ":\r" + CodeErrorText());
    }
    // The argument check runs only after the script has executed, so a call with a wrong count
    // still has all its effects. Only the returned value turns false.
    if (ok && check && ScriptSettings().argumentCheck) ok = CheckScriptArguments(*code, index, count);
    return ok;
}

bool RunCodeAsFunction(CCode* code, const std::string& name, CInstance* self, CInstance* other,
                       RValue& result, const RValue* args, int count) {
    // Extra arguments are dropped silently, and no argument check is made.
    count = std::clamp(count, 0, MAX_ARGUMENTS);
    RValue* frame = AcquireArgumentFrame();
    for (int i = 0; i < count; ++i) frame[i] = args[i];
    RFrameRun run(TopFrame(), count, kNamedRun, &name);
    result.Reset();
    return ExecuteCodeValue(self, other, code, result);
}

bool CallScript(int32_t index, CInstance* self, CInstance* other, RValue& result, bool check,
                const RValue* args, int count) {
    // A count of 20 copies the first 16 arguments, and the script sees a count of 16.
    if (count < 0) count = 0;
    if (count > MAX_ARGUMENTS) count = MAX_ARGUMENTS;
    RValue* frame = AcquireArgumentFrame();
    for (int i = 0; i < count; ++i) frame[i] = args[i];
    return CallScriptFrame(index, self, other, result, check, count);
}

//-----------------------------------------------------------------------------
// [SECTION] script_execute
//-----------------------------------------------------------------------------
void ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, const RValue* args) {
    int32_t index = argc > 0 ? RoundInt(args[0].val) : -1;
    if (argc < 1 || !ScriptExists(index)) {
        RuntimeError("Trying to execute non-existing script.", false);
        return;
    }
    // Clearing first means CodeErrorSet afterwards reflects only this call. Clearing again
    // afterwards keeps the caller from reporting the same error twice.
    ClearCodeError();
    // The first argument is the script index, so the script receives the remaining argc-1
    // arguments.
    bool ok = CallScript(index, self, other, result, true, args + 1, argc - 1);
    if (!ok || CodeErrorSet()) {
        RuntimeError(CodeErrorText(), false);
        ClearCodeError();
    }
}
