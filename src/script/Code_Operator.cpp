// Code_Operator: the prefix and binary operators, shared by the executor and by
// constant folding. Both work in place and report their own errors; a failed
// operator leaves its value unchanged.
#include "script/Code_Operator.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"

namespace {
using namespace operators;

bool Fail(const CCode* code, int32_t position, const char* message) {
    CodeError(code, position, message);
    return false;
}

const char* TypeMessage(int32_t op) {
    switch (op) {
        case SYM_PLUS:
            return "Wrong type of arguments to +.";
        case SYM_MINUS:
            return "Wrong type of arguments to -.";
        case SYM_STAR:
            return "Wrong type of arguments to *.";
        case SYM_SLASH:
            return "Wrong type of arguments to /.";
        case SYM_DIV:
            return "Wrong type of arguments to div.";
        case SYM_MOD:
            return "Wrong type of arguments to mod.";
        case SYM_BIT_AND:
            return "Wrong type of arguments for &.";
        case SYM_BIT_OR:
            return "Wrong type of arguments for |.";
        case SYM_BIT_XOR:
            return "Wrong type of arguments for ^.";
        case SYM_SHL:
            return "Wrong type of arguments for <<.";
        case SYM_SHR:
            return "Wrong type of arguments for >>.";
        case SYM_AND:
            return "Wrong type of arguments for &&.";
        case SYM_OR:
            return "Wrong type of arguments for ||.";
        case SYM_XOR:
            return "Wrong type of arguments for ^^.";
        default:
            return "Cannot compare arguments.";
    }
}

}  // namespace

bool EvaluateUnary(const CCode* code, int32_t position, int32_t op, RValue& value) {
    if (!value.IsReal()) return Fail(code, position, "Wrong type of arguments to unary operator.");
    switch (op) {
        case SYM_NOT:
            value.val = value.val < 0.5 ? 1.0 : 0.0;
            return true;
        case SYM_PLUS:
            return true;
        case SYM_MINUS:
            value.val = -value.val;
            return true;
        case SYM_BIT_NOT:
            value.val = FromBits(~Bits(value.val));
            return true;
        default:
            return Fail(code, position, "Internal error: unknown unary operator.");
    }
}

bool EvaluateBinary(const CCode* code, int32_t position, int32_t op, const RValue& right, RValue& left) {
    if (left.IsReal() && right.IsReal()) {
        const char* error = nullptr;
        double out;
        if (!EvaluateRealBinary(op, left.val, right.val, out, error)) return Fail(code, position, error);
        left.val = out;
        return true;
    }
    if (IsComparison(op)) {
        if (left.IsReal() != right.IsReal()) return Fail(code, position, "Cannot compare arguments.");
        // Both are texts: the result is a real that keeps the left text (a switch
        // on that text still matches it, and arithmetic in place passes it on).
        int d = CompareUtf16Order(left.Text(), right.Text());
        left.SetRealKeepingText(CompareResult(op, d) ? 1.0 : 0.0);
        return true;
    }
    if (op == SYM_PLUS && left.IsString() && right.IsString()) {
        left.AppendText(right.Text());
        return true;
    }
    if (op == SYM_STAR && left.IsReal() && right.IsString()) {
        int64_t n = RoundInt64(left.val);
        const std::string& unit = right.Text();
        std::string s;
        if (n > 0 && !unit.empty()) {
            // Bound the text before building it (folding included): a huge count
            // is a script fault, not a reason to exhaust memory.
            if (static_cast<uint64_t>(n) > kMaxTextBytes / unit.size())
                return Fail(code, position, "String too long.");
            s.reserve(static_cast<size_t>(n) * unit.size());
            for (int64_t i = 0; i < n; ++i) s += unit;
        }
        left.SetString(std::move(s));  // keeps the count in `val`, as before
        return true;
    }
    switch (op) {
        case SYM_PLUS:
        case SYM_MINUS:
        case SYM_STAR:
        case SYM_SLASH:
        case SYM_DIV:
        case SYM_MOD:
        case SYM_BIT_AND:
        case SYM_BIT_OR:
        case SYM_BIT_XOR:
        case SYM_SHL:
        case SYM_SHR:
        case SYM_AND:
        case SYM_OR:
        case SYM_XOR:
            return Fail(code, position, TypeMessage(op));
        default:
            return Fail(code, position, "Internal error: unknown binary operator.");
    }
}
