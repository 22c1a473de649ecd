// Code_Phase4: the tree pass. Depth first, children before their parent:
// - `var` declarations feed the unit's locals table; later implicit uses of those
//   ids (in walk order) become `local` targets;
// - a variable with a constant target and no index becomes kind 8;
// - prefix and binary operators over constants are folded with the run-time
//   operator routines, so a type error or division by 0 fails the compile;
// - every node gets the executor's specialised operation (RToken::xop).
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

    // Gives every outermost numeric subtree above a leaf its numeric program, and
    // numeric assignments theirs (the subtrees keep their own for the general walk).
    void Programs(RToken& n) {
        if (!IsNumeric(n)) {
            if (n.xop == XOP_ASSIGN_NUM || n.xop == XOP_ASSIGN_ELEMENT) StoreProgram(n);
            for (RToken& c : n.items) Programs(c);
            return;
        }
        // Leaves are read directly, and an operator over two leaves is cheaper
        // walked than run as a program.
        if (Operators(n) < 2) return;
        size_t start = m_code.i_numeric.size();
        int depth = 0, maxDepth = 0;
        Emit(n, depth, maxDepth);
        Finish(n, start, maxDepth);
    }

  private:
    // Ends the program begun at `start` as `n`'s, or drops it when it is too deep.
    void Finish(RToken& n, size_t start, int maxDepth) {
        std::vector<RNumOp>& prog = m_code.i_numeric;
        if (maxDepth > kNumericStack) {
            prog.resize(start);
            return;
        }
        prog.push_back(RNumOp{});  // NOP_END
        n.xarg = static_cast<int32_t>(start);
    }

    // An assignment's program: indices, value, store. A variable set from a leaf
    // runs as quickly without one.
    void StoreProgram(RToken& n) {
        const RToken& var = n.items[0];
        const RToken& value = n.items[1];
        bool element = n.xop == XOP_ASSIGN_ELEMENT;
        if (!element && value.xop <= XOP_NUM_VAR) return;
        size_t start = m_code.i_numeric.size();
        int depth = 0, maxDepth = 0;
        RNumOp store;
        store.a = var.ind;
        store.target = var.ind2;
        store.assign = n.ind;
        if (element) {
            for (int i = 1; i < var.itemnumb(); ++i) Emit(var.items[i], depth, maxDepth);
            store.op = NOP_STORE_ELEMENT;
            store.slot = var.itemnumb() - 1;
        } else {
            store.op = NOP_STORE_VAR;
            store.slot = var.argslot;
        }
        Emit(value, depth, maxDepth);
        m_code.i_numeric.push_back(store);
        Finish(n, start, maxDepth);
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
                break;
            case XOP_NUM_ELEMENT:
                for (int i = 1; i < n.itemnumb(); ++i) Emit(n.items[i], depth, maxDepth, prog);
                depth -= n.itemnumb() - 1;
                op.op = NOP_ELEMENT;
                op.a = n.ind;
                op.target = n.ind2;
                op.slot = n.itemnumb() - 1;
                break;
            case XOP_NUM_BINARY: {
                // A constant right operand rides in the operator's step, and so
                // does a local one of +, - and *.
                const RToken& right = n.items[1];
                bool k = right.xop == XOP_NUM_CONST;
                Emit(n.items[0], depth, maxDepth, prog);
                if (right.xop == XOP_NUM_VAR && right.ind2 == TARGET_LOCAL &&
                    (n.ind == SYM_PLUS || n.ind == SYM_MINUS || n.ind == SYM_STAR)) {
                    op.op = n.ind == SYM_PLUS ? NOP_ADD_L : n.ind == SYM_MINUS ? NOP_SUB_L : NOP_MUL_L;
                    op.a = right.ind;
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
                for (const RToken& c : n.items) m_locals.insert(c.ind);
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
                if (n.items[0].xop == XOP_NUM_ELEMENT && n.ind == SYM_ASSIGN) n.xop = XOP_ASSIGN_ELEMENT;
                return;
            default:
                return;
        }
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
        if (target.value.IsReal() && target.value.val == double(TARGET_IMPLICIT) && m_locals.count(n.ind))
            target.value.val = double(TARGET_LOCAL);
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

    static void Fold(RToken& n, RValue value) {
        RValue v = std::move(value);
        int32_t pos = n.position;
        n = RToken();
        n.kind = NODE_CONSTANT;
        n.position = pos;
        n.value = std::move(v);
    }

    CCode& m_code;
    std::unordered_set<int32_t> m_locals;
};
}  // namespace

bool TreePass(CCode& code, RToken& root) {
    ClearCodeError();
    CTreePass pass(code);
    if (!pass.Visit(root)) return false;
    code.i_numeric.clear();
    pass.Programs(root);
    return true;
}
