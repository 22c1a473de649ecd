// Function_Random
//
// [SECTION] Generator
// [SECTION] Script functions (random ... randomize)
#include "script/Function_Random.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Clock.h"
#include "script/Function_Register.h"
#include "script/Function_Support.h"

//-----------------------------------------------------------------------------
// [SECTION] Generator
//-----------------------------------------------------------------------------
namespace {
// Generator state shared by every draw, the seed accessors and Randomize; each draw advances it,
// so setting the same seed replays the same sequence of results.
uint32_t g_seed = 0;

uint32_t Next() {
    // A linear congruential step modulo 2^32, the wrap coming from unsigned overflow: from seed 0
    // the draws are 1, then 134775814.
    g_seed = g_seed * 134775813u + 1u;
    return g_seed;
}
}  // namespace

void RandomSetSeed(uint32_t seed) {
    g_seed = seed;
}
uint32_t RandomGetSeed() {
    return g_seed;
}
namespace {
TRandomizeHook g_randomizeHook = nullptr;
}
void SetRandomizeHook(TRandomizeHook hook) {
    g_randomizeHook = hook;
}
void Randomize() {
    const auto seed = static_cast<uint32_t>(platform::ClockMicroseconds());
    // The clock's microseconds are cut to 32 bits, and an installed hook may replace that value
    // before it becomes the seed.
    g_seed = g_randomizeHook ? g_randomizeHook(seed) : seed;
}

double RandomReal() {
    // Scales the draw by 1/2^32, so results lie in [0, 1): the largest draw, 4294967295, gives
    // just under 1.
    return Next() * (1.0 / 4294967296.0);
}

int32_t RandomBelow(int32_t n) {
    // Takes the high 32 bits of draw times n, which maps the draw onto 0..n-1 for positive n: draw
    // 2147483648 with n = 10 gives 21474836480 >> 32 = 5.
    uint64_t product = uint64_t(Next()) * uint64_t(static_cast<uint32_t>(n));
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}

//-----------------------------------------------------------------------------
// [SECTION] Script functions
//-----------------------------------------------------------------------------
namespace {
// A draw below |p - q| + 1 added to the smaller bound; the width is formed in 64
// bits so that the extreme bounds cannot overflow.
double IntegerRange(int32_t p, int32_t q) {
    int64_t lo = std::min(p, q), hi = std::max(p, q);
    // Example: p = 5, q = 2 gives lo 2 and width 4, so the results run from 2 through 5 inclusive.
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
             // The count is floor(x) + 1 so that the top value can be drawn: 3.7 gives n = 4 and
             // results 0 to 3; the +1 is done in 64 bits.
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
