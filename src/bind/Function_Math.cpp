// Function_Math
//
// [SECTION] Type tests
// [SECTION] Arithmetic and trigonometry
// [SECTION] Statistics over argument lists (min, max, mean, median, choose)
// [SECTION] Vectors
#include <cmath>
#include <numbers>

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "core/Function_Random.h"
#include "script/Code_Error.h"
#include "world/Motion_Vector.h"

//-----------------------------------------------------------------------------
// [SECTION] Type tests
//-----------------------------------------------------------------------------
void RegisterTypeFunctions() {
    AddFunctions({
        {"is_real", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].IsReal() ? 1 : 0); }, 1},
        {"is_string", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].IsString() ? 1 : 0); }, 1},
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
        std::string_view text =
            candidate.IsString() ? std::string_view(candidate.Text()) : std::string_view();
        int c = CompareUtf16Order(text, current.Text());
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
    r = *best;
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
        {"abs", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(std::fabs(a[0].val)); }, 1},
        {"sqr", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val * a[0].val); }, 1},
        {"round",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(static_cast<double>(RoundInt64(a[0].val))); },
         1},
        // Beyond 32 bits the whole number itself is kept rather than a wrapped one.
        {"floor",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double f = std::floor(a[0].val);
             r.SetReal(std::fabs(f) < 2147483648.0 ? FloorInt(f) : f);
         },
         1},
        {"ceil",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double c = std::ceil(a[0].val);
             r.SetReal(std::fabs(c) < 2147483648.0 ? CeilInt(c) : c);
         },
         1},
        {"sign", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(Sign(a[0].val)); }, 1},
        {"frac", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val - std::trunc(a[0].val)); },
         1},
        {"sqrt",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             if (a[0].val < 0)
                 RuntimeError("Cannot apply sqrt to negative number.", false);
             else
                 r.SetReal(std::sqrt(a[0].val));
         },
         1},
        {"exp", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::exp(a[0].val), "exp"); }, 1},
        {"ln", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::log(a[0].val), "ln"); }, 1},
        {"log2", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::log2(a[0].val), "log2"); }, 1},
        {"log10", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::log10(a[0].val), "log10"); },
         1},
        {"sin", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(std::sin(a[0].val)); }, 1},
        {"cos", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(std::cos(a[0].val)); }, 1},
        {"tan", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(std::tan(a[0].val)); }, 1},
        {"arcsin", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::asin(a[0].val), "arcsin"); },
         1},
        {"arccos", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::acos(a[0].val), "arccos"); },
         1},
        {"arctan", [](RValue& r, RInst, RInst, int, RArgs a) { SetFinite(r, std::atan(a[0].val), "arctan"); },
         1},
        {"arctan2",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             SetFinite(r, std::atan2(a[0].val, a[1].val), "arctan2");
         },
         2},
        {"degtorad",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val * (std::numbers::pi / 180)); }, 1},
        {"radtodeg",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(a[0].val * (180 / std::numbers::pi)); }, 1},
        {"power", [](RValue& r, RInst, RInst, int, RArgs a) { Power(r, a[0].val, a[1].val); }, 2},
        {"logn",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             SetFinite(r, std::log(a[1].val) / std::log(a[0].val), "logn");
         },
         2},
        {"min", [](RValue& r, RInst, RInst, int argc, RArgs a) { MinMax(r, argc, a, false); }, ARGS_ANY},
        {"max", [](RValue& r, RInst, RInst, int argc, RArgs a) { MinMax(r, argc, a, true); }, ARGS_ANY},
        {"min3", [](RValue& r, RInst, RInst, int, RArgs a) { MinMax(r, 3, a, false); }, 3},
        {"max3", [](RValue& r, RInst, RInst, int, RArgs a) { MinMax(r, 3, a, true); }, 3},
        {"mean",
         [](RValue& r, RInst, RInst, int argc, RArgs a) {
             double sum = 0;
             for (int i = 0; i < argc; ++i) sum += a[i].val;
             r.SetReal(argc > 0 ? sum / argc : 0);
         },
         ARGS_ANY},
        {"median", [](RValue& r, RInst, RInst, int argc, RArgs a) { r.SetReal(Median(argc, a)); }, ARGS_ANY},
        {"choose",
         [](RValue& r, RInst, RInst, int argc, RArgs a) {
             if (argc > 0) r = a[RandomBelow(argc)];
         },
         ARGS_ANY},
        {"clamp",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double v = a[0].val;
             if (v < a[1].val) v = a[1].val;
             if (v > a[2].val) v = a[2].val;
             r.SetReal(v);
         },
         3},
        {"lerp",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(a[0].val + (a[1].val - a[0].val) * a[2].val);
         },
         3},
    });
}

//-----------------------------------------------------------------------------
// [SECTION] Vectors
//-----------------------------------------------------------------------------
namespace {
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
        {"point_distance",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(std::hypot(a[2].val - a[0].val, a[3].val - a[1].val));
         },
         4},
        {"point_distance_3d",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double dx = a[3].val - a[0].val, dy = a[4].val - a[1].val, dz = a[5].val - a[2].val;
             r.SetReal(std::sqrt(dx * dx + dy * dy + dz * dz));
         },
         6},
        {"point_direction",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(PointDirection(a[0].val, a[1].val, a[2].val, a[3].val));
         },
         4},
        {"lengthdir_x",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(Snap(a[0].val * std::cos(a[1].val * (std::numbers::pi / 180))));
         },
         2},
        {"lengthdir_y",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(Snap(-a[0].val * std::sin(a[1].val * (std::numbers::pi / 180))));
         },
         2},
        {"dot_product",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double x1 = a[0].val, y1 = a[1].val, x2 = a[2].val, y2 = a[3].val;
             r.SetReal(Cosine(x1 * x2 + y1 * y2, x1 * x1 + y1 * y1, x2 * x2 + y2 * y2));
         },
         4},
        {"dot_product_3d",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double x1 = a[0].val, y1 = a[1].val, z1 = a[2].val, x2 = a[3].val, y2 = a[4].val, z2 = a[5].val;
             r.SetReal(Cosine(x1 * x2 + y1 * y2 + z1 * z2, x1 * x1 + y1 * y1 + z1 * z1,
                              x2 * x2 + y2 * y2 + z2 * z2));
         },
         6},
    });
}
