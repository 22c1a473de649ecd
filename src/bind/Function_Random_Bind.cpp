// Function_Random_Bind: random, random_range, irandom, irandom_range and the seed functions.
#include <algorithm>

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "core/Function_Random.h"

namespace {
// A draw below |p - q| + 1 added to the smaller bound; the width is formed in 64
// bits so that the extreme bounds cannot overflow.
double IntegerRange(int32_t p, int32_t q) {
    int64_t lo = std::min(p, q), hi = std::max(p, q);
    return static_cast<double>(lo + RandomBelow(static_cast<int32_t>(hi - lo + 1)));
}
}  // namespace

void RegisterRandomFunctions() {
    AddFunctions({
        {"random", [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(RandomReal() * a[0].val); }, 1},
        {"random_range",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             double lo = std::min(a[0].val, a[1].val), hi = std::max(a[0].val, a[1].val);
             r.SetReal(lo + RandomReal() * (hi - lo));
         },
         2},
        {"irandom",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             int64_t n = int64_t(FloorInt(a[0].val)) + 1;
             r.SetReal(RandomBelow(static_cast<int32_t>(n)));
         },
         1},
        {"irandom_range",
         [](RValue& r, RInst, RInst, int, RArgs a) {
             r.SetReal(IntegerRange(FloorInt(a[0].val), FloorInt(a[1].val)));
         },
         2},
        {"random_set_seed",
         [](RValue&, RInst, RInst, int, RArgs a) { RandomSetSeed(static_cast<uint32_t>(ArgInt(a, 0))); }, 1},
        {"random_get_seed",
         [](RValue& r, RInst, RInst, int, RArgs) { r.SetReal(static_cast<int32_t>(RandomGetSeed())); }, 0},
        {"randomize", [](RValue&, RInst, RInst, int, RArgs) { Randomize(); }, 0},
    });
}
