/*
 * Turns script numbers into bounded integers and raises the library's shared non-fatal errors. The
 * bounds checks report first and then return false, so the caller skips its work.
 */
#include "bind/Function_Support.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Variable_Class.h"
#include "script/Code_Error.h"

namespace {
int32_t SaturateInt(double v) {
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    // Clamps while still a double, because casting an out-of-range double to int32 is undefined;
    // e.g. 3e9 gives 2147483647 and -1e10 gives INT32_MIN.
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}
}  // namespace

int64_t RoundClamp(double v) {
    constexpr double kLimit = 9007199254740992.0;  // 2^53
    if (std::isnan(v)) return 0;
    // Clamping first keeps RoundInt64 within its exact range, so 1e300 becomes 9007199254740992.
    return RoundInt64(std::clamp(v, -kLimit, kLimit));
}

int32_t FloorInt(double v) {
    return SaturateInt(std::floor(v));
}
int32_t CeilInt(double v) {
    return SaturateInt(std::ceil(v));
}

void FunctionError(std::string_view name) {
    RuntimeError("Error in function " + std::string(name) + "().", false);
}

void SetFinite(RValue& result, double v, std::string_view name) {
    if (std::isfinite(v))
        result.SetReal(v);
    else
        FunctionError(name);
}

bool CheckTextSize(double bytes, std::string_view name) {
    if (bytes <= static_cast<double>(kMaxTextBytes)) return true;
    FunctionError(name);
    return false;
}

bool ArrayIndex(double i, double j, int32_t& arr) {
    int64_t ri = RoundInt64(i), rj = RoundInt64(j);
    if (ri < 0 || ri >= ARRAY_ROW || rj < 0 || rj >= ARRAY_ROW) {
        RuntimeError("Array index >= 32000", false);
        return false;
    }
    // Row-major flat index, e.g. (2, 5) gives 2 * ARRAY_ROW + 5.
    arr = static_cast<int32_t>(ri * ARRAY_ROW + rj);
    return true;
}
