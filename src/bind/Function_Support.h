// Function_Support: what every unit of the function library shares.
//
// - Reading arguments the way the system reads them: a number argument is the
//   value's number field whatever its kind; a text argument is the value's text,
//   and a real counts as the empty text (a real's text field may hold a stale
//   string, which must never leak into a result).
// - The fixed error texts that several functions share, each written once here.
// - A bound on the texts the library builds, so that a huge repeat count or
//   padding width reports an error instead of exhausting memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/Code_Function.h"
#include "script/Code_Operator.h"  // kMaxTextBytes

// Short names for the parameters of routines written inline in a table:
// [](RValue& r, RInst self, RInst other, int argc, RArgs a) { ... }
using RInst = CInstance*;
using RArgs = const RValue*;

// The one integer reading of an argument: rounded to the nearest, ties to even,
// into 64 bits, then narrowed to the low 32 bits, so colours and bit masks keep
// their bits (0xFFFFFFFF reads as -1). NaN and values beyond the 64-bit range
// read as 0 (the low word of the processor's integer indefinite).
inline int32_t ArgInt(const RValue& v) {
    return RoundInt(v.val);
}
inline int32_t ArgInt(const RValue* args, int i) {
    return ArgInt(args[i]);
}
inline std::string_view ArgText(const RValue* args, int i) {
    return args[i].IsString() ? std::string_view(args[i].Text()) : std::string_view();
}

// A rounded position, count or size: like RoundInt64, but saturating at +-2^53
// instead of giving INT64_MIN for huge values, and 0 for NaN, so that a huge count
// means "to the end" and sums of two such numbers cannot overflow.
int64_t RoundClamp(double v);
inline int64_t ArgCount(const RValue* args, int i) {
    return RoundClamp(args[i].val);
}

// floor / ceil into 32 bits, saturating; NaN gives INT32_MIN (never undefined behaviour).
int32_t FloorInt(double v);
int32_t CeilInt(double v);

// "Error in function NAME()." as a non-fatal run-time error.
void FunctionError(std::string_view name);
// Stores `v` as the result when it is finite; otherwise reports FunctionError(name)
// and leaves the result at real 0.
void SetFinite(RValue& result, double v, std::string_view name);

// False (after FunctionError(name)) when a text of `bytes` bytes would be too large.
bool CheckTextSize(double bytes, std::string_view name);

// An array index pair of the variable_ functions: each rounded and within
// 0..31999, else "Array index >= 32000" is reported and false returned.
bool ArrayIndex(double i, double j, int32_t& arr);
