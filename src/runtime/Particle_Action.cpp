// Particle_Action: the state behind the particle actions, over the particle
// routines.
#include "runtime/Particle_Action.h"

#include <array>

#include "runtime/Particle_Main.h"
#include "script/Code_Error.h"

namespace {
// The state every particle action shares: one system id and, per slot, a type id and an emitter
// id, with -1 for none. Each id is checked for existence again before use, so a stale id is
// replaced or reported rather than acted on.
struct RActionParticles {
    int32_t system = -1;
    std::array<int32_t, kActionPartSlots> types{};
    std::array<int32_t, kActionPartSlots> emitters{};
    // Filled with -1 because the brace initializers leave zeros, and 0 would be taken as a type or
    // emitter id.
    RActionParticles() {
        types.fill(-1);
        emitters.fill(-1);
    }
};
RActionParticles g_action;

bool InSlots(int32_t slot) {
    return slot >= 0 && slot < kActionPartSlots;
}

// Makes the system lazily, so any action that needs one works before ActionPartSystCreate. It also
// replaces an id that no longer exists, including the initial -1.
int32_t System() {
    if (!PartSystemExists(g_action.system)) g_action.system = PartSystemCreate();
    return g_action.system;
}

// The slot's type, made when the slot is empty; -1 outside the slots.
int32_t TypeSlot(int32_t slot) {
    // For an in-range slot this always returns a live type, so the setters below never act on a
    // destroyed one. For an out-of-range slot the -1 is passed on to them as is.
    if (!InSlots(slot)) return -1;
    int32_t& t = g_action.types[size_t(slot)];
    if (!PartTypeExists(t)) t = PartTypeCreate();
    return t;
}

// The slot's emitter, or -1 (reported) when it was never made.
int32_t EmitterSlot(int32_t slot) {
    // Reads through ActionPartEmitter, so an out-of-range slot also gives -1 and the error. It
    // checks the current system without creating one.
    const int32_t e = ActionPartEmitter(slot);
    if (e < 0 || !PartObjectExists<REmitter>(g_action.system, e)) {
        RuntimeError("The particle emitter must first be created.", false);
        return -1;
    }
    return e;
}
}  // namespace

// Reuses the existing system instead of making a second one. It only forgets the slot ids, so the
// next type or emitter call on a slot makes a new one.
void ActionPartSystCreate(int32_t depth) {
    const int32_t ps = System();
    PartSystemClear(ps);
    PartSystemDepth(ps, depth);
    g_action.types.fill(-1);
    g_action.emitters.fill(-1);
}

void ActionPartSystDestroy() {
    PartSystemDestroy(g_action.system);
    // Set to -1 so that the next System() call makes a fresh system.
    g_action.system = -1;
}

// Removes the particles only; types, emitters and slot ids stay.
void ActionPartSystClear() {
    PartParticlesClear(g_action.system);
}

void ActionPartTypeCreateOld(int32_t slot, int32_t shape, double size_min, double size_max, int32_t color1,
                             int32_t color2) {
    const int32_t t = TypeSlot(slot);
    PartTypeShape(t, shape);
    // No size increment or wiggle; the two colors change over the life as in
    // ActionPartTypeCreate's color mode 0.
    PartTypeSize(t, size_min, size_max, 0, 0);
    PartTypeColor2(t, color1, color2);
}

void ActionPartTypeCreate(int32_t slot, int32_t shape, int32_t sprite, double size_min, double size_max,
                          double size_incr) {
    const int32_t t = TypeSlot(slot);
    PartTypeShape(t, shape);
    // A negative sprite leaves the shape alone.
    if (sprite >= 0) PartTypeSprite(t, sprite, true, false, false);
    PartTypeSize(t, size_min, size_max, size_incr, 0);
}

void ActionPartTypeColor(int32_t slot, int32_t mode, int32_t color1, int32_t color2, double alpha_start,
                         double alpha_end) {
    const int32_t t = TypeSlot(slot);
    if (mode == 0)
        PartTypeColor2(t, color1, color2);
    else
        PartTypeColorMix(t, color1, color2);
    PartTypeAlpha2(t, alpha_start, alpha_end);
}

void ActionPartTypeLife(int32_t slot, int32_t life_min, int32_t life_max) {
    PartTypeLife(TypeSlot(slot), life_min, life_max);
}

void ActionPartTypeSpeed(int32_t slot, double speed_min, double speed_max, double dir_min, double dir_max,
                         double decrease) {
    const int32_t t = TypeSlot(slot);
    // The decrease is negated into the speed increment: a decrease of 0.1 becomes an increment of
    // -0.1.
    PartTypeSpeed(t, speed_min, speed_max, -decrease, 0);
    PartTypeDirection(t, dir_min, dir_max, 0, 0);
}

void ActionPartTypeGravity(int32_t slot, double amount, double dir) {
    PartTypeGravity(TypeSlot(slot), amount, dir);
}

void ActionPartTypeSecondary(int32_t slot, int32_t step_slot, int32_t step_number, int32_t death_slot,
                             int32_t death_number) {
    const int32_t t = TypeSlot(slot);
    // The step and death types are read with ActionPartType, not TypeSlot. An empty or
    // out-of-range slot therefore gives -1 instead of making a type.
    PartTypeStep(t, step_number, ActionPartType(step_slot));
    PartTypeDeath(t, death_number, ActionPartType(death_slot));
}

void ActionPartEmitCreate(int32_t slot, int32_t shape, double xmin, double xmax, double ymin, double ymax) {
    // Returns before System(), so an out-of-range slot makes no system.
    if (!InSlots(slot)) return;
    const int32_t ps = System();
    int32_t& e = g_action.emitters[size_t(slot)];
    // An emitter that still exists keeps its id; only its region is set again.
    if (!PartObjectExists<REmitter>(ps, e)) e = PartObjectCreate<REmitter>(ps);
    PartEmitterRegion(ps, e, xmin, xmax, ymin, ymax, shape, PART_LINEAR);
}

void ActionPartEmitDestroy(int32_t slot) {
    if (!InSlots(slot)) return;
    PartObjectDestroy<REmitter>(g_action.system, g_action.emitters[size_t(slot)]);
    g_action.emitters[size_t(slot)] = -1;
}

void ActionPartEmitBurst(int32_t slot, int32_t type_slot, int64_t number) {
    const int32_t e = EmitterSlot(slot);
    // ActionPartType gives -1 for an empty type slot; no type is made here.
    if (e >= 0) PartEmitterBurst(g_action.system, e, ActionPartType(type_slot), number);
}

void ActionPartEmitStream(int32_t slot, int32_t type_slot, int32_t number) {
    const int32_t e = EmitterSlot(slot);
    if (e >= 0) PartEmitterStream(g_action.system, e, ActionPartType(type_slot), number);
}

int32_t ActionPartSystem() {
    return g_action.system;
}

int32_t ActionPartType(int32_t slot) {
    return InSlots(slot) ? g_action.types[size_t(slot)] : -1;
}

int32_t ActionPartEmitter(int32_t slot) {
    return InSlots(slot) ? g_action.emitters[size_t(slot)] : -1;
}

void ActionPartReset() {
    // Only forgets the ids; the next action makes a new system through System().
    g_action = RActionParticles{};
}
