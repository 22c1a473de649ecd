// Bench_Frame: the frame timer the drawing benchmarks share.
#pragma once

#include <algorithm>
#include <chrono>

// Milliseconds per frame: the fastest of several short runs of five frames
// (frames / 5 runs). Other work on a shared machine only ever slows a run down,
// so the minimum is the steadiest estimate.
template <typename F>
double MsPerFrame(int frames, F frame) {
    constexpr int kRun = 5;
    double best = 1e30;
    for (int run = 0; run < frames / kRun; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRun; ++i) frame();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count() / kRun);
    }
    return best;
}
