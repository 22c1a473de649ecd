// Function_Motion_Bind
//
// Rows are in registration order. A routine of the calling instance does
// nothing (and gives 0) when there is none.
#include "bind/Function_Motion_Bind.h"

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Collision.h"
#include "script/Code_Error.h"
#include "world/Instance_Activate.h"
#include "world/Motion_Main.h"

namespace {
// Every wrapper below works on this list, the current instance list, fetched again on each call
// rather than cached.
CInstanceList& List() {
    return Instances::Current();
}

// The current room's size; between rooms that of a new room.
const CRoom& RoomSize() {
    // A default-constructed room serves as the fallback; it is static because RoomSize returns a
    // reference that must outlive the call.
    static const CRoom none;
    // CurrentRoom can be null between rooms; in that case the sizes come from the default room.
    const CLiveRoom* r = CurrentRoom();
    return r ? *r : none;
}

//---- Motion ----------------------------------------------------------------------
void MoveContactSolid(CInstance& s, double dir, double maxdist) {
    // These wrappers fix the FreeMode argument: Solid limits the test to solid instances and All
    // counts every instance. One shared routine then serves both script functions.
    MoveContact(List(), s, dir, maxdist, FreeMode::Solid);
}
void MoveContactAll(CInstance& s, double dir, double maxdist) {
    MoveContact(List(), s, dir, maxdist, FreeMode::All);
}
void MoveOutsideSolid(CInstance& s, double dir, double maxdist) {
    MoveOutside(List(), s, dir, maxdist, FreeMode::Solid);
}
void MoveOutsideAll(CInstance& s, double dir, double maxdist) {
    MoveOutside(List(), s, dir, maxdist, FreeMode::All);
}
// move_contact takes only a direction; MoveContactAuto receives no distance or mode from this
// wrapper.
void MoveContactEither(CInstance& s, double dir) {
    MoveContactAuto(List(), s, dir);
}
// Both move_bounce and move_bounce_solid are registered on this wrapper, so the two behave
// identically.
void MoveBounceSolid(CInstance& s, bool advanced) {
    MoveBounce(List(), s, advanced, FreeMode::Solid);
}
void MoveBounceAll(CInstance& s, bool advanced) {
    MoveBounce(List(), s, advanced, FreeMode::All);
}
void MoveRandomInRoom(CInstance& s, double hsnap, double vsnap) {
    // RoomSize is called once per dimension; without a current room both values come from the
    // default room.
    MoveRandom(List(), s, hsnap, vsnap, RoomSize().r_width, RoomSize().r_height);
}
void MoveWrapInRoom(CInstance& s, bool hor, bool vert, double margin) {
    MoveWrap(s, hor, vert, margin, RoomSize().r_width, RoomSize().r_height);
}
void F_DistanceToObject(RValue& r, CInstance* self, CInstance* other, int argc, const RValue* args) {
    // Without a calling instance the result is 1000000. Otherwise the object index is converted by
    // ArgInt and passed with other to DistanceToObject.
    r.SetReal(self ? DistanceToObject(List(), *self, other, ArgInt(ArgAt(argc, args, 0))) : 1000000);
}

//---- Instance searches and activation ----------------------------------------------
int32_t InstancePositionHere(double x, double y, int32_t obj) {
    return InstancePosition(List(), x, y, obj);
}
int32_t InstanceNearestHere(double x, double y, int32_t obj) {
    // instance_nearest and instance_furthest share InstanceNearest; the last flag false asks for
    // the nearest and true for the furthest.
    return InstanceNearest(List(), x, y, obj, false);
}
int32_t InstanceFurthestHere(double x, double y, int32_t obj) {
    return InstanceNearest(List(), x, y, obj, true);
}
void F_InstancePlace(RValue& r, CInstance* self, CInstance*, int argc, const RValue* args) {
    // Without a calling instance the result is kObjNoone; otherwise the x and y are used as raw
    // reals and the object as an int.
    r.SetReal(self ? InstancePlace(List(), *self, ArgAt(argc, args, 0).val, ArgAt(argc, args, 1).val,
                                   ArgInt(ArgAt(argc, args, 2)))
                   : kObjNoone);
}

RRegion RegionArg(int argc, const RValue* args) {
    // Arguments 0 to 3 form the region in order; the deactivate and activate region functions read
    // their flags after it, at indices 4 and beyond.
    return {ArgAt(argc, args, 0).val, ArgAt(argc, args, 1).val, ArgAt(argc, args, 2).val,
            ArgAt(argc, args, 3).val};
}
void F_DeactivateAll(RValue&, CInstance* self, CInstance*, int argc, const RValue* args) {
    // self is passed through even when null, leaving the null case to DeactivateAll.
    DeactivateAll(List(), self, ArgBool(ArgAt(argc, args, 0)));
}
void F_DeactivateObject(RValue&, CInstance* self, CInstance* other, int argc, const RValue* args) {
    DeactivateObject(List(), self, other, ArgInt(ArgAt(argc, args, 0)));
}
void F_DeactivateRegion(RValue&, CInstance* self, CInstance*, int argc, const RValue* args) {
    // Deactivation takes two flags, arguments 4 and 5, while activation takes only argument 4;
    // this matches their registered counts of 6 and 5.
    DeactivateRegion(List(), self, RegionArg(argc, args), ArgBool(ArgAt(argc, args, 4)),
                     ArgBool(ArgAt(argc, args, 5)));
}
void F_ActivateAll(RValue&, CInstance*, CInstance*, int, const RValue*) {
    // The calling instance and all arguments are ignored; the whole current list is handed to
    // ActivateAll.
    ActivateAll(List());
}
void F_ActivateObject(RValue&, CInstance* self, CInstance* other, int argc, const RValue* args) {
    ActivateObject(List(), self, other, ArgInt(ArgAt(argc, args, 0)));
}
void F_ActivateRegion(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    ActivateRegion(List(), RegionArg(argc, args), ArgBool(ArgAt(argc, args, 4)));
}

//---- Collisions ------------------------------------------------------------------
// collision_point (x, y, obj, prec, notme).
void F_CollisionPoint(RValue& r, CInstance* self, CInstance*, int argc, const RValue* a) {
    // All argument reads go through ArgAt with argc. Positions used: x 0, y 1, object 2, precise
    // flag 3, exclude-self flag 4.
    auto arg = [&](int i) -> const RValue& { return ArgAt(argc, a, i); };
    r.SetReal(CollisionPointSearch(List(), self, arg(0).val, arg(1).val, ArgInt(arg(2)), ArgBool(arg(3)),
                                   ArgBool(arg(4))));
}
// collision_circle (x, y, r, obj, prec, notme).
void F_CollisionCircle(RValue& r, CInstance* self, CInstance*, int argc, const RValue* a) {
    // Here the radius takes index 2, which moves the object to 3 and the two flags to 4 and 5.
    auto arg = [&](int i) -> const RValue& { return ArgAt(argc, a, i); };
    r.SetReal(CollisionCircleSearch(List(), self, arg(0).val, arg(1).val, arg(2).val, ArgInt(arg(3)),
                                    ArgBool(arg(4)), ArgBool(arg(5))));
}
// collision_rectangle, collision_ellipse, collision_line (x1, y1, x2, y2, obj, prec, notme).
template <int32_t (*Search)(const CInstanceList&, const CInstance*, double, double, double, double, int32_t,
                            bool, bool)>
void F_CollisionShape(RValue& r, CInstance* self, CInstance*, int argc, const RValue* a) {
    auto arg = [&](int i) -> const RValue& { return ArgAt(argc, a, i); };
    // One template serves the rectangle, ellipse and line searches, which all take two corner
    // points, an object and two flags.
    r.SetReal(Search(List(), self, arg(0).val, arg(1).val, arg(2).val, arg(3).val, ArgInt(arg(4)),
                     ArgBool(arg(5)), ArgBool(arg(6))));
}

bool PlaceFreeHere(CInstance& s, double x, double y) {
    return PlaceFree(List(), s, x, y);
}
bool PlaceEmptyHere(CInstance& s, double x, double y) {
    return PlaceEmpty(List(), s, x, y);
}
void F_PlaceMeeting(RValue& r, CInstance* self, CInstance* other, int argc, const RValue* a) {
    // Without a calling instance r is left unchanged rather than set to false.
    if (!self) return;
    SetBool(r, PlaceMeeting(List(), *self, other, ArgAt(argc, a, 0).val, ArgAt(argc, a, 1).val,
                            ArgInt(ArgAt(argc, a, 2))));
}
bool PositionEmptyHere(double x, double y) {
    return PositionEmpty(List(), x, y);
}
void F_PositionMeeting(RValue& r, CInstance* self, CInstance* other, int argc, const RValue* a) {
    // Unlike place_meeting, self may be null here and is passed through to PositionMeeting.
    SetBool(r, PositionMeeting(List(), self, other, ArgAt(argc, a, 0).val, ArgAt(argc, a, 1).val,
                               ArgInt(ArgAt(argc, a, 2))));
}
void PositionDestroy(double x, double y) {
    // Every instance found at the point is handed to DestroyInstance by pointer.
    ForEachAtPosition(List(), x, y, [](CInstance& c) { DestroyInstance(&c); });
}
void PositionChange(double x, double y, int32_t obj, bool perf) {
    // The object index is checked once, before any instance is visited. A missing object raises a
    // non-fatal runtime error, and no instance is changed.
    if (!GameData().objects.Exists(obj)) {
        RuntimeError("Asking to change into non-existing object: " + std::to_string(obj), false);
        return;
    }
    // perf is passed through unchanged to each ChangeInstance call.
    ForEachAtPosition(List(), x, y, [&](CInstance& c) { ChangeInstance(&c, obj, perf); });
}
}  // namespace

// BindInstance wraps routines that take the calling instance by reference; the last number in each
// row is the script argument count.
void RegisterMotionFunctions() {
    AddFunctions({
        {"motion_set", BindInstance<MotionSet<CInstance>>, 2},
        {"motion_add", BindInstance<MotionAdd<CInstance>>, 2},
        {"move_towards_point", BindInstance<MoveTowardsPoint<CInstance>>, 3},
        {"move_contact", BindInstance<MoveContactEither>, 1},
        {"move_contact_solid", BindInstance<MoveContactSolid>, 2},
        {"move_contact_all", BindInstance<MoveContactAll>, 2},
        {"move_outside_solid", BindInstance<MoveOutsideSolid>, 2},
        {"move_outside_all", BindInstance<MoveOutsideAll>, 2},
        {"move_bounce", BindInstance<MoveBounceSolid>, 1},
        {"move_bounce_solid", BindInstance<MoveBounceSolid>, 1},
        {"move_bounce_all", BindInstance<MoveBounceAll>, 1},
        {"move_random", BindInstance<MoveRandomInRoom>, 2},
        {"place_snapped", BindInstance<PlaceSnapped<CInstance>>, 2},
        {"move_snap", BindInstance<MoveSnap<CInstance>>, 2},
        {"move_wrap", BindInstance<MoveWrapInRoom>, 3},
        {"distance_to_point", BindInstance<DistanceToPoint<CInstance>>, 2},
        {"distance_to_object", F_DistanceToObject, 1},
    });
}

// The searches use Bind because they need no calling instance; the F_ routines read self and other
// themselves.
void RegisterInstanceSearchFunctions() {
    AddFunctions({
        {"instance_position", Bind<InstancePositionHere>, 3},
        {"instance_nearest", Bind<InstanceNearestHere>, 3},
        {"instance_furthest", Bind<InstanceFurthestHere>, 3},
        {"instance_place", F_InstancePlace, 3},
        {"instance_deactivate_all", F_DeactivateAll, 1},
        {"instance_deactivate_object", F_DeactivateObject, 1},
        {"instance_deactivate_region", F_DeactivateRegion, 6},
        {"instance_activate_all", F_ActivateAll, 0},
        {"instance_activate_object", F_ActivateObject, 1},
        {"instance_activate_region", F_ActivateRegion, 5},
    });
}

void RegisterCollisionFunctions() {
    AddFunctions({
        {"collision_point", F_CollisionPoint, 5},
        {"collision_rectangle", F_CollisionShape<CollisionRectangleSearch<CInstanceList, CInstance>>, 7},
        {"collision_circle", F_CollisionCircle, 6},
        {"collision_ellipse", F_CollisionShape<CollisionEllipseSearch<CInstanceList, CInstance>>, 7},
        {"collision_line", F_CollisionShape<CollisionLineSearch<CInstanceList, CInstance>>, 7},
        {"place_free", BindInstance<PlaceFreeHere>, 2},
        {"place_empty", BindInstance<PlaceEmptyHere>, 2},
        {"place_meeting", F_PlaceMeeting, 3},
        {"position_empty", Bind<PositionEmptyHere>, 2},
        {"position_meeting", F_PositionMeeting, 3},
        {"position_destroy", Bind<PositionDestroy>, 2},
        {"position_change", Bind<PositionChange>, 4},
    });
    // The collision stage is installed right after the rows are added, so registering the
    // collision functions also brings in their step stage.
    InstallCollisionStage();
}
