// Code_Main: CCode::Compile runs the four phases.
#include "script/Code_Main.h"

#include "script/Code_Error.h"
#include "script/Code_Phases.h"
#include "script/Variable_Main.h"

bool CCode::Compile() {
    // A compiled unit is never compiled twice.
    if (i_compiled) {
        CodeError(this, 1, "Internal Error: Recompiling compiled code.");
        return false;
    }
    // The phases record which arguments the code uses, and the bookkeeping is read back when
    // i_Args and i_ArgArray are set.
    ResetArgumentBookkeeping();
    RTokenList1 tokens;
    RTokenList2 resolved;
    RToken root;
    // Phases stop at the first failure, leaving i_compiled false and i_token untouched.
    if (!Tokenize(*this, tokens) || !ResolveTokens(*this, tokens, resolved) ||
        !ParseCode(*this, resolved, root) || !TreePass(*this, root))
        return false;
    i_token = std::move(root);
    // An expression whose whole tree folded to one constant is kept as its value alone.
    if (i_kind == CODE_EXPRESSION && i_token.kind == NODE_CONSTANT) {
        i_value = i_token.value;
        i_kind = CODE_CONSTANT;
    }
    i_compiled = true;
    i_Args = HighestArgumentUsed() + 1;
    i_ArgArray = ArgumentArrayUsed();
    return true;
}
