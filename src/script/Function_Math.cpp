// Function_Math
//
// [SECTION] Type tests
// [SECTION] Arithmetic and trigonometry
// [SECTION] Statistics over argument lists (min, max, mean, median, choose)
// [SECTION] Vectors
#include <cmath>
#include <numbers>

#include "script/Code_Error.h"
#include "script/Function_Random.h"
#include "script/Function_Register.h"
#include "script/Function_Support.h"

//-----------------------------------------------------------------------------
// [SECTION] Type tests
//-----------------------------------------------------------------------------
void RegisterTypeFunctions() {
    AddFunctions({
        {"is_real", LIB_ROUTINE { r.SetReal(a[0].IsReal() ? 1 : 0);
}
, 1
}
, {"is_string", LIB_ROUTINE{r.SetReal(a[0].IsString() ? 1 : 0);
}
, 1
}
,
});
}

//-----------------------------------------------------------------------------
// [SECTION] Arithmetic and trigonometry
//-----------------------------------------------------------------------------
namespace {
double Sign(double x) {
    if (x <= -1e-13) return -1;
    if (x < 1e-13) return 0;
    return 1;
}

// A negative base needs a whole exponent; 0 to a negative power and overflow are
// caught by the finiteness check of the caller.
void Power(RValue& r, double base, double exponent) {
    if (exponent == 0) {
        r.SetReal(1);
        return;
    }
    SetFinite(r, std::pow(base, exponent), "power");
}

// Statistics rules of min and max: see the comment on MinMax.
bool Replaces(const RValue& current, const RValue& candidate, bool wantMax) {
    if (current.IsString()) {
        std::string_view text = candidate.IsString() ? std::string_view(candidate.str) : std::string_view();
        int c = CompareUtf16Order(text, current.str);
        return wantMax ? c > 0 : c < 0;
    }
    if (wantMax) return candidate.val > current.val;
    return candidate.val < current.val || std::isnan(candidate.val) || std::isnan(current.val);
}

// Starts from the first argument; a later argument replaces the result (kind and
// all) when it is smaller (larger): by number while the result is a real (for min
// also when the numbers do not compare), by text order while it is a string.
void MinMax(RValue& r, int argc, const RValue* a, bool wantMax) {
    if (argc < 1) return;
    const RValue* best = &a[0];
    for (int i = 1; i < argc; ++i)
        if (Replaces(*best, a[i], wantMax)) best = &a[i];
    CopyValue(r, *best);
}

// The first argument with (count below it) < n/2 <= (count at most it): the lower
// middle value for an even count.
double Median(int argc, const RValue* a) {
    for (int i = 0; i < argc; ++i) {
        int below = 0, atMost = 0;
        for (int k = 0; k < argc; ++k) {
            below += a[k].val < a[i].val;
            atMost += a[k].val <= a[i].val;
        }
        if (2 * below < argc && argc <= 2 * atMost) return a[i].val;
    }
    return 0;
}
}  // namespace

void RegisterMathFunctions() {
    AddFunctions({
        {"abs", LIB_ROUTINE { r.SetReal(std::fabs(a[0].val));
}
, 1
}
, {"sqr", LIB_ROUTINE{r.SetReal(a[0].val * a[0].val);
}
, 1
}
, {"round", LIB_ROUTINE{r.SetReal(static_cast<double>(RoundInt64(a[0].val)));
}
, 1
}
,
    // Beyond 32 bits the whole number itself is kept rather than a wrapped one.
    {"floor", LIB_ROUTINE{double f = std::floor(a[0].val);
r.SetReal(std::fabs(f) < 2147483648.0 ? FloorInt(f) : f);
}
, 1
}
, {"ceil", LIB_ROUTINE{double c = std::ceil(a[0].val);
r.SetReal(std::fabs(c) < 2147483648.0 ? CeilInt(c) : c);
}
, 1
}
, {"sign", LIB_ROUTINE{r.SetReal(Sign(a[0].val));
}
, 1
}
, {"frac", LIB_ROUTINE{r.SetReal(a[0].val - std::trunc(a[0].val));
}
, 1
}
, {"sqrt", LIB_ROUTINE{if (a[0].val < 0) RuntimeError("Cannot apply sqrt to negative number.", false);
else r.SetReal(std::sqrt(a[0].val));
}
, 1
}
, {"exp", LIB_ROUTINE{SetFinite(r, std::exp(a[0].val), "exp");
}
, 1
}
, {"ln", LIB_ROUTINE{SetFinite(r, std::log(a[0].val), "ln");
}
, 1
}
, {"log2", LIB_ROUTINE{SetFinite(r, std::log2(a[0].val), "log2");
}
, 1
}
, {"log10", LIB_ROUTINE{SetFinite(r, std::log10(a[0].val), "log10");
}
, 1
}
, {"sin", LIB_ROUTINE{r.SetReal(std::sin(a[0].val));
}
, 1
}
, {"cos", LIB_ROUTINE{r.SetReal(std::cos(a[0].val));
}
, 1
}
, {"tan", LIB_ROUTINE{r.SetReal(std::tan(a[0].val));
}
, 1
}
, {"arcsin", LIB_ROUTINE{SetFinite(r, std::asin(a[0].val), "arcsin");
}
, 1
}
, {"arccos", LIB_ROUTINE{SetFinite(r, std::acos(a[0].val), "arccos");
}
, 1
}
, {"arctan", LIB_ROUTINE{SetFinite(r, std::atan(a[0].val), "arctan");
}
, 1
}
, {"arctan2", LIB_ROUTINE{SetFinite(r, std::atan2(a[0].val, a[1].val), "arctan2");
}
, 2
}
, {"degtorad", LIB_ROUTINE{r.SetReal(a[0].val * (std::numbers::pi / 180));
}
, 1
}
, {"radtodeg", LIB_ROUTINE{r.SetReal(a[0].val * (180 / std::numbers::pi));
}
, 1
}
, {"power", LIB_ROUTINE{Power(r, a[0].val, a[1].val);
}
, 2
}
, {"logn", LIB_ROUTINE{SetFinite(r, std::log(a[1].val) / std::log(a[0].val), "logn");
}
, 2
}
, {"min", LIB_ROUTINE{MinMax(r, argc, a, false);
}
, ARGS_ANY
}
, {"max", LIB_ROUTINE{MinMax(r, argc, a, true);
}
, ARGS_ANY
}
, {"min3", LIB_ROUTINE{MinMax(r, 3, a, false);
}
, 3
}
, {"max3", LIB_ROUTINE{MinMax(r, 3, a, true);
}
, 3
}
, {"mean", LIB_ROUTINE{double sum = 0;
for (int i = 0; i < argc; ++i) sum += a[i].val;
r.SetReal(argc > 0 ? sum / argc : 0);
}
, ARGS_ANY
}
, {"median", LIB_ROUTINE{r.SetReal(Median(argc, a));
}
, ARGS_ANY
}
, {"choose", LIB_ROUTINE{if (argc > 0) CopyValue(r, a[RandomBelow(argc)]);
}
, ARGS_ANY
}
, {"clamp", LIB_ROUTINE{double v = a[0].val;
if (v < a[1].val) v = a[1].val;
if (v > a[2].val) v = a[2].val;
r.SetReal(v);
}
, 3
}
, {"lerp", LIB_ROUTINE{r.SetReal(a[0].val + (a[1].val - a[0].val) * a[2].val);
}
, 3
}
,
});
}

//-----------------------------------------------------------------------------
// [SECTION] Vectors
//-----------------------------------------------------------------------------
namespace {
// Degrees counter-clockwise with y pointing down.
double PointDirection(double x1, double y1, double x2, double y2) {
    double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270 : (dy < 0 ? 90 : 0);
    double deg = std::atan2(dy, dx) * (180 / std::numbers::pi);
    return deg > 0 ? 360 - deg : -deg;
}

// A result within 1e-4 of a whole number is that number (so that 90 degrees gives
// exactly 0 rather than 6e-16).
double Snap(double v) {
    double whole = std::round(v);
    return std::fabs(v - whole) < 1e-4 ? whole + 0.0 : v;  // + 0.0 turns -0 into 0
}

// The cosine of the angle between two vectors; 0 when either has no length.
double Cosine(double dot, double len1sq, double len2sq) {
    double d = std::sqrt(len1sq) * std::sqrt(len2sq);
    return d > 0 ? dot / d : 0;
}
}  // namespace

void RegisterVectorFunctions() {
    AddFunctions({
        {"point_distance", LIB_ROUTINE { r.SetReal(std::hypot(a[2].val - a[0].val, a[3].val - a[1].val));
}
, 4
}
, {"point_distance_3d",
   LIB_ROUTINE{double dx = a[3].val - a[0].val, dy = a[4].val - a[1].val, dz = a[5].val - a[2].val;
r.SetReal(std::sqrt(dx* dx + dy * dy + dz * dz));
}
, 6
}
, {"point_direction", LIB_ROUTINE{r.SetReal(PointDirection(a[0].val, a[1].val, a[2].val, a[3].val));
}
, 4
}
, {"lengthdir_x", LIB_ROUTINE{r.SetReal(Snap(a[0].val * std::cos(a[1].val * (std::numbers::pi / 180))));
}
, 2
}
, {"lengthdir_y", LIB_ROUTINE{r.SetReal(Snap(-a[0].val * std::sin(a[1].val * (std::numbers::pi / 180))));
}
, 2
}
, {"dot_product", LIB_ROUTINE{double x1 = a[0].val, y1 = a[1].val, x2 = a[2].val, y2 = a[3].val;
r.SetReal(Cosine(x1* x2 + y1 * y2, x1* x1 + y1 * y1, x2* x2 + y2 * y2));
}
, 4
}
, {"dot_product_3d", LIB_ROUTINE{double x1 = a[0].val, y1 = a[1].val, z1 = a[2].val, x2 = a[3].val,
                                 y2 = a[4].val, z2 = a[5].val;
r.SetReal(Cosine(x1* x2 + y1 * y2 + z1 * z2, x1* x1 + y1 * y1 + z1 * z1, x2* x2 + y2 * y2 + z2 * z2));
}
, 6
}
,
});
}
