// Particle_Effect: the twelve ready-made effects in three sizes, played in two
// particle systems kept above and below everything else.
//
// The effects are tuned for 30 steps per second: at faster rooms speeds and
// changes shrink and lives grow by the same factor, so an effect lasts as long
// on screen whatever the room speed.
#include <array>
#include <cmath>

#include "core/Code_Value.h"
#include "core/Function_Random.h"
#include "runtime/Particle_Main.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"

namespace {
// The order matters: a kind indexes kTypeRows and the type table, and Play's test kind >= EF_RAIN
// relies on rain and snow coming last.
enum EEffect {
    EF_EXPLOSION,
    EF_RING,
    EF_ELLIPSE,
    EF_FIREWORK,
    EF_SMOKE,
    EF_SMOKEUP,
    EF_STAR,
    EF_SPARK,
    EF_FLARE,
    EF_CLOUD,
    EF_RAIN,
    EF_SNOW,
    EF_COUNT
};

// Rows per kind: three sizes for most, main and core for each size of the
// explosion, one for rain and one for snow.
constexpr std::array<int, EF_COUNT> kTypeRows = {6, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1};

// types[kind][row] has six rows, the explosion's count; other kinds use fewer. typesMade tells
// zero-initialized ids apart from made ones.
struct REffectState {
    int32_t below = -1, above = -1;
    std::array<std::array<int32_t, 6>, EF_COUNT> types{};
    bool typesMade = false;
};

REffectState& State() {
    static REffectState s;
    return s;
}

// The depth is set only when a system is made; an existing system keeps its own.
int32_t EnsureSystem(int32_t& ps, double depth) {
    if (!PartSystemExists(ps)) {
        ps = PartSystemCreate();
        PartSystemDepth(ps, depth);
    }
    return ps;
}

// The first call makes every row. Later calls remake only the types that no longer exist, so the
// ids stay stable between effects.
void EnsureTypes() {
    REffectState& s = State();
    for (int kind = 0; kind < EF_COUNT; ++kind)
        for (int k = 0; k < kTypeRows[size_t(kind)]; ++k) {
            int32_t& t = s.types[size_t(kind)][size_t(k)];
            if (!s.typesMade || !PartTypeExists(t)) t = PartTypeCreate();
        }
    s.typesMade = true;
}

// The speed factor: 1 at 30 steps per second or less.
double SpeedFactor() {
    const CLiveRoom* room = CurrentRoom();
    const double speed = room ? room->r_speed : 30;
    const double fps = RunState().fps;
    // No room counts as speed 30, giving factor 1.
    if (speed <= 30 || fps <= 30) return 1;
    // Room speed 60 at fps 60: the ratio is 1, below 1.2, so the factor is 30/60 = 0.5. Room speed
    // 60 at fps 40: the ratio is 1.5, so the factor is 30/40 = 0.75.
    return speed / fps < 1.2 ? 30 / speed : 30 / fps;
}

// A life of lo .. hi steps at 30 steps per second.
void Life(int32_t t, double lo, double hi, double f) {
    // At factor 0.5 a life of 10 .. 15 becomes 20 .. 30 steps.
    PartTypeLife(t, RoundInt(lo / f), RoundInt(hi / f));
}

// Settings and particles of one effect; `size` 0 small, 1 medium, 2 large.
void Play(int32_t ps, int kind, double x, double y, int size, int32_t color) {
    const double f = SpeedFactor();
    const auto& types = State().types[size_t(kind)];
    // Firework, rain and snow use row 0 whatever the size. The others use the size's row, and the
    // explosion's core uses row 3 + size.
    const int32_t t = types[size_t(kind == EF_FIREWORK || kind >= EF_RAIN ? 0 : size)];
    const CLiveRoom* room = CurrentRoom();
    // Without a room both are 0, which makes the rain and snow lives and spawn ranges 0.
    const double roomW = room ? room->r_width : 0, roomH = room ? room->r_height : 0;
    auto pick = [size](double small, double medium, double large) {
        return size == 0 ? small : size == 1 ? medium : large;
    };
    switch (kind) {
        case EF_EXPLOSION: {
            const double sz = pick(0.1, 0.3, 0.4);
            const int32_t core = types[size_t(3 + size)];
            PartTypeShape(t, 10);
            PartTypeSize(t, sz, sz, pick(0.05, 0.1, 0.2) * f, 0);
            PartTypeOrientation(t, 0, 360, 0, 0, false);
            PartTypeDirection(t, 0, 360, 0, 0);
            PartTypeSpeed(t, pick(2, 4, 7) * f, pick(2, 4, 7) * f, pick(-0.1, -0.18, -0.2) * f, 0);
            PartTypeAlpha2(t, 0.6, 0);
            Life(t, pick(10, 12, 15), pick(15, 17, 20), f);
            PartTypeShape(core, 10);
            PartTypeSize(core, sz, sz, pick(0.1, 0.2, 0.4) * f, 0);
            PartTypeOrientation(core, 0, 360, 0, 0, false);
            PartTypeAlpha2(core, 0.8, 0);
            Life(core, pick(15, 17, 20), pick(15, 17, 20), f);
            PartParticlesCreateColor(ps, x, y, t, color, 20);
            // The core is one particle colored 0 on top of the 20 colored ones.
            PartParticlesCreateColor(ps, x, y, core, 0, 1);
            return;
        }
        case EF_RING:
        case EF_ELLIPSE:
            PartTypeShape(t, 6);
            if (kind == EF_RING) {
                PartTypeSize(t, 0, 0, pick(0.15, 0.25, 0.4) * f, 0);
            } else {
                PartTypeSize(t, 0, 0, pick(0.2, 0.35, 0.6) * f, 0);
                PartTypeScale(t, 1, 0.5);
            }
            PartTypeAlpha2(t, 1, 0);
            Life(t, pick(10, 13, 18), pick(12, 15, 20), f);
            PartParticlesCreateColor(ps, x, y, t, color, 1);
            return;
        case EF_FIREWORK:
            PartTypeShape(t, 8);
            PartTypeSize(t, 0.1, 0.2, 0, 0);
            PartTypeSpeed(t, 0.5 * f, pick(3, 6, 8) * f, 0, 0);
            PartTypeDirection(t, 0, 360, 0, 0);
            PartTypeGravity(t, pick(0.1, 0.15, 0.17) * f, 270);
            PartTypeAlpha2(t, 1, 0.4);
            Life(t, pick(15, 20, 30), pick(25, 30, 40), f);
            PartParticlesCreateColor(ps, x, y, t, color, int64_t(pick(75, 150, 250)));
            return;
        case EF_SMOKE:
        case EF_SMOKEUP: {
            PartTypeShape(t, 10);
            PartTypeSize(t, pick(0.2, 0.4, 0.4), pick(0.4, 0.7, 1.0), -0.01 * f, 0);
            PartTypeAlpha2(t, 0.4, 0);
            Life(t, pick(25, 30, 50), pick(25, 30, 50), f);
            if (kind == EF_SMOKEUP) {
                PartTypeSpeed(t, pick(3, 5, 6) * f, pick(4, 6, 7) * f, 0, 0);
                PartTypeDirection(t, 90, 90, 0, 0);
            }
            // The offsets are centered on (x, y) by subtracting n/2. By size, n is 10, 30 or 60
            // and the puffs number 6, 11 or 16.
            const int n = int(pick(10, 30, 60));
            for (int k = int(pick(6, 11, 16)); k > 0; --k) {
                const double dx = RandomBelow(n) - n / 2.0;
                const double dy = RandomBelow(n) - n / 2.0;
                PartParticlesCreateColor(ps, x + dx, y + dy, t, color, 1);
            }
            return;
        }
        case EF_STAR:
        case EF_SPARK:
        case EF_FLARE: {
            const int shape = kind == EF_STAR ? 4 : kind == EF_SPARK ? 9 : 8;
            const double sz = pick(0.4, 0.75, 1.2);
            PartTypeShape(t, shape);
            PartTypeSize(t, sz, kind == EF_STAR && size == 0 ? 0.3 : sz, pick(-0.02, -0.03, -0.04) * f, 0);
            PartTypeOrientation(t, 0, 360, 0, 0, false);
            Life(t, pick(20, 25, 30), pick(20, 25, 30), f);
            PartParticlesCreateColor(ps, x, y, t, color, 1);
            return;
        }
        case EF_CLOUD:
            PartTypeShape(t, 10);
            PartTypeSize(t, pick(2, 4, 8), pick(2, 4, 8), 0, 0);
            PartTypeScale(t, 1, 0.5);
            PartTypeAlpha3(t, 0, 0.3, 0);
            Life(t, 100, 100, f);
            PartParticlesCreateColor(ps, x, y, t, color, 1);
            return;
        case EF_RAIN:
        case EF_SNOW: {
            const bool rain = kind == EF_RAIN;
            PartTypeShape(t, rain ? 3 : 13);
            PartTypeSize(t, rain ? 0.2 : 0.1, rain ? 0.3 : 0.25, 0, 0);
            PartTypeOrientation(t, 0, rain ? 0 : 360, 0, 0, rain);
            PartTypeSpeed(t, (rain ? 7 : 2.5) * f, (rain ? 7 : 3) * f, 0, 0);
            // Rain falls at a fixed 264 degrees; snow drifts between 240 and 304 with a wiggle of
            // 20.
            PartTypeDirection(t, rain ? 264 : 240, rain ? 264 : 304, 0, rain ? 0 : 20);
            PartTypeAlpha1(t, rain ? 0.4 : 0.6);
            // Life scales with room height. For a height of 480 at factor 1, rain lives 96 steps
            // at speed 7, covering 672 pixels, more than the room. Because speeds are multiplied
            // by f and lives divided by it, the distance does not depend on f.
            Life(t, roomH * (rain ? 0.2 : 0.5), roomH * (rain ? 0.2 : 0.5), f);
            const int count = rain ? int(pick(2, 5, 9)) : int(pick(1, 3, 7));
            for (int k = 0; k < count; ++k) {
                // Drops start across 1.2 room widths, with snow shifted 60 pixels left, and their
                // y is RandomBelow(20) minus 30, above the top edge.
                const double px = RandomReal() * 1.2 * roomW - (rain ? 0 : 60);
                const double py = RandomBelow(20) - 30;
                PartParticlesCreateColor(ps, px, py, t, color, 1);
            }
            return;
        }
        default:
            return;
    }
}

void CreateEffect(bool above, int32_t kind, double x, double y, int32_t size, int32_t color) {
    REffectState& s = State();
    // Both systems and all types are ensured on every call, even for an invalid kind. The systems
    // sit far below and far above other depths.
    EnsureSystem(s.below, 100000);
    EnsureSystem(s.above, -100000);
    EnsureTypes();
    if (kind < 0 || kind >= EF_COUNT) return;
    // Any size other than 0 or 2 plays medium: for example, 5 maps to 1.
    Play(above ? s.above : s.below, kind, x, y, size == 0 ? 0 : size == 2 ? 2 : 1, color);
}
}  // namespace

void EffectCreateBelow(int32_t kind, double x, double y, int32_t size, int32_t color) {
    CreateEffect(false, kind, x, y, size, color);
}

void EffectCreateAbove(int32_t kind, double x, double y, int32_t size, int32_t color) {
    CreateEffect(true, kind, x, y, size, color);
}

void EffectClear() {
    PartParticlesClear(State().below);
    PartParticlesClear(State().above);
}

void EffectReset() {
    // Forgets both system ids and typesMade, so the next effect makes new systems and types.
    State() = REffectState{};
}
