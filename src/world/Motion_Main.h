// Motion_Main: the motion routines of an instance and the distance measures.
//
// [SECTION] Motion            - motion_set, motion_add, move_towards_point
// [SECTION] Contact and bounce - move_contact_*, move_outside_*, move_bounce_*
// [SECTION] Placement         - move_random, place_snapped, move_snap, move_wrap
// [SECTION] Distances         - distance_to_point, distance_to_object
// [SECTION] Nearest           - instance_nearest, instance_furthest
//
// Templates over the instance and list types of Collision_Main.h. The instance
// type also provides Direction(), i_speed, HSpeed(), VSpeed(), i_xprevious,
// i_yprevious and the setters SetDirection, SetSpeed, SetHSpeed, SetVSpeed,
// SetHeading and AddTo_Speed(amount, dir), which keep direction, speed and
// components in step.
#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/Function_Random.h"
#include "world/Collision_Main.h"
#include "world/Motion_Vector.h"

// Free spots: solid mode asks place_free, all mode place_empty.
enum class FreeMode { Solid, All };

template <class L, class I>
bool IsFreeAt(const L& list, I& self, double x, double y, FreeMode mode) {
    return mode == FreeMode::Solid ? PlaceFree(list, self, x, y) : PlaceEmpty(list, self, x, y);
}

namespace motion_detail {
// Steps allowed for a maximum distance: round(maxdist) when positive, else 1000.
inline int32_t StepLimit(double maxdist) {
    return maxdist > 0 ? RoundInt(maxdist) : 1000;
}

// The box around every other instance that could stop `self` (the solid ones
// in solid mode); false when there is none.
template <class L, class I>
bool BlockersBox(const L& list, const I& self, FreeMode mode, TRect& box) {
    bool any = false;
    const int n = list.Count();
    for (int i = 0; i < n; ++i) {
        const I* c = list.At(i);
        if (!c || c == &self || c->i_marked || (mode == FreeMode::Solid && !c->i_solid)) continue;
        const TRect& b = c->i_bbox;
        box = any ? TRect{std::min(box.Left, b.Left), std::min(box.Top, b.Top), std::max(box.Right, b.Right),
                          std::max(box.Bottom, b.Bottom)}
                  : b;
        any = true;
    }
    return any;
}

// Whether a box moving on along (dx, dy) can never reach `box`: apart on an
// axis (with a pixel of slack for rounding) and not heading towards it.
inline bool LeavingBox(const TRect& self, const TRect& box, double dx, double dy) {
    return (self.Right + 2 < box.Left && dx <= 0) || (self.Left > box.Right + 2 && dx >= 0) ||
           (self.Bottom + 2 < box.Top && dy <= 0) || (self.Top > box.Bottom + 2 && dy >= 0);
}
}  // namespace motion_detail

// -----------------------------------------------------------------------------
// [SECTION] Motion

template <class I>
void MotionSet(I& self, double dir, double speed) {
    self.SetDirection(dir);
    self.SetSpeed(speed);
}

template <class I>
void MotionAdd(I& self, double dir, double speed) {
    self.AddTo_Speed(speed, dir);
}

// The components first point at the target, then the speed is set along them.
template <class I>
void MoveTowardsPoint(I& self, double x, double y, double speed) {
    self.SetHeading(x - self.i_x, y - self.i_y, speed);
}

// -----------------------------------------------------------------------------
// [SECTION] Contact and bounce
// Positions stay real: contact and outside steps are never rounded.

template <class L, class I>
void MoveContact(const L& list, I& self, double dir, double maxdist, FreeMode mode) {
    const int32_t n = motion_detail::StepLimit(maxdist);
    if (!IsFreeAt(list, self, self.i_x, self.i_y, mode)) return;
    const double c = std::cos(dir * kDegToRad), s = std::sin(dir * kDegToRad);
    // A long way through open space would take as many collision tests as
    // steps (maxdist may be in the billions): once the instance has left every
    // box that could stop it and heads away, the rest of the way is taken at once.
    constexpr int32_t kCheckEvery = 1024;
    for (int32_t k = 0; k < n; ++k) {
        if (k % kCheckEvery == kCheckEvery - 1) {
            TRect blockers;
            if (!MaskSpriteOf(self.i_maskindex, self.i_spriteindex) ||
                !motion_detail::BlockersBox(list, self, mode, blockers) ||
                motion_detail::LeavingBox(self.i_bbox, blockers, c, -s)) {
                const double rest = double(n - k);
                self.SetPosition(self.i_x + c * rest, self.i_y - s * rest);
                return;
            }
        }
        const double x = self.i_x + c, y = self.i_y - s;
        if (!IsFreeAt(list, self, x, y, mode)) break;
        self.SetPosition(x, y);
    }
}

template <class L, class I>
void MoveOutside(const L& list, I& self, double dir, double maxdist, FreeMode mode) {
    const int32_t n = motion_detail::StepLimit(maxdist);
    const double c = std::cos(dir * kDegToRad), s = std::sin(dir * kDegToRad);
    for (int32_t k = 0; k < n && !IsFreeAt(list, self, self.i_x, self.i_y, mode); ++k) {
        self.SetPosition(self.i_x + c, self.i_y - s);
    }
}

// move_contact (dir): into contact when free, else out of the solid instances.
template <class L, class I>
void MoveContactAuto(const L& list, I& self, double dir) {
    if (IsFreeAt(list, self, self.i_x, self.i_y, FreeMode::Solid))
        MoveContact(list, self, dir, -1, FreeMode::Solid);
    else
        MoveOutside(list, self, dir, -1, FreeMode::Solid);
}

template <class L, class I>
void MoveBounce(const L& list, I& self, bool advanced, FreeMode mode) {
    bool blocked = false;
    if (!IsFreeAt(list, self, self.i_x, self.i_y, mode)) {
        self.SetPosition(self.i_xprevious, self.i_yprevious);
        blocked = true;
    }
    const double X = self.i_x, Y = self.i_y, s = self.i_speed;
    if (advanced) {
        // Ten-degree steps (180 / 18) at most 35 (2 * 18 - 1) times to each side.
        const double m = 10.0 * RoundInt64(self.Direction() / 10);
        auto search = [&](double step) {
            double a = m;
            for (int k = 0; k < 35; ++k) {
                a += step;
                const double r = a * kDegToRad;
                if (IsFreeAt(list, self, X + std::cos(r) * s, Y - std::sin(r) * s, mode)) break;
                blocked = true;
            }
            return a;
        };
        const double o = search(-10), r = search(10);
        if (blocked) self.SetDirection(o + r + 180 - m);
        return;
    }
    const double hs = self.HSpeed(), vs = self.VSpeed();
    const bool h = !IsFreeAt(list, self, X + hs, Y, mode);
    const bool v = !IsFreeAt(list, self, X, Y + vs, mode);
    const bool d = !IsFreeAt(list, self, X + hs, Y + vs, mode);
    if ((h && v) || (!h && !v && d)) {
        self.SetHSpeed(-self.HSpeed());
        self.SetVSpeed(-self.VSpeed());
    } else if (h) {
        self.SetHSpeed(-self.HSpeed());
    } else if (v) {
        self.SetVSpeed(-self.VSpeed());
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Placement

// A uniform random spot keeping the box inside the room (the room itself
// without a shape), snapped; the first of 100 tries where the instance is
// free, else no move.
template <class L, class I>
void MoveRandom(const L& list, I& self, double hsnap, double vsnap, int32_t roomWidth, int32_t roomHeight) {
    int32_t xmin = 0, xmax = roomWidth, ymin = 0, ymax = roomHeight;
    if (HasShapeSprite(self.i_spriteindex, self.i_maskindex)) {
        const TRect& b = self.i_bbox;
        xmin = RoundInt(self.i_x - b.Left);
        xmax = RoundInt(self.i_x + roomWidth - b.Right);
        ymin = RoundInt(self.i_y - b.Top);
        ymax = RoundInt(self.i_y + roomHeight - b.Bottom);
    }
    const int32_t hs = RoundInt(hsnap), vs = RoundInt(vsnap);
    for (int k = 0; k < 100; ++k) {
        double x = double(xmin) + RandomBelow(int32_t(uint32_t(xmax) - uint32_t(xmin)));
        if (hs > 0) x = hs * std::floor(x / hs);
        double y = double(ymin) + RandomBelow(int32_t(uint32_t(ymax) - uint32_t(ymin)));
        if (vs > 0) y = vs * std::floor(y / vs);
        if (PlaceFree(list, self, x, y)) {
            self.SetPosition(x, y);
            return;
        }
    }
}

template <class I>
bool PlaceSnapped(const I& self, double hsnap, double vsnap) {
    auto on = [](double v, double snap) {
        return snap <= 0 || std::fabs(v - snap * double(RoundInt64(v / snap))) < 0.001;
    };
    return on(self.i_x, hsnap) && on(self.i_y, vsnap);
}

template <class I>
void MoveSnap(I& self, double hsnap, double vsnap) {
    double x = self.i_x, y = self.i_y;
    if (hsnap > 0) x = hsnap * double(RoundInt64(x / hsnap));
    if (vsnap > 0) y = vsnap * double(RoundInt64(y / vsnap));
    self.SetPosition(x, y);
}

template <class I>
void MoveWrap(I& self, bool hor, bool vert, double margin, int32_t roomWidth, int32_t roomHeight) {
    if (hor) {
        const double w = roomWidth + 2 * margin;
        if (self.i_x < -margin) self.SetPosition(self.i_x + w, self.i_y);
        if (self.i_x > roomWidth + margin) self.SetPosition(self.i_x - w, self.i_y);
    }
    if (vert) {
        const double h = roomHeight + 2 * margin;
        if (self.i_y < -margin) self.SetPosition(self.i_x, self.i_y + h);
        if (self.i_y > roomHeight + margin) self.SetPosition(self.i_x, self.i_y - h);
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Distances

// From a point to the instance box; the box is inclusive, so a point one pixel
// right of the last column is at distance 1.
template <class I>
double DistanceToPoint(const I& self, double x, double y) {
    const TRect& b = self.i_bbox;
    const double dx = x > b.Right ? x - b.Right : x < b.Left ? x - b.Left : 0;
    const double dy = y > b.Bottom ? y - b.Bottom : y < b.Top ? y - b.Top : 0;
    return std::sqrt(dx * dx + dy * dy);
}

inline double BoxDistance(const TRect& a, const TRect& b) {
    const double dx = a.Right < b.Left   ? double(b.Left) - a.Right
                      : a.Left > b.Right ? double(b.Right) - a.Left
                                         : 0;
    const double dy = a.Bottom < b.Top   ? double(b.Top) - a.Bottom
                      : a.Top > b.Bottom ? double(b.Bottom) - a.Top
                                         : 0;
    return std::sqrt(dx * dx + dy * dy);
}

// The smallest box distance to the candidates, starting from 1000000; a missing
// candidate, the caller itself and a marked instance add nothing (`self` is 1000000).
template <class L, class I>
double DistanceToObject(const L& list, const I& self, std::type_identity_t<const I*> other, int32_t obj) {
    double best = 1000000;
    auto consider = [&](const I* c) {
        if (c && c != &self && !c->i_marked) best = std::min(best, BoxDistance(self.i_bbox, c->i_bbox));
    };
    if (obj == kObjOther) {
        consider(other);
    } else if (obj == kObjAll) {
        for (int i = 0, n = list.Count(); i < n; ++i) consider(list.At(i));
    } else if (obj >= kFirstInstanceId) {
        consider(list.Find(obj));
    } else if (obj >= 0) {
        for (int i = 0, n = list.ObjNumberRecursive(obj); i < n; ++i)
            consider(list.ObjInstanceRecursive(obj, i));
    }
    return best;
}

// -----------------------------------------------------------------------------
// [SECTION] Nearest

// instance_nearest (furthest false) and instance_furthest: the unmarked
// candidate of `all` or of an object (with descendants) whose position is
// nearest to, or furthest from, the point; noone for anything else. Strict
// comparisons keep the earlier of equals; nearest starts from 10^10, so an
// instance 100000 or more pixels away is never found. The caller is a candidate.
template <class L>
int32_t InstanceNearest(const L& list, double x, double y, int32_t obj, bool furthest) {
    int32_t best = kObjNoone;
    double bestDist = furthest ? -1 : 1e10;
    auto consider = [&](const auto* c) {
        if (!c || c->i_marked) return;
        const double dx = c->i_x - x, dy = c->i_y - y, d = dx * dx + dy * dy;
        if (furthest ? d > bestDist : d < bestDist) {
            bestDist = d;
            best = c->i_id;
        }
    };
    if (obj == kObjAll) {
        for (int i = 0, n = list.Count(); i < n; ++i) consider(list.At(i));
    } else if (obj >= 0 && obj < kFirstInstanceId) {
        for (int i = 0, n = list.ObjNumberRecursive(obj); i < n; ++i)
            consider(list.ObjInstanceRecursive(obj, i));
    }
    return best;
}
