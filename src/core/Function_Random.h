// Function_Random: the one random generator of the whole program.
//
// A 32-bit linear congruential generator: every draw first sets
// s <- s * 134775813 + 1 (mod 2^32). A real draw is s * 2^-32, in [0, 1); an
// integer draw below n is the upper 32 bits of the unsigned product s * n. Every
// caller in the engine (scripts, actions, particles) draws from this sequence, so
// a game seeded alike plays alike.
#pragma once

#include <cstdint>

void RandomSetSeed(uint32_t seed);
uint32_t RandomGetSeed();
// Seeds from the clock (game start and `randomize`).
void Randomize();
// Sees every clock seed before it is used and may replace it (input
// recordings keep the seeds, so that a replay draws the same numbers).
using TRandomizeHook = uint32_t (*)(uint32_t clockSeed);
void SetRandomizeHook(TRandomizeHook hook);
double RandomReal();
// n is taken as an unsigned 32-bit number (so a negative n draws from a huge range,
// as the system does); the result is the draw's bit pattern as a signed number.
int32_t RandomBelow(int32_t n);
