#include "runtime/Run_Collision.h"

#include "runtime/Event_Run.h"
#include "runtime/Run_Main.h"
#include "world/Collision_Stage.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"

namespace {
// What the stage asks of the world at a meeting.
struct RStageEvents {
    // A's event for B's object with B as the other instance, then B's for A's;
    // a room change set by the first stops the stage before the second.
    bool Collide(CInstance& a, CInstance& b) {
        PerformEvent(&a, &b, EV_COLLISION, b.i_objectindex);
        if (RoomChangePending()) return false;
        PerformEvent(&b, &a, EV_COLLISION, a.i_objectindex);
        return !RoomChangePending();
    }
    // The retried step of a solid meeting advances the path as the step does;
    // its end-of-path event belongs to the step's own advance only.
    void PathStep(CInstance& inst) {
        if (WorldHooks().pathStep && inst.i_pathindex >= 0) WorldHooks().pathStep(inst);
    }
};

void CollisionStage() {
    if (CollisionPairs().empty()) return;
    // A copy: events may rebuild the pair list (object_event_add ...) while
    // the stage walks it; the new list counts from the next step on.
    const std::vector<TColPair> pairs = CollisionPairs();
    RStageEvents events;
    // The grid's memory is kept from step to step.
    static RCollisionBuffers buffers;
    HandleCollisions(Instances::Current(), pairs, events, &buffers);
}

bool PointInInstance(CInstance* inst, double x, double y) {
    return inst && Collision_Point(*inst, true, x, y);
}
}  // namespace

void InstallCollisionStage() {
    WorldHooks().collisionStage = CollisionStage;
    WorldHooks().pointInInstance = PointInInstance;
}
