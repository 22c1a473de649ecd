// Code_Phase4: the tree pass. Depth first, children before their parent:
// - `var` declarations feed the unit's locals table; later implicit uses of those
//   ids (in walk order) become `local` targets;
// - a variable with a constant target and no index becomes kind 8;
// - prefix and binary operators over constants are folded with the run-time
//   operator routines, so a type error or division by 0 fails the compile.
#include <unordered_set>

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Phases.h"
#include "script/Variable_Main.h"

namespace {
class CTreePass {
  public:
    explicit CTreePass(const CCode& code) : m_code(code) {}

    bool Visit(RToken& n) {
        for (RToken& c : n.items)
            if (!Visit(c)) return false;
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

  private:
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

    const CCode& m_code;
    std::unordered_set<int32_t> m_locals;
};
}  // namespace

bool TreePass(const CCode& code, RToken& root) {
    ClearCodeError();
    CTreePass pass(code);
    return pass.Visit(root);
}
