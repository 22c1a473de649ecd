// Code_Exec: runs compiled code for a pair of instances by walking its tree.
#pragma once

#include <cstdint>

#include "core/Code_Value.h"

class CCode;
class CInstance;

// Completion codes of statements and expressions.
enum : int {
    EXEC_OK = 0,
    EXEC_FAILED = -1,
    EXEC_EXIT = -2,
    EXEC_BREAK = -3,
    EXEC_CONTINUE = -4,
};

bool ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue& result);
// On failure shows the error as a run-time error of the current action.
bool ExecuteCodeReport(CInstance* self, CInstance* other, CCode* code, RValue& result);
// On failure the result becomes "ERROR"; the error stays recorded.
bool ExecuteCodeValue(CInstance* self, CInstance* other, CCode* code, RValue& result);

bool EvaluateUnary(const CCode* code, int32_t position, int32_t op, RValue& value);
bool EvaluateBinary(const CCode* code, int32_t position, int32_t op, const RValue& right, RValue& left);

// Nesting limits of execution: script calls, and bytes of machine stack.
constexpr int kMaxCallDepth = 4000;
constexpr long kMaxStackBytes = 3 * 1024 * 1024;
constexpr char kNestingError[] = "Stack overflow: code is nested too deeply.";

// One level of nesting (code run, a script call, a function action); `ok` is
// false past the limits, and the caller then stops with kNestingError.
struct RNestingGuard {
    bool ok;
    RNestingGuard();
    ~RNestingGuard();
    RNestingGuard(const RNestingGuard&) = delete;
    RNestingGuard& operator=(const RNestingGuard&) = delete;
};

// The step budget, for runs of untrusted code (the fuzzer, tests); games never arm it.
// Once armed, every loop pass and every script call takes one step, over the whole
// execution until it is armed again, and the step past the last stops the run with
// kStepLimitError. Unarmed it costs one predictable branch per loop pass and call.
constexpr char kStepLimitError[] = "Step limit reached.";
void ArmStepLimit(int64_t steps);
void DisarmStepLimit();
