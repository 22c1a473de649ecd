// Particle_Main: the type and system tables, the update step and drawing.
//
// [SECTION] Tables
// [SECTION] Random values, vectors, wiggles
// [SECTION] Making particles
// [SECTION] Particle types
// [SECTION] Particle systems
// [SECTION] Sub-objects
// [SECTION] The update step
// [SECTION] Drawing
#include "runtime/Particle_Main.h"

#include <algorithm>
#include <cmath>

#include "core/Code_Value.h"
#include "core/Function_Random.h"
#include "core/Graphics_Color.h"
#include "data/DataNew_Main.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Main.h"
#include "runtime/Particle_Action.h"
#include "runtime/Run_Main.h"

//---- [SECTION] Tables -------------------------------------------------------------

namespace {
// The type table; a script's type number is an index into it. Destroyed rows stay in place with
// created false, so the numbers of the other types never shift.
std::vector<RParticleType> g_types;
std::vector<RParticleSystem> g_systems;

// The first row not in use, else a new one at the end.
template <class R>
int32_t TakeRow(std::vector<R>& rows) {
    // Reuses the lowest row whose created flag is false, otherwise appends one. Appending can
    // reallocate the vector, so any pointer or reference taken earlier from Row or TypeOf may be
    // left dangling.
    auto it = std::find_if(rows.begin(), rows.end(), [](const R& r) { return !r.created; });
    if (it == rows.end()) it = rows.insert(rows.end(), R{});
    *it = R{};
    it->created = true;
    return int32_t(it - rows.begin());
}

// Null for a negative index, an index past the end, or a row whose created flag is false. Every
// public routine relies on this to do nothing on a bad index.
template <class R>
R* Row(std::vector<R>& rows, int32_t ind) {
    return ind >= 0 && size_t(ind) < rows.size() && rows[size_t(ind)].created ? &rows[size_t(ind)] : nullptr;
}

// The row a particle's type number names: a destroyed row still gives its reset values.
const RParticleType& TypeOf(int32_t ind) {
    // Particles keep their type number after the type is destroyed. A destroyed row has been reset
    // to defaults, so those particles go on with the default values; an index outside the table
    // uses kDefaults.
    static const RParticleType kDefaults;
    return ind >= 0 && size_t(ind) < g_types.size() ? g_types[size_t(ind)] : kDefaults;
}
}  // namespace

RParticleType* PartType(int32_t ind) {
    return Row(g_types, ind);
}

RParticleSystem* PartSystem(int32_t ps) {
    return Row(g_systems, ps);
}

// The tables are emptied rather than marked destroyed, so the next PartTypeCreate and
// PartSystemCreate start again from index 0.
void PartResetAll() {
    EffectReset();
    ActionPartReset();
    PartShapesFree();
    g_types.clear();
    g_systems.clear();
}

//---- [SECTION] Random values, vectors, wiggles ------------------------------------

namespace {
// Every direction, angle and gravity direction in this file is in degrees; this converts them for
// the trigonometric functions.
constexpr double kRad = M_PI / 180.0;

// One gaussian-shaped draw d in [-3, 3) by rejection.
double GaussianDraw() {
    // A uniform d in [-3, 3) is kept with probability exp(-d*d/2), which gives a normal curve cut
    // off at three deviations. For example, d = 0 is always kept and d = 2 is kept about 13.5% of
    // the time.
    for (;;) {
        const double d = (RandomReal() - 0.5) * 6;
        if (std::exp(-d * d / 2) > RandomReal()) return d;
    }
}

// A random value between lo and hi in the distribution; lo when the range is empty.
double RandomIn(int32_t distr, double lo, double hi) {
    // The negated test also sends reversed ranges and NaN bounds to lo. For example, RandomIn(5,
    // 3) returns 5.
    if (!(hi > lo)) return lo;
    // Maps d from [-3, 3) onto [0, 1) through (d + 3) / 6, so values bunch around the middle of
    // the range.
    if (distr == PART_GAUSSIAN) return lo + (hi - lo) * (GaussianDraw() + 3) / 6;
    if (distr == PART_INVGAUSSIAN) {
        const double d = GaussianDraw();
        // Positive d lands in the lower half and negative d in the upper half, so values bunch
        // near both ends. For example, d = 0.1 gives about 1.7% of the way up and d = -0.1 gives
        // about 98.3%.
        return lo + (hi - lo) * (d >= 0 ? d : d + 6) / 6;
    }
    return lo + (hi - lo) * RandomReal();
}

double RandomIn(double lo, double hi) {
    return RandomIn(PART_LINEAR, lo, hi);
}

int32_t RoundToInt(double v) {
    return RoundInt(v);
}

// The triangle wave of v in [0, 4): -1 .. 1.
double Tri(double v) {
    // Worked values: 0 gives -1, 1 gives 0, 2 gives 1, 3 gives 0, and values just under 4 give
    // nearly -1.
    return (v > 2 ? 4 - v : v) - 1;
}

// The wiggle phase ((age + k * ran) mod m) / (m / 4).
double Phase(const RParticle& p, int k, int m) {
    // Maps a step count with period m onto [0, 4) for Tri. The term k * ran offsets each particle
    // so they do not all wiggle in step, and the 64-bit sum keeps a large age from overflowing.
    // Example: k 4, m 20, age 7, ran 3 gives 19 % 20 / 5 = 3.8, and Tri(3.8) = -0.8.
    return double((int64_t(p.age) + int64_t(k) * p.ran) % m) / (m / 4.0);
}

struct RVec {
    double x = 0, y = 0;
};

// The y component is negated, so direction 90 gives negative y. For example, speed 2 at 90 degrees
// gives (0, -2).
RVec VectorOf(double speed, double dir) {
    return {speed * std::cos(dir * kRad), -speed * std::sin(dir * kRad)};
}

// The inverse of VectorOf, with the result in [0, 360). A purely vertical vector gets exactly 90
// or 270 without trigonometry, and the zero vector sets the direction to 0. Example: (0, 3) gives
// speed 3 and direction 270.
void SpeedDirOf(RVec v, double& speed, double& dir) {
    speed = std::sqrt(v.x * v.x + v.y * v.y);
    if (v.x == 0) {
        dir = v.y > 0 ? 270 : v.y < 0 ? 90 : 0;
        return;
    }
    dir = std::atan2(-v.y, v.x) / kRad;
    if (dir < 0) dir += 360;
    if (dir >= 360) dir -= 360;
}

// A count that may be negative: -n means one with probability 1/n.
int64_t ChanceCount(int64_t n) {
    // n = -4 gives 1 with probability 1/4. n = -1 always gives 1, because RandomReal() * 1 < 1.
    if (n >= 0) return n;
    const double m = -double(n);
    return RandomReal() * m < 1 ? 1 : 0;
}

// Inside the shape, by the position normalised to the box (-1 .. 1 on each axis).
bool InShape(int32_t shape, const RPartRegion& r, double x, double y) {
    // The box centre becomes (0, 0) and its edges become ±1. For example, in a box from 0 to 10, x
    // = 10 gives u = 1. The callers test BoxNotEmpty and InBox before calling this.
    const double u = 2 * (x - (r.xmin + r.xmax) / 2) / (r.xmax - r.xmin);
    const double v = 2 * (y - (r.ymin + r.ymax) / 2) / (r.ymax - r.ymin);
    if (shape == PART_ELLIPSE) return u * u + v * v <= 1;
    if (shape == PART_DIAMOND) return std::fabs(u) + std::fabs(v) <= 1;
    // Rectangles and any other shape number accept the whole box, which the caller has already
    // checked with InBox.
    return true;
}

bool InBox(const RPartRegion& r, double x, double y) {
    return x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax;
}

bool BoxNotEmpty(const RPartRegion& r) {
    return r.xmin < r.xmax && r.ymin < r.ymax;
}
}  // namespace

//---- [SECTION] Making particles ------------------------------------------------------

namespace {
// Modes 3 and 4 draw each channel from its own range in colpar. Mode 5 blends the two colours by a
// random fraction. Every other mode starts with colpar[0]; modes 1 and 2 then change the colour
// over the particle's life in LifeColor.
int32_t BirthColor(const RParticleType& t) {
    const double* c = t.colpar;
    switch (t.colmode) {
        case 3:
        case 4: {
            const double r = RoundToInt(RandomIn(c[0], c[1]));
            const double g = RoundToInt(RandomIn(c[2], c[3]));
            const double b = RoundToInt(RandomIn(c[4], c[5]));
            return RoundToInt(t.colmode == 3 ? make_color_rgb(r, g, b) : make_color_hsv(r, g, b));
        }
        case 5:
            return RoundToInt(merge_color(RoundToInt(c[0]), RoundToInt(c[1]), RandomReal()));
        default:
            return RoundToInt(c[0]);
    }
}

// Works for any type number because TypeOf never fails. Each range is drawn uniformly. Age starts
// at 0 and alive at true from the RParticle defaults. spritestart may be anything below 10000
// because the drawing code takes it modulo the frame count.
RParticle NewParticle(int32_t type, double x, double y) {
    const RParticleType& t = TypeOf(type);
    RParticle p;
    p.parttype = type;
    p.x = p.xold = x;
    p.y = p.yold = y;
    p.speed = RandomIn(t.spmin, t.spmax);
    p.dir = RandomIn(t.dirmin, t.dirmax);
    p.ang = RandomIn(t.angmin, t.angmax);
    p.lifetime = RoundToInt(RandomIn(t.lifemin, t.lifemax));
    p.color = BirthColor(t);
    p.alpha = t.alphastart;
    p.size = RandomIn(t.sizemin, t.sizemax);
    p.spritestart = t.spriterandom ? RandomBelow(10000) : 0;
    p.ran = RandomBelow(100000);
    return p;
}

// Appends n particles of the type; stops at the system's limit.
void MakeParticles(RParticleSystem& s, double x, double y, int32_t type, int64_t n) {
    // The min keeps room from wrapping if the vector somehow holds more than the limit. Example:
    // 499998 particles and n = 5 give room 2, so 2 particles are appended and the other 3 are
    // dropped.
    if (!PartType(type) || n <= 0) return;
    const size_t room = kMaxParticles - std::min(kMaxParticles, s.particles.size());
    const size_t count = size_t(std::min<int64_t>(n, int64_t(room)));
    for (size_t k = 0; k < count; ++k) s.particles.push_back(NewParticle(type, x, y));
}

// Resolves a negative chance count first, then caps the count by the free room. The loop counts
// only accepted positions: a draw outside an ellipse or diamond is retried and not counted.
void Emit(RParticleSystem& s, const REmitter& e, int32_t type, int64_t n) {
    n = ChanceCount(n);
    if (!PartType(type)) return;
    const size_t room = kMaxParticles - std::min(kMaxParticles, s.particles.size());
    n = std::min<int64_t>(n, int64_t(room));
    for (int64_t k = 0; k < n;) {
        double u = RandomIn(e.posdistr, 0, 1), v = RandomIn(e.posdistr, 0, 1);
        // Inverse-gaussian values on both axes would pile up in the corners. Replacing one
        // coordinate, picked at random, with a uniform value spreads the points along the four
        // edges instead.
        if (e.posdistr == PART_INVGAUSSIAN && e.shape != PART_LINE) {
            if (RandomReal() >= 0.5)
                v = RandomReal();
            else
                u = RandomReal();
        }
        // Tests against the circle of radius 0.5 centred in the unit square. For example, u = v =
        // 0.9 gives 0.32 > 0.25, so the draw is rejected. With uniform draws about π/4 of them
        // pass.
        if (e.shape == PART_ELLIPSE && (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
        if (e.shape == PART_DIAMOND && std::fabs(u - 0.5) + std::fabs(v - 0.5) > 0.5) continue;
        const double x = e.xmin + u * (e.xmax - e.xmin);
        // For a line both coordinates come from u, so the points lie on the diagonal from (xmin,
        // ymin) to (xmax, ymax).
        const double y = e.ymin + (e.shape == PART_LINE ? u : v) * (e.ymax - e.ymin);
        MakeParticles(s, x, y, type, 1);
        ++k;
    }
}

// erase_if keeps the survivors in their order, and the draw order depends on it.
void RemoveDead(RParticleSystem& s) {
    std::erase_if(s.particles, [](const RParticle& p) { return !p.alive; });
}
}  // namespace

//---- [SECTION] Particle types ----------------------------------------------------------

int32_t PartTypeCreate() {
    return TakeRow(g_types);
}

void PartTypeDestroy(int32_t ind) {
    // The row goes back to its defaults with created false, and its index may be handed out again
    // by PartTypeCreate. Particles of this type keep drawing their values from the reset row.
    if (RParticleType* t = PartType(ind)) *t = RParticleType{};
}

bool PartTypeExists(int32_t ind) {
    return PartType(ind) != nullptr;
}

// The row stays created. Only the blend flag and colpar[3..5] survive; every other field returns
// to its default.
void PartTypeClear(int32_t ind) {
    RParticleType* t = PartType(ind);
    if (!t) return;
    RParticleType fresh;
    fresh.created = true;
    fresh.additiveblend = t->additiveblend;
    std::copy(t->colpar + 3, t->colpar + 6, fresh.colpar + 3);
    *t = fresh;
}

void PartTypeShape(int32_t ind, int32_t shape) {
    if (RParticleType* t = PartType(ind)) {
        t->shape = shape;
        // Clearing the sprite makes DrawParticle fall back to the built-in shape.
        t->sprite = -1;
    }
}

void PartTypeSprite(int32_t ind, int32_t sprite, bool animat, bool stretch, bool random) {
    if (RParticleType* t = PartType(ind)) {
        t->sprite = sprite;
        t->spriteanim = animat;
        t->spritestretch = stretch;
        t->spriterandom = random;
    }
}

void PartTypeSize(int32_t ind, double smin, double smax, double sincr, double swiggle) {
    if (RParticleType* t = PartType(ind)) {
        t->sizemin = smin;
        t->sizemax = smax;
        t->sizeincr = sincr;
        t->sizerand = swiggle;
    }
}

void PartTypeScale(int32_t ind, double xscale, double yscale) {
    if (RParticleType* t = PartType(ind)) {
        t->xscale = xscale;
        t->yscale = yscale;
    }
}

void PartTypeLife(int32_t ind, int32_t lmin, int32_t lmax) {
    if (RParticleType* t = PartType(ind)) {
        t->lifemin = lmin;
        t->lifemax = lmax;
    }
}

// A negative number means one child per step with chance 1/-number, through ChanceCount.
void PartTypeStep(int32_t ind, int32_t number, int32_t type) {
    if (RParticleType* t = PartType(ind)) {
        t->stepnumber = number;
        t->steptype = type;
    }
}

// The same negative-number chance rule applies to the children made at death.
void PartTypeDeath(int32_t ind, int32_t number, int32_t type) {
    if (RParticleType* t = PartType(ind)) {
        t->deathnumber = number;
        t->deathtype = type;
    }
}

void PartTypeSpeed(int32_t ind, double smin, double smax, double sincr, double swiggle) {
    if (RParticleType* t = PartType(ind)) {
        t->spmin = smin;
        t->spmax = smax;
        t->spincr = sincr;
        t->sprand = swiggle;
    }
}

void PartTypeDirection(int32_t ind, double dmin, double dmax, double dincr, double dwiggle) {
    if (RParticleType* t = PartType(ind)) {
        t->dirmin = dmin;
        t->dirmax = dmax;
        t->dirincr = dincr;
        t->dirrand = dwiggle;
    }
}

void PartTypeOrientation(int32_t ind, double amin, double amax, double aincr, double awiggle, bool relative) {
    if (RParticleType* t = PartType(ind)) {
        t->angmin = amin;
        t->angmax = amax;
        t->angincr = aincr;
        t->angrand = awiggle;
        t->angdir = relative;
    }
}

void PartTypeGravity(int32_t ind, double amount, double dir) {
    if (RParticleType* t = PartType(ind)) {
        t->grav = amount;
        t->gravdir = dir;
    }
}

namespace {
// Copies only the values given, starting at colpar[0]; the later entries keep what they held. For
// example, PartTypeColor1 overwrites colpar[0] alone.
void SetColors(int32_t ind, int32_t mode, std::initializer_list<double> values) {
    RParticleType* t = PartType(ind);
    if (!t) return;
    t->colmode = mode;
    std::copy(values.begin(), values.end(), t->colpar);
}
}  // namespace

void PartTypeColor1(int32_t ind, int32_t c1) {
    SetColors(ind, 0, {double(c1)});
}

void PartTypeColor2(int32_t ind, int32_t c1, int32_t c2) {
    SetColors(ind, 1, {double(c1), double(c2)});
}

void PartTypeColor3(int32_t ind, int32_t c1, int32_t c2, int32_t c3) {
    SetColors(ind, 2, {double(c1), double(c2), double(c3)});
}

void PartTypeColorMix(int32_t ind, int32_t c1, int32_t c2) {
    SetColors(ind, 5, {double(c1), double(c2)});
}

void PartTypeColorRGB(int32_t ind, double rmin, double rmax, double gmin, double gmax, double bmin,
                      double bmax) {
    SetColors(ind, 3, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void PartTypeColorHSV(int32_t ind, double hmin, double hmax, double smin, double smax, double vmin,
                      double vmax) {
    SetColors(ind, 4, {hmin, hmax, smin, smax, vmin, vmax});
}

void PartTypeAlpha1(int32_t ind, double a) {
    PartTypeAlpha3(ind, a, a, a);
}

void PartTypeAlpha2(int32_t ind, double a1, double a2) {
    // The middle alpha is the average of the two ends: 0.2 and 1 give 0.6.
    PartTypeAlpha3(ind, a1, (a1 + a2) / 2, a2);
}

void PartTypeAlpha3(int32_t ind, double a1, double a2, double a3) {
    if (RParticleType* t = PartType(ind)) {
        t->alphastart = a1;
        t->alphamiddle = a2;
        t->alphaend = a3;
    }
}

void PartTypeBlend(int32_t ind, bool additive) {
    if (RParticleType* t = PartType(ind)) t->additiveblend = additive;
}

//---- [SECTION] Particle systems ---------------------------------------------------------

int32_t PartSystemCreate() {
    PartShapeSprite(0);  // the built-in shapes come with the first system
    return TakeRow(g_systems);
}

void PartSystemDestroy(int32_t ps) {
    // The particles and all sub-objects go with the reset. The row keeps its place in the table,
    // so its index can be reused.
    if (RParticleSystem* s = PartSystem(ps)) *s = RParticleSystem{};
}

bool PartSystemExists(int32_t ps) {
    return PartSystem(ps) != nullptr;
}

// Unlike PartSystemDestroy, the row stays created, so the same index keeps working with every
// setting at its default.
void PartSystemClear(int32_t ps) {
    if (RParticleSystem* s = PartSystem(ps)) {
        *s = RParticleSystem{};
        s->created = true;
    }
}

void PartSystemDrawOrder(int32_t ps, bool oldtonew) {
    if (RParticleSystem* s = PartSystem(ps)) s->oldtonew = oldtonew;
}

void PartSystemDepth(int32_t ps, double depth) {
    if (RParticleSystem* s = PartSystem(ps)) s->depth = depth;
}

void PartSystemPosition(int32_t ps, double x, double y) {
    if (RParticleSystem* s = PartSystem(ps)) {
        s->xdraw = x;
        s->ydraw = y;
    }
}

void PartSystemAutomaticUpdate(int32_t ps, bool b) {
    if (RParticleSystem* s = PartSystem(ps)) s->automaticupdate = b;
}

void PartSystemAutomaticDraw(int32_t ps, bool b) {
    if (RParticleSystem* s = PartSystem(ps)) s->automaticdraw = b;
}

void PartParticlesCreate(int32_t ps, double x, double y, int32_t parttype, int64_t number) {
    if (RParticleSystem* s = PartSystem(ps)) MakeParticles(*s, x, y, parttype, number);
}

void PartParticlesCreateColor(int32_t ps, double x, double y, int32_t parttype, int32_t color,
                              int64_t number) {
    RParticleSystem* s = PartSystem(ps);
    if (!s) return;
    // Remembering the old size recolours only the particles this call appended. If the limit was
    // reached, that may be fewer than number, or none.
    const size_t first = s->particles.size();
    MakeParticles(*s, x, y, parttype, number);
    for (size_t k = first; k < s->particles.size(); ++k) s->particles[k].color = color;
}

void PartParticlesClear(int32_t ps) {
    if (RParticleSystem* s = PartSystem(ps)) s->particles.clear();
}

int32_t PartParticlesCount(int32_t ps) {
    RParticleSystem* s = PartSystem(ps);
    // The cast cannot overflow because the count is capped at kMaxParticles.
    return s ? int32_t(s->particles.size()) : 0;
}

//---- [SECTION] Sub-objects ----------------------------------------------------------------

template <>
std::vector<REmitter>& PartObjects<REmitter>(RParticleSystem& s) {
    return s.emitters;
}
template <>
std::vector<RAttractor>& PartObjects<RAttractor>(RParticleSystem& s) {
    return s.attractors;
}
template <>
std::vector<RDestroyer>& PartObjects<RDestroyer>(RParticleSystem& s) {
    return s.destroyers;
}
template <>
std::vector<RDeflector>& PartObjects<RDeflector>(RParticleSystem& s) {
    return s.deflectors;
}
template <>
std::vector<RChanger>& PartObjects<RChanger>(RParticleSystem& s) {
    return s.changers;
}

template <class R>
R* PartObject(int32_t ps, int32_t ind) {
    RParticleSystem* s = PartSystem(ps);
    // Null when either the system or the sub-object row is missing.
    return s ? Row(PartObjects<R>(*s), ind) : nullptr;
}

template <class R>
int32_t PartObjectCreate(int32_t ps) {
    RParticleSystem* s = PartSystem(ps);
    return s ? TakeRow(PartObjects<R>(*s)) : -1;
}

template <class R>
void PartObjectDestroy(int32_t ps, int32_t ind) {
    // Resets the row with created false, so PartObjectCreate can reuse the index.
    // PartObjectDestroyAll empties the vector instead, so indices restart at 0.
    if (R* r = PartObject<R>(ps, ind)) *r = R{};
}

template <class R>
void PartObjectDestroyAll(int32_t ps) {
    if (RParticleSystem* s = PartSystem(ps)) PartObjects<R>(*s).clear();
}

template <class R>
bool PartObjectExists(int32_t ps, int32_t ind) {
    return PartObject<R>(ps, ind) != nullptr;
}

template <class R>
void PartObjectClear(int32_t ps, int32_t ind) {
    if (R* r = PartObject<R>(ps, ind)) {
        *r = R{};
        r->created = true;
    }
}

// Explicit instantiations for the five record kinds, which lets callers elsewhere use the
// templates declared in the header.
#define PART_OBJECT_ROUTINES(R)                           \
    template R* PartObject<R>(int32_t, int32_t);          \
    template int32_t PartObjectCreate<R>(int32_t);        \
    template void PartObjectDestroy<R>(int32_t, int32_t); \
    template void PartObjectDestroyAll<R>(int32_t);       \
    template bool PartObjectExists<R>(int32_t, int32_t);  \
    template void PartObjectClear<R>(int32_t, int32_t);
PART_OBJECT_ROUTINES(REmitter)
PART_OBJECT_ROUTINES(RAttractor)
PART_OBJECT_ROUTINES(RDestroyer)
PART_OBJECT_ROUTINES(RDeflector)
PART_OBJECT_ROUTINES(RChanger)
#undef PART_OBJECT_ROUTINES

namespace {
void SetBox(RPartRegion& r, double xmin, double xmax, double ymin, double ymax) {
    r.xmin = xmin;
    r.xmax = xmax;
    r.ymin = ymin;
    r.ymax = ymax;
}
}  // namespace

void PartEmitterRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax,
                       int32_t shape, int32_t distribution) {
    if (REmitter* e = PartObject<REmitter>(ps, ind)) {
        SetBox(*e, xmin, xmax, ymin, ymax);
        e->shape = shape;
        e->posdistr = distribution;
    }
}

void PartEmitterBurst(int32_t ps, int32_t ind, int32_t parttype, int64_t number) {
    // PartSystem(ps) cannot be null here because PartObject has just found the system. A negative
    // number gives a single particle by chance.
    if (REmitter* e = PartObject<REmitter>(ps, ind)) Emit(*PartSystem(ps), *e, parttype, number);
}

// Only records the request. StepStreams emits number particles of this type on every update while
// number is not 0.
void PartEmitterStream(int32_t ps, int32_t ind, int32_t parttype, int32_t number) {
    if (REmitter* e = PartObject<REmitter>(ps, ind)) {
        e->parttype = parttype;
        e->number = number;
    }
}

void PartAttractorPosition(int32_t ps, int32_t ind, double x, double y) {
    if (RAttractor* a = PartObject<RAttractor>(ps, ind)) {
        a->x = x;
        a->y = y;
    }
}

// A zero force or a zero distance makes StepMotion skip this attractor.
void PartAttractorForce(int32_t ps, int32_t ind, double force, double dist, int32_t kind, bool additive) {
    if (RAttractor* a = PartObject<RAttractor>(ps, ind)) {
        a->force = force;
        a->dist = dist;
        a->kind = kind;
        a->additive = additive;
    }
}

void PartDestroyerRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax,
                         int32_t shape) {
    if (RDestroyer* d = PartObject<RDestroyer>(ps, ind)) {
        SetBox(*d, xmin, xmax, ymin, ymax);
        d->shape = shape;
    }
}

void PartDeflectorRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax) {
    if (RDeflector* d = PartObject<RDeflector>(ps, ind)) SetBox(*d, xmin, xmax, ymin, ymax);
}

void PartDeflectorKind(int32_t ps, int32_t ind, int32_t kind) {
    if (RDeflector* d = PartObject<RDeflector>(ps, ind)) d->kind = kind;
}

void PartDeflectorFriction(int32_t ps, int32_t ind, double friction) {
    if (RDeflector* d = PartObject<RDeflector>(ps, ind)) d->friction = friction;
}

void PartChangerRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax,
                       int32_t shape) {
    if (RChanger* c = PartObject<RChanger>(ps, ind)) {
        SetBox(*c, xmin, xmax, ymin, ymax);
        c->shape = shape;
    }
}

void PartChangerKind(int32_t ps, int32_t ind, int32_t kind) {
    if (RChanger* c = PartObject<RChanger>(ps, ind)) c->kind = kind;
}

void PartChangerTypes(int32_t ps, int32_t ind, int32_t parttype1, int32_t parttype2) {
    if (RChanger* c = PartObject<RChanger>(ps, ind)) {
        c->part1 = parttype1;
        c->part2 = parttype2;
    }
}

//---- [SECTION] The update step --------------------------------------------------------------

namespace {
// Ageing, deaths with their children, the children of the living.
void StepLife(RParticleSystem& s) {
    // n is taken before the loop, so children appended during this step are neither aged nor given
    // children of their own until the next update. Example: a particle with lifetime 3 dies on its
    // third update, and one with lifetime 0 dies on its first.
    const size_t n = s.particles.size();
    for (size_t k = 0; k < n; ++k) {
        RParticle& p = s.particles[k];
        ++p.age;
        const RParticleType& t = TypeOf(p.parttype);
        const double x = p.x, y = p.y;
        if (p.age >= p.lifetime) {
            p.alive = false;  // p may move when children are appended
            MakeParticles(s, x, y, t.deathtype, ChanceCount(t.deathnumber));
        } else {
            MakeParticles(s, x, y, t.steptype, ChanceCount(t.stepnumber));
        }
    }
    RemoveDead(s);
}

void StepMotion(RParticleSystem& s) {
    // The flag counts destroyed rows too; the loop below skips them.
    const bool attract = !s.attractors.empty();
    for (RParticle& p : s.particles) {
        const RParticleType& t = TypeOf(p.parttype);
        p.xold = p.x;
        p.yold = p.y;
        // Speed never goes below 0, however negative the increment.
        p.speed = std::max(0.0, p.speed + t.spincr);
        p.dir += t.dirincr;
        p.ang += t.angincr;
        RVec shift;
        // Without gravity or attractors the speed and direction are left as they are, so they do
        // not go through a conversion to a vector and back.
        if (t.grav != 0 || attract) {
            RVec v = VectorOf(p.speed, p.dir);
            if (t.grav != 0) {
                const RVec g = VectorOf(t.grav, t.gravdir);
                v.x += g.x;
                v.y += g.y;
            }
            for (const RAttractor& a : s.attractors) {
                if (!a.created || a.force == 0 || a.dist == 0) continue;
                const double dx = a.x - p.x, dy = a.y - p.y;
                const double f = std::sqrt(dx * dx + dy * dy);
                if (!(f > 0 && f <= a.dist)) continue;
                // With kind 0 the pull has length force, because dx * k scales the unit vector
                // toward the attractor. Kind 1 scales it linearly, so at half the distance it is
                // half the force; kind 2 scales it quadratically, so it is a quarter. Additive
                // pulls change the stored velocity; the others only shift this step's position.
                double k = a.force / f;
                if (a.kind == 1) k *= (a.dist - f) / a.dist;
                if (a.kind == 2) k *= ((a.dist - f) / a.dist) * ((a.dist - f) / a.dist);
                RVec& into = a.additive ? v : shift;
                into.x += dx * k;
                into.y += dy * k;
            }
            // A velocity that cancels to zero also resets the direction to 0.
            SpeedDirOf(v, p.speed, p.dir);
        }
        // The speed wiggle has a period of 20 steps and the direction wiggle 24. They change only
        // this step's movement, never the stored speed or direction.
        const RVec m =
            VectorOf(p.speed + t.sprand * Tri(Phase(p, 4, 20)), p.dir + t.dirrand * Tri(Phase(p, 3, 24)));
        p.x += m.x + shift.x;
        p.y += m.y + shift.y;
    }
}

// Tests each particle's position after this step's motion. A particle inside several overlapping
// deflectors is reflected by each one in turn.
void StepDeflectors(RParticleSystem& s) {
    for (const RDeflector& d : s.deflectors) {
        if (!d.created || !BoxNotEmpty(d)) continue;
        for (RParticle& p : s.particles) {
            if (!InBox(d, p.x, p.y)) continue;
            if (d.kind == 1) {
                p.dir = 180 - p.dir;
                if (p.dir < 0) p.dir += 360;
                // Kind 1 mirrors the direction across the vertical: 30 becomes 150. The x movement
                // is undone and reversed, so xold 10 and x 12 give 8.
                p.x = 2 * p.xold - p.x;
            } else {
                p.dir = 360 - p.dir;
                // Every other kind mirrors the direction across the horizontal: 30 becomes 330.
                // The y movement is reversed the same way.
                p.y = 2 * p.yold - p.y;
            }
            p.speed = std::max(0.0, p.speed - d.friction);
        }
    }
}

// Builds a fresh particle of part2 at p's position. Kind 0 takes all of it, which also restarts
// the age and lifetime. Kind 1 takes the look and kind 2 the motion. Any other kind, or a missing
// part2, leaves p unchanged.
void ChangeParticle(RParticle& p, const RChanger& c) {
    if (!PartType(c.part2)) return;
    const RParticle q = NewParticle(c.part2, p.x, p.y);
    if (c.kind == 0) {
        p = q;
    } else if (c.kind == 1) {
        p.parttype = q.parttype;
        p.color = q.color;
        p.alpha = q.alpha;
        p.size = q.size;
        p.spritestart = q.spritestart;
        p.ang = q.ang;
    } else if (c.kind == 2) {
        p.parttype = q.parttype;
        p.speed = q.speed;
        p.dir = q.dir;
    }
}

// A changed particle takes type part2, so a later changer whose part1 equals that type can change
// it again in the same step.
void StepChangers(RParticleSystem& s) {
    for (const RChanger& c : s.changers) {
        if (!c.created || !BoxNotEmpty(c)) continue;
        for (RParticle& p : s.particles)
            if (p.parttype == c.part1 && InBox(c, p.x, p.y) && InShape(c.shape, c, p.x, p.y))
                ChangeParticle(p, c);
    }
}

void StepDestroyers(RParticleSystem& s) {
    for (const RDestroyer& d : s.destroyers) {
        // Only shapes 0 to 2 destroy; PART_LINE and any other number are skipped.
        if (!d.created || !BoxNotEmpty(d) || d.shape < PART_RECTANGLE || d.shape > PART_DIAMOND) continue;
        for (RParticle& p : s.particles)
            if (InBox(d, p.x, p.y) && InShape(d.shape, d, p.x, p.y)) p.alive = false;
    }
    RemoveDead(s);
}

// Example for mode 2: at f = 0.75, k = 1.5, so the colour is halfway from c[1] to c[2]. The caller
// ensures lifetime > 0 before this divides by it.
int32_t LifeColor(const RParticleType& t, const RParticle& p) {
    const double* c = t.colpar;
    const double f = double(p.age) / p.lifetime;
    if (t.colmode == 1) return RoundToInt(merge_color(c[0], c[1], std::min(f, 1.0)));
    if (t.colmode == 2) {
        const double k = std::min(2 * f, 2.0);
        return RoundToInt(k >= 1 ? merge_color(c[1], c[2], k - 1) : merge_color(c[0], c[1], k));
    }
    return p.color;
}

void StepAppearance(RParticleSystem& s) {
    for (RParticle& p : s.particles) {
        const RParticleType& t = TypeOf(p.parttype);
        p.size = std::max(0.0, p.size + t.sizeincr);
        if (p.age > 0 && p.lifetime > 0) p.color = LifeColor(t, p);
        // e runs from 0 to 2 over the life: start to middle, then middle to end. Example: age 25
        // of 100 gives e = 0.5, halfway between alphastart and alphamiddle. A lifetime of 0 or
        // less gives alphamiddle.
        const double e = p.lifetime <= 0 ? 1 : 2.0 * p.age / p.lifetime;
        p.alpha = e < 1 ? (1 - e) * t.alphastart + e * t.alphamiddle
                        : (2 - e) * t.alphamiddle + (e - 1) * t.alphaend;
    }
}

void StepStreams(RParticleSystem& s) {
    // Emitting may not add emitters, but index anyway: the vector is the system's own.
    for (size_t k = 0; k < s.emitters.size(); ++k) {
        // A copy, so Emit reads a value that no change to the vector can move.
        const REmitter e = s.emitters[k];
        if (e.created && e.number != 0) Emit(s, e, e.parttype, e.number);
    }
}
}  // namespace

// Streams come last, so new stream particles keep their birth appearance until the next update.
// Deaths come first, so dead particles are never moved or drawn.
void PartSystemUpdate(int32_t ps) {
    RParticleSystem* s = PartSystem(ps);
    if (!s) return;
    StepLife(*s);
    StepMotion(*s);
    if (!s->deflectors.empty()) StepDeflectors(*s);
    if (!s->changers.empty()) StepChangers(*s);
    if (!s->destroyers.empty()) StepDestroyers(*s);
    StepAppearance(*s);
    StepStreams(*s);
}

void PartUpdateAll() {
    for (size_t k = 0; k < g_systems.size(); ++k)
        if (g_systems[k].created && g_systems[k].automaticupdate) PartSystemUpdate(int32_t(k));
}

void InstallParticleStep() {
    // Registers the update of every system as the world's particle step.
    WorldHooks().particleStep = PartUpdateAll;
}

//---- [SECTION] Drawing ------------------------------------------------------------------------

namespace {
void DrawParticle(const RParticleSystem& s, const RParticle& p) {
    // Also protects the stretch frame division from a zero lifetime.
    if (p.lifetime <= 0) return;
    const RParticleType& t = TypeOf(p.parttype);
    // The game sprite takes priority; otherwise the type's built-in shape is used. Nothing is
    // drawn when neither exists.
    const CSprite* spr = GameData().sprites.Get(t.sprite);
    if (!spr) spr = PartShapeSprite(t.shape);
    if (!spr || spr->i_numb <= 0) return;
    int64_t frame = p.spritestart;
    if (t.spriteanim)
        frame += t.spritestretch ? int64_t(std::floor(double(spr->i_numb) * p.age / p.lifetime)) : p.age;
    frame %= spr->i_numb;
    // The angle wiggle has a period of 16 steps; relative orientation adds the direction of
    // motion.
    const double angle = p.ang + (t.angdir ? p.dir : 0) + t.angrand * Tri(Phase(p, 2, 16));
    const double m = p.size + t.sizerand * Tri(Phase(p, 1, 16));
    // After drawing, the mode is set back to 0 rather than to whatever mode was active before.
    if (t.additiveblend) GR_Set_Blend_Mode(1);
    spr->Draw(int(frame), p.x + s.xdraw, p.y + s.ydraw, t.xscale * m, t.yscale * m, angle, p.color, p.alpha);
    if (t.additiveblend) GR_Set_Blend_Mode(0);
}
}  // namespace

void PartSystemDrawIt(int32_t ps) {
    const RParticleSystem* s = PartSystem(ps);
    if (!s) return;
    // Interpolation is forced on while drawing and restored to the caller's setting afterwards.
    const bool smooth = GR_Get_Interpolation();
    GR_Set_Interpolation(true);
    // Old to new draws the newest particles last, so they appear on top; otherwise the order is
    // reversed.
    if (s->oldtonew) {
        for (const RParticle& p : s->particles) DrawParticle(*s, p);
    } else {
        for (auto it = s->particles.rbegin(); it != s->particles.rend(); ++it) DrawParticle(*s, *it);
    }
    GR_Set_Interpolation(smooth);
}

// A strict less-than. Example: automatic systems at depths 0, 5 and 10, with below = 10, give 5.
// Systems with equal depths count once.
bool PartDepthBelow(double below, double& depth) {
    bool found = false;
    for (const RParticleSystem& s : g_systems) {
        if (!s.created || !s.automaticdraw || !(s.depth < below)) continue;
        if (!found || s.depth > depth) depth = s.depth;
        found = true;
    }
    return found;
}

void PartDrawDepth(double depth) {
    for (size_t k = 0; k < g_systems.size(); ++k) {
        const RParticleSystem& s = g_systems[k];
        // The 0.01 tolerance draws systems whose depths differ by rounding together with the depth
        // PartDepthBelow returned.
        if (s.created && s.automaticdraw && std::fabs(s.depth - depth) < 0.01) PartSystemDrawIt(int32_t(k));
    }
}
