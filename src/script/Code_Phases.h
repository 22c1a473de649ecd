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
// Phase 4 (Code_Phase4): locals, constant targets, constant folding, the
// executor's specialised operations and numeric programs (into code.i_numeric).
bool TreePass(CCode& code, RToken& root);

// Specialised operations the tree pass gives nodes (RToken::xop), so that the
// executor's common cases skip the general walk.
//
// Numeric subtrees (XOP_NUM_*) hold only plain real constants, plain
// variables the executor reads directly, elements of arrays with a constant target,
// and operators over such subtrees. The executor evaluates them as doubles without
// building values; on any surprise (a string, a missing variable, a division by 0,
// a bad index) it falls back to the general walk. That walk has no side effects on
// such subtrees and reports the error, so results never depend on which path ran.
enum : int32_t {
    XOP_NONE = 0,
    XOP_CONST_TARGET,    // kind 7 with a constant real target (in ind2) and indices
    XOP_ASSIGN_NUM,      // assignment of a numeric subtree to an XOP_NUM_VAR variable
    XOP_ASSIGN_ELEMENT,  // plain assignment of a numeric subtree to an XOP_NUM_ELEMENT
    XOP_ASSIGN_BUILTIN,  // assignment of a numeric subtree to a built-in variable of self or other
    XOP_NUM_CONST,       // plain real constant
    XOP_NUM_VAR,         // kind 8 variable of locals, self, other, global or an argument
    XOP_NUM_ELEMENT,     // kind 7 with a constant target and numeric indices
    XOP_NUM_BINARY,      // operator in ind
    XOP_NUM_PREFIX,      // operator in ind
};
inline bool IsNumeric(const RToken& n) {
    return n.xop >= XOP_NUM_CONST;
}
// An assignment that has a numeric program (see below).
inline bool IsNumericAssignment(const RToken& n) {
    return n.xop >= XOP_ASSIGN_NUM && n.xop <= XOP_ASSIGN_BUILTIN;
}

// Steps of a numeric program (RNumOp::op). A numeric subtree whose parent is not
// numeric gets one program in postfix order: operands push, operators pop.
enum : int32_t {
    NOP_END = 0,    // the result is on top
    NOP_CONST,      // push k
    NOP_LOCAL,      // push local variable a
    NOP_VAR,        // push variable a of target
    NOP_ARGUMENT,   // push argument slot `slot`
    NOP_ELEMENT,    // pop `slot` indices, push element of variable a of target
    NOP_ELEMENT_L,  // the same with indices read from the locals in slots `locals`
    NOP_ADD,
    NOP_SUB,
    NOP_MUL,
    NOP_BINARY,  // any other operator a
    NOP_PREFIX,  // prefix operator a
    // An operator whose right operand is the constant k (nothing is pushed for it).
    NOP_ADD_K,
    NOP_SUB_K,
    NOP_MUL_K,
    NOP_SLASH_K,
    NOP_MOD_K,
    NOP_BINARY_K,  // any other operator a
    // An operator whose right operand is local variable a (nothing is pushed for it).
    NOP_ADD_L,
    NOP_SUB_L,
    NOP_MUL_L,
    // An operator over two locals, slots `locals` (its result is pushed).
    NOP_ADD_LL,
    NOP_SUB_LL,
    NOP_MUL_LL,
    // The last step of an assignment's program (see below): pops the value (and
    // for an element `slot` indices before it) and stores it with operator
    // `assign` into variable a of target (argument slot `slot` for a variable).
    NOP_STORE_VAR,
    NOP_STORE_LOCAL,    // into local variable a
    NOP_STORE_LOCAL_K,  // the constant k into local variable a (nothing is popped)
    NOP_STORE_BUILTIN,  // into built-in variable a of self or other (target)
    NOP_STORE_ELEMENT,
    NOP_STORE_ELEMENT_L,  // indices read from the locals in slots `locals`
    // Statement and loop programs (see below).
    NOP_DONE,  // the program has run
    NOP_PASS,  // a loop pass begins (the step budget)
    NOP_JUMP,  // go on at step `jump`
    // The tests that end a condition's program: each pops the condition's value
    // (or the left operand of its comparison with the constant k), and a false
    // one goes on at step `jump`.
    NOP_JUMP_FALSE,
    NOP_UNLESS_LESS_K,
    NOP_UNLESS_LESS_EQUAL_K,
    NOP_UNLESS_GREATER_K,
    NOP_UNLESS_GREATER_EQUAL_K,
    NOP_UNLESS_EQUAL_K,
    NOP_UNLESS_NOT_EQUAL_K,
    // The last step of a while or for loop: NOP_STORE_LOCAL_K, then the pass and
    // the test (comparing a local with a constant) at the loop's head, step
    // `jump`, as one step: a true test goes on after the head's test.
    NOP_NEXT,
    NOP_COND,          // condition `node` walked: false goes on at step `jump`
    NOP_ASSIGN_LOCAL,  // `local = value` (`node`), the value walked
    NOP_RETURN,        // pops the value of return `node`: the run ends with it
    NOP_STMT,          // statement `node` walked (break: step `jump`, continue: step `a`)
};
// An assignment of a numeric subtree (IsNumericAssignment) gets
// one program of its own: the element's indices, the value, the store, done.
// Until the store nothing has been written, so a program that gives up hands the
// statement to the general walk unchanged, and goes on after the store.
//
// A while, do or for loop that is not inside another one's program gets a
// program for the whole loop, a with or repeat one for its body, and a program
// (a script, an event's code) one for its statements: conditions,
// assignments, numeric returns, blocks, ifs, breaks, continues and inner loops
// become steps and jumps, every other statement one NOP_STMT step. A condition's program ends in a test,
// which holds the condition's node and the index of its error text (kConditionErrors) in `a`; a condition
// that gives up is walked. So a program always gives up on a statement or condition that has had no effect
// yet, and the general walk takes over exactly there. A break or continue with no loop of the program to go
// to ends the run with its completion code, as the walk would.
inline bool IsStore(int32_t op) {
    return op >= NOP_STORE_VAR && op <= NOP_STORE_ELEMENT_L;
}
inline bool IsTest(int32_t op) {
    return op >= NOP_JUMP_FALSE && op <= NOP_UNLESS_NOT_EQUAL_K;
}
inline bool IsComparisonTest(int32_t op) {
    return op >= NOP_UNLESS_LESS_K && op <= NOP_UNLESS_NOT_EQUAL_K;
}
inline constexpr const char* kConditionErrors[] = {"Expression expected", "Boolean expression expected"};
// Stack depth of a numeric program; deeper subtrees keep the recursive walk.
constexpr int kNumericStack = 32;
