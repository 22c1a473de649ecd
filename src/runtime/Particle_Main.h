// Particle_Main: particle types, particle systems and what acts on their
// particles (emitters, attractors, destroyers, deflectors, changers).
//
// Types and systems are global tables that live for the whole run; a row is
// reused once destroyed. Every routine takes table indices as the scripts give
// them: a missing type, system or sub-object makes the routine do nothing (and
// queries answer 0 or false), never an error. Each system holds at most
// kMaxParticles particles: creation past that is dropped, so no request, however
// large, makes memory grow without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

//---- Records ------------------------------------------------------------------

struct RParticleType {
    bool created = false;
    int32_t sprite = -1;
    bool spriteanim = true, spritestretch = false, spriterandom = false;
    int32_t shape = 0;
    double sizemin = 1, sizemax = 1, sizeincr = 0, sizerand = 0;
    double xscale = 1, yscale = 1;
    int32_t lifemin = 100, lifemax = 100;
    int32_t deathtype = 0, deathnumber = 0;
    int32_t steptype = 0, stepnumber = 0;
    double spmin = 0, spmax = 0, spincr = 0, sprand = 0;
    double dirmin = 0, dirmax = 0, dirincr = 0, dirrand = 0;
    double grav = 0, gravdir = 270;
    double angmin = 0, angmax = 0, angincr = 0, angrand = 0;
    bool angdir = false;
    int32_t colmode = 0;
    double colpar[6] = {16777215, 16777215, 16777215, 0, 0, 0};
    double alphastart = 1, alphamiddle = 1, alphaend = 1;
    bool additiveblend = false;
};

struct RParticle {
    bool alive = true;
    int32_t parttype = 0;
    int32_t age = 0, lifetime = 0;
    double x = 0, y = 0, xold = 0, yold = 0;
    double speed = 0, dir = 0, ang = 0;
    int32_t color = 0xFFFFFF;
    double alpha = 1, size = 1;
    int32_t spritestart = 0;
    int32_t ran = 0;  // 0 .. 99999, fixed at birth: phases the wiggles
};

// A box every region record shares.
struct RPartRegion {
    bool created = false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

enum EPartShape { PART_RECTANGLE = 0, PART_ELLIPSE = 1, PART_DIAMOND = 2, PART_LINE = 3 };
enum EPartDistribution { PART_LINEAR = 0, PART_GAUSSIAN = 1, PART_INVGAUSSIAN = 2 };

struct REmitter : RPartRegion {
    int32_t number = 0;  // particles per update when streaming
    int32_t posdistr = PART_LINEAR;
    int32_t shape = PART_RECTANGLE;
    int32_t parttype = 0;
};

struct RAttractor : RPartRegion {
    double x = 0, y = 0, force = 0, dist = 0;
    int32_t kind = 0;  // 0 constant, 1 linear, 2 quadratic fall-off
    bool additive = true;
};

struct RDestroyer : RPartRegion {
    int32_t shape = PART_RECTANGLE;
};

struct RDeflector : RPartRegion {
    int32_t kind = 0;  // 0 reverses vertical motion, 1 horizontal
    double friction = 0;
};

struct RChanger : RPartRegion {
    int32_t shape = PART_RECTANGLE;
    int32_t part1 = -1, part2 = -1;
    int32_t kind = 0;  // 0 all, 1 shape, 2 motion
};

struct RParticleSystem {
    bool created = false;
    std::vector<RParticle> particles;
    std::vector<REmitter> emitters;
    std::vector<RAttractor> attractors;
    std::vector<RDestroyer> destroyers;
    std::vector<RDeflector> deflectors;
    std::vector<RChanger> changers;
    bool oldtonew = true;
    double depth = 0;
    double xdraw = 0, ydraw = 0;
    bool automaticupdate = true, automaticdraw = true;
};

constexpr size_t kMaxParticles = 500000;  // per system
constexpr int kPartShapeCount = 14;

//---- Tables ---------------------------------------------------------------------

// Null when the row does not exist (index outside the table or not created).
RParticleType* PartType(int32_t ind);
RParticleSystem* PartSystem(int32_t ps);
// Forgets every type and system, the effect and action state and the built-in
// shapes (whose textures are freed: call it while their device is still there).
void PartResetAll();

//---- Particle types -------------------------------------------------------------

int32_t PartTypeCreate();
void PartTypeDestroy(int32_t ind);
bool PartTypeExists(int32_t ind);
void PartTypeClear(int32_t ind);
void PartTypeShape(int32_t ind, int32_t shape);
void PartTypeSprite(int32_t ind, int32_t sprite, bool animat, bool stretch, bool random);
void PartTypeSize(int32_t ind, double smin, double smax, double sincr, double swiggle);
void PartTypeScale(int32_t ind, double xscale, double yscale);
void PartTypeLife(int32_t ind, int32_t lmin, int32_t lmax);
void PartTypeStep(int32_t ind, int32_t number, int32_t type);
void PartTypeDeath(int32_t ind, int32_t number, int32_t type);
void PartTypeSpeed(int32_t ind, double smin, double smax, double sincr, double swiggle);
void PartTypeDirection(int32_t ind, double dmin, double dmax, double dincr, double dwiggle);
void PartTypeOrientation(int32_t ind, double amin, double amax, double aincr, double awiggle, bool relative);
void PartTypeGravity(int32_t ind, double amount, double dir);
void PartTypeColor1(int32_t ind, int32_t c1);
void PartTypeColor2(int32_t ind, int32_t c1, int32_t c2);
void PartTypeColor3(int32_t ind, int32_t c1, int32_t c2, int32_t c3);
void PartTypeColorMix(int32_t ind, int32_t c1, int32_t c2);
void PartTypeColorRGB(int32_t ind, double rmin, double rmax, double gmin, double gmax, double bmin,
                      double bmax);
void PartTypeColorHSV(int32_t ind, double hmin, double hmax, double smin, double smax, double vmin,
                      double vmax);
void PartTypeAlpha1(int32_t ind, double a);
void PartTypeAlpha2(int32_t ind, double a1, double a2);
void PartTypeAlpha3(int32_t ind, double a1, double a2, double a3);
void PartTypeBlend(int32_t ind, bool additive);

//---- Particle systems -----------------------------------------------------------

int32_t PartSystemCreate();
void PartSystemDestroy(int32_t ps);
bool PartSystemExists(int32_t ps);
void PartSystemClear(int32_t ps);
void PartSystemDrawOrder(int32_t ps, bool oldtonew);
void PartSystemDepth(int32_t ps, double depth);
void PartSystemPosition(int32_t ps, double x, double y);
void PartSystemAutomaticUpdate(int32_t ps, bool b);
void PartSystemAutomaticDraw(int32_t ps, bool b);
void PartSystemUpdate(int32_t ps);
void PartSystemDrawIt(int32_t ps);

// `number` is a count: huge values are capped by the system's limit.
void PartParticlesCreate(int32_t ps, double x, double y, int32_t parttype, int64_t number);
void PartParticlesCreateColor(int32_t ps, double x, double y, int32_t parttype, int32_t color,
                              int64_t number);
void PartParticlesClear(int32_t ps);
int32_t PartParticlesCount(int32_t ps);

//---- Sub-objects: the same five routines for each kind ---------------------------

template <class R>
std::vector<R>& PartObjects(RParticleSystem& s);
template <class R>
R* PartObject(int32_t ps, int32_t ind);
template <class R>
int32_t PartObjectCreate(int32_t ps);  // -1 in a missing system
template <class R>
void PartObjectDestroy(int32_t ps, int32_t ind);
template <class R>
void PartObjectDestroyAll(int32_t ps);
template <class R>
bool PartObjectExists(int32_t ps, int32_t ind);
template <class R>
void PartObjectClear(int32_t ps, int32_t ind);

void PartEmitterRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax,
                       int32_t shape, int32_t distribution);
void PartEmitterBurst(int32_t ps, int32_t ind, int32_t parttype, int64_t number);
void PartEmitterStream(int32_t ps, int32_t ind, int32_t parttype, int32_t number);
void PartAttractorPosition(int32_t ps, int32_t ind, double x, double y);
void PartAttractorForce(int32_t ps, int32_t ind, double force, double dist, int32_t kind, bool additive);
void PartDestroyerRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax,
                         int32_t shape);
void PartDeflectorRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax);
void PartDeflectorKind(int32_t ps, int32_t ind, int32_t kind);
void PartDeflectorFriction(int32_t ps, int32_t ind, double friction);
void PartChangerRegion(int32_t ps, int32_t ind, double xmin, double xmax, double ymin, double ymax,
                       int32_t shape);
void PartChangerKind(int32_t ps, int32_t ind, int32_t kind);
void PartChangerTypes(int32_t ps, int32_t ind, int32_t parttype1, int32_t parttype2);

//---- The main loop and the room draw ---------------------------------------------

// One update of every system that updates automatically (once per step).
void PartUpdateAll();
// Makes PartUpdateAll the main loop's particle step.
void InstallParticleStep();
// The highest depth of the systems that draw automatically strictly below
// `below`; false when there is none.
bool PartDepthBelow(double below, double& depth);
// Draws every automatically drawn system within 0.01 of `depth`, in table order.
void PartDrawDepth(double depth);

//---- Built-in shapes (Particle_Shape.cpp) -----------------------------------------

class CSprite;
// The 64 x 64 grey-level picture of shape `shape` (white = opaque), row by row.
std::vector<uint8_t> PartShapePicture(int shape);
// The shape's sprite, made with the others on first use; null outside 0 .. 13.
const CSprite* PartShapeSprite(int shape);
void PartShapesFree();

//---- Effects (Particle_Effect.cpp) -------------------------------------------------

void EffectCreateBelow(int32_t kind, double x, double y, int32_t size, int32_t color);
void EffectCreateAbove(int32_t kind, double x, double y, int32_t size, int32_t color);
// Removes the particles of the two effect systems (entering a room, effect_clear).
void EffectClear();
void EffectReset();
