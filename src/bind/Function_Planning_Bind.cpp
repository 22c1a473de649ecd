// Function_Planning_Bind: rows over world/Motion_Planning (steppers of the calling instance) and
// world/Motion_Grid (grids by id). A grid id naming no grid does nothing; a path argument naming no
// path is reported.
#include "bind/Function_Planning_Bind.h"

#include "bind/Function_Bind.h"
#include "runtime/Path_Draw.h"
#include "script/Code_Error.h"
#include "world/Instance_Class.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Planning.h"

namespace {
// The list is fetched on every call rather than kept, so each step works on whatever list
// Instances::Current gives at that moment.
CInstanceList& List() {
    return Instances::Current();
}

// The path a planning function writes into; null after reporting a missing one.
CPath* TargetPath(int32_t ind) {
    // Callers test the null result and return false, so a missing path is reported exactly once
    // and nothing moves.
    CPath* p = PathGet(ind);
    if (!p) RuntimeError("Trying to assign to a non-existing path.", false);
    return p;
}

//---- Steps ------------------------------------------------------------------------
// The plain forms test against every instance (check all) or the solid ones; the object forms test
// against the object, `all` meaning every instance.
template <auto Step>
bool StepAll(CInstance& self, double x, double y, double step, bool checkall) {
    // The plain form always passes kObjAll as the object and leaves the choice between all and
    // solid instances to checkall.
    return Step(List(), self, kObjAll, checkall, x, y, step);
}
template <auto Step>
bool StepObject(CInstance* self, CInstance* other, double x, double y, double step, int32_t obj) {
    // In the object forms self may be null, and then the result is false without calling Step. The
    // obj argument is resolved against both instances, and the check-all flag is fixed to true.
    return self && Step(List(), *self, ResolveSelfOther(obj, self, other), true, x, y, step);
}
// Naming the two instantiations as constexpr function pointers lets them serve as the Step
// template argument in the rows below.
constexpr auto kLinear = LinearStep<CInstanceList, CInstance>;
constexpr auto kPotential = PotentialStep<CInstanceList, CInstance>;

//---- Walks ------------------------------------------------------------------------
bool LinearPathAll(CInstance& self, int32_t path, double x, double y, double step, bool checkall) {
    // The path is looked up before anything else, and the && chain stops at the first failure. A
    // missing path therefore gives false without any walk.
    CPath* p = TargetPath(path);
    return p && LinearPath(List(), self, *p, kObjAll, checkall, x, y, step);
}
bool LinearPathObject(CInstance* self, CInstance* other, int32_t path, double x, double y, double step,
                      int32_t obj) {
    // The path is checked before self, so a missing path is reported even when self is null.
    CPath* p = TargetPath(path);
    return p && self && LinearPath(List(), *self, *p, ResolveSelfOther(obj, self, other), true, x, y, step);
}
bool PotentialPathAll(CInstance& self, int32_t path, double x, double y, double step, double factor,
                      bool checkall) {
    // The same as the linear form, with the extra factor passed last to PotentialPath.
    CPath* p = TargetPath(path);
    return p && PotentialPath(List(), self, *p, kObjAll, checkall, x, y, step, factor);
}
bool PotentialPathObject(CInstance* self, CInstance* other, int32_t path, double x, double y, double step,
                         double factor, int32_t obj) {
    // The order is path, then self, then the walk, as in LinearPathObject.
    CPath* p = TargetPath(path);
    return p && self &&
           PotentialPath(List(), *self, *p, ResolveSelfOther(obj, self, other), true, x, y, step, factor);
}

//---- Grids ------------------------------------------------------------------------
int32_t GridCreateChecked(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellw,
                          int64_t cellh) {
    // A negative id means GridCreate refused the size. It is reported and the negative id is still
    // returned to the script.
    const int32_t id = GridCreate(left, top, hcells, vcells, cellw, cellh);
    if (id < 0) RuntimeError("Cannot create a grid of that size.", false);
    return id;
}

// A grid routine applied to an existing grid; nothing when it is missing.
template <auto M>
struct OnGrid;
// Like OnPath, but over a CGrid member function: the pack A comes from the member's parameters, so
// Run takes the grid id followed by them.
template <class... A, void (CGrid::*M)(A...)>
struct OnGrid<M> {
    static void Run(int32_t id, A... a) {
        // An unknown grid id makes every grid edit a silent no-op.
        if (CGrid* g = GridGet(id)) (g->*M)(a...);
    }
};

void GridAddInstancesOf(CInstance* self, CInstance* other, int32_t id, int32_t obj, bool prec) {
    // Both self and other are forwarded so that GridAddInstances can resolve obj against them.
    if (CGrid* g = GridGet(id)) GridAddInstances(*g, List(), self, other, obj, prec);
}
bool GridPath(int32_t id, int32_t path, double xs, double ys, double xg, double yg, bool allowdiag) {
    // The grid is checked first, and a missing grid returns false with no error. In that case the
    // path is never looked up, so a bad path id then goes unreported.
    CGrid* g = GridGet(id);
    if (!g) return false;
    CPath* p = TargetPath(path);
    return p && g->FindPath(*p, xs, ys, xg, yg, allowdiag);
}
void GridDrawOf(int32_t id) {
    if (const CGrid* g = GridGet(id)) GridDraw(*g);
}
}  // namespace

// The object forms use BindSelf to receive self and other, while the plain forms use BindInstance.
// Both still take 4 script arguments, because obj takes the place of checkall.
void RegisterPlanningFunctions() {
    AddFunctions({
        {"mp_linear_step", BindInstance<StepAll<kLinear>>, 4},
        {"mp_linear_step_object", BindSelf<StepObject<kLinear>>, 4},
        {"mp_potential_step", BindInstance<StepAll<kPotential>>, 4},
        {"mp_potential_step_object", BindSelf<StepObject<kPotential>>, 4},
        {"mp_potential_settings", Bind<SetPotentialSettings>, 4},
        {"mp_linear_path", BindInstance<LinearPathAll>, 5},
        {"mp_linear_path_object", BindSelf<LinearPathObject>, 5},
        {"mp_potential_path", BindInstance<PotentialPathAll>, 6},
        {"mp_potential_path_object", BindSelf<PotentialPathObject>, 6},
        {"mp_grid_create", Bind<GridCreateChecked>, 6},
        {"mp_grid_destroy", Bind<GridDestroy>, 1},
        {"mp_grid_clear_all", Bind<OnGrid<&CGrid::ClearAll>::Run>, 1},
        {"mp_grid_clear_cell", Bind<OnGrid<&CGrid::ClearCell>::Run>, 3},
        {"mp_grid_add_cell", Bind<OnGrid<&CGrid::AddCell>::Run>, 3},
        {"mp_grid_clear_rectangle", Bind<OnGrid<&CGrid::ClearRectangle>::Run>, 5},
        {"mp_grid_add_rectangle", Bind<OnGrid<&CGrid::AddRectangle>::Run>, 5},
        {"mp_grid_add_instances", BindSelf<GridAddInstancesOf>, 3},
        {"mp_grid_path", Bind<GridPath>, 7},
        {"mp_grid_draw", Bind<GridDrawOf>, 1},
    });
}
