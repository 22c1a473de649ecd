/*
 * Holds one shared 32-bit generator state: Next advances it, the seed functions read or set it
 * directly, and Randomize replaces it from the clock, through the hook when one is set. RandomReal
 * and RandomBelow each advance it exactly once.
 */
#include "core/Function_Random.h"

#include <chrono>

namespace {
uint32_t g_seed = 0;

uint32_t Next() {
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
    const auto seed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
    g_seed = g_randomizeHook ? g_randomizeHook(seed) : seed;
}

double RandomReal() {
    return Next() * (1.0 / 4294967296.0);
}

int32_t RandomBelow(int32_t n) {
    // Example: n = 6 and a draw of 0x80000000 give a product of 3 * 2^32, so the result is 3.
    uint64_t product = uint64_t(Next()) * uint64_t(static_cast<uint32_t>(n));
    return static_cast<int32_t>(static_cast<uint32_t>(product >> 32));
}
