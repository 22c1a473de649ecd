// Code_Phase2: name resolution. Every identifier becomes a function id, a constant
// value or a variable id; literals become constant values.
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Phases.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"

namespace {
// Digit by digit, rounding to a double after every character: 0.3 reads as
// 0 + 0.1 * 3, and 1.2.3 as 1.23 (every point just enters the fraction part).
double NumberValue(const std::string& text) {
    double v = 0.0, factor = 1.0;
    bool hex = false, fraction = false;
    for (char c : text) {
        if (c == '$') {
            hex = true;
        } else if (c == '.') {
            fraction = true;
        } else if (hex) {
            // Either letter case gives a digit value: 'f' is 15, 'B' is 11, '7' is 7. Once '$' has
            // been seen, a point still sets fraction but digits keep taking this branch, so $1.8
            // reads as 0x18 = 24.
            int d = c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
            v = v * 16 + d;
        } else if (fraction) {
            // Each fraction digit is worth a tenth of the one before it: 1.25 gives v = 1, then 1
            // + 0.1 * 2, then + 0.01 * 5.
            factor = factor / 10;
            v = v + factor * (c - '0');
        } else {
            v = v * 10 + (c - '0');
        }
    }
    return v;
}
}  // namespace

bool ResolveTokens(const CCode& code, const RTokenList1& in, RTokenList2& out) {
    ClearCodeError();
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const RToken1& t = in[i];
        RToken2 r;
        r.position = t.position;
        r.symbol = t.symbol;
        switch (t.symbol) {
            case SYM_IDENT:
                // One token of lookahead: a name directly followed by ( is a call, and the bound
                // check guards the last token of the list.
                if (i + 1 < in.size() && in[i + 1].symbol == SYM_LPAREN) {
                    if (!FindFunction(t.str, r.ind)) {
                        CodeError(&code, t.position, "Unknown function or script: " + t.str);
                        return false;
                    }
                    r.symbol = SYM_FUNCTION;
                } else if (FindConstant(t.str, r.val)) {
                    r.symbol = SYM_CONSTANT;
                } else {
                    r.symbol = SYM_VARIABLE;
                    r.ind = VariableIdOf(t.str);
                }
                break;
            case SYM_NUMBER:
                r.symbol = SYM_CONSTANT;
                r.val.SetReal(NumberValue(t.str));
                break;
            case SYM_STRING:
                r.symbol = SYM_CONSTANT;
                r.val.SetString(t.str);
                break;
            default:
                break;
        }
        out.push_back(std::move(r));
    }
    return true;
}
