// Function_Path_Bind: rows over the path routines of world/Path_Main. A missing
// path is ignored, or gives -1 where a value is asked, unless a row reports it.
#include "bind/Function_Path_Bind.h"

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "runtime/Path_Draw.h"
#include "runtime/Run_Path.h"
#include "script/Code_Error.h"
#include "world/Instance_Class.h"
#include "world/Path_Main.h"

namespace {
//---- Following ------------------------------------------------------------------
void PathStart(CInstance& self, int32_t path, double speed, int32_t endaction, bool absolute) {
    // The absolute flag reaches AssignPath negated, so path_start(p, 4, 0, true) passes false
    // there. The two fixed constants between speed and end action are the same on every call from
    // this row.
    AssignPath(self, path, !absolute, speed, 1, 0, endaction);
}
void PathEnd(CInstance& self) {
    // Only the path index is set to -1 here; no other field of the instance is touched.
    self.i_pathindex = -1;
}
void DrawPathOf(int32_t ind, double x, double y, bool absolute) {
    const CPath* p = PathGet(ind);
    // Both RuntimeError and this routine return void, so this one statement reports the error and
    // leaves before PathDraw could dereference null.
    if (!p) return RuntimeError("Trying to drawn non-existing path.", false);
    PathDraw(*p, x, y, absolute);
}

//---- Queries ----------------------------------------------------------------------
bool PathExists(int32_t ind) {
    return PathGet(ind) != nullptr;
}
std::string PathName(int32_t ind) {
    return GameData().paths.Name(ind);
}

// A value of the path, -1 when it is missing.
template <auto Field>
double PathValue(int32_t ind) {
    const CPath* p = PathGet(ind);
    // The member is converted to double, so a bool field such as i_closed reads as 1 or 0.
    return p ? double(p->*Field) : -1;
}

// A component of waypoint n: the point (0, 0) with speed 1 outside the list.
template <auto Field>
double PointValue(int32_t ind, int32_t n) {
    const CPath* p = PathGet(ind);
    // A missing path gives -1. A present path with an index out of range gives the kOutside values
    // instead: for a path of 3 points, n = 3 or n = -1 makes path_get_point_speed return 1 and the
    // coordinates return 0.
    if (!p) return -1;
    static const RWayPoint kOutside{0, 0, 1};
    // The size is cast to int32_t so the comparison stays signed, and a negative n is rejected
    // rather than wrapped to a huge unsigned index.
    const bool inside = n >= 0 && n < int32_t(p->i_points.size());
    return (inside ? p->i_points[size_t(n)] : kOutside).*Field;
}

// A component of the position at fraction `pos` of the way.
template <auto Field>
double PositionValue(int32_t ind, double pos) {
    const CPath* p = PathGet(ind);
    // PathPosition builds a whole RWayPoint for the fraction and only the chosen member is kept,
    // so path_get_x and path_get_y each compute the position separately.
    return p ? PathPosition(*p, pos).*Field : -1;
}

//---- Edits ------------------------------------------------------------------------
// An edit routine applied to an existing path; nothing when it is missing.
template <auto F>
struct OnPath;
// The partial specialization deduces the pack A from the routine's type, so Run takes the path
// index followed by exactly the routine's remaining parameters. A routine void(CPath&, double)
// yields Run(int32_t, double). A routine of any other form matches only the undefined primary
// template and fails to compile.
template <class... A, void (*F)(CPath&, A...)>
struct OnPath<F> {
    static void Run(int32_t ind, A... a) {
        // A missing index turns every edit row into a silent no-op, with no error reported.
        if (CPath* p = PathGet(ind)) F(*p, a...);
    }
};
// Gives path_add_point a routine of the exact void(CPath&, double, double, double) form that the
// OnPath specialization matches.
void AddPointTo(CPath& p, double x, double y, double speed) {
    PathAddPoint(p, x, y, speed);
}

//---- Table ------------------------------------------------------------------------
int32_t PathDuplicateOf(int32_t ind) {
    // A negative result from PathDuplicate means failure. The error is reported and 0 is returned
    // in place of the negative value.
    const int32_t n = PathDuplicate(ind);
    if (n >= 0) return n;
    RuntimeError("Trying to duplicate non-existing path.", false);
    return 0;
}
void PathAssignTo(int32_t ind, int32_t from) {
    if (!PathAssignIndex(ind, from)) RuntimeError("Error assigning a path.", false);
}
void PathAppendTo(int32_t ind, int32_t other) {
    // The destination is checked before the source, so when both are missing only the first
    // message is raised.
    CPath* p = PathGet(ind);
    if (!p) return RuntimeError("Appending to non-existing path.", false);
    const CPath* o = PathGet(other);
    if (!o) return RuntimeError("Appending a non-existing path.", false);
    PathAppend(*p, *o);
}
bool PathDeleteOf(int32_t ind) {
    if (PathDelete(ind)) return true;
    RuntimeError("Trying to delete non-existing path.", false);
    return false;
}
}  // namespace

// path_start and path_end receive the calling instance through BindInstance, while draw_path does
// not. The path step is installed right after these rows are added.
void RegisterPathFollowFunctions() {
    AddFunctions({
        {"path_start", BindInstance<PathStart>, 4},
        {"path_end", BindInstance<PathEnd>, 0},
        {"draw_path", Bind<DrawPathOf>, 4},
    });
    InstallPathStep();
}

void RegisterPathFunctions() {
    // The row order sets the function ids within the resource block. path_get_name and path_name
    // share one routine, and the numeric column is each row's argument count.
    AddFunctions({
        {"path_exists", Bind<PathExists>, 1},
        {"path_get_name", Bind<PathName>, 1},
        {"path_name", Bind<PathName>, 1},
        {"path_get_length", Bind<PathValue<&CPath::i_length>>, 1},
        {"path_get_kind", Bind<PathValue<&CPath::i_kind>>, 1},
        {"path_get_closed", Bind<PathValue<&CPath::i_closed>>, 1},
        {"path_get_precision", Bind<PathValue<&CPath::i_precision>>, 1},
        {"path_get_number", Bind<PathValue<&CPath::i_count>>, 1},
        {"path_get_point_x", Bind<PointValue<&RWayPoint::x>>, 2},
        {"path_get_point_y", Bind<PointValue<&RWayPoint::y>>, 2},
        {"path_get_point_speed", Bind<PointValue<&RWayPoint::speed>>, 2},
        {"path_get_x", Bind<PositionValue<&RWayPoint::x>>, 2},
        {"path_get_y", Bind<PositionValue<&RWayPoint::y>>, 2},
        {"path_get_speed", Bind<PositionValue<&RWayPoint::speed>>, 2},
        {"path_set_kind", Bind<OnPath<PathSetKind>::Run>, 2},
        {"path_set_closed", Bind<OnPath<PathSetClosed>::Run>, 2},
        {"path_set_precision", Bind<OnPath<PathSetPrecision>::Run>, 2},
        {"path_add", Bind<PathAdd>, 0},
        {"path_duplicate", Bind<PathDuplicateOf>, 1},
        {"path_assign", Bind<PathAssignTo>, 2},
        {"path_append", Bind<PathAppendTo>, 2},
        {"path_delete", Bind<PathDeleteOf>, 1},
        {"path_add_point", Bind<OnPath<AddPointTo>::Run>, 4},
        {"path_insert_point", Bind<OnPath<PathInsertPoint>::Run>, 5},
        {"path_change_point", Bind<OnPath<PathChangePoint>::Run>, 5},
        {"path_delete_point", Bind<OnPath<PathDeletePoint>::Run>, 2},
        {"path_clear_points", Bind<OnPath<PathClearPoints>::Run>, 1},
        {"path_reverse", Bind<OnPath<PathReverse>::Run>, 1},
        {"path_mirror", Bind<OnPath<PathMirror>::Run>, 1},
        {"path_flip", Bind<OnPath<PathFlip>::Run>, 1},
        {"path_rotate", Bind<OnPath<PathRotate>::Run>, 2},
        {"path_scale", Bind<OnPath<PathScale>::Run>, 3},
        {"path_shift", Bind<OnPath<PathShift>::Run>, 3},
    });
}
