// Particles stepped and drawn per frame, headless.
//
// Ours: one particle system kept at N live particles (a stream refills what
// dies), updated and drawn every frame. Baseline: N sprites drawn through the
// batch in the same run (the same 64 x 64 shape texture, tinted, turned and
// scaled). Prints the ratio at N = 100,000 (goal <= 1.5) and the growth of the
// per-particle cost from 10,000 to 100,000 particles (goal <= 1.2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Bench_Frame.h"
#include "core/Function_Random.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Main.h"
#include "platform/Device.h"
#include "platform/Window.h"
#include "runtime/Particle_Main.h"

namespace {

constexpr int kFrames = 10;
constexpr int kW = 640, kH = 480;

void EndFrame() {
    GR_D3D_End_Frame();
    GR_Device()->Finish();
}

// A system holding n particles of a small, moving, fading disk: the emitter
// streams n / 50 each step and each lives 50 steps.
int32_t MakeSystem(int n) {
    PartResetAll();
    RandomSetSeed(1);
    const int32_t ps = PartSystemCreate();
    const int32_t t = PartTypeCreate();
    PartTypeShape(t, 1);
    PartTypeSize(t, 0.2, 0.3, 0, 0);
    PartTypeSpeed(t, 1, 3, 0, 0);
    PartTypeDirection(t, 0, 360, 0, 0);
    PartTypeOrientation(t, 0, 360, 1, 0, false);
    PartTypeColor2(t, 0x00FFFF, 0x0000FF);
    PartTypeAlpha2(t, 1, 0);
    PartTypeLife(t, 50, 50);
    const int32_t e = PartObjectCreate<REmitter>(ps);
    PartEmitterRegion(ps, e, 0, kW, 0, kH, PART_RECTANGLE, PART_LINEAR);
    PartEmitterStream(ps, e, t, n / 50);
    for (int k = 0; k < 60; ++k) PartSystemUpdate(ps);  // reach the steady count
    return ps;
}

double ParticleMs(int n) {
    const int32_t ps = MakeSystem(n);
    return MsPerFrame(kFrames, [&] {
        draw_clear(0);
        PartSystemUpdate(ps);
        PartSystemDrawIt(ps);
        EndFrame();
    });
}

double SpriteMs(int n) {
    const CSprite* shape = PartShapeSprite(1);
    std::vector<RParticle> items(static_cast<size_t>(n));
    for (RParticle& p : items) {
        p.x = RandomReal() * kW;
        p.y = RandomReal() * kH;
        p.ang = RandomReal() * 360;
        p.size = 0.2 + RandomReal() * 0.1;
    }
    return MsPerFrame(kFrames, [&] {
        draw_clear(0);
        for (const RParticle& p : items) shape->Draw(0, p.x, p.y, p.size, p.size, p.ang, 0x00FFFF, 0.5);
        EndFrame();
    });
}

}  // namespace

int main() {
    auto window = platform::Window::CreateHeadless();
    if (!GR_D3D_Init(*window, kW, kH, 0)) {
        std::fprintf(stderr, "%s\n", GR_D3D_Last_Error().c_str());
        return 1;
    }
    double particles = 1e30, sprites = 1e30, small = 1e30;
    for (int round = 0; round < 2; ++round) {
        particles = std::min(particles, ParticleMs(100000));
        sprites = std::min(sprites, SpriteMs(100000));
        small = std::min(small, ParticleMs(10000));
    }
    std::printf(
        "particle_systems: 100000 particles %.3f ms, 100000 sprites %.3f ms, ratio %.2f (goal <= 1.5)\n",
        particles, sprites, particles / sprites);
    std::printf("particle_systems: per-particle cost 10000 -> 100000 grows %.2f (goal <= 1.2)\n",
                (particles / 100000) / (small / 10000));
    PartResetAll();
    PartShapesFree();
    GR_D3D_Free();
    return 0;
}
