// Code_Main: a compiled unit of script code (CCode) and its code tree.
//
// Compiling runs four phases: tokenize (Code_Phase1), resolve names to ids and
// values (Code_Phase2), parse into the tree (Code_Phase3), and a tree pass that
// marks locals, fixes constant targets and folds constants (Code_Phase4). The
// executor (Code_Exec) only ever sees ids and values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Code_Value.h"

// Token codes of the lexer; operators keep these codes in the tree and executor.
enum : int32_t {
    SYM_END = -2,
    SYM_BAD = -1,
    SYM_IDENT = 0,
    SYM_NUMBER = 1,
    SYM_STRING = 2,
    SYM_CONSTANT = 5,  // resolved identifiers and literals
    SYM_FUNCTION = 6,
    SYM_VARIABLE = 7,
    SYM_BEGIN = 11,
    SYM_END_BLOCK = 12,
    SYM_IF = 13,
    SYM_THEN = 14,
    SYM_ELSE = 15,
    SYM_WHILE = 16,
    SYM_DO = 17,
    SYM_FOR = 18,
    SYM_UNTIL = 19,
    SYM_REPEAT = 20,
    SYM_EXIT = 21,
    SYM_BREAK = 22,
    SYM_CONTINUE = 23,
    SYM_WITH = 24,
    SYM_RETURN = 25,
    SYM_SWITCH = 26,
    SYM_CASE = 27,
    SYM_DEFAULT = 28,
    SYM_VAR = 29,
    SYM_GLOBALVAR = 30,
    SYM_ASSIGN = 101,  // = and :=
    SYM_ADD_ASSIGN = 102,
    SYM_SUB_ASSIGN = 103,
    SYM_MUL_ASSIGN = 104,
    SYM_DIV_ASSIGN = 105,
    SYM_LPAREN = 106,
    SYM_RPAREN = 107,
    SYM_SEMICOLON = 108,
    SYM_COMMA = 109,
    SYM_LBRACKET = 110,
    SYM_RBRACKET = 111,
    SYM_DOT = 112,
    SYM_COLON = 113,
    SYM_OR_ASSIGN = 114,
    SYM_AND_ASSIGN = 115,
    SYM_XOR_ASSIGN = 116,
    SYM_AND = 201,
    SYM_OR = 202,
    SYM_NOT = 203,
    SYM_LESS = 204,
    SYM_LESS_EQUAL = 205,
    SYM_EQUAL = 206,
    SYM_NOT_EQUAL = 207,
    SYM_GREATER_EQUAL = 208,
    SYM_GREATER = 209,
    SYM_PLUS = 210,
    SYM_MINUS = 211,
    SYM_STAR = 212,
    SYM_SLASH = 213,
    SYM_DIV = 214,
    SYM_MOD = 215,
    SYM_XOR = 216,
    SYM_BIT_OR = 217,
    SYM_BIT_AND = 218,
    SYM_BIT_XOR = 219,
    SYM_BIT_NOT = 220,
    SYM_SHL = 221,
    SYM_SHR = 222,
};

// Node kinds of the code tree.
enum : int32_t {
    NODE_EMPTY_PROGRAM = -2,
    NODE_EMPTY = -1,
    NODE_CONSTANT = 5,
    NODE_CALL = 6,
    NODE_VARIABLE = 7,   // [0] target, [1] first index, [2] second index
    NODE_VAR_CONST = 8,  // constant target in ind2, no index
    NODE_IF = 13,
    NODE_WHILE = 16,
    NODE_DO = 17,
    NODE_FOR = 18,
    NODE_REPEAT = 20,
    NODE_EXIT = 21,
    NODE_BREAK = 22,
    NODE_CONTINUE = 23,
    NODE_WITH = 24,
    NODE_RETURN = 25,
    NODE_SWITCH = 26,
    NODE_CASE = 27,
    NODE_DEFAULT = 28,
    NODE_VAR = 29,
    NODE_GLOBALVAR = 30,
    NODE_ASSIGN = 101,
    NODE_BLOCK = 1000,
    NODE_PREFIX = 1010,
    NODE_BINARY = 1011,
};

// Special target ids.
enum : int32_t {
    TARGET_SELF = -1,
    TARGET_OTHER = -2,
    TARGET_ALL = -3,
    TARGET_NOONE = -4,
    TARGET_GLOBAL = -5,
    TARGET_IMPLICIT = -6,
    TARGET_LOCAL = -7,
};

struct RToken1 {
    int32_t symbol = SYM_END;
    std::string str;  // UTF-8
    int32_t position = 0;
};

struct RToken2 {
    int32_t symbol = SYM_END;
    int32_t ind = 0;
    RValue val;
    int32_t position = 0;
};

struct RToken;

// One step of a flat program: the executor's form of a numeric subtree, of a
// numeric assignment or of a whole loop (built by the tree pass), run on a small
// stack of doubles.
struct RNumOp {
    int32_t op = 0;
    int32_t a = 0;       // variable id, or operator; a statement's continue target
    int32_t target = 0;  // variable target
    int32_t slot = -1;   // argument slot of a variable, or number of indices
    mutable int32_t hint = -1;
    int32_t assign = 0;            // the assignment operator of a store step
    int32_t jump = -1;             // a jump's target, a statement's break target (a step's index)
    int32_t local = -1;            // slot of a local variable (RToken::local)
    int32_t locals[2] = {-1, -1};  // slots of the locals a step reads (indices, operands)
    bool scratch = false;          // the statement's value is dropped, not the run's result
    double k = 0.0;                // constant
    const RToken* node = nullptr;  // the statement or condition a step ends
};

struct RToken {
    int32_t kind = NODE_EMPTY;
    int32_t ind = 0;
    int32_t ind2 = 0;
    RValue value;
    std::vector<RToken> items;
    int32_t position = 0;
    // Position of the variable in the list it was last found in (a lookup hint
    // for the executor; never affects results).
    mutable int32_t hint = -1;
    int32_t height = 1;    // levels of the subtree (bounds recursion over it)
    int32_t argslot = -1;  // argument0..15 read or written directly: the slot number
    int32_t local = -1;    // a local variable's slot (CCode::i_localIds)
    // The executor's specialised operation for this node (set by the tree pass;
    // 0 = none, the node is walked by its kind).
    int32_t xop = 0;
    int32_t xarg = -1;  // start of the node's flat program in CCode::i_numeric, or -1

    int itemnumb() const { return static_cast<int>(items.size()); }
};

enum : int32_t { CODE_PROGRAM = 1, CODE_EXPRESSION = 2, CODE_CONSTANT = 3 };

class CCode {
  public:
    CCode(std::string text, bool isexp)
        : i_kind(isexp ? CODE_EXPRESSION : CODE_PROGRAM), i_str(std::move(text)) {}
    // Flat programs point into the tree: a unit stays where it was compiled.
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    bool Compile();
    const std::string& GetText() const { return i_str; }

    int32_t i_kind;
    bool i_compiled = false;
    std::string i_str;
    RToken i_token;
    RValue i_value;
    int32_t i_Args = 0;
    bool i_ArgArray = false;
    // Ids of the local variables (`var`, `local.`) by slot: each has a slot of its
    // own while the code runs.
    std::vector<int32_t> i_localIds;
    std::vector<RNumOp> i_numeric;  // flat programs of the tree's nodes (RToken::xarg)
};

// Limits that keep hostile or generated code from exhausting the stack.
constexpr int kMaxTreeHeight = 1000;  // levels of a code tree
