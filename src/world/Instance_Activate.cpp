/*
 * Implements the deactivate and activate routines. Each routine picks instances by self or other,
 * kObjAll, an instance id (kFirstInstanceId and above), an object index, or a region test, then
 * sets or clears their flags. The move between the lists is left to UpdateActive, which every
 * routine calls last. Deactivation reaches objects through the recursive per-object lists, which
 * are built from active instances only. Activation has no such lists for deactivated instances, so
 * it walks the ancestry of each one instead.
 */
#include "world/Instance_Activate.h"

#include "world/Collision_Main.h"

namespace {
// Whether the instance's object is `obj` or descends from it; the bound guards
// against a cycle in bad data.
bool IsOfObject(const CInstance& inst, int32_t obj) {
    int32_t o = inst.i_objectindex;
    for (int guard = 0; o >= 0 && guard < 100000; ++guard) {
        if (o == obj) return true;
        o = Instances::ParentOf(o);
    }
    return false;
}

template <class F>
void ForEach(const std::vector<std::unique_ptr<CInstance>>& v, F f) {
    for (const auto& inst : v) f(*inst);
}

void Flag(CInstance* inst, bool deactivated) {
    if (inst) inst->i_deactivated = deactivated;
}
}  // namespace

bool RRegion::Holds(const CInstance& inst) const {
    if (inst.HasShape()) {
        const TRect& b = inst.i_bbox;
        // Edges count as touching. For example, left 10 and width 20 against a box with Left 25
        // and Right 40 gives 10 <= 40 and 30 >= 25, so the box is held.
        return left <= b.Right && left + width >= b.Left && top <= b.Bottom && top + height >= b.Top;
    }
    return left <= inst.i_x && inst.i_x <= left + width && top <= inst.i_y && inst.i_y <= top + height;
}

void DeactivateAll(CInstanceList& list, CInstance* self, bool notme) {
    // Only flags change here and nothing moves until UpdateActive, so notme can still undo the
    // caller's flag.
    ForEach(list.r_instance, [](CInstance& i) { i.i_deactivated = true; });
    if (notme) Flag(self, false);
    list.UpdateActive();
}

void DeactivateObject(CInstanceList& list, CInstance* self, CInstance* other, int32_t obj) {
    if (obj == kObjSelf || obj == kObjOther) {
        Flag(obj == kObjSelf ? self : other, true);
    } else if (obj == kObjAll) {
        ForEach(list.r_instance, [](CInstance& i) { i.i_deactivated = true; });
    } else if (obj >= kFirstInstanceId) {
        // The |= keeps instances that are already flagged, and it flags every active instance that
        // carries the id.
        ForEach(list.r_instance, [obj](CInstance& i) { i.i_deactivated |= i.i_id == obj; });
    } else if (obj >= 0) {
        // The recursive lists cover the object's own instances and those of its descendants.
        for (int k = 0, n = list.ObjNumberRecursive(obj); k < n; ++k)
            Flag(list.ObjInstanceRecursive(obj, k), true);
    }
    list.UpdateActive();
}

void DeactivateRegion(CInstanceList& list, CInstance* self, const RRegion& region, bool inside, bool notme) {
    // With inside false, instances outside the region are chosen; the |= never clears an earlier
    // flag.
    ForEach(list.r_instance, [&](CInstance& i) { i.i_deactivated |= region.Holds(i) == inside; });
    if (notme) Flag(self, false);
    list.UpdateActive();
}

void ActivateAll(CInstanceList& list) {
    ForEach(list.r_instance_deact, [](CInstance& i) { i.i_deactivated = false; });
    list.UpdateActive();
}

void ActivateObject(CInstanceList& list, CInstance* self, CInstance* other, int32_t obj) {
    if (obj == kObjSelf || obj == kObjOther) {
        Flag(obj == kObjSelf ? self : other, false);
    } else if (obj == kObjAll) {
        ActivateAll(list);
        // Returns here because ActivateAll has already run UpdateActive.
        return;
    } else if (obj >= kFirstInstanceId) {
        // The &= only clears a flag: a matching instance gets false, and every other instance
        // keeps its flag.
        ForEach(list.r_instance_deact, [obj](CInstance& i) { i.i_deactivated &= i.i_id != obj; });
    } else if (obj >= 0) {
        ForEach(list.r_instance_deact, [obj](CInstance& i) { i.i_deactivated &= !IsOfObject(i, obj); });
    }
    list.UpdateActive();
}

void ActivateRegion(CInstanceList& list, const RRegion& region, bool inside) {
    // An instance is cleared when the result of Holds equals inside.
    ForEach(list.r_instance_deact, [&](CInstance& i) { i.i_deactivated &= region.Holds(i) != inside; });
    list.UpdateActive();
}
