// The four compile phases of CCode::Compile (internal to the script area).
#pragma once

#include <vector>

#include "script/Code_Main.h"

using RTokenList1 = std::vector<RToken1>;
using RTokenList2 = std::vector<RToken2>;

// Phase 1 (Code_Phase1): source text to tokens; "Unexpected symbol." on failure.
bool Tokenize(const CCode& code, RTokenList1& out);
// Phase 2 (Code_Phase2): identifiers and literals to constants, functions, variables.
bool ResolveTokens(const CCode& code, const RTokenList1& in, RTokenList2& out);
// Phase 3 (Code_Phase3): the tree of a program or an expression unit.
bool ParseCode(const CCode& code, const RTokenList2& tokens, RToken& root);
// Phase 4 (Code_Phase4): locals, constant targets, constant folding.
bool TreePass(const CCode& code, RToken& root);
