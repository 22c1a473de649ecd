// Run_Stage: walking one event stage of the step.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Run_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"

// A stage over the per-event lists: each listed object in ascending id order,
// each unmarked instance of its direct list (instances added meanwhile too).
template <class F>
void ForListed(int type, int number, F f) {
    CInstanceList& list = Instances::Current();
    if (EventObjects(type, number).empty()) return;
    // A copy: code may add or clear events (object_event_add ...), which
    // rebuilds the lists under the walk; the new lists count from the next stage.
    const std::vector<int32_t> objects = EventObjects(type, number);
    for (int32_t obj : objects) {
        for (int k = 0; k < list.ObjNumber(obj); ++k) {
            if (RoomChangePending()) return;
            CInstance* inst = list.ObjInstance(obj, k);
            if (!inst->i_marked) f(inst);
        }
    }
}
