// Collision_Main: every collision question between instances and shapes.
//
// [SECTION] Sprite side          - mask sprite, frame mask, instance box (Collision_Main.cpp)
// [SECTION] Instance tests       - point, rectangle, ellipse, line, instance
// [SECTION] Room searches        - candidates of an object argument, collision_*, position_*
// [SECTION] Trial placement      - place_free, place_empty, place_meeting, instance_place
// [SECTION] Collision pairs      - the object pairs that have collision events
//
// The tests are templates over the instance type so that they read the
// instance's fields directly in the inner loops. An instance type provides the
// fields i_id, i_objectindex, i_x, i_y, i_imagescalex, i_imagescaley,
// i_imageangle, i_imageindex, i_spriteindex, i_maskindex, i_bbox (TRect),
// i_solid, i_marked and the operation SetPosition(x, y), which recomputes
// i_bbox when the position changes.
//
// A list type (the room's instance lists) provides Count() and At(n) over the
// active list in order, Find(id), ObjNumberRecursive(obj) with
// ObjInstanceRecursive(obj, n), and ObjNumber(obj) with ObjInstance(obj, n)
// for the direct lists; each At returns a pointer to the instance type.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/Code_Value.h"
#include "data/Sprite_Mask.h"

class CSprite;

// -----------------------------------------------------------------------------
// [SECTION] Sprite side

// Object arguments with a meaning of their own.
constexpr int32_t kObjSelf = -1, kObjOther = -2, kObjAll = -3, kObjNoone = -4;
constexpr int32_t kFirstInstanceId = 100000;

// The sprite whose masks an instance uses: the mask index when 0 or more, else
// the sprite index; null for an index out of range or a deleted sprite.
const CSprite* MaskSpriteOf(int32_t maskindex, int32_t spriteindex);
// The mask of frame floor(imageindex) reduced into the frame range (a sprite
// with one shared mask always gives that); null for a sprite without frames.
const TMask* FrameMask(const CSprite& s, double imageindex);
// Whether the sprite index or the mask index names an existing sprite.
bool HasShapeSprite(int32_t spriteindex, int32_t maskindex);
// The instance box in room pixels: the sprite box placed by origin, scale and
// angle; without a sprite the one-point box at (-100000, -100000).
TRect InstanceBoundingBox(const CSprite* s, double x, double y, double sx, double sy, double angle);

// The mask of an instance's current frame and where it lies in the room.
struct RShape {
    const TMask* mask = nullptr;
    RMaskPlace at;
};

// Fills the mask and the origin from the mask sprite; false when there is no
// mask sprite or it has no frames.
bool MaskOf(int32_t maskindex, int32_t spriteindex, double imageindex, RShape& out);

template <class I>
bool ShapeOf(const I& inst, RShape& out) {
    if (!MaskOf(inst.i_maskindex, inst.i_spriteindex, inst.i_imageindex, out)) return false;
    out.at.X = RoundInt(inst.i_x);
    out.at.Y = RoundInt(inst.i_y);
    out.at.sx = inst.i_imagescalex;
    out.at.sy = inst.i_imagescaley;
    out.at.angle = inst.i_imageangle;
    return true;
}

// -----------------------------------------------------------------------------
// [SECTION] Instance tests
// Each is false for an instance marked for removal and starts with a test of
// its box in real coordinates; `prec` adds the mask scan.

template <class I>
bool Collision_Point(const I& inst, bool prec, double x, double y) {
    const TRect& b = inst.i_bbox;
    if (inst.i_marked) return false;
    if (!(b.Left <= x && x < b.Right + 1.0 && b.Top <= y && y < b.Bottom + 1.0)) return false;
    if (!prec) return true;
    RShape sh;
    return ShapeOf(inst, sh) && sh.mask->CollisionPoint(b, sh.at, RoundInt(x), RoundInt(y));
}

namespace collision_detail {
struct Span {
    double xmin, ymin, xmax, ymax;
};
inline Span Sorted(double x1, double y1, double x2, double y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
inline bool BoxMeets(const TRect& b, const Span& s) {
    return s.xmin < b.Right + 1.0 && b.Left <= s.xmax && s.ymin < b.Bottom + 1.0 && b.Top <= s.ymax;
}
inline bool InEllipse(double px, double py, int l, int t, int r, int b) {
    const double cx = (double(l) + r) / 2, rx = (double(r) - l) / 2;
    const double cy = (double(t) + b) / 2, ry = (double(b) - t) / 2;
    const double ex = (px - cx) / rx, ey = (py - cy) / ry;
    return ex * ex + ey * ey <= 1;
}
}  // namespace collision_detail

template <class I>
bool Collision_Rectangle(const I& inst, bool prec, double x1, double y1, double x2, double y2) {
    using namespace collision_detail;
    const Span s = Sorted(x1, y1, x2, y2);
    if (inst.i_marked || !BoxMeets(inst.i_bbox, s)) return false;
    if (!prec) return true;
    RShape sh;
    return ShapeOf(inst, sh) &&
           sh.mask->CollisionRectangle(inst.i_bbox, sh.at, RoundInt(s.xmin), RoundInt(s.ymin),
                                       RoundInt(s.xmax), RoundInt(s.ymax));
}

template <class I>
bool Collision_Ellipse(const I& inst, bool prec, double x1, double y1, double x2, double y2) {
    using namespace collision_detail;
    const Span s = Sorted(x1, y1, x2, y2);
    if (inst.i_marked || !BoxMeets(inst.i_bbox, s)) return false;
    const int l = RoundInt(s.xmin), t = RoundInt(s.ymin), r = RoundInt(s.xmax), b = RoundInt(s.ymax);
    if (l == r || t == b) return Collision_Rectangle(inst, prec, x1, y1, x2, y2);
    const TRect& box = inst.i_bbox;
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // With the centre beside the box on both axes only a box corner can reach inside.
    if ((cx < box.Left || cx > box.Right) && (cy < box.Top || cy > box.Bottom)) {
        if (!InEllipse(box.Left, box.Top, l, t, r, b) && !InEllipse(box.Left, box.Bottom, l, t, r, b) &&
            !InEllipse(box.Right, box.Top, l, t, r, b) && !InEllipse(box.Right, box.Bottom, l, t, r, b))
            return false;
    }
    if (!prec) return true;
    RShape sh;
    return ShapeOf(inst, sh) && sh.mask->CollisionEllipse(box, sh.at, l, t, r, b);
}

template <class I>
bool Collision_Line(const I& inst, bool prec, double x1, double y1, double x2, double y2) {
    using namespace collision_detail;
    if (inst.i_marked || !BoxMeets(inst.i_bbox, Sorted(x1, y1, x2, y2))) return false;
    const TRect& box = inst.i_bbox;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Cut the segment to the box's columns; both cuts need x1 < x2, which the
    // box test guarantees whenever a cut applies.
    if (x1 < box.Left) {
        y1 += (box.Left - x1) * (y2 - y1) / (x2 - x1);
        x1 = box.Left;
    }
    if (x2 > box.Right + 1.0) {
        y2 += (box.Right + 1.0 - x2) * (y2 - y1) / (x2 - x1);
        x2 = box.Right + 1.0;
    }
    if (y1 < box.Top && y2 < box.Top) return false;
    if (y1 >= box.Bottom + 1.0 && y2 >= box.Bottom + 1.0) return false;
    if (!prec) return true;
    RShape sh;
    return ShapeOf(inst, sh) &&
           sh.mask->CollisionLine(box, sh.at, RoundInt(x1), RoundInt(y1), RoundInt(x2), RoundInt(y2));
}

// Boxes alone, without the mask scan: the first stage of Collision_Instance.
template <class I>
bool BoxesMeet(const I& a, const I& b) {
    const TRect &p = a.i_bbox, &q = b.i_bbox;
    return q.Left < int64_t(p.Right) + 1 && p.Left < int64_t(q.Right) + 1 && q.Top < int64_t(p.Bottom) + 1 &&
           p.Top < int64_t(q.Bottom) + 1;
}

template <class I>
bool Collision_Instance(const I& a, const I& b, bool prec) {
    if (&a == &b || a.i_marked || b.i_marked || !BoxesMeet(a, b)) return false;
    if (!prec) return true;
    RShape sa, sb;
    return ShapeOf(a, sa) && ShapeOf(b, sb) &&
           sa.mask->CollisionMask(a.i_bbox, sa.at, *sb.mask, b.i_bbox, sb.at);
}

// -----------------------------------------------------------------------------
// [SECTION] Room searches

// The first unmarked candidate of an object argument for which `pred` holds:
// `all` walks the active list, an id names one instance, an object index walks
// its recursive list; anything else (self and other included) finds nothing.
template <class L, class Pred>
auto FindCandidate(const L& list, int32_t obj, Pred pred) -> decltype(list.At(0)) {
    if (obj == kObjAll) {
        const int n = list.Count();
        for (int i = 0; i < n; ++i) {
            auto* c = list.At(i);
            if (c && !c->i_marked && pred(*c)) return c;
        }
    } else if (obj >= kFirstInstanceId) {
        auto* c = list.Find(obj);
        if (c && !c->i_marked && pred(*c)) return c;
    } else if (obj >= 0) {
        const int n = list.ObjNumberRecursive(obj);
        for (int i = 0; i < n; ++i) {
            auto* c = list.ObjInstanceRecursive(obj, i);
            if (c && !c->i_marked && pred(*c)) return c;
        }
    }
    return nullptr;
}

// `self` and `other` become the ids of those instances (noone when absent).
template <class I>
int32_t ResolveSelfOther(int32_t obj, const I* self, const I* other) {
    if (obj == kObjSelf) return self ? self->i_id : kObjNoone;
    if (obj == kObjOther) return other ? other->i_id : kObjNoone;
    return obj;
}

template <class I>
int32_t IdOf(const I* inst) {
    return inst ? inst->i_id : kObjNoone;
}

// The shape searches behind collision_point ... collision_line: the id of the
// first candidate that the test accepts, or noone. `notme` skips `self`.
template <class L, class I, class Test>
int32_t CollisionSearch(const L& list, const I* self, int32_t obj, bool notme, Test test) {
    return IdOf(FindCandidate(list, obj, [&](const I& c) { return !(notme && &c == self) && test(c); }));
}

template <class L, class I>
int32_t CollisionPointSearch(const L& list, const I* self, double x, double y, int32_t obj, bool prec,
                             bool notme) {
    return CollisionSearch(list, self, obj, notme,
                           [&](const I& c) { return Collision_Point(c, prec, x, y); });
}
template <class L, class I>
int32_t CollisionRectangleSearch(const L& list, const I* self, double x1, double y1, double x2, double y2,
                                 int32_t obj, bool prec, bool notme) {
    return CollisionSearch(list, self, obj, notme,
                           [&](const I& c) { return Collision_Rectangle(c, prec, x1, y1, x2, y2); });
}
template <class L, class I>
int32_t CollisionEllipseSearch(const L& list, const I* self, double x1, double y1, double x2, double y2,
                               int32_t obj, bool prec, bool notme) {
    return CollisionSearch(list, self, obj, notme,
                           [&](const I& c) { return Collision_Ellipse(c, prec, x1, y1, x2, y2); });
}
template <class L, class I>
int32_t CollisionCircleSearch(const L& list, const I* self, double x, double y, double r, int32_t obj,
                              bool prec, bool notme) {
    return CollisionEllipseSearch(list, self, x - r, y - r, x + r, y + r, obj, prec, notme);
}
template <class L, class I>
int32_t CollisionLineSearch(const L& list, const I* self, double x1, double y1, double x2, double y2,
                            int32_t obj, bool prec, bool notme) {
    return CollisionSearch(list, self, obj, notme,
                           [&](const I& c) { return Collision_Line(c, prec, x1, y1, x2, y2); });
}

// instance_position: the first candidate covering the point (precise).
template <class L>
int32_t InstancePosition(const L& list, double x, double y, int32_t obj) {
    return IdOf(FindCandidate(list, obj, [&](const auto& c) { return Collision_Point(c, true, x, y); }));
}

template <class L>
bool PositionEmpty(const L& list, double x, double y) {
    return FindCandidate(list, kObjAll, [&](const auto& c) { return Collision_Point(c, true, x, y); }) ==
           nullptr;
}

template <class L, class I>
bool PositionMeeting(const L& list, const I* self, const I* other, double x, double y, int32_t obj) {
    return InstancePosition(list, x, y, ResolveSelfOther(obj, self, other)) != kObjNoone;
}

// Calls `act` for every active instance covering the point (precise); the
// count is taken first, so instances that `act` adds are not visited.
template <class L, class Act>
void ForEachAtPosition(const L& list, double x, double y, Act act) {
    const int n = list.Count();
    for (int i = 0; i < n; ++i) {
        auto* c = list.At(i);
        if (c && Collision_Point(*c, true, x, y)) act(*c);
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Trial placement
// The instance is put at (x, y) for the question and then back exactly where
// it was, whatever the answer.

template <class I, class Ask>
auto AtTrialPosition(I& self, double x, double y, Ask ask) {
    const double ox = self.i_x, oy = self.i_y;
    self.SetPosition(x, y);
    auto answer = ask();
    self.SetPosition(ox, oy);
    return answer;
}

// Whether some instance of the active list that `pred` accepts meets `self` at (x, y).
template <class L, class I, class Pred>
bool AnyMeetingAt(const L& list, I& self, double x, double y, Pred pred) {
    return AtTrialPosition(self, x, y, [&] {
        return FindCandidate(list, kObjAll, [&](const I& c) {
                   return pred(c) && Collision_Instance(self, c, true);
               }) != nullptr;
    });
}

template <class L, class I>
bool PlaceFree(const L& list, I& self, double x, double y) {
    return !AnyMeetingAt(list, self, x, y, [](const I& c) { return c.i_solid; });
}

template <class L, class I>
bool PlaceEmpty(const L& list, I& self, double x, double y) {
    return !AnyMeetingAt(list, self, x, y, [](const I&) { return true; });
}

// instance_place: the id of the first candidate of `obj` meeting `self` at (x, y).
template <class L, class I>
int32_t InstancePlace(const L& list, I& self, double x, double y, int32_t obj) {
    return AtTrialPosition(self, x, y, [&] {
        return IdOf(FindCandidate(list, obj, [&](const I& c) { return Collision_Instance(self, c, true); }));
    });
}

template <class L, class I>
bool PlaceMeeting(const L& list, I& self, std::type_identity_t<const I*> other, double x, double y,
                  int32_t obj) {
    return InstancePlace(list, self, x, y, ResolveSelfOther(obj, &self, other)) != kObjNoone;
}

// -----------------------------------------------------------------------------
// [SECTION] Collision pairs

struct TColPair {
    int32_t obj1, obj2;  // obj1 <= obj2
    bool operator==(const TColPair&) const = default;
};

// Every pair (i, j), i <= j, of existing objects where either has a collision
// event for the other. `exists(i)` and `hasEvent(i, j)` (i has an event for j,
// own or inherited) come from the object table.
template <class Exists, class HasEvent>
std::vector<TColPair> BuildCollisionPairs(int32_t objectCount, Exists exists, HasEvent hasEvent) {
    std::vector<TColPair> pairs;
    for (int32_t i = 0; i < objectCount; ++i) {
        if (!exists(i)) continue;
        for (int32_t j = i; j < objectCount; ++j) {
            if (exists(j) && (hasEvent(i, j) || hasEvent(j, i))) pairs.push_back({i, j});
        }
    }
    return pairs;
}
