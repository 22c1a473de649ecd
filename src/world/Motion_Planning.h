// Motion_Planning: stepping an instance towards a goal around obstacles, one step at a time or as a whole
// walk written into a path.
//
// [SECTION] Settings - the potential-field settings, shared by every instance
// [SECTION] Steps    - the straight-line and the potential-field step
// [SECTION] Walks    - the same steps repeated into a path, the instance left where it was
//
// Templates over the instance and list types of Collision_Main.h; the instance type also provides
// Direction() and SetDirection (which keeps the direction within 0 ... 360). `obj` is the object argument
// of the collision test: `all` asks place_empty when `checkall` holds and place_free otherwise; any other
// object (self and other already resolved to ids) asks that it is not met.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/Path_Class.h"
#include "world/Collision_Main.h"
#include "world/Motion_Vector.h"
#include "world/Path_Main.h"

// -----------------------------------------------------------------------------
// [SECTION] Settings
struct RPotentialSettings {
    double maxrot = 30;   // degrees a step may turn; also the turn made on the spot
    double rotstep = 10;  // degrees between the directions tried
    double ahead = 3;     // step lengths ahead that must be free
    bool onspot = true;   // a blocked instance turns by maxrot
};
RPotentialSettings& PotentialSettings();
// Each number is raised to 1 when below it.
void SetPotentialSettings(double maxrot, double rotstep, double ahead, bool onspot);
// The angle between two directions, 0 ... 180.
double AngleDifference(double a, double b);

// A walk stops, failed, after this many points.
constexpr size_t kMaxWalkPoints = 100000;

// -----------------------------------------------------------------------------
// [SECTION] Steps
template <class L, class I>
bool IsFreeFor(const L& list, I& self, int32_t obj, bool checkall, double x, double y) {
    if (obj == kObjAll) return checkall ? PlaceEmpty(list, self, x, y) : PlaceFree(list, self, x, y);
    return InstancePlace(list, self, x, y, obj) == kObjNoone;
}

namespace planning_detail {
// Moves onto (x, y) facing the way moved.
template <class I>
void StepTo(I& self, double x, double y) {
    self.SetDirection(PointDirection(self.i_x, self.i_y, x, y));
    self.SetPosition(x, y);
}

// Direction `a` when it is within the maximum turn and the way ahead and the step are free.
template <class L, class I>
bool TryDirection(const L& list, I& self, int32_t obj, bool checkall, double a, double step) {
    const RPotentialSettings& s = PotentialSettings();
    if (AngleDifference(self.Direction(), a) > s.maxrot) return false;
    const double r = a * kDegToRad, c = std::cos(r), n = std::sin(r);
    const double far = step * s.ahead;
    if (!IsFreeFor(list, self, obj, checkall, self.i_x + c * far, self.i_y - n * far)) return false;
    const double x = self.i_x + c * step, y = self.i_y - n * step;
    if (!IsFreeFor(list, self, obj, checkall, x, y)) return false;
    self.SetDirection(a);
    self.SetPosition(x, y);
    return true;
}
}  // namespace planning_detail

// One step of `step` pixels straight towards (x, y), taken only where the instance is free. True when
// the goal was within the step (even when the goal itself is occupied and the instance stayed).
template <class L, class I>
bool LinearStep(const L& list, I& self, int32_t obj, bool checkall, double x, double y, double step) {
    if (self.i_x == x && self.i_y == y) return true;
    const double dist = std::hypot(self.i_x - x, self.i_y - y);
    double tx = x, ty = y;
    const bool within = !(dist > step);
    if (!within) {
        tx = self.i_x + step * (x - self.i_x) / dist;
        ty = self.i_y + step * (y - self.i_y) / dist;
    }
    if (IsFreeFor(list, self, obj, checkall, tx, ty)) planning_detail::StepTo(self, tx, ty);
    return within;
}

// One step towards (x, y) turning away from obstacles: the free direction nearest to the goal's within
// the maximum turn; when none is free, a turn on the spot (when set). True when the goal was within the step.
template <class L, class I>
bool PotentialStep(const L& list, I& self, int32_t obj, bool checkall, double x, double y, double step) {
    if (self.i_x == x && self.i_y == y) return true;
    const double dist = std::hypot(self.i_x - x, self.i_y - y);
    if (dist <= step) {
        if (IsFreeFor(list, self, obj, checkall, x, y)) planning_detail::StepTo(self, x, y);
        return true;
    }
    const RPotentialSettings& s = PotentialSettings();
    const double goal = PointDirection(self.i_x, self.i_y, x, y);
    for (double d = 0; d < 180; d += s.rotstep) {
        if (planning_detail::TryDirection(list, self, obj, checkall, goal - d, step) ||
            planning_detail::TryDirection(list, self, obj, checkall, goal + d, step))
            return false;
    }
    if (s.onspot) self.SetDirection(self.Direction() + s.maxrot);
    return false;
}

// -----------------------------------------------------------------------------
// [SECTION] Walks
// The walk is taken for real and the instance put back (position and direction) at the end. The path
// becomes straight and open with every point visited (speed 100), and the goal last when it was reached;
// on failure it keeps the points walked so far.
namespace planning_detail {
template <class I>
struct RWalk {
    I& self;
    double x0, y0, dir0;
    std::vector<RWayPoint> points;
    explicit RWalk(I& s) : self(s), x0(s.i_x), y0(s.i_y), dir0(s.Direction()) {}
    void AddHere() { points.push_back({self.i_x, self.i_y, 100}); }
    bool Full() const { return points.size() >= kMaxWalkPoints; }
    bool Finish(CPath& path, bool reached, double x, double y) {
        if (reached) points.push_back({x, y, 100});
        PathSetPoints(path, 0, false, std::move(points));
        self.SetPosition(x0, y0);
        self.SetDirection(dir0);
        return reached;
    }
};
}  // namespace planning_detail

// Straight steps until the goal is within one step (true) or a step cannot move (false).
template <class L, class I>
bool LinearPath(const L& list, I& self, CPath& path, int32_t obj, bool checkall, double x, double y,
                double step) {
    if (!(step > 0)) return false;
    planning_detail::RWalk<I> walk(self);
    bool reached = false;
    while (!walk.Full()) {
        walk.AddHere();
        const double px = self.i_x, py = self.i_y;
        if (LinearStep(list, self, obj, checkall, x, y, step)) {
            reached = true;
            break;
        }
        if (self.i_x == px && self.i_y == py) break;
    }
    return walk.Finish(path, reached, x, y);
}

// Potential steps until the goal is within one step (true), or the walk grows longer than `factor` times
// the straight distance, or the instance cannot move: without turning on the spot after one step that
// stays, with it after a full turn of steps that stay (false).
template <class L, class I>
bool PotentialPath(const L& list, I& self, CPath& path, int32_t obj, bool checkall, double x, double y,
                   double step, double factor) {
    if (!(factor >= 1) || !(step > 0)) return false;
    const RPotentialSettings& s = PotentialSettings();
    const double limit = factor * std::hypot(self.i_x - x, self.i_y - y);
    const double stuckLimit = s.onspot ? std::ceil(360 / s.maxrot) + 1 : 1;
    planning_detail::RWalk<I> walk(self);
    walk.AddHere();
    double length = 0, stuck = 0;
    bool reached = false;
    while (!walk.Full()) {
        const double px = self.i_x, py = self.i_y;
        if (PotentialStep(list, self, obj, checkall, x, y, step)) {
            reached = true;
            break;
        }
        walk.AddHere();
        length += std::hypot(self.i_x - px, self.i_y - py);
        if (length > limit) break;
        stuck = (self.i_x == px && self.i_y == py) ? stuck + 1 : 0;
        if (stuck >= stuckLimit) break;
    }
    return walk.Finish(path, reached, x, y);
}
