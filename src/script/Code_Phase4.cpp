// Code_Phase4: the tree pass. Depth first, children before their parent:
// - `var` declarations feed the unit's locals table; later implicit uses of those
//   ids (in walk order) become `local` targets;
// - a variable with a constant target and no index becomes kind 8;
// - prefix and binary operators over constants are folded with the run-time
//   operator routines, so a type error or division by 0 fails the compile;
// - every node gets the executor's specialised operation (RToken::xop).
#include <unordered_map>
#include <unordered_set>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Phases.h"
#include "script/Variable_Main.h"

namespace {
class CTreePass {
  public:
    explicit CTreePass(CCode& code) : m_code(code) {}

    bool Visit(RToken& n) {
        for (RToken& c : n.items)
            if (!Visit(c)) return false;
        if (!Node(n)) return false;
        Specialise(n);
        return true;
    }

    // The statement program of `owner`, running `body`: a program's block (made
    // first, so that its loops are part of it), or a with's or repeat's body.
    void BodyProgram(RToken& owner, RToken& body) {
        owner.xarg = Here();
        Statement(body, nullptr, false);
        Put(Step(NOP_DONE));
    }

    // Gives every outermost numeric subtree above a leaf its numeric program,
    // numeric assignments theirs, every outermost loop its loop program, and
    // every with and repeat a program for its body (the subtrees keep their own
    // for the general walk).
    void Programs(RToken& n) {
        if (!IsNumeric(n)) {
            if (IsNumericAssignment(n)) StoreProgram(n);
            if ((n.kind == NODE_WHILE || n.kind == NODE_DO || n.kind == NODE_FOR) && n.xarg != kInlined) {
                n.xarg = Here();
                Loop(n, nullptr);
                Put(Step(NOP_DONE));
            }
            if (n.kind == NODE_WITH || n.kind == NODE_REPEAT) BodyProgram(n, n.items[1]);
            for (RToken& c : n.items) Programs(c);
            return;
        }
        // Leaves are read directly, and an operator over two leaves is cheaper
        // walked than run as a program.
        if (Operators(n) < 2) return;
        int32_t start = Here();
        if (!EmitWithin(n)) return;
        Put(Step(NOP_END));
        n.xarg = start;
    }

  private:
    // `xarg` of a loop whose steps are part of an enclosing loop's program.
    static constexpr int32_t kInlined = -2;

    // The steps of a loop program waiting for their loop's end (a break) or next
    // pass (a continue) to be known.
    struct RExits {
        std::vector<size_t> breaks;        // steps whose `jump` is the end
        std::vector<size_t> continues;     // jumps to the next pass
        std::vector<size_t> walkedBodies;  // NOP_STMT steps: `a` is the next pass
    };

    static RNumOp Step(int32_t op, const RToken* node = nullptr) {
        RNumOp s;
        s.op = op;
        s.node = node;
        return s;
    }
    size_t Put(const RNumOp& s) {
        m_code.i_numeric.push_back(s);
        return m_code.i_numeric.size() - 1;
    }
    int32_t Here() const { return static_cast<int32_t>(m_code.i_numeric.size()); }
    // Here(), as the target of a jump just emitted.
    int32_t Target() { return m_lastTarget = Here(); }
    RNumOp& At(size_t i) { return m_code.i_numeric[i]; }

    // A while, do or for loop's steps; `outer` is the enclosing loop of the
    // same program, if any (a for's first and step statements break and
    // continue that one, as in the walk).
    void Loop(RToken& n, RExits* outer) {
        RExits exits;
        if (n.kind == NODE_FOR) Statement(n.items[0], outer, true);
        int32_t head = Here(), next = head;
        Put(Step(NOP_PASS, &n));
        if (n.kind == NODE_DO) {
            Statement(n.items[0], &exits, false);
            next = Here();
            At(Condition(n.items[1], 1)).jump = head;  // until: round again while false
        } else {
            exits.breaks.push_back(
                Condition(n.items[0 + (n.kind == NODE_FOR)], n.kind == NODE_WHILE ? 1 : 0));
            Statement(n.items[n.kind == NODE_FOR ? 3 : 1], &exits, false);
            if (n.kind == NODE_FOR) {
                next = Here();
                Statement(n.items[2], outer, true);
            }
            if (!FuseBackEdge(head)) {
                RNumOp back = Step(NOP_JUMP);
                back.jump = head;
                Put(back);
            }
        }
        for (size_t i : exits.breaks) At(i).jump = Here();
        for (size_t i : exits.continues) At(i).jump = next;
        for (size_t i : exits.walkedBodies) At(i).a = next;
    }

    // Makes the last step of a while or for loop with its test at `head` (after
    // the pass: the local read, then its comparison with a constant), when it is
    // `that local op= constant` and no jump lands after it, the step that also
    // runs the test and goes back (NOP_NEXT), in place of the jump back.
    bool FuseBackEdge(int32_t head) {
        RNumOp& last = m_code.i_numeric.back();
        const RNumOp& read = At(head + 1);
        if (m_lastTarget == Here() || Here() - 1 <= head + 2 || last.op != NOP_STORE_LOCAL_K ||
            read.op != NOP_LOCAL || read.local != last.local || !IsComparisonTest(At(head + 2).op))
            return false;
        last.op = NOP_NEXT;
        last.jump = head;
        return true;
    }

    // One statement of a loop program; `scratch`: its value is dropped (a for's
    // first and step statements) instead of becoming the run's result.
    void Statement(RToken& s, RExits* exits, bool scratch) {
        switch (s.kind) {
            case NODE_BLOCK:
                for (RToken& item : s.items) Statement(item, exits, scratch);
                return;
            case NODE_VAR:  // declares at compile time only
                return;
            case NODE_WHILE:
            case NODE_DO:
            case NODE_FOR:
                Loop(s, exits);
                s.xarg = kInlined;
                return;
            case NODE_IF: {
                size_t skip = Condition(s.items[0], 0);
                Statement(s.items[1], exits, scratch);
                if (s.itemnumb() > 2) {
                    size_t over = Put(Step(NOP_JUMP));
                    At(skip).jump = Target();
                    Statement(s.items[2], exits, scratch);
                    skip = over;
                }
                At(skip).jump = Target();
                return;
            }
            case NODE_BREAK:
            case NODE_CONTINUE:
                if (!exits) break;
                (s.kind == NODE_BREAK ? exits->breaks : exits->continues).push_back(Put(Step(NOP_JUMP)));
                return;
            case NODE_RETURN:
                if (ReturnNumber(s)) return;
                break;
            case NODE_ASSIGN:
                if (IsNumericAssignment(s) && Store(s, scratch)) return;
                if (s.ind == SYM_ASSIGN && s.items[0].kind == NODE_VAR_CONST &&
                    s.items[0].ind2 == TARGET_LOCAL) {
                    RNumOp assign = Step(NOP_ASSIGN_LOCAL, &s);
                    assign.scratch = scratch;
                    Put(assign);
                    return;
                }
                break;
            default:
                break;
        }
        RNumOp walk = Step(NOP_STMT, &s);
        walk.scratch = scratch;
        size_t i = Put(walk);
        if (exits) {
            exits->breaks.push_back(i);
            exits->walkedBodies.push_back(i);
        } else {
            At(i).a = -1;  // a break or continue ends the run
        }
    }

    // A return of a numeric value: its steps, then the return. False, with
    // nothing emitted, for any other value or one too deep.
    bool ReturnNumber(const RToken& s) {
        if (!IsNumeric(s.items[0]) || !EmitWithin(s.items[0])) return false;
        Put(Step(NOP_RETURN, &s));
        return true;
    }

    // A condition's steps, ending in the step that jumps when it is false (its
    // index is returned; the caller sets the target). `error`: the condition's
    // type error (kConditionErrors).
    size_t Condition(const RToken& n, int32_t error) {
        if (IsNumeric(n) && EmitWithin(n)) {
            RNumOp test = Step(NOP_JUMP_FALSE, &n);
            RNumOp& last = m_code.i_numeric.back();
            if (last.op == NOP_BINARY_K && (test.op = ComparisonTest(last.a)) != NOP_JUMP_FALSE) {
                test.k = last.k;  // the comparison with a constant is the test itself
                m_code.i_numeric.pop_back();
            }
            test.a = error;
            return Put(test);
        }
        RNumOp walk = Step(NOP_COND, &n);
        walk.a = error;
        return Put(walk);
    }

    // The test that ends a condition comparing with a constant by `op`, or
    // NOP_JUMP_FALSE when `op` is no comparison.
    static int32_t ComparisonTest(int32_t op) {
        switch (op) {
            case SYM_LESS:
                return NOP_UNLESS_LESS_K;
            case SYM_LESS_EQUAL:
                return NOP_UNLESS_LESS_EQUAL_K;
            case SYM_GREATER:
                return NOP_UNLESS_GREATER_K;
            case SYM_GREATER_EQUAL:
                return NOP_UNLESS_GREATER_EQUAL_K;
            case SYM_EQUAL:
            case SYM_ASSIGN:  // = inside an expression compares
                return NOP_UNLESS_EQUAL_K;
            case SYM_NOT_EQUAL:
                return NOP_UNLESS_NOT_EQUAL_K;
            default:
                return NOP_JUMP_FALSE;
        }
    }

    // An assignment's own program: its steps, then done. A variable set from a
    // leaf runs as quickly without one.
    void StoreProgram(RToken& n) {
        if (n.xop == XOP_ASSIGN_NUM && n.items[1].xop <= XOP_NUM_VAR) return;
        size_t start = m_code.i_numeric.size();
        if (!Store(n, false)) return;
        Put(Step(NOP_DONE));
        n.xarg = static_cast<int32_t>(start);
    }

    // An assignment's steps: indices, value, store. False, with nothing emitted,
    // when the stack would be too deep.
    bool Store(const RToken& n, bool scratch) {
        const RToken& var = n.items[0];
        bool element = n.xop == XOP_ASSIGN_ELEMENT;
        size_t start = m_code.i_numeric.size();
        int depth = 0, maxDepth = 0;
        RNumOp store = Step(element                       ? NOP_STORE_ELEMENT
                            : n.xop == XOP_ASSIGN_BUILTIN ? NOP_STORE_BUILTIN
                                                          : NOP_STORE_VAR,
                            &n);
        store.a = var.ind;
        store.target = var.ind2;
        store.local = var.local;
        store.assign = n.ind;
        store.scratch = scratch;
        if (element) {
            if (LocalIndices(var, store))
                store.op = NOP_STORE_ELEMENT_L;
            else
                for (int i = 1; i < var.itemnumb(); ++i) Emit(var.items[i], depth, maxDepth);
            store.slot = var.itemnumb() - 1;
        } else {
            store.slot = var.argslot;
            if (var.ind2 == TARGET_LOCAL) store.op = NOP_STORE_LOCAL;
        }
        if (store.op == NOP_STORE_LOCAL && n.items[1].xop == XOP_NUM_CONST) {
            store.op = NOP_STORE_LOCAL_K;  // the value rides in the store
            store.k = n.items[1].value.val;
        } else {
            Emit(n.items[1], depth, maxDepth);
        }
        if (!Within(start, maxDepth)) return false;
        Put(store);
        return true;
    }

    // Whether the steps emitted since `start` fit the stack (kNumericStack);
    // they are dropped when they do not.
    bool Within(size_t start, int maxDepth) {
        if (maxDepth <= kNumericStack) return true;
        m_code.i_numeric.resize(start);
        return false;
    }

    // Emits numeric subtree `n`'s steps; false, with nothing emitted, when they
    // would not fit the stack.
    bool EmitWithin(const RToken& n) {
        size_t start = m_code.i_numeric.size();
        int depth = 0, maxDepth = 0;
        Emit(n, depth, maxDepth);
        return Within(start, maxDepth);
    }

    // Whether every index of element `n` is a local (their slots go to `op`).
    static bool LocalIndices(const RToken& n, RNumOp& op) {
        for (int i = 1; i < n.itemnumb(); ++i) {
            const RToken& ix = n.items[i];
            if (ix.xop != XOP_NUM_VAR || ix.ind2 != TARGET_LOCAL) return false;
            op.locals[i - 1] = ix.local;
        }
        return true;
    }

    static int Operators(const RToken& n) {
        if (n.xop < XOP_NUM_ELEMENT) return 0;
        int count = 1;
        for (const RToken& c : n.items) count += Operators(c);
        return count;
    }

    static void Emit(const RToken& n, int& depth, int& maxDepth, std::vector<RNumOp>& prog) {
        RNumOp op;
        switch (n.xop) {
            case XOP_NUM_CONST:
                op.op = NOP_CONST;
                op.k = n.value.val;
                break;
            case XOP_NUM_VAR:
                op.op = n.ind2 == TARGET_LOCAL ? NOP_LOCAL : n.argslot >= 0 ? NOP_ARGUMENT : NOP_VAR;
                op.a = n.ind;
                op.target = n.ind2;
                op.slot = n.argslot;
                op.local = n.local;
                break;
            case XOP_NUM_ELEMENT:
                if (LocalIndices(n, op)) {
                    op.op = NOP_ELEMENT_L;
                } else {
                    for (int i = 1; i < n.itemnumb(); ++i) Emit(n.items[i], depth, maxDepth, prog);
                    depth -= n.itemnumb() - 1;
                    op.op = NOP_ELEMENT;
                }
                op.a = n.ind;
                op.target = n.ind2;
                op.local = n.local;
                op.slot = n.itemnumb() - 1;
                break;
            case XOP_NUM_BINARY: {
                // A constant right operand rides in the operator's step, and so
                // does a local one of +, - and * (and a local left one with it).
                const RToken& left = n.items[0];
                const RToken& right = n.items[1];
                bool k = right.xop == XOP_NUM_CONST;
                bool local = right.xop == XOP_NUM_VAR && right.ind2 == TARGET_LOCAL &&
                             (n.ind == SYM_PLUS || n.ind == SYM_MINUS || n.ind == SYM_STAR);
                if (local && left.xop == XOP_NUM_VAR && left.ind2 == TARGET_LOCAL) {
                    op.op = n.ind == SYM_PLUS ? NOP_ADD_LL : n.ind == SYM_MINUS ? NOP_SUB_LL : NOP_MUL_LL;
                    op.locals[0] = left.local;
                    op.locals[1] = right.local;
                    break;
                }
                Emit(left, depth, maxDepth, prog);
                if (local) {
                    op.op = n.ind == SYM_PLUS ? NOP_ADD_L : n.ind == SYM_MINUS ? NOP_SUB_L : NOP_MUL_L;
                    op.a = right.ind;
                    op.local = right.local;
                    if (++depth > maxDepth) maxDepth = depth;  // the local is read above the top
                    depth -= 2;
                    break;
                }
                if (k) {
                    op.k = right.value.val;
                    depth -= 1;
                } else {
                    Emit(n.items[1], depth, maxDepth, prog);
                    depth -= 2;
                }
                switch (n.ind) {
                    case SYM_PLUS:
                        op.op = k ? NOP_ADD_K : NOP_ADD;
                        break;
                    case SYM_MINUS:
                        op.op = k ? NOP_SUB_K : NOP_SUB;
                        break;
                    case SYM_STAR:
                        op.op = k ? NOP_MUL_K : NOP_MUL;
                        break;
                    case SYM_SLASH:
                        op.op = k ? NOP_SLASH_K : NOP_BINARY;
                        break;
                    case SYM_MOD:
                        op.op = k ? NOP_MOD_K : NOP_BINARY;
                        break;
                    default:
                        op.op = k ? NOP_BINARY_K : NOP_BINARY;
                        break;
                }
                op.a = n.ind;
                break;
            }
            default:  // XOP_NUM_PREFIX
                Emit(n.items[0], depth, maxDepth, prog);
                depth -= 1;
                op.op = NOP_PREFIX;
                op.a = n.ind;
                break;
        }
        prog.push_back(op);
        if (++depth > maxDepth) maxDepth = depth;
    }
    void Emit(const RToken& n, int& depth, int& maxDepth) { Emit(n, depth, maxDepth, m_code.i_numeric); }

    bool Node(RToken& n) {
        switch (n.kind) {
            case NODE_VAR:
                for (const RToken& c : n.items) m_declared.insert(c.ind);
                return true;
            case NODE_VARIABLE:
                return Variable(n);
            case NODE_PREFIX:
                if (n.items[0].kind != NODE_CONSTANT) return true;
                if (!EvaluateUnary(&m_code, n.position, n.ind, n.items[0].value)) return false;
                Fold(n, n.items[0].value);
                return true;
            case NODE_BINARY:
                if (n.items[0].kind != NODE_CONSTANT || n.items[1].kind != NODE_CONSTANT) return true;
                if (!EvaluateBinary(&m_code, n.position, n.ind, n.items[1].value, n.items[0].value))
                    return false;
                Fold(n, n.items[0].value);
                return true;
            default:
                return true;
        }
    }

    // The executor's operation for `n`, once its children have theirs (see
    // XOP_* in Code_Phases.h for what a numeric subtree may hold).
    static void Specialise(RToken& n) {
        switch (n.kind) {
            case NODE_CONSTANT:
                if (n.value.IsPlainReal()) n.xop = XOP_NUM_CONST;
                return;
            case NODE_VAR_CONST:
                if (DirectlyReadable(n)) n.xop = XOP_NUM_VAR;
                return;
            case NODE_VARIABLE: {
                const RToken& target = n.items[0];
                if (target.kind != NODE_CONSTANT || !target.value.IsReal()) return;
                n.ind2 = RoundInt(target.value.val);
                n.xop = XOP_CONST_TARGET;
                bool numeric = true;
                for (int i = 1; i < n.itemnumb(); ++i) numeric = numeric && IsNumeric(n.items[i]);
                if (numeric) n.xop = XOP_NUM_ELEMENT;
                return;
            }
            case NODE_BINARY:
                if (IsNumeric(n.items[0]) && IsNumeric(n.items[1])) n.xop = XOP_NUM_BINARY;
                return;
            case NODE_PREFIX:
                if (IsNumeric(n.items[0])) n.xop = XOP_NUM_PREFIX;
                return;
            case NODE_ASSIGN:
                if (!IsNumeric(n.items[1])) return;
                if (n.items[0].xop == XOP_NUM_VAR) n.xop = XOP_ASSIGN_NUM;
                if (IsBuiltinOfInstance(n.items[0])) n.xop = XOP_ASSIGN_BUILTIN;
                if (n.items[0].xop == XOP_NUM_ELEMENT && n.ind == SYM_ASSIGN) n.xop = XOP_ASSIGN_ELEMENT;
                return;
            default:
                return;
        }
    }

    // A kind-8 built-in variable of self or other (not an argument slot).
    static bool IsBuiltinOfInstance(const RToken& n) {
        return n.kind == NODE_VAR_CONST && n.ind < BUILTIN_LIMIT && n.argslot < 0 &&
               (n.ind2 == TARGET_IMPLICIT || n.ind2 == TARGET_SELF || n.ind2 == TARGET_OTHER);
    }

    // A kind-8 variable the executor reads straight from a list or an argument
    // slot (never through a built-in's routine).
    static bool DirectlyReadable(const RToken& n) {
        switch (n.ind2) {
            case TARGET_LOCAL:
            case TARGET_GLOBAL:
                return true;
            case TARGET_IMPLICIT:
            case TARGET_SELF:
            case TARGET_OTHER:
                return n.argslot >= 0 || n.ind >= USER_VARIABLE_BASE;
            default:
                return false;
        }
    }

    bool Variable(RToken& n) {
        RToken& target = n.items[0];
        if (target.kind != NODE_CONSTANT) return true;
        if (target.value.IsReal() && target.value.val == double(TARGET_IMPLICIT) && m_declared.count(n.ind))
            target.value.val = double(TARGET_LOCAL);
        // A target is rounded where it is used: -7.3 is `local` too.
        if (target.value.IsReal() && RoundInt(target.value.val) == TARGET_LOCAL) n.local = LocalSlot(n.ind);
        if (n.itemnumb() != 1) return true;
        if (target.value.IsString()) {
            CodeError(&m_code, target.position, "Left hand side must be a real value.");
            return false;
        }
        n.kind = NODE_VAR_CONST;
        n.ind2 = RoundInt(target.value.val);
        // argument0..15 are global built-ins: through self, other or no target
        // they are the argument slots, which the executor reads directly.
        if (n.ind2 == TARGET_IMPLICIT || n.ind2 == TARGET_SELF || n.ind2 == TARGET_OTHER)
            n.argslot = ArgumentNumberOf(n.ind);
        return true;
    }

    // The slot of local `id` (numbered in order of first use).
    int32_t LocalSlot(int32_t id) {
        auto [at, added] = m_slots.emplace(id, static_cast<int32_t>(m_code.i_localIds.size()));
        if (added) m_code.i_localIds.push_back(id);
        return at->second;
    }

    static void Fold(RToken& n, RValue value) {
        RValue v = std::move(value);
        int32_t pos = n.position;
        n = RToken();
        n.kind = NODE_CONSTANT;
        n.position = pos;
        n.value = std::move(v);
    }

    CCode& m_code;
    int32_t m_lastTarget = -1;                     // the last jump target set to Here()
    std::unordered_set<int32_t> m_declared;        // ids declared `var` so far
    std::unordered_map<int32_t, int32_t> m_slots;  // local id -> slot
};
}  // namespace

bool TreePass(CCode& code, RToken& root) {
    ClearCodeError();
    code.i_localIds.clear();
    CTreePass pass(code);
    if (!pass.Visit(root)) return false;
    code.i_numeric.clear();
    if (code.i_kind == CODE_PROGRAM && root.kind == NODE_BLOCK) pass.BodyProgram(root, root);
    pass.Programs(root);
    return true;
}
