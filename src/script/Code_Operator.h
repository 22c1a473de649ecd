// Code_Operator: the arithmetic of two reals, shared by EvaluateBinary and the
// executor's fast path (which skips EvaluateBinary when both operands are reals).
#pragma once

#include <cmath>
#include <cstdint>

#include "core/Code_Value.h"
#include "script/Code_Main.h"

// Largest text (in bytes) an operator or a library function builds; a longer
// one is refused with an error, never built.
constexpr uint64_t kMaxTextBytes = uint64_t(1) << 28;

namespace operators {
constexpr double kEpsilon = 1e-13;

// Quotient of div and mod: truncated toward zero into 32 bits; out of range gives
// INT32_MIN rather than undefined behaviour.
inline int32_t Quotient(double l, double r) {
    double q = std::trunc(l / r);
    if (!(q >= -2147483648.0 && q < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(q);
}

inline uint64_t Bits(double v) {
    return static_cast<uint64_t>(RoundInt64(v));
}
inline double FromBits(uint64_t b) {
    return static_cast<double>(static_cast<int64_t>(b));
}

inline bool IsComparison(int32_t op) {
    return op == SYM_ASSIGN || (op >= SYM_LESS && op <= SYM_GREATER);
}

[[gnu::always_inline]] inline bool CompareResult(int32_t op, double d) {
    switch (op) {
        case SYM_LESS:
            return d < -kEpsilon;
        case SYM_LESS_EQUAL:
            return d <= kEpsilon;
        case SYM_NOT_EQUAL:
            return d < -kEpsilon || d > kEpsilon;
        case SYM_GREATER_EQUAL:
            return d >= -kEpsilon;
        case SYM_GREATER:
            return d > kEpsilon;
        default:
            return d > -kEpsilon && d < kEpsilon;  // = := ==
    }
}
}  // namespace operators

// False with an error message (division by 0, unknown operator).
[[gnu::always_inline]] inline bool EvaluateRealBinary(int32_t op, double l, double r, double& out,
                                                      const char*& error) {
    switch (op) {
        case SYM_PLUS:
            out = l + r;
            return true;
        case SYM_MINUS:
            out = l - r;
            return true;
        case SYM_STAR:
            out = l * r;
            return true;
        case SYM_SLASH:
            if (r == 0.0) return error = "Division by 0.", false;
            out = l / r;
            return true;
        case SYM_DIV:
            if (r == 0.0) return error = "Division by 0.", false;
            out = operators::Quotient(l, r);
            return true;
        case SYM_MOD:
            if (r == 0.0) return error = "Modulo by 0.", false;
            out = l - operators::Quotient(l, r) * r;
            return true;
        case SYM_BIT_AND:
            out = operators::FromBits(operators::Bits(l) & operators::Bits(r));
            return true;
        case SYM_BIT_OR:
            out = operators::FromBits(operators::Bits(l) | operators::Bits(r));
            return true;
        case SYM_BIT_XOR:
            out = operators::FromBits(operators::Bits(l) ^ operators::Bits(r));
            return true;
        case SYM_SHL: {
            uint64_t n = operators::Bits(r);  // negative counts are huge here and give 0 too
            out = n >= 64 ? 0.0 : operators::FromBits(operators::Bits(l) << n);
            return true;
        }
        case SYM_SHR: {
            uint64_t n = operators::Bits(r);
            out = n >= 64 ? 0.0 : operators::FromBits(operators::Bits(l) >> n);
            return true;
        }
        case SYM_AND:
            out = (l >= 0.5 && r >= 0.5) ? 1.0 : 0.0;
            return true;
        case SYM_OR:
            out = (l >= 0.5 || r >= 0.5) ? 1.0 : 0.0;
            return true;
        case SYM_XOR:
            out = ((l >= 0.5) != (r >= 0.5)) ? 1.0 : 0.0;
            return true;
        // One case per comparison: with the operator constant, CompareResult folds
        // to a single test and the comparison costs one dispatch.
        case SYM_LESS:
            out = operators::CompareResult(SYM_LESS, l - r) ? 1.0 : 0.0;
            return true;
        case SYM_LESS_EQUAL:
            out = operators::CompareResult(SYM_LESS_EQUAL, l - r) ? 1.0 : 0.0;
            return true;
        case SYM_NOT_EQUAL:
            out = operators::CompareResult(SYM_NOT_EQUAL, l - r) ? 1.0 : 0.0;
            return true;
        case SYM_GREATER_EQUAL:
            out = operators::CompareResult(SYM_GREATER_EQUAL, l - r) ? 1.0 : 0.0;
            return true;
        case SYM_GREATER:
            out = operators::CompareResult(SYM_GREATER, l - r) ? 1.0 : 0.0;
            return true;
        case SYM_ASSIGN:
        case SYM_EQUAL:
            out = operators::CompareResult(SYM_EQUAL, l - r) ? 1.0 : 0.0;
            return true;
        default:
            return error = "Internal error: unknown binary operator.", false;
    }
}
