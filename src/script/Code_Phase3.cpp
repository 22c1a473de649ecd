// Code_Phase3: the parser. Builds the code tree of a program or expression unit.
//
// Binary operators are parsed by precedence climbing over kBinaryLevel; every
// tree node is built through Attach, which tracks subtree heights so that no
// tree can grow deeper than kMaxTreeHeight (later passes recurse over it).
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Phases.h"
#include "script/Variable_Main.h"

namespace {
// Binding level of a binary operator (higher binds tighter); 0 = not binary.
//   1  and && or || xor ^^        4  << >>
//   2  = == != <> < <= > >=       5  + -
//   3  | & ^                      6  * / div mod
int BinaryLevel(int32_t sym) {
    switch (sym) {
        case SYM_AND:
        case SYM_OR:
        case SYM_XOR:
            return 1;
        // = sits with the comparisons, so inside an expression it compares; assignment statements
        // are handled separately in Assignment.
        case SYM_ASSIGN:
        case SYM_LESS:
        case SYM_LESS_EQUAL:
        case SYM_EQUAL:
        case SYM_NOT_EQUAL:
        case SYM_GREATER_EQUAL:
        case SYM_GREATER:
            return 2;
        case SYM_BIT_OR:
        case SYM_BIT_AND:
        case SYM_BIT_XOR:
            return 3;
        case SYM_SHL:
        case SYM_SHR:
            return 4;
        case SYM_PLUS:
        case SYM_MINUS:
            return 5;
        case SYM_STAR:
        case SYM_SLASH:
        case SYM_DIV:
        case SYM_MOD:
            return 6;
        default:
            return 0;
    }
}

// + and - are also binary; Primary only asks this at the start of an operand, so position decides
// which they are.
bool IsPrefix(int32_t sym) {
    return sym == SYM_NOT || sym == SYM_PLUS || sym == SYM_MINUS || sym == SYM_BIT_NOT;
}

bool IsAssignOp(int32_t sym) {
    // Relies on the symbol constants being numbered so that every assignment operator lies in one
    // of these two contiguous ranges.
    return (sym >= SYM_ASSIGN && sym <= SYM_DIV_ASSIGN) || (sym >= SYM_OR_ASSIGN && sym <= SYM_XOR_ASSIGN);
}

RToken Node(int32_t kind, int32_t position, int32_t ind = 0) {
    RToken n;
    n.kind = kind;
    n.ind = ind;
    n.position = position;
    return n;
}

class CParser {
  public:
    // Tokens are held by reference and must outlive the parser; the list must end in SYM_END,
    // since Sym and Pos index it unchecked and Advance never moves past that token.
    CParser(const CCode& code, const RTokenList2& tokens) : m_code(code), m_t(tokens) {}

    // program -> (empty) | '{' statement* '}' | statement*
    bool Program(RToken& out) {
        // Code holding nothing but the end token gives an empty-program node at the end token's
        // position.
        if (Sym() == SYM_END) {
            out = Node(NODE_EMPTY_PROGRAM, Pos());
            return true;
        }
        if (Sym() == SYM_BEGIN) {
            if (!Block(out)) return false;
            // A leading { makes the whole program that one block: for { a = 1 } b = 2 parsing
            // stops at b with this error.
            if (Sym() != SYM_END) return Error("Program ends before end of the code.");
            return true;
        }
        // Otherwise the statements are collected into a block node positioned at the first token.
        out = Node(NODE_BLOCK, Pos());
        while (Sym() != SYM_END) {
            RToken s;
            if (!Statement(s) || !Attach(out, std::move(s))) return false;
        }
        return true;
    }

    // expression unit -> (empty) | expr, ignoring what follows
    bool ExpressionUnit(RToken& out) {
        if (Sym() == SYM_END) {
            // An empty expression unit yields a constant node whose value is left at its default.
            out = Node(NODE_CONSTANT, Pos());
            return true;
        }
        return Expression(out);
    }

  private:
    int32_t Sym() const { return m_t[m_i].symbol; }
    int32_t Pos() const { return m_t[m_i].position; }
    // Position of the token after the current one, or of the end token itself when already at the
    // end.
    int32_t PosAfter() const { return m_t[m_i + (Sym() == SYM_END ? 0 : 1)].position; }
    void Advance() {
        if (Sym() != SYM_END) ++m_i;
    }
    bool Error(const std::string& msg) {
        CodeError(&m_code, Pos(), msg);
        return false;
    }
    bool Expect(int32_t sym, const char* msg) {
        if (Sym() != sym) return Error(msg);
        Advance();
        return true;
    }
    bool Attach(RToken& parent, RToken&& child) {
        // A parent's height is one more than its tallest child: attaching children of heights 0
        // and 2 leaves it at 3. The child is added before the check, and the error is reported at
        // the parent's position.
        if (child.height + 1 > parent.height) parent.height = child.height + 1;
        parent.items.push_back(std::move(child));
        if (parent.height > kMaxTreeHeight) {
            CodeError(&m_code, parent.position, "Code is nested too deeply.");
            return false;
        }
        return true;
    }

    // block -> '{' statement* '}'
    bool Block(RToken& out) {
        // Skips the { the caller is sitting on; the block node takes the position of the first
        // token inside.
        Advance();
        out = Node(NODE_BLOCK, Pos());
        while (Sym() != SYM_END_BLOCK) {
            if (Sym() == SYM_END) return Error("Symbol } expected.");
            RToken s;
            if (!Statement(s) || !Attach(out, std::move(s))) return false;
        }
        Advance();
        return true;
    }

    // statement -> one of the forms below, then any number of ';'
    bool Statement(RToken& out) {
        // m_depth counts the Statement, SubExpression and prefix frames now active, bounding
        // recursion as it happens, since Attach only sees a height once a subtree has been built.
        if (++m_depth > kMaxTreeHeight) return Error("Code is nested too deeply.");
        if (!StatementBody(out)) return false;
        while (Sym() == SYM_SEMICOLON) Advance();
        --m_depth;
        return true;
    }

    bool StatementBody(RToken& out) {
        // Saved because Advance changes Sym(); the repeat/with and var/globalvar cases use it to
        // pick the node kind after advancing.
        int32_t sym = Sym();
        switch (sym) {
            case SYM_FUNCTION:
                return Call(out);
            case SYM_BEGIN:
                return Block(out);
            case SYM_IF: {  // if expr [then] statement [else statement]
                Advance();
                // Nodes built after a keyword take the position of the token following it.
                out = Node(NODE_IF, Pos());
                if (!Child(out, &CParser::Expression)) return false;
                if (Sym() == SYM_THEN) Advance();
                if (!Child(out, &CParser::Statement)) return false;
                if (Sym() == SYM_ELSE) {
                    Advance();
                    if (!Child(out, &CParser::Statement)) return false;
                }
                return true;
            }
            case SYM_WHILE: {  // while expr [do] statement
                Advance();
                out = Node(NODE_WHILE, Pos());
                if (!Child(out, &CParser::Expression)) return false;
                if (Sym() == SYM_DO) Advance();
                return Child(out, &CParser::Statement);
            }
            case SYM_DO: {  // do statement until expr
                Advance();
                out = Node(NODE_DO, Pos());
                if (!Child(out, &CParser::Statement)) return false;
                if (!Expect(SYM_UNTIL, "Keyword until expected.")) return false;
                return Child(out, &CParser::Expression);
            }
            case SYM_FOR: {  // for '(' statement [;] expr [;] statement ')' statement
                Advance();
                // Children in order: first statement, condition, step statement, body, that is
                // items[0] to items[3].
                out = Node(NODE_FOR, Pos());
                if (!Expect(SYM_LPAREN, "Symbol ( expected.")) return false;
                if (!Child(out, &CParser::Statement)) return false;
                if (Sym() == SYM_SEMICOLON) Advance();
                if (!Child(out, &CParser::Expression)) return false;
                if (Sym() == SYM_SEMICOLON) Advance();
                if (!Child(out, &CParser::Statement)) return false;
                if (!Expect(SYM_RPAREN, "Symbol ) expected.")) return false;
                return Child(out, &CParser::Statement);
            }
            case SYM_REPEAT:  // repeat expr statement
            case SYM_WITH: {  // with expr [do] statement
                Advance();
                out = Node(sym == SYM_REPEAT ? NODE_REPEAT : NODE_WITH, Pos());
                if (!Child(out, &CParser::Expression)) return false;
                if (sym == SYM_WITH && Sym() == SYM_DO) Advance();
                return Child(out, &CParser::Statement);
            }
            case SYM_EXIT:
            case SYM_BREAK:
            case SYM_CONTINUE:
                // The node kind is the symbol value itself, positioned at the following token.
                out = Node(sym, PosAfter());
                Advance();
                return true;
            case SYM_RETURN:  // return expr
                Advance();
                out = Node(NODE_RETURN, Pos());
                return Child(out, &CParser::Expression);
            case SYM_SWITCH: {  // switch expr '{' statement* '}'
                Advance();
                out = Node(NODE_SWITCH, Pos());
                if (!Child(out, &CParser::Expression)) return false;
                if (!Expect(SYM_BEGIN, "Symbol { expected.")) return false;
                while (Sym() != SYM_END_BLOCK) {
                    if (Sym() == SYM_END) return Error("Symbol } expected.");
                    // Each case and default arrives as an ordinary statement child, after the
                    // switch expression at items[0].
                    if (!Child(out, &CParser::Statement)) return false;
                }
                Advance();
                return true;
            }
            // The parser accepts case and default anywhere a statement may stand, not only inside
            // a switch.
            case SYM_CASE:  // case expr ':'
                Advance();
                out = Node(NODE_CASE, Pos());
                if (!Child(out, &CParser::Expression)) return false;
                return Expect(SYM_COLON, "Symbol : expected.");
            case SYM_DEFAULT:  // default ':'
                Advance();
                out = Node(NODE_DEFAULT, Pos());
                return Expect(SYM_COLON, "Symbol : expected.");
            case SYM_VAR:
            case SYM_GLOBALVAR:  // var name [,] name ...
                Advance();
                out = Node(sym == SYM_VAR ? NODE_VAR : NODE_GLOBALVAR, Pos());
                // Each name becomes a constant node carrying its variable id in ind; a var with no
                // names yields a node with no children.
                while (Sym() == SYM_VARIABLE) {
                    if (m_t[m_i].ind < USER_VARIABLE_BASE)
                        return Error("Cannot redeclare a builtin variable.");
                    if (!Attach(out, Node(NODE_CONSTANT, Pos(), m_t[m_i].ind))) return false;
                    Advance();
                    // A comma is consumed only when a name follows, so in var a, b it is skipped,
                    // while var a, ends the statement and the comma then fails as an unexpected
                    // symbol. Reading m_i + 1 stays in range because the current token is not the
                    // end token.
                    if (Sym() == SYM_COMMA && m_t[m_i + 1].symbol == SYM_VARIABLE) Advance();
                }
                return true;
            case SYM_SEMICOLON:
                out = Node(NODE_EMPTY, Pos());
                Advance();
                return true;
            case SYM_END:
                // Reached when a statement is required but the code has ended, as in if x with
                // nothing after.
                return Error("Unexpected end of code reached.");
            default:
                return Assignment(out);
        }
    }

    // assignment -> operand(variable) assignop expr
    bool Assignment(RToken& out) {
        // Recorded before the target is parsed, so a bad target is reported at its first token.
        int32_t start = Pos();
        out = Node(NODE_ASSIGN, start);
        RToken target;
        if (!Operand(target)) return false;
        // Only a variable node passes: 3 = x fails here, while (a) = 1 is accepted because the
        // parenthesised expression returns the variable node itself.
        if (target.kind != NODE_VARIABLE) {
            CodeError(&m_code, start, "Variable name expected.");
            return false;
        }
        if (!IsAssignOp(Sym())) return Error("Assignment operator expected.");
        // The operator symbol goes to ind; the target is attached first, so items[0] is the target
        // and items[1] the value.
        out.ind = Sym();
        Advance();
        if (!Attach(out, std::move(target))) return false;
        return Child(out, &CParser::Expression);
    }

    bool Child(RToken& parent, bool (CParser::*parse)(RToken&)) {
        RToken c;
        return (this->*parse)(c) && Attach(parent, std::move(c));
    }

    // expr -> subexpr(0)
    bool Expression(RToken& out) { return SubExpression(out, 0); }

    // subexpr(limit) -> operand { binop(level > limit) subexpr(level) }
    bool SubExpression(RToken& out, int limit) {
        if (++m_depth > kMaxTreeHeight) return Error("Code is nested too deeply.");
        int32_t start = Pos();
        bool ok = Operand(out);
        // Precedence climbing: for a + b * c, + (level 5) recurses with limit 5, where * (level 6)
        // binds b * c first. For a - b - c the inner call stops at the second - (5 is not above
        // 5), giving (a - b) - c, so equal levels associate left.
        for (int level; ok && (level = BinaryLevel(Sym())) > limit;) {
            // Each operator node is positioned at the first token of its left operand.
            RToken node = Node(NODE_BINARY, start, Sym());
            Advance();
            RToken right;
            ok =
                SubExpression(right, level) && Attach(node, std::move(out)) && Attach(node, std::move(right));
            out = std::move(node);
        }
        --m_depth;
        return ok;
    }

    // operand -> primary { '.' variable }
    bool Operand(RToken& out) {
        if (!Primary(out)) return false;
        while (Sym() == SYM_DOT) {
            Advance();
            RToken var;
            if (!Variable(var)) return false;
            // Variable placed the implicit target at items[0]; the left operand replaces it, so
            // a.b.c becomes c with target (b with target a).
            var.items[0] = std::move(out);
            // Height is recomputed here because the replacement child bypassed Attach.
            var.height = 1;
            for (const RToken& c : var.items)
                if (c.height + 1 > var.height) var.height = c.height + 1;
            if (var.height > kMaxTreeHeight) return Error("Code is nested too deeply.");
            out = std::move(var);
        }
        return true;
    }

    // primary -> constant | call | variable | '(' expr ')' | prefixop operand
    bool Primary(RToken& out) {
        switch (Sym()) {
            case SYM_CONSTANT:
                out = Node(NODE_CONSTANT, Pos());
                out.value = m_t[m_i].val;
                Advance();
                return true;
            case SYM_FUNCTION:
                return Call(out);
            case SYM_VARIABLE:
                return Variable(out);
            case SYM_LPAREN:
                Advance();
                if (!Expression(out)) return false;
                return Expect(SYM_RPAREN, "Symbol ) expected.");
            default:
                if (!IsPrefix(Sym())) return Error("Unexpected symbol in expression.");
                // Chained prefixes each add a frame: - - - x counts three.
                if (++m_depth > kMaxTreeHeight) return Error("Code is nested too deeply.");
                out = Node(NODE_PREFIX, Pos(), Sym());
                Advance();
                {
                    // The operand is an Operand, not an Expression, so -a * b parses as (-a) * b
                    // while -a.b negates a.b.
                    bool ok = Child(out, &CParser::Operand);
                    --m_depth;
                    return ok;
                }
        }
    }

    // call -> function '(' [expr {',' expr}] [','] ')'
    bool Call(RToken& out) {
        if (Sym() != SYM_FUNCTION) return Error("Function name expected.");
        out = Node(NODE_CALL, Pos(), m_t[m_i].ind);
        Advance();
        if (!Expect(SYM_LPAREN, "Symbol ( expected.")) return false;
        // A trailing comma is allowed: f(a,) has one argument, while f(,) fails in Expression at
        // the comma.
        while (Sym() != SYM_RPAREN) {
            if (Sym() == SYM_END) return Error("Symbol ) expected.");
            if (!Child(out, &CParser::Expression)) return false;
            if (Sym() == SYM_COMMA) {
                Advance();
            } else if (Sym() != SYM_RPAREN) {
                return Error(Sym() == SYM_END ? "Symbol ) expected." : "Symbol , or ) expected.");
            }
        }
        Advance();
        // A negative count accepts any number up to MAX_ARGUMENTS; otherwise it must match, so
        // f(1) for a two-argument f fails at the call's position.
        int32_t want = FunctionArgCount(out.ind);
        if (out.itemnumb() > MAX_ARGUMENTS || (want >= 0 && want != out.itemnumb())) {
            CodeError(&m_code, out.position, "Wrong number of arguments to function or script.");
            return false;
        }
        return true;
    }

    // variable -> name ['[' [expr {',' expr}] ']']
    bool Variable(RToken& out) {
        if (Sym() != SYM_VARIABLE) return Error("Variable name expected.");
        out = Node(NODE_VARIABLE, Pos(), m_t[m_i].ind);
        Advance();
        // Every variable gets an implicit-target constant at items[0], positioned at the token
        // after the name, so indices start at items[1].
        RToken target = Node(NODE_CONSTANT, Pos());
        target.value.SetReal(double(TARGET_IMPLICIT));
        Attach(out, std::move(target));
        if (Sym() != SYM_LBRACKET) return true;
        Advance();
        while (Sym() != SYM_RBRACKET) {
            if (Sym() == SYM_END) return Error("Symbol ] expected.");
            // itemnumb includes the target, so 3 means two indices already: a[1,2,3] fails at the
            // 3, and a[] gives no indices.
            if (out.itemnumb() >= 3) return Error("Only 1- and 2-dimensional arrays are supported.");
            if (!Child(out, &CParser::Expression)) return false;
            if (Sym() == SYM_COMMA) {
                Advance();
            } else if (Sym() != SYM_RBRACKET) {
                return Error(Sym() == SYM_END ? "Symbol ] expected." : "Symbol , or ] expected.");
            }
        }
        Advance();
        return true;
    }

    const CCode& m_code;
    const RTokenList2& m_t;
    // Index of the current token; Advance never moves it past the end token.
    size_t m_i = 0;
    int m_depth = 0;
};
}  // namespace

bool ParseCode(const CCode& code, const RTokenList2& tokens, RToken& root) {
    ClearCodeError();
    CParser p(code, tokens);
    // The unit kind chooses the grammar: programs are parsed as statements, any other kind as a
    // single expression.
    return code.i_kind == CODE_PROGRAM ? p.Program(root) : p.ExpressionUnit(root);
}
