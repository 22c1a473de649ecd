// Instance_Activate: deactivating and reactivating instances of a room.
//
// Each routine sets or clears i_deactivated on the instances it chooses and
// then lets the list move them (CInstanceList::UpdateActive): deactivated
// instances leave the active list for the deactivated one, where nothing but
// these routines sees them, and come back at the end of the active list.
#pragma once

#include <cstdint>

#include "world/Instance_Class.h"

// A room region: left, top, width and height; an instance with a shape lies
// in it when its box touches it, one without when its position is inside.
struct RRegion {
    double left = 0, top = 0, width = 0, height = 0;
    bool Holds(const CInstance& inst) const;
};

// instance_deactivate_all: every active instance; with notme not the caller.
void DeactivateAll(CInstanceList& list, CInstance* self, bool notme);
// instance_deactivate_object: self, other, all, an instance id (every active
// instance with it) or an object with its descendants.
void DeactivateObject(CInstanceList& list, CInstance* self, CInstance* other, int32_t obj);
// instance_deactivate_region: the active instances in the region (inside) or
// outside it; with notme not the caller.
void DeactivateRegion(CInstanceList& list, CInstance* self, const RRegion& region, bool inside, bool notme);
// instance_activate_all.
void ActivateAll(CInstanceList& list);
// instance_activate_object: self, other, all, an instance id or an object with
// its descendants (found by the ancestry of each deactivated instance).
void ActivateObject(CInstanceList& list, CInstance* self, CInstance* other, int32_t obj);
// instance_activate_region: the deactivated instances in the region (inside)
// or outside it.
void ActivateRegion(CInstanceList& list, const RRegion& region, bool inside);
