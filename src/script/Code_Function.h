// Code_Function: the built-in function table, function ids, the sixteen argument
// slots of script calls, and CallScript.
//
// This header is the whole interface a function library needs: a library unit
// defines routines of type TRoutine and registers one row per built-in with
// AddFunctions, from its start-up registration routine. Ids come out in
// registration order. A routine reads `args[0..argc-1]`, writes `result` (which
// starts as real 0) and reports misuse with RuntimeError (Code_Error.h); it never
// fails the call.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/Code_Value.h"

class CCode;
class CInstance;

constexpr int MAX_ARGUMENTS = 16;
constexpr int32_t FUNCTION_SCRIPT_BASE = 100000;
constexpr int32_t FUNCTION_EXTENSION_BASE = 500000;
constexpr int32_t ARGS_ANY = -1;        // argument count of a function taking 0..16
constexpr int32_t ARGS_UNKNOWN = -100;  // FunctionArgCount of an unknown id

using TRoutine = void (*)(RValue& result, CInstance* self, CInstance* other, int argc, const RValue* args);

struct RFunction {
    std::string f_name;
    TRoutine f_routine = nullptr;
    int32_t f_argnumb = 0;
};

struct RFunctionRow {
    const char* name;
    TRoutine routine;
    int32_t argnumb;
};

int32_t AddFunction(std::string_view name, TRoutine routine, int32_t argnumb);
void AddFunctions(std::initializer_list<RFunctionRow> rows);
bool FindFunction(std::string_view name, int32_t& id);
// The built-in function of that name (scripts and extensions not searched), -1 when none.
int32_t FindBuiltinFunction(std::string_view name);
int32_t FunctionArgCount(int32_t id);
int FunctionCount();
const RFunction& FunctionRow(int32_t id);

// Extension functions (ids 500000 + k) are provided by the extension packages.
struct RExtensionHooks {
    bool (*find)(std::string_view name, int32_t& k) = nullptr;
    int32_t (*argCount)(int32_t k) = nullptr;
    bool (*call)(int32_t k, CInstance* self, CInstance* other, RValue& result, const RValue* args,
                 int argc) = nullptr;
};
RExtensionHooks& ExtensionHooks();

// The argument slots of the running script call (16 values).
extern RValue* g_ArgumentSlots;
inline RValue* ArgumentSlots() {
    return g_ArgumentSlots;
}
int32_t ArgumentCount();
std::string RunningScriptName();

// Runs script `index` with the given arguments (count 0..16). False when there is
// no such script, when it fails, or when the argument check fails.
bool CallScript(int32_t index, CInstance* self, CInstance* other, RValue& result, bool check,
                const RValue* args, int count);

// The executor's form, which evaluates the arguments straight into the callee's
// slots: AcquireArgumentFrame gives 16 values (a stack discipline: every acquire
// is followed by exactly one CallScriptFrame or ReleaseArgumentFrame).
RValue* AcquireArgumentFrame();
void ReleaseArgumentFrame();
// Release for a frame whose user wrote only its first `count` slots (the
// executor, after a built-in call).
void ReleaseArgumentFrameUsed(int count);
// Every write to a slot of the current frame beyond the call's arguments goes
// through a caller of this (so a later call on the frame resets that slot).
void MarkArgumentSlotsWritten();
// Runs the script on the frame last acquired (holding `count` arguments) and
// releases the frame.
bool CallScriptFrame(int32_t index, CInstance* self, CInstance* other, RValue& result, bool check, int count);

// script_execute(ind, args...): runs the script with the further arguments; an
// error inside it is reported again as a non-fatal error of the caller.
void ScriptExecute(RValue& result, CInstance* self, CInstance* other, int argc, const RValue* args);
// Runs `code` the way a script call runs, without an argument check: `args`
// (count 0..16) in fresh slots, the argument count `count`, and `name` as the
// running script's name (it must outlive the call). On failure the result is
// "ERROR" and the error stays recorded.
bool RunCodeAsFunction(CCode* code, const std::string& name, CInstance* self, CInstance* other,
                       RValue& result, const RValue* args, int count);
