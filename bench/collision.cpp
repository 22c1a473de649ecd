// The collision stage for 1,000 and 10,000 instances of two kinds.
//
// Half the instances are of object 0, half of object 1, spread over a room
// whose area grows with the count (same density, a few meetings per
// instance), with precise ellipse masks (every meeting scans both masks). The
// pair list holds (0, 1) and (1, 1). Ours: the stage with its grid broad phase.
// Baseline: the same stage walking every pair in full, as the plain rule reads.
// Both run the same events in the same order (checked). Prints the time per
// step of each, their ratio, and how each grows from 1,000 to 10,000.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>

#include "../tests/world/Collision_Fixture.h"
#include "world/Collision_Stage.h"

namespace {
struct CountEvents {
    long long meetings = 0;
    long long checksum = 0;
    bool Collide(TestInstance& a, TestInstance& b) {
        ++meetings;
        checksum = checksum * 31 + a.i_id * 7 + b.i_id;
        return true;
    }
    void PathStep(TestInstance&) {}
};

struct Result {
    double ms;
    long long meetings, checksum;
};

Result Run(int count, int gridFrom) {
    TestList room;
    std::mt19937 rng(42);
    const double side = std::sqrt(double(count)) * 40;
    std::uniform_real_distribution<double> pos(0, side);
    for (int i = 0; i < count; ++i) room.Add(i % 2, pos(rng), pos(rng), 0);
    const std::vector<TColPair> pairs = {{0, 1}, {1, 1}};
    double best = 1e30;
    Result r{};
    RCollisionBuffers buffers;  // kept from step to step, as the game loop keeps them
    // Fastest of several runs: other work on a shared machine only slows a run down.
    for (int rep = 0; rep < 5; ++rep) {
        CountEvents ev;
        const auto t0 = std::chrono::steady_clock::now();
        CCollisionStage<TestList, CountEvents>(room, ev, gridFrom, &buffers).Run(pairs);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ms);
        r = {best, ev.meetings, ev.checksum};
    }
    return r;
}
}  // namespace

int main() {
    SpriteTable sprites;
    sprites.Add(ArtSprite({std::vector<std::string>(16, std::string(16, '#'))}, false, 8, 8, 2));
    Result ours[2], full[2];
    const int counts[2] = {1000, 10000};
    for (int k = 0; k < 2; ++k) {
        ours[k] = Run(counts[k], CCollisionStage<TestList, CountEvents>::kGridFrom);
        full[k] = Run(counts[k], INT_MAX);
        if (ours[k].meetings != full[k].meetings || ours[k].checksum != full[k].checksum) {
            std::printf("MISMATCH at %d instances: %lld vs %lld meetings\n", counts[k], ours[k].meetings,
                        full[k].meetings);
            return 1;
        }
        std::printf(
            "%6d instances: %lld meetings; grid %.3f ms, full walk %.3f ms per step (full/grid %.1f)\n",
            counts[k], ours[k].meetings, ours[k].ms, full[k].ms, full[k].ms / ours[k].ms);
    }
    std::printf(
        "growth 1,000 -> 10,000: grid x%.1f (linear would be x10), full walk x%.1f (quadratic x100)\n",
        ours[1].ms / ours[0].ms, full[1].ms / full[0].ms);
    return 0;
}
