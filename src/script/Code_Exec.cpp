// Code_Exec: the tree-walking executor.
//
// [SECTION] Context, locals pool, depth guard
// [SECTION] Variable references: resolve, read, write
// [SECTION] Expressions
// [SECTION] Statements (with, switch, loops, assignment)
// [SECTION] Entry points
//
// Every evaluation returns a completion code (EXEC_*). Errors are reported once
// through CodeError at the node's position; the walk then unwinds with -1.
// Reading avoids copies: EvalRef hands out a pointer to a constant or to the
// stored variable where it can, and operands that are only read are never copied.
#include "script/Code_Exec.h"

#include <memory>
#include <string_view>
#include <vector>

#include "core/Code_Settings.h"
#include "core/Variable_Class.h"
#include "data/Script_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Frame.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Operator.h"
#include "script/Code_Phases.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

//-----------------------------------------------------------------------------
// [SECTION] Context, locals pool, depth guard
//-----------------------------------------------------------------------------
namespace {
// Nesting of ExecuteCode calls (script calls, code run by built-ins) and of
// function actions, and the stack address of the outermost one.
int g_depth = 0;
intptr_t g_stackBase = 0;
// The step budget (ArmStepLimit).
bool g_stepsArmed = false;
int64_t g_stepsLeft = 0;
}  // namespace

namespace {
// Whether one more level fits, with the stack at `here`.
[[gnu::always_inline]] inline bool WithinLimits(intptr_t here) {
    return g_depth < kMaxCallDepth && g_stackBase - here < kMaxStackBytes;
}
}  // namespace

RNestingGuard::RNestingGuard() {
    // The address of a local, not the frame address: asking for that would make
    // every routine this is inlined into keep a frame pointer.
    char marker;
    intptr_t here = reinterpret_cast<intptr_t>(&marker);
    if (g_depth == 0) g_stackBase = here;
    ok = WithinLimits(here);
    ++g_depth;
}

RNestingGuard::~RNestingGuard() {
    --g_depth;
}

namespace {
// One nesting level for a script called from running code (so the outermost
// level has set the stack base): RNestingGuard's test without its start-up case.
// False, with nothing counted, past the limits; a true one is left with --g_depth.
[[gnu::always_inline]] inline bool EnterCall() {
    char marker;  // as in RNestingGuard
    if (!WithinLimits(reinterpret_cast<intptr_t>(&marker))) [[unlikely]]
        return false;
    ++g_depth;
    return true;
}
}  // namespace

void ArmStepLimit(int64_t steps) {
    g_stepsArmed = true;
    g_stepsLeft = steps;
}

void DisarmStepLimit() {
    g_stepsArmed = false;
}

namespace {
// The locals of a run are slots the compiler numbered (CCode::i_localIds). A slot
// holds its variable once set: its `ind` is the local's id then, kUnsetLocal before.
constexpr int32_t kUnsetLocal = INT32_MIN;
using RLocalSlots = std::vector<RVariable>;

struct RExecContext {
    CInstance* self;
    CInstance* other;
    RVariable* locals;  // the run's local slots, null when the code has none
    const CCode* code;
    // Locals reached through a target computed at run time that no slot holds,
    // made on demand.
    CVariableList* others = nullptr;
};

// Slots are recycled: a script call with locals costs no allocation once the pool
// is warm.
std::vector<std::unique_ptr<RLocalSlots>>& SlotsPool() {
    static std::vector<std::unique_ptr<RLocalSlots>> pool;
    return pool;
}

RLocalSlots* AcquireLocals(size_t count) {
    auto& pool = SlotsPool();
    RLocalSlots* slots = pool.empty() ? new RLocalSlots() : pool.back().release();
    if (!pool.empty()) pool.pop_back();
    for (size_t i = slots->size(); i < count; ++i) slots->emplace_back().ind = kUnsetLocal;
    return slots;
}

[[gnu::noinline]] void ReleaseLocals(RLocalSlots* slots, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        RVariable& v = (*slots)[i];
        v.ind = kUnsetLocal;
        v.simplevalue.Reset();
        v.value.clear();
    }
    SlotsPool().emplace_back(slots);
}

// Out of line and cold: the walk's routines stay small for their common paths.
[[gnu::noinline, gnu::cold]] int Fail(const RExecContext& c, int32_t position, std::string_view message) {
    CodeError(c.code, position, message);
    return EXEC_FAILED;
}

// One step of the armed budget (see ArmStepLimit); false, with the error recorded,
// once none is left.
[[gnu::noinline, gnu::cold]] bool TakeStep(const RExecContext& c, int32_t position) {
    if (g_stepsLeft > 0) return --g_stepsLeft, true;
    CodeError(c.code, position, kStepLimitError);
    return false;
}

// True, with the error recorded, when the armed budget is used up; unarmed, one
// predictable branch.
[[gnu::always_inline]] inline bool OutOfSteps(const RExecContext& c, int32_t position) {
    return g_stepsArmed && !TakeStep(c, position);
}

int Eval(RExecContext& c, const RToken& n, RValue& slot);
inline int CallFunction(RExecContext& c, const RToken& n, RValue& slot);
int ExecNode(RExecContext& c, const RToken& n, RValue& result);
inline int Exec(RExecContext& c, const RToken& n, RValue& result);

//-----------------------------------------------------------------------------
// [SECTION] Variable references: resolve, read, write
//-----------------------------------------------------------------------------
struct RRef {
    int32_t target;
    int32_t arr;
};

// An array position as rows hold it.
struct RIndex {
    uint32_t row, col;
};

bool EvalNum(RExecContext& c, const RToken& n, double& out);
inline bool NumOperand(RExecContext& c, const RToken& n, double& out);

// One array index: a real rounded to 0 .. 31999.
int Index(RExecContext& c, const RToken& ix, int64_t& k) {
    double d;
    if (!IsNumeric(ix) || !NumOperand(c, ix, d)) {
        RValue v;
        int rc = Eval(c, ix, v);
        if (rc) return rc;
        if (!v.IsReal()) return Fail(c, ix.position, "Wrong type of array index");
        d = v.val;
    }
    k = RoundInt64(d);
    if (k < 0) return Fail(c, ix.position, "Negative array index");
    if (k >= ARRAY_ROW) return Fail(c, ix.position, "Array index >= 32000");
    return EXEC_OK;
}

int ResolveIndexedRef(RExecContext& c, const RToken& n, RRef& ref);

// The target and array position `n` refers to; a plain variable's inline.
[[gnu::always_inline]] inline int ResolveRef(RExecContext& c, const RToken& n, RRef& ref) {
    if (n.kind == NODE_VAR_CONST) {
        ref.target = n.ind2;
        ref.arr = 0;
        return EXEC_OK;
    }
    return ResolveIndexedRef(c, n, ref);
}

int ResolveIndexedRef(RExecContext& c, const RToken& n, RRef& ref) {
    int rc;
    if (n.xop == XOP_CONST_TARGET || n.xop == XOP_NUM_ELEMENT) {
        ref.target = n.ind2;
    } else {
        RValue v;
        const RToken& t = n.items[0];
        if ((rc = Eval(c, t, v))) return rc;
        if (!v.IsReal()) return Fail(c, t.position, "Wrong type of variable index");
        ref.target = RoundInt(v.val);
    }
    int64_t idx[2] = {0, 0};
    for (int i = 1; i < n.itemnumb(); ++i)
        if ((rc = Index(c, n.items[i], idx[i - 1]))) return rc;
    ref.arr = static_cast<int32_t>(n.itemnumb() == 3 ? idx[0] * ARRAY_ROW + idx[1] : idx[0]);
    return EXEC_OK;
}

// The stored value of an instance's variable, or the built-in's value in `scratch`.
RValue* InstanceValue(CInstance* inst, const RToken& n, int32_t arr, RValue& scratch) {
    if (n.ind < BUILTIN_LIMIT) return GetInstanceVar(inst, n.ind, arr, scratch) ? &scratch : nullptr;
    return const_cast<RValue*>(inst->i_vars.FindValue(n.ind, arr, n.hint));
}

// The local in slot `slot` of the run's `locals` once set, else null (a slot
// only ever holds its own local, so being set is the whole test).
[[gnu::always_inline]] inline RVariable* LocalIfSet(RVariable* locals, int32_t slot) {
    RVariable* v = locals + slot;
    return v->ind != kUnsetLocal ? v : nullptr;
}

// Its value, or null.
[[gnu::always_inline]] inline RValue* LocalValue(RVariable* locals, int32_t slot) {
    RVariable* v = LocalIfSet(locals, slot);
    return v ? &v->simplevalue : nullptr;
}

// A local's value, or null while it is unset.
[[gnu::always_inline]] inline RValue* LocalVar(RExecContext& c, int32_t slot) {
    return LocalValue(c.locals, slot);
}

// Local variable a of step `p` (the run keeps `locals` in a register).
[[gnu::always_inline]] inline RValue* StepLocal(RVariable* locals, const RNumOp* p) {
    return LocalValue(locals, p->local);
}

// Local `id`'s slot, made set for a write.
[[gnu::always_inline]] inline RVariable& LocalToWrite(RExecContext& c, int32_t id, int32_t slot) {
    RVariable& v = c.locals[slot];
    v.ind = id;
    return v;
}

// The slot of the local `n` refers to, set or not: its own, or for a target
// computed at run time the one numbered for its id; null when the code has none.
RVariable* LocalSlotOf(RExecContext& c, const RToken& n) {
    if (n.local >= 0) return &c.locals[n.local];
    const std::vector<int32_t>& ids = c.code->i_localIds;
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == n.ind) return &c.locals[i];
    return nullptr;
}

// The common plain reads, inline: a kind-8 variable of the locals, the global
// store, self or other, or an argument slot. The pointer is also where a write
// to the same variable lands. Null means "take the general path" (which also
// reports failures). Left to the compiler: forced inline everywhere it made the
// script-call path slower (more code, fewer instructions, more time).
inline RValue* FastVarOf(RExecContext& c, int32_t id, int32_t target, int32_t argslot, int32_t& hint) {
    switch (target) {
        case TARGET_IMPLICIT:
            if (argslot >= 0) return &g_ArgumentSlots[argslot];
            if (id < USER_VARIABLE_BASE) return nullptr;
            if (IsDeclaredGlobal(id)) return const_cast<RValue*>(GlobalVars().Lookup(id, 0, hint));
            return const_cast<RValue*>(c.self->i_vars.Lookup(id, 0, hint));
        case TARGET_SELF:
        case TARGET_OTHER:
            if (argslot >= 0) return &g_ArgumentSlots[argslot];
            if (id < USER_VARIABLE_BASE) return nullptr;
            return const_cast<RValue*>(
                (target == TARGET_SELF ? c.self : c.other)->i_vars.Lookup(id, 0, hint));
        case TARGET_GLOBAL:
            return const_cast<RValue*>(GlobalVars().Lookup(id, 0, hint));
        default:
            return nullptr;
    }
}

[[gnu::always_inline]] inline RValue* FastVar(RExecContext& c, const RToken& n) {
    if (n.kind != NODE_VAR_CONST) return nullptr;
    if (n.ind2 == TARGET_LOCAL) return LocalVar(c, n.local);
    if (n.argslot >= 0) return &g_ArgumentSlots[n.argslot];  // as FastVarOf finds it
    return FastVarOf(c, n.ind, n.ind2, n.argslot, n.hint);
}

// FastVar for a slot about to be written (an argument slot is marked written).
inline RValue* FastVarToWrite(RExecContext& c, const RToken& n) {
    if (n.argslot >= 0 && n.kind == NODE_VAR_CONST) MarkArgumentSlotsWritten();
    return FastVar(c, n);
}

// An element of a user variable array with a constant target, read straight from
// its list; null means "take the general path".
[[gnu::always_inline]] inline const RValue* FastElementOf(RExecContext& c, int32_t id, int32_t target,
                                                          int32_t local, const RIndex& ix, int32_t& hint) {
    const CVariableList* list;
    switch (target) {
        case TARGET_LOCAL: {
            const RVariable* v = LocalIfSet(c.locals, local);
            return v ? v->Element(ix.row, ix.col) : nullptr;
        }
        case TARGET_IMPLICIT:
            if (id < USER_VARIABLE_BASE) return nullptr;
            list = IsDeclaredGlobal(id) ? &GlobalVars() : &c.self->i_vars;
            break;
        case TARGET_SELF:
        case TARGET_OTHER:
            if (id < USER_VARIABLE_BASE) return nullptr;
            list = &(target == TARGET_SELF ? c.self : c.other)->i_vars;
            break;
        case TARGET_GLOBAL:
            list = &GlobalVars();
            break;
        default:
            return nullptr;
    }
    return list ? list->Element(id, ix.row, ix.col, hint) : nullptr;
}

// The list a user variable with a constant target other than a local is stored
// in, for a write; null means "take the general path".
inline CVariableList* ListToWrite(RExecContext& c, int32_t id, int32_t target) {
    switch (target) {
        case TARGET_IMPLICIT:
            if (id < USER_VARIABLE_BASE) return nullptr;
            return IsDeclaredGlobal(id) ? &GlobalVars() : &c.self->i_vars;
        case TARGET_SELF:
        case TARGET_OTHER:
            if (id < USER_VARIABLE_BASE) return nullptr;
            return &(target == TARGET_SELF ? c.self : c.other)->i_vars;
        case TARGET_GLOBAL:
            return &GlobalVars();
        default:
            return nullptr;
    }
}

// A real read for a numeric evaluation: a plain real (a kept text would reach the
// result of the general path), else the general path.
[[gnu::always_inline]] inline bool NumRead(const RValue* v, double& out) {
    if (!v || !v->IsPlainReal()) return false;
    out = v->val;
    return true;
}

// A prefix operator on a real; false for an unknown one.
inline bool NumPrefix(int32_t op, double v, double& out) {
    switch (op) {
        case SYM_NOT:
            out = v < 0.5 ? 1.0 : 0.0;
            return true;
        case SYM_PLUS:
            out = v;
            return true;
        case SYM_MINUS:
            out = -v;
            return true;
        case SYM_BIT_NOT:
            out = operators::FromBits(~operators::Bits(v));
            return true;
        default:
            return false;
    }
}

// A numeric subtree (IsNumeric) as a double, building no values. False means
// "take the general path" and reports nothing.
[[gnu::always_inline]] inline bool NumOperand(RExecContext& c, const RToken& n, double& out) {
    if (n.xop == XOP_NUM_CONST) {
        out = n.value.val;
        return true;
    }
    if (n.xop == XOP_NUM_VAR) {
        if (n.ind2 == TARGET_LOCAL)  // the common cases first, as FastVarOf reads them
            return NumRead(LocalVar(c, n.local), out);
        if (n.argslot >= 0) return NumRead(&g_ArgumentSlots[n.argslot], out);
        return NumRead(FastVar(c, n), out);
    }
    return EvalNum(c, n, out);
}

// Row and column of one or two numeric indices (one index is row 0); false when
// one is out of range.
inline bool NumIndex(const double* ix, int count, RIndex& out) {
    int64_t i = RoundInt64(ix[0]);
    if (static_cast<uint64_t>(i) >= ARRAY_ROW) return false;
    if (count == 1) {
        out = {0, static_cast<uint32_t>(i)};
        return true;
    }
    int64_t j = RoundInt64(ix[1]);
    if (static_cast<uint64_t>(j) >= ARRAY_ROW) return false;
    out = {static_cast<uint32_t>(i), static_cast<uint32_t>(j)};
    return true;
}

// Row and column of step `p`'s element from the locals in its `locals` slots;
// false where the general path must run.
[[gnu::always_inline]] inline bool LocalIndex(RVariable* locals, const RNumOp* p, RIndex& out) {
    double ix[2];
    for (int i = 0; i < p->slot; ++i)
        if (!NumRead(LocalValue(locals, p->locals[i]), ix[i])) return false;
    return NumIndex(ix, p->slot, out);
}

// The two locals step `p` reads (slots `locals`) as plain reals; false where the
// general path must run.
[[gnu::always_inline]] inline bool LocalPair(RVariable* locals, const RNumOp* p, double& l, double& r) {
    return NumRead(LocalValue(locals, p->locals[0]), l) && NumRead(LocalValue(locals, p->locals[1]), r);
}

int32_t CompoundOperator(int32_t assign);

// Stores real `r` with assignment operator `assign` (=, +=, ...) into the existing
// plain variable `cur` and sets `result` as the general path would. False, with
// nothing changed, where the general path must run.
[[gnu::always_inline]] inline bool StoreNumber(RValue* cur, int32_t assign, double r, RValue& result) {
    if (!cur) return false;
    if (assign == SYM_ASSIGN) {
        cur->SetReal(r);
        result.SetReal(r);
        return true;
    }
    // The general path updates the stored value in place.
    if (!cur->IsReal()) return false;
    if (assign == SYM_ADD_ASSIGN) {  // the common sum, without a dispatch
        cur->val += r;
    } else {
        double out;
        const char* error;
        if (!EvaluateRealBinary(CompoundOperator(assign), cur->val, r, out, error)) return false;
        cur->val = out;
    }
    result = *cur;
    return true;
}

// Stores real `r` into element `at` of user array `id` of `target`, created on
// demand as the general path would. False, with nothing changed, where the
// general path must run.
[[gnu::always_inline]] inline bool StoreElement(RExecContext& c, int32_t id, int32_t target, int32_t local,
                                                const RIndex& at, int32_t& hint, double r, RValue& result) {
    RValue* slot;
    if (target == TARGET_LOCAL) {
        slot = LocalToWrite(c, id, local).ElementSlot(at.row, at.col);
    } else {
        CVariableList* list = ListToWrite(c, id, target);
        if (!list) return false;
        slot = list->ElementSlot(id, at.row, at.col, hint);
    }
    slot->SetReal(r);
    result.SetReal(r);
    return true;
}

// A program's completion when a numeric subtree's program gives up (the caller
// takes the general path).
constexpr int kGaveUp = 1;

int ExecNode(RExecContext& c, const RToken& n, RValue& result);
int AssignLocal(RExecContext& c, const RToken& n, RValue& result);
int ConditionGeneral(RExecContext& c, const RToken& n, const char* typeError, bool& truth);

// Where a program goes on after step `p` gave up (see Code_Phases.h): the general
// walk runs the statement or condition the step belongs to. Null, with `rc` set,
// when the walk failed or the program is a numeric subtree's.
[[gnu::noinline, gnu::cold]] const RNumOp* TakeOver(RExecContext& c, const RNumOp* p, RValue* result,
                                                    RValue* scratch, int& rc) {
    while (!IsStore(p->op) && !IsTest(p->op) && p->op != NOP_NEXT && p->op != NOP_RETURN && p->op != NOP_END)
        ++p;
    if (p->op == NOP_END) {
        rc = kGaveUp;
        return nullptr;
    }
    if (IsTest(p->op)) {
        bool truth;
        if ((rc = ConditionGeneral(c, *p->node, kConditionErrors[p->a], truth))) return nullptr;
        return truth ? p + 1 : c.code->i_numeric.data() + p->jump;
    }
    if ((rc = ExecNode(c, *p->node, p->scratch ? *scratch : *result))) return nullptr;
    return p->op == NOP_NEXT ? c.code->i_numeric.data() + p->jump : p + 1;  // NEXT goes back to the head
}

// Whether comparison test `op` (IsComparisonTest) passes for l against k.
inline bool Passes(int32_t op, double l, double k) {
    if (op == NOP_UNLESS_LESS_K) return operators::CompareResult(SYM_LESS, l - k);  // the usual one first
    switch (op) {
        case NOP_UNLESS_LESS_EQUAL_K:
            return operators::CompareResult(SYM_LESS_EQUAL, l - k);
        case NOP_UNLESS_GREATER_K:
            return operators::CompareResult(SYM_GREATER, l - k);
        case NOP_UNLESS_GREATER_EQUAL_K:
            return operators::CompareResult(SYM_GREATER_EQUAL, l - k);
        case NOP_UNLESS_EQUAL_K:
            return operators::CompareResult(SYM_EQUAL, l - k);
        default:
            return operators::CompareResult(SYM_NOT_EQUAL, l - k);
    }
}

// Runs a flat program (see NOP_* in Code_Phases.h): a numeric subtree's leaves
// its value in `out` (or gives kGaveUp); a statement's or loop's gives its
// completion, the values of its statements landing in `result` (or `scratch`).
// Each step ends in a jump of its own to the next step (threaded dispatch): one
// shared jump would be predicted far worse across the steps of a loop.
int RunSteps(RExecContext& c, const RNumOp* p, double& out, RValue* result, RValue* scratch = nullptr) {
    static const void* const kSteps[] = {
        &&end,
        &&constant,
        &&local,
        &&var,
        &&argument,
        &&element,
        &&element_l,
        &&add,
        &&sub,
        &&mul,
        &&binary,
        &&prefix,
        &&add_k,
        &&sub_k,
        &&mul_k,
        &&slash_k,
        &&mod_k,
        &&binary_k,
        &&add_l,
        &&sub_l,
        &&mul_l,
        &&add_ll,
        &&sub_ll,
        &&mul_ll,
        &&store_var,
        &&store_local,
        &&store_local_k,
        &&store_builtin,
        &&store_element,
        &&store_element_l,
        &&done,
        &&pass,
        &&jump,
        &&jump_false,
        &&unless_less_k,
        &&unless_less_equal_k,
        &&unless_greater_k,
        &&unless_greater_equal_k,
        &&unless_equal_k,
        &&unless_not_equal_k,
        &&next,
        &&cond,
        &&assign_local,
        &&return_,
        &&stmt,
    };
    static_assert(NOP_STMT + 1 == sizeof(kSteps) / sizeof(kSteps[0]), "a step without its routine");
#define DISPATCH goto* kSteps[p->op]
#define NEXT_STEP goto* kSteps[(++p)->op]
#define GIVE_UP goto gave_up
#define INTO (p->scratch ? *scratch : *result)  // where the step's statement value goes
    double stack[kNumericStack];
    double* sp = stack;  // the next free entry
    RVariable* const locals = c.locals;
    const RNumOp* const base = c.code->i_numeric.data();
    const char* error;
    int rc;
    DISPATCH;
constant:
    *sp++ = p->k;
    NEXT_STEP;
local:
    if (!NumRead(StepLocal(locals, p), *sp)) GIVE_UP;
    ++sp;
    NEXT_STEP;
var:
    if (!NumRead(FastVarOf(c, p->a, p->target, p->slot, p->hint), *sp)) GIVE_UP;
    ++sp;
    NEXT_STEP;
argument:
    if (!NumRead(&g_ArgumentSlots[p->slot], *sp)) GIVE_UP;
    ++sp;
    NEXT_STEP;
element : {
    RIndex ix;
    sp -= p->slot;
    if (!NumIndex(sp, p->slot, ix) || !NumRead(FastElementOf(c, p->a, p->target, p->local, ix, p->hint), *sp))
        GIVE_UP;
    ++sp;
    NEXT_STEP;
}
element_l : {
    RIndex ix;
    if (!LocalIndex(locals, p, ix) || !NumRead(FastElementOf(c, p->a, p->target, p->local, ix, p->hint), *sp))
        GIVE_UP;
    ++sp;
    NEXT_STEP;
}
add:
    --sp;
    sp[-1] += sp[0];
    NEXT_STEP;
sub:
    --sp;
    sp[-1] -= sp[0];
    NEXT_STEP;
mul:
    --sp;
    sp[-1] *= sp[0];
    NEXT_STEP;
binary:
    --sp;
    if (!EvaluateRealBinary(p->a, sp[-1], sp[0], sp[-1], error)) GIVE_UP;
    NEXT_STEP;
prefix:
    if (!NumPrefix(p->a, sp[-1], sp[-1])) GIVE_UP;
    NEXT_STEP;
add_k:
    sp[-1] += p->k;
    NEXT_STEP;
sub_k:
    sp[-1] -= p->k;
    NEXT_STEP;
mul_k:
    sp[-1] *= p->k;
    NEXT_STEP;
// With the operator constant, EvaluateRealBinary folds to its one case.
slash_k:
    if (!EvaluateRealBinary(SYM_SLASH, sp[-1], p->k, sp[-1], error)) GIVE_UP;
    NEXT_STEP;
mod_k:
    if (!EvaluateRealBinary(SYM_MOD, sp[-1], p->k, sp[-1], error)) GIVE_UP;
    NEXT_STEP;
binary_k:
    if (!EvaluateRealBinary(p->a, sp[-1], p->k, sp[-1], error)) GIVE_UP;
    NEXT_STEP;
add_l:
    if (!NumRead(StepLocal(locals, p), *sp)) GIVE_UP;
    sp[-1] += sp[0];
    NEXT_STEP;
sub_l:
    if (!NumRead(StepLocal(locals, p), *sp)) GIVE_UP;
    sp[-1] -= sp[0];
    NEXT_STEP;
mul_l:
    if (!NumRead(StepLocal(locals, p), *sp)) GIVE_UP;
    sp[-1] *= sp[0];
    NEXT_STEP;
store_var : {
    if (p->slot >= 0) MarkArgumentSlotsWritten();
    RValue* cur = FastVarOf(c, p->a, p->target, p->slot, p->hint);
    if (!StoreNumber(cur, p->assign, sp[-1], INTO)) GIVE_UP;
    sp = stack;
    NEXT_STEP;
}
#define LOCALS_OP(expression)                     \
    {                                             \
        double l, r;                              \
        if (!LocalPair(locals, p, l, r)) GIVE_UP; \
        *sp++ = expression;                       \
        NEXT_STEP;                                \
    }
add_ll:
    LOCALS_OP(l + r)
sub_ll:
    LOCALS_OP(l - r)
mul_ll:
    LOCALS_OP(l * r)
#undef LOCALS_OP
store_local:
    if (!StoreNumber(StepLocal(locals, p), p->assign, sp[-1], INTO)) GIVE_UP;
    sp = stack;
    NEXT_STEP;
store_element_l : {
    RIndex at;
    if (!LocalIndex(locals, p, at) || !StoreElement(c, p->a, p->target, p->local, at, p->hint, sp[-1], INTO))
        GIVE_UP;
    sp = stack;
    NEXT_STEP;
}
store_builtin : {
    // The general path's write, without its walk: a compound operator reads the
    // current value first; anything but a plain real takes the general path.
    CInstance* inst = p->target == TARGET_OTHER ? c.other : c.self;
    double r = *--sp;
    if (p->assign != SYM_ASSIGN) {
        RValue cur;
        if (!GetInstanceVar(inst, p->a, 0, cur) || !cur.IsPlainReal() ||
            !EvaluateRealBinary(CompoundOperator(p->assign), cur.val, r, r, error))
            GIVE_UP;
    }
    RValue& assigned = INTO;
    assigned.SetReal(r);
    if (!SetInstanceVar(inst, p->a, 0, assigned)) GIVE_UP;
    NEXT_STEP;
}
store_local_k:
    if (!StoreNumber(StepLocal(locals, p), p->assign, p->k, INTO)) GIVE_UP;
    NEXT_STEP;
store_element : {
    RIndex at;
    double r = *--sp;
    sp -= p->slot;
    if (!NumIndex(sp, p->slot, at) || !StoreElement(c, p->a, p->target, p->local, at, p->hint, r, INTO))
        GIVE_UP;
    NEXT_STEP;
}
end:
    out = sp[-1];
    return EXEC_OK;
done:
    return EXEC_OK;
pass:
    if (OutOfSteps(c, p->node->position)) return EXEC_FAILED;
    NEXT_STEP;
jump:
    p = base + p->jump;
    DISPATCH;
jump_false:
    if (*--sp >= 0.5) NEXT_STEP;
    p = base + p->jump;
    DISPATCH;
#define UNLESS_K(comparison)                                           \
    if (operators::CompareResult(comparison, *--sp - p->k)) NEXT_STEP; \
    p = base + p->jump;                                                \
    DISPATCH;
unless_less_k:
    UNLESS_K(SYM_LESS)
unless_less_equal_k:
    UNLESS_K(SYM_LESS_EQUAL)
unless_greater_k:
    UNLESS_K(SYM_GREATER)
unless_greater_equal_k:
    UNLESS_K(SYM_GREATER_EQUAL)
unless_equal_k:
    UNLESS_K(SYM_EQUAL)
unless_not_equal_k:
    UNLESS_K(SYM_NOT_EQUAL)
#undef UNLESS_K
next : {
    RValue* cur = StepLocal(locals, p);
    if (!StoreNumber(cur, p->assign, p->k, INTO)) GIVE_UP;
    const RNumOp* head = base + p->jump;
    if (OutOfSteps(c, head->node->position)) return EXEC_FAILED;
    p = head + 1;  // a kept text: the head's read takes the general path
    if (!cur->IsPlainReal()) DISPATCH;
    ++p;
    if (Passes(p->op, cur->val, p->k)) NEXT_STEP;
    p = base + p->jump;
    DISPATCH;
}
cond : {
    bool truth;
    if ((rc = ConditionGeneral(c, *p->node, kConditionErrors[p->a], truth))) return rc;
    if (truth) NEXT_STEP;
    p = base + p->jump;
    DISPATCH;
}
assign_local:
    if ((rc = AssignLocal(c, *p->node, INTO))) return rc;
    NEXT_STEP;
return_:
    result->SetReal(sp[-1]);
    return EXEC_EXIT;
stmt:
    rc = ExecNode(c, *p->node, INTO);
    if (rc == EXEC_OK) NEXT_STEP;
    if (rc == EXEC_BREAK && p->jump >= 0) {
        p = base + p->jump;
        DISPATCH;
    }
    if (rc == EXEC_CONTINUE && p->a >= 0) {
        p = base + p->a;
        DISPATCH;
    }
    return rc;
gave_up:
    if (!(p = TakeOver(c, p, result, scratch, rc))) return rc;
    sp = stack;
    DISPATCH;
#undef DISPATCH
#undef NEXT_STEP
#undef GIVE_UP
#undef INTO
}

// An XOP_NUM_ELEMENT node read as a double.
[[gnu::always_inline]] inline bool NumElement(RExecContext& c, const RToken& n, double& out) {
    double ix[2];
    RIndex at;
    int count = n.itemnumb() - 1;
    for (int i = 0; i < count; ++i)
        if (!NumOperand(c, n.items[i + 1], ix[i])) return false;
    return NumIndex(ix, count, at) && NumRead(FastElementOf(c, n.ind, n.ind2, n.local, at, n.hint), out);
}

bool EvalNum(RExecContext& c, const RToken& n, double& out) {
    if (n.xarg >= 0) return RunSteps(c, c.code->i_numeric.data() + n.xarg, out, nullptr) == EXEC_OK;
    switch (n.xop) {
        case XOP_NUM_CONST:
        case XOP_NUM_VAR:
            return NumOperand(c, n, out);
        case XOP_NUM_BINARY: {
            double l, r;
            const char* error;
            return NumOperand(c, n.items[0], l) && NumOperand(c, n.items[1], r) &&
                   EvaluateRealBinary(n.ind, l, r, out, error);
        }
        case XOP_NUM_PREFIX: {
            double v;
            return NumOperand(c, n.items[0], v) && NumPrefix(n.ind, v, out);
        }
        case XOP_NUM_ELEMENT:
            return NumElement(c, n, out);
        default:
            return false;
    }
}

// EvalNum with an operator over two leaves or an element inline (loop
// conditions, steps, the arguments of small calls, array reads).
[[gnu::always_inline]] inline bool EvalNumQuick(RExecContext& c, const RToken& n, double& out) {
    if (n.xarg < 0) {
        if (n.xop == XOP_NUM_BINARY) {
            const RToken& a = n.items[0];
            const RToken& b = n.items[1];
            if (a.xop <= XOP_NUM_VAR && b.xop <= XOP_NUM_VAR) {
                double l, r;
                const char* error;
                return NumOperand(c, a, l) && NumOperand(c, b, r) &&
                       EvaluateRealBinary(n.ind, l, r, out, error);
            }
        } else if (n.xop == XOP_NUM_ELEMENT) {
            return NumElement(c, n, out);
        }
    }
    return EvalNum(c, n, out);
}

// Element `arr` of the local `n` refers to (through its slot, or a computed
// target), or null.
const RValue* LocalFind(RExecContext& c, const RToken& n, int32_t arr) {
    if (const RVariable* v = LocalSlotOf(c, n)) return v->ind != kUnsetLocal ? v->Find(arr) : nullptr;
    return c.others ? c.others->FindValue(n.ind, arr, n.hint) : nullptr;
}

// The same element for a write, made on demand.
RValue* LocalSlot(RExecContext& c, const RToken& n, int32_t arr) {
    if (RVariable* v = LocalSlotOf(c, n)) {
        v->ind = n.ind;
        return v->Slot(arr);
    }
    if (!c.others) c.others = new CVariableList();
    return c.others->Slot(n.ind, arr, n.hint);
}

// Pointer to the value read (a list slot or `scratch`), or null when the read
// failed; a failure is not yet reported.
RValue* ReadRaw(RExecContext& c, const RToken& n, const RRef& ref, RValue& scratch) {
    switch (ref.target) {
        case TARGET_LOCAL:
            return const_cast<RValue*>(LocalFind(c, n, ref.arr));
        case TARGET_IMPLICIT:
            if (!IsDeclaredGlobal(n.ind)) return InstanceValue(c.self, n, ref.arr, scratch);
            [[fallthrough]];
        case TARGET_GLOBAL:
            return const_cast<RValue*>(GlobalVars().FindValue(n.ind, ref.arr, n.hint));
        case TARGET_NOONE:
            return nullptr;
        case TARGET_OTHER:
            return InstanceValue(c.other, n, ref.arr, scratch);
        case TARGET_SELF:
            return InstanceValue(c.self, n, ref.arr, scratch);
        default:
            return GetTargetVar(ref.target, n.ind, ref.arr, scratch) ? &scratch : nullptr;
    }
}

RValue* Read(RExecContext& c, const RToken& n, const RRef& ref, RValue& scratch) {
    RValue* v = ReadRaw(c, n, ref, scratch);
    if (v) return v;
    if (ScriptSettings().uninitializedZero) {
        scratch.SetReal(0.0);
        return &scratch;
    }
    std::string msg = "Unknown variable " + VariableNameOf(n.ind);
    if (n.kind == NODE_VARIABLE && n.itemnumb() > 1) msg += " or array index out of bounds";
    CodeError(c.code, n.position, msg);
    return nullptr;
}

bool SetInstanceValue(CInstance* inst, const RToken& n, int32_t arr, const RValue& v) {
    if (n.ind < BUILTIN_LIMIT) return SetInstanceVar(inst, n.ind, arr, v);
    *inst->i_vars.Slot(n.ind, arr, n.hint) = v;
    return true;
}

bool Write(RExecContext& c, const RToken& n, const RRef& ref, const RValue& v) {
    switch (ref.target) {
        case TARGET_LOCAL:
            *LocalSlot(c, n, ref.arr) = v;
            return true;
        case TARGET_IMPLICIT:
            if (!IsDeclaredGlobal(n.ind)) return SetInstanceValue(c.self, n, ref.arr, v);
            [[fallthrough]];
        case TARGET_GLOBAL:
            *GlobalVars().Slot(n.ind, ref.arr, n.hint) = v;
            return true;
        case TARGET_NOONE:
            return false;
        case TARGET_OTHER:
            return SetInstanceValue(c.other, n, ref.arr, v);
        case TARGET_SELF:
            return SetInstanceValue(c.self, n, ref.arr, v);
        default:
            return SetTargetVar(ref.target, n.ind, ref.arr, v);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Expressions
//-----------------------------------------------------------------------------
// The value of `n` without copying it where possible: a constant's own value, a
// stored variable, or `scratch`. Null after a reported failure (rc set).
const RValue* EvalRef(RExecContext& c, const RToken& n, RValue& scratch, int& rc) {
    if (n.kind == NODE_CONSTANT) return &n.value;
    if (RValue* fast = FastVar(c, n)) return fast;
    double d;
    if (n.xop >= XOP_NUM_ELEMENT && EvalNum(c, n, d)) {
        scratch.SetReal(d);
        return &scratch;
    }
    if (n.kind == NODE_VAR_CONST || n.kind == NODE_VARIABLE) {
        RRef ref;
        if ((rc = ResolveRef(c, n, ref))) return nullptr;
        RValue* v = Read(c, n, ref, scratch);
        if (!v) rc = EXEC_FAILED;
        return v;
    }
    rc = Eval(c, n, scratch);
    return rc ? nullptr : &scratch;
}

// Eval with the common leaves (a constant, a plain variable) inline.
[[gnu::always_inline]] inline int EvalInto(RExecContext& c, const RToken& n, RValue& slot) {
    if (n.kind == NODE_CONSTANT) {
        slot = n.value;
        return EXEC_OK;
    }
    if (const RValue* v = FastVar(c, n)) {
        slot = *v;
        return EXEC_OK;
    }
    double d;
    if (n.xop == XOP_NUM_BINARY && EvalNumQuick(c, n, d)) {
        slot.SetReal(d);
        return EXEC_OK;
    }
    return n.kind == NODE_CALL ? CallFunction(c, n, slot) : Eval(c, n, slot);
}

// Arguments are evaluated straight into an argument frame: no values are built
// or destroyed per call, and a script runs on that frame as its slots.
[[gnu::always_inline]] inline int RunProgram(CInstance* self, CInstance* other, const CCode* code,
                                             RValue& result);

// AcquireArgumentFrame, inline, giving the frame.
inline RFrame* AcquireFrame() {
    RArguments& a = Arguments();
    if (++a.top < static_cast<int>(a.frames.size())) [[likely]]
        return a.frames[a.top].get();
    --a.top;
    AcquireArgumentFrame();
    return &TopFrame();
}

// The failure of script `index` (its error recorded): the result and the text
// as CallScriptFrame leaves them.
[[gnu::noinline, gnu::cold]] int ScriptFailed(int32_t index, RValue& slot) {
    slot.SetString("ERROR");
    SetCodeErrorText("In script " + ScriptName(index) + ":\r" + CodeErrorText());
    return EXEC_FAILED;
}

// A script call past the nesting limits, as ExecuteCode reports it.
[[gnu::noinline, gnu::cold]] int NestingFailed(const CCode& code) {
    CodeError(&code, 1, kNestingError);
    return EXEC_FAILED;
}

// A call whose argument count does not fit script `index`'s code: a failure
// when the check is on.
[[gnu::noinline]] int ArgumentCountMismatch(const CCode& code, int32_t index, int argc) {
    return ScriptSettings().argumentCheck && !CheckScriptArguments(code, index, argc) ? EXEC_FAILED : EXEC_OK;
}

// Evaluates the call's arguments into `args` (the frame just acquired); a
// failure releases the frame.
[[gnu::always_inline]] inline int EvalArguments(RExecContext& c, const RToken& n, RValue* args, int argc) {
    for (const RToken& a : n.items) {
        int rc = EvalInto(c, a, *args++);
        if (rc) [[unlikely]] {
            ReleaseArgumentFrameUsed(argc);
            return rc;
        }
    }
    return EXEC_OK;
}

// A script called from code: its arguments are evaluated into a frame, the frame
// is entered here and the script's tree run directly, as CallScriptFrame and
// ExecuteCode would run it (same errors, same result), without their general
// entry.
[[gnu::noinline]] int CallScript(RExecContext& c, const RToken& n, RValue& slot) {
    RFrame& frame = *AcquireFrame();
    int argc = n.itemnumb();
    if (int rc = EvalArguments(c, n, frame.slots, argc)) return rc;
    int32_t index = n.ind - FUNCTION_SCRIPT_BASE;
    CScript* script = GetScript(index);
    CCode* code = script ? script->s_code.get() : nullptr;
    if (!code || !code->i_compiled || code->i_kind != CODE_PROGRAM) [[unlikely]]  // the rare forms
        return CallScriptFrame(index, c.self, c.other, slot, true, argc) ? EXEC_OK : EXEC_FAILED;
    RFrameRun run(frame, argc, index, nullptr);
    slot.Reset();
    ClearCodeError();
    int rc;
    if (EnterCall()) [[likely]] {
        rc = RunProgram(c.self, c.other, code, slot);
        --g_depth;
    } else {
        rc = NestingFailed(*code);
    }
    if (rc == EXEC_FAILED) [[unlikely]]
        return ScriptFailed(index, slot);
    if (code->i_ArgArray ? argc < code->i_Args : argc != code->i_Args) [[unlikely]]
        return ArgumentCountMismatch(*code, index, argc);
    return EXEC_OK;
}

// A built-in or extension function called from code.
[[gnu::noinline]] int CallBuiltin(RExecContext& c, const RToken& n, RValue& slot) {
    int32_t id = n.ind;
    RValue* args = AcquireFrame()->slots;
    int argc = n.itemnumb();
    if (int rc = EvalArguments(c, n, args, argc)) return rc;
    slot.Reset();
    bool ok = true;
    if (id < FUNCTION_SCRIPT_BASE) {
        FunctionRow(id).f_routine(slot, c.self, c.other, argc, args);
    } else {
        const RExtensionHooks& ext = ExtensionHooks();
        ok = ext.call && ext.call(id - FUNCTION_EXTENSION_BASE, c.self, c.other, slot, args, argc);
    }
    ReleaseArgumentFrameUsed(argc);
    return ok ? EXEC_OK : EXEC_FAILED;
}

[[gnu::always_inline]] inline int CallFunction(RExecContext& c, const RToken& n, RValue& slot) {
    return n.ind >= FUNCTION_SCRIPT_BASE && n.ind < FUNCTION_EXTENSION_BASE ? CallScript(c, n, slot)
                                                                            : CallBuiltin(c, n, slot);
}

// A binary operator on the general path; a call as an operand (a script's
// recursion) goes straight to the call.
[[gnu::always_inline]] inline int Binary(RExecContext& c, const RToken& n, RValue& slot) {
    const RToken& left = n.items[0];
    int rc = left.kind == NODE_CALL ? CallFunction(c, left, slot) : Eval(c, left, slot);
    if (rc) return rc;
    const RToken& right = n.items[1];
    const RValue* r = right.kind == NODE_CONSTANT ? &right.value : FastVar(c, right);
    RValue scratch;
    if (!r) {
        if (right.kind == NODE_CALL) {
            if ((rc = CallFunction(c, right, scratch))) return rc;
            r = &scratch;
        } else if (!(r = EvalRef(c, right, scratch, rc))) {
            return rc;
        }
    }
    if (slot.IsReal() && r->IsReal()) {
        const char* error = nullptr;
        double out;
        if (!EvaluateRealBinary(n.ind, slot.val, r->val, out, error)) return Fail(c, n.position, error);
        slot.val = out;
        return EXEC_OK;
    }
    return EvaluateBinary(c.code, n.position, n.ind, *r, slot) ? EXEC_OK : EXEC_FAILED;
}

int Eval(RExecContext& c, const RToken& n, RValue& slot) {
    switch (n.kind) {
        case NODE_CONSTANT:
            slot = n.value;
            return EXEC_OK;
        case NODE_VAR_CONST:
            if (const RValue* fast = FastVar(c, n)) {
                slot = *fast;
                return EXEC_OK;
            }
            [[fallthrough]];
        case NODE_VARIABLE: {
            double d;
            if (n.xop == XOP_NUM_ELEMENT && EvalNum(c, n, d)) {
                slot.SetReal(d);
                return EXEC_OK;
            }
            RRef ref;
            int rc = ResolveRef(c, n, ref);
            if (rc) return rc;
            RValue* v = Read(c, n, ref, slot);
            if (!v) return EXEC_FAILED;
            if (v != &slot) slot = *v;
            return EXEC_OK;
        }
        case NODE_BINARY: {
            double d;
            if (n.xop == XOP_NUM_BINARY && EvalNum(c, n, d)) {
                slot.SetReal(d);
                return EXEC_OK;
            }
            return Binary(c, n, slot);
        }
        case NODE_PREFIX: {
            double d;
            if (n.xop == XOP_NUM_PREFIX && EvalNum(c, n, d)) {
                slot.SetReal(d);
                return EXEC_OK;
            }
            int rc = Eval(c, n.items[0], slot);
            if (rc) return rc;
            return EvaluateUnary(c.code, n.position, n.ind, slot) ? EXEC_OK : EXEC_FAILED;
        }
        case NODE_CALL:
            return CallFunction(c, n, slot);
        default:
            return Fail(c, n.position, "(Sub-)expression expected.");
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Statements (with, switch, loops, assignment)
//-----------------------------------------------------------------------------
// A condition: true/false, or a failure code.
int ConditionGeneral(RExecContext& c, const RToken& n, const char* typeError, bool& truth) {
    RValue scratch;
    int rc;
    const RValue* v = EvalRef(c, n, scratch, rc);
    if (!v) return rc;
    if (!v->IsReal()) return Fail(c, n.position, typeError);
    truth = v->val >= 0.5;
    return EXEC_OK;
}

[[gnu::always_inline]] inline int Condition(RExecContext& c, const RToken& n, const char* typeError,
                                            bool& truth) {
    double d;
    if (IsNumeric(n) && EvalNumQuick(c, n, d)) {
        truth = d >= 0.5;
        return EXEC_OK;
    }
    return ConditionGeneral(c, n, typeError, truth);
}

// The operator of a compound assignment (+= is +, and so on).
int32_t CompoundOperator(int32_t assign) {
    switch (assign) {
        case SYM_ADD_ASSIGN:
            return SYM_PLUS;
        case SYM_SUB_ASSIGN:
            return SYM_MINUS;
        case SYM_MUL_ASSIGN:
            return SYM_STAR;
        case SYM_DIV_ASSIGN:
            return SYM_SLASH;
        case SYM_OR_ASSIGN:
            return SYM_BIT_OR;
        case SYM_AND_ASSIGN:
            return SYM_BIT_AND;
        default:
            return SYM_BIT_XOR;
    }
}

// `v += leaf` (a constant or a plain variable) on an existing real variable: the
// counter step of loops, kept small enough to run inline in them. False as for
// AssignLeaf.
[[gnu::always_inline]] inline bool AddLeaf(RExecContext& c, const RToken& n, RValue& result) {
    double r;
    RValue* cur;
    if (!NumOperand(c, n.items[1], r) || !(cur = FastVarToWrite(c, n.items[0])) || !cur->IsReal())
        return false;
    cur->val += r;  // in place, as the general path does
    result = *cur;
    return true;
}

inline bool IsAddLeaf(const RToken& n) {
    return n.xop == XOP_ASSIGN_NUM && n.ind == SYM_ADD_ASSIGN && n.items[1].xop <= XOP_NUM_VAR;
}

// XOP_ASSIGN_NUM without a program of its own: a plain variable set from a leaf,
// with no values built. False means nothing happened and the general path must
// run (the leaf has no side effects, so reading it twice is harmless).
[[gnu::noinline]] bool AssignLeaf(RExecContext& c, const RToken& n, RValue& result) {
    double r;
    if (!NumOperand(c, n.items[1], r)) return false;
    return StoreNumber(FastVarToWrite(c, n.items[0]), n.ind, r, result);
}

// Stores the assignment's value through the general write.
int WriteAssigned(RExecContext& c, const RToken& n, const RRef& ref, const RValue& value) {
    if (!Write(c, n.items[0], ref, value)) return Fail(c, n.position, "Cannot assign to the variable");
    return EXEC_OK;
}

// A compound assignment (+= and the others) on the general path.
[[gnu::noinline]] int AssignCompound(RExecContext& c, const RToken& n, const RRef& ref, RValue& result) {
    const RToken& var = n.items[0];
    RValue scratch, current;
    int rc;
    const RValue* r = EvalRef(c, n.items[1], scratch, rc);
    if (!r) return rc;
    RValue* cur = FastVarToWrite(c, var);
    if (!cur && !(cur = Read(c, var, ref, current))) return EXEC_FAILED;
    int32_t op = CompoundOperator(n.ind);
    if (cur != &current) {
        // The stored slot is the one the write would reach: update it in place
        // (a string grows without being copied twice).
        if (cur->IsReal() && r->IsReal()) {
            const char* error = nullptr;
            double out;
            if (!EvaluateRealBinary(op, cur->val, r->val, out, error)) return Fail(c, n.position, error);
            cur->val = out;
        } else {
            // The previous statement's result may share cur's text (a loop body
            // of `s += ...`): let go of it so that the text grows in place.
            if (&result != cur) result.Reset();
            if (!EvaluateBinary(c.code, n.position, op, *r, *cur)) return EXEC_FAILED;
        }
        result = *cur;
        return EXEC_OK;
    }
    result = current;
    if (!EvaluateBinary(c.code, n.position, op, *r, result)) return EXEC_FAILED;
    return WriteAssigned(c, n, ref, result);
}

// An assignment on the general path; a plain `=` builds no values of its own.
// `local = value`: what Assign does for it, without resolving the target.
[[gnu::noinline]] int AssignLocal(RExecContext& c, const RToken& n, RValue& result) {
    const RToken& var = n.items[0];
    const RToken& value = n.items[1];
    if (int rc = value.kind == NODE_CALL ? CallFunction(c, value, result) : EvalInto(c, value, result))
        return rc;
    LocalToWrite(c, var.ind, var.local).simplevalue = result;
    return EXEC_OK;
}

[[gnu::noinline]] int Assign(RExecContext& c, const RToken& n, RValue& result) {
    const RToken& var = n.items[0];
    RRef ref;
    int rc = ResolveRef(c, var, ref);
    if (rc) return rc;
    if (n.ind != SYM_ASSIGN) return AssignCompound(c, n, ref, result);
    if ((rc = EvalInto(c, n.items[1], result))) return rc;
    if (RValue* stored = FastVarToWrite(c, var)) {  // an existing plain variable
        *stored = result;
        return EXEC_OK;
    }
    return WriteAssigned(c, n, ref, result);
}

// Runs the body of a `with` for one instance.
// Runs the statement program of `n` (see Code_Phases.h): a program's block, an
// outermost loop, or the body of a with or repeat. `scratch` takes the values of
// a for's first and step statements (a body run many times keeps one).
[[gnu::always_inline]] inline int RunStatements(RExecContext& c, const RToken& n, RValue& result,
                                                RValue& scratch) {
    double out;
    return RunSteps(c, c.code->i_numeric.data() + n.xarg, out, &result, &scratch);
}
[[gnu::always_inline]] inline int RunStatements(RExecContext& c, const RToken& n, RValue& result) {
    RValue scratch;
    return RunStatements(c, n, result, scratch);
}

// Runs the body of with `n` for one instance.
int WithBody(RExecContext& c, const RToken& n, RValue& result, RValue& scratch, CInstance* self,
             CInstance* other) {
    CInstance* s = c.self;
    CInstance* o = c.other;
    c.self = self;
    c.other = other;
    int rc = RunStatements(c, n, result, scratch);
    c.self = s;
    c.other = o;
    return rc;
}

[[gnu::noinline]] int With(RExecContext& c, const RToken& n, RValue& result) {
    RValue v;
    int rc = Eval(c, n.items[0], v);
    if (rc) return rc;
    if (!v.IsReal()) return Fail(c, n.items[0].position, "Object id expected");
    int64_t t = RoundInt64(v.val);
    CInstance* self = c.self;
    RValue scratch;
    if (t == TARGET_LOCAL) return Fail(c, n.items[0].position, "Cannot use local in with statement.");
    if (t == TARGET_GLOBAL) return Fail(c, n.items[0].position, "Cannot use global in with statement.");
    if (t == TARGET_NOONE) return EXEC_OK;
    if (t == TARGET_ALL || (t >= 0 && t < 100000)) {
        bool all = t == TARGET_ALL;
        int32_t obj = static_cast<int32_t>(t);
        int count = all ? Instances::Count() : Instances::ObjCountRecursive(obj);
        for (int i = 0; i < count; ++i) {
            CInstance* inst = all ? Instances::At(i) : Instances::ObjInstanceRecursive(obj, i);
            if (!inst || inst->i_marked) continue;
            rc = WithBody(c, n, result, scratch, inst, self);
            if (rc == EXEC_OK || rc == EXEC_CONTINUE) continue;
            return rc == EXEC_BREAK ? EXEC_OK : rc;
        }
        return EXEC_OK;
    }
    if (t == TARGET_OTHER) {
        rc = WithBody(c, n, result, scratch, c.other, self);
    } else if (t >= TARGET_LOCAL && t <= TARGET_SELF) {
        rc = WithBody(c, n, result, scratch, self, self);
    } else if (t >= 100000 && t <= INT32_MAX) {
        CInstance* inst = Instances::Find(static_cast<int32_t>(t));
        if (!inst || inst->i_marked) return EXEC_OK;
        rc = WithBody(c, n, result, scratch, inst, self);
    } else {
        return EXEC_OK;  // below -7: an object index that matches nothing
    }
    return rc == EXEC_CONTINUE ? EXEC_OK : rc;
}

bool CaseMatches(const RValue& value, const RValue& label) {
    if (value.IsString()) return value.Text() == label.Text();
    return label.IsReal() && value.val == label.val;
}

[[gnu::noinline]] int Switch(RExecContext& c, const RToken& n, RValue& result) {
    RValue value;
    int rc = Eval(c, n.items[0], value);
    if (rc) return rc;
    int start = -1;
    for (int i = 1; i < n.itemnumb() && start < 0; ++i) {
        const RToken& s = n.items[i];
        if (s.kind == NODE_DEFAULT) {
            start = i;
        } else if (s.kind == NODE_CASE) {
            RValue scratch;
            const RValue* label = EvalRef(c, s.items[0], scratch, rc);
            if (!label) return rc;
            if (CaseMatches(value, *label)) start = i;
        }
    }
    if (start < 0) return EXEC_OK;
    for (int i = start + 1; i < n.itemnumb(); ++i) {
        const RToken& s = n.items[i];
        if (s.kind == NODE_CASE || s.kind == NODE_DEFAULT) continue;
        rc = Exec(c, s, result);
        if (rc == EXEC_BREAK) return EXEC_OK;
        if (rc) return rc;
    }
    return EXEC_OK;
}

// A statement: the specialised assignments inline, everything else walked.
[[gnu::always_inline]] inline int Exec(RExecContext& c, const RToken& n, RValue& result) {
    // A numeric assignment (IsNumericAssignment): a plain variable, an element of
    // a user array with a constant target or a built-in set from a numeric
    // subtree, with no values built, through the statement's program (see
    // Code_Phases.h) where it has one (one too deep to flatten has none). A
    // program that gives up has written nothing, and the general path runs.
    if (IsNumericAssignment(n)) {
        double r;
        if (n.xarg >= 0) return RunSteps(c, c.code->i_numeric.data() + n.xarg, r, &result);
        if (n.xop == XOP_ASSIGN_NUM && (IsAddLeaf(n) ? AddLeaf(c, n, result) : AssignLeaf(c, n, result)))
            return EXEC_OK;
    }
    return ExecNode(c, n, result);
}

[[gnu::noinline]] int Repeat(RExecContext& c, const RToken& n, RValue& result) {
    RValue scratch;
    int rc;
    const RValue* v = EvalRef(c, n.items[0], scratch, rc);
    if (!v) return rc;
    if (!v->IsReal()) return Fail(c, n.items[0].position, "Repeat count must be a number");
    RValue dropped;  // the body's for statements' values
    for (int64_t i = 0, count = RoundInt64(v->val); i < count; ++i) {
        if (OutOfSteps(c, n.position)) return EXEC_FAILED;
        rc = RunStatements(c, n, result, dropped);
        if (rc == EXEC_BREAK) return EXEC_OK;
        if (rc && rc != EXEC_CONTINUE) return rc;
    }
    return EXEC_OK;
}

// The statements run once per pass, each in a routine of its own, so that
// ExecNode is only a dispatch (its cases are jumps, it saves no registers).
// `return`'s value goes into the result, ending the run: a numeric program or a
// plain real variable builds no value on the way, and an operator over other
// operands (a script's recursion, `f(n - 1) + f(n - 2)`) runs here without the
// dispatch.
[[gnu::noinline]] int Return(RExecContext& c, const RToken& n, RValue& result) {
    const RToken& value = n.items[0];
    double d;
    if (value.xarg >= 0 ? RunSteps(c, c.code->i_numeric.data() + value.xarg, d, nullptr) == EXEC_OK
                        : value.xop == XOP_NUM_VAR && NumOperand(c, value, d)) {
        result.SetReal(d);
        return EXEC_EXIT;
    }
    int rc = value.kind == NODE_BINARY && value.xop != XOP_NUM_BINARY ? Binary(c, value, result)
                                                                      : EvalInto(c, value, result);
    return rc ? rc : EXEC_EXIT;
}

int If(RExecContext& c, const RToken& n, RValue& result);

// A statement of a block or of an if's branch: `return` and `if`, which make
// up most scripts, run without the dispatch.
inline int ExecStatement(RExecContext& c, const RToken& n, RValue& result) {
    if (n.kind == NODE_RETURN) return Return(c, n, result);
    return n.kind == NODE_IF ? If(c, n, result) : Exec(c, n, result);
}

[[gnu::noinline]] int Block(RExecContext& c, const RToken& n, RValue& result) {
    for (const RToken& s : n.items)
        if (int rc = ExecStatement(c, s, result)) return rc;
    return EXEC_OK;
}

[[gnu::noinline]] int If(RExecContext& c, const RToken& n, RValue& result) {
    bool truth = false;
    int rc = Condition(c, n.items[0], kConditionErrors[0], truth);
    if (rc) return rc;
    if (truth) return ExecStatement(c, n.items[1], result);
    return n.itemnumb() > 2 ? ExecStatement(c, n.items[2], result) : EXEC_OK;
}

[[gnu::noinline]] int DeclareGlobals(const RToken& n) {
    for (const RToken& v : n.items) DeclareGlobal(v.ind);
    return EXEC_OK;
}

int ExecNode(RExecContext& c, const RToken& n, RValue& result) {
    switch (n.kind) {
        case NODE_ASSIGN:
            return Assign(c, n, result);
        case NODE_CALL:
            return CallFunction(c, n, result);
        case NODE_BLOCK:
            return Block(c, n, result);
        case NODE_IF:
            return If(c, n, result);
        case NODE_WHILE:  // an outermost loop: the ones inside it are its program's steps
        case NODE_DO:
        case NODE_FOR:
            return RunStatements(c, n, result);
        case NODE_REPEAT:
            return Repeat(c, n, result);
        case NODE_EXIT:
            return EXEC_EXIT;
        case NODE_BREAK:
            return EXEC_BREAK;
        case NODE_CONTINUE:
            return EXEC_CONTINUE;
        case NODE_RETURN:
            return Return(c, n, result);
        case NODE_WITH:
            return With(c, n, result);
        case NODE_SWITCH:
            return Switch(c, n, result);
        case NODE_CASE:
            return Fail(c, n.position, "Case statement only allowed inside switch statement.");
        case NODE_DEFAULT:
            return Fail(c, n.position, "Default statement only allowed inside switch statement.");
        case NODE_VAR:
            return EXEC_OK;
        case NODE_GLOBALVAR:
            return DeclareGlobals(n);
        default:
            return Fail(c, n.position, "Statement expected.");
    }
}

// Runs compiled code (a program or an expression) for self and other, both set.
inline int RunProgram(CInstance* self, CInstance* other, const CCode* code, RValue& result) {
    RExecContext c{self, other, nullptr, code};
    const RToken& root = code->i_token;
    if (OutOfSteps(c, root.position)) return EXEC_FAILED;
    size_t locals = code->i_localIds.size();
    RLocalSlots* slots = locals ? AcquireLocals(locals) : nullptr;
    if (slots) c.locals = slots->data();
    int rc;
    if (root.kind == NODE_BLOCK)  // a program's statements (an expression is never a block)
        rc = RunStatements(c, root, result);
    else if (code->i_kind == CODE_EXPRESSION)
        rc = Eval(c, root, result);
    else if (root.kind == NODE_EMPTY_PROGRAM)
        rc = EXEC_OK;
    else
        rc = Fail(c, root.position, "This is not a program.");
    if (slots) ReleaseLocals(slots, locals);
    delete c.others;
    return rc;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry points
//-----------------------------------------------------------------------------
bool ExecuteCode(CInstance* self, CInstance* other, CCode* code, RValue& result) {
    ClearCodeError();
    if (!code->i_compiled) {
        CodeError(code, 1, "Internal Error: Executing non-compiled code.");
        return false;
    }
    if (code->i_kind == CODE_CONSTANT) {
        result = code->i_value;
        return true;
    }
    if (!self || !other) {
        CodeError(code, 1, "Internal Error: Executing code for nil instance.");
        return false;
    }
    RNestingGuard guard;
    if (!guard.ok) {
        CodeError(code, 1, kNestingError);
        return false;
    }
    return RunProgram(self, other, code, result) != EXEC_FAILED;
}

bool ExecuteCodeReport(CInstance* self, CInstance* other, CCode* code, RValue& result) {
    if (ExecuteCode(self, other, code, result)) return true;
    RuntimeError(CodeErrorText(), false);
    ClearCodeError();
    return false;
}

bool ExecuteCodeValue(CInstance* self, CInstance* other, CCode* code, RValue& result) {
    if (ExecuteCode(self, other, code, result)) return true;
    result.SetString("ERROR");
    return false;
}
