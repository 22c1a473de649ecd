// Collision_Stage: the collision stage of the game step (HandleCollisions).
//
// For every pair of the pair list in order, every unmarked instance A of the
// first object's direct list meets every instance B of the second object's
// direct list (from A's own position on when both objects are the same); each
// meeting runs both collision events and, when a solid instance is involved,
// moves both back.
//
// A grid over the second list narrows the B candidates. Testing never changes
// anything, so until a meeting runs events the grid's candidates in ascending
// order are exactly the instances a full walk would find. After a meeting the
// events may have moved, changed or created anything: the rest of that A's walk
// is a full walk, and the grid is rebuilt for the next A.
#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "world/Collision_Grid.h"
#include "world/Collision_Main.h"

// The instance type also provides i_xprevious, i_yprevious, i_hspeed,
// i_vspeed, i_pathposition and i_pathpositionprevious. `Ev` provides:
//   bool Collide(I& a, I& b): a's collision event for b's object with b as the
//     other instance, then b's for a's object with a as the other instance;
//     false when the step must stop (a room change is pending).
//   void PathStep(I& inst): the per-step advance along the instance's path.
template <class L, class Ev>
class CCollisionStage {
  public:
    using I = std::remove_pointer_t<decltype(std::declval<const L&>().At(0))>;

    // Lists with fewer second-object instances than this are walked in full.
    static constexpr int kGridFrom = 48;

    // `gridFrom` overrides the list size from which the grid is used.
    CCollisionStage(const L& list, Ev& ev, int gridFrom = kGridFrom) : m_list(list), m_ev(ev), m_gridFrom(gridFrom) {}

    // Runs the stage; false when it stopped early for a room change.
    bool Run(const std::vector<TColPair>& pairs) {
        for (const TColPair& p : pairs) {
            if (!RunPair(p)) return false;
        }
        return true;
    }

  private:
    bool RunPair(const TColPair& p) {
        m_gridValid = false;
        const int n1 = m_list.ObjNumber(p.obj1);
        for (int i = 0; i < n1; ++i) {
            I* a = m_list.ObjInstance(p.obj1, i);
            if (!a || a->i_marked) continue;
            const int n2 = m_list.ObjNumber(p.obj2);
            const int from = p.obj1 == p.obj2 ? i : 0;
            if (!(n2 >= m_gridFrom ? WalkWithGrid(*a, p.obj2, from, n2) : Walk(*a, p.obj2, from, n2))) return false;
        }
        return true;
    }

    // Tests B = from .. n2 - 1 in full.
    bool Walk(I& a, int32_t obj2, int from, int n2) {
        for (int j = from; j < n2; ++j) {
            if (!Try(a, m_list.ObjInstance(obj2, j))) return false;
        }
        return true;
    }

    bool WalkWithGrid(I& a, int32_t obj2, int from, int n2) {
        if (!m_gridValid) BuildGrid(obj2, n2);
        m_candidates.clear();
        m_grid.Query(a.i_bbox, from, m_candidates);
        for (int j : m_candidates) {
            if (j >= n2) break;
            I* b = m_list.ObjInstance(obj2, j);
            if (!b || !Collision_Instance(a, *b, true)) continue;
            m_gridValid = false;
            if (!Meet(a, *b)) return false;
            return Walk(a, obj2, j + 1, n2);
        }
        // Instances added after the grid was built are not in it.
        return Walk(a, obj2, std::max(from, m_grid.Size()), n2);
    }

    void BuildGrid(int32_t obj2, int n2) {
        m_boxes.resize(size_t(n2));
        m_use.assign(size_t(n2), 0);
        RShape shape;
        for (int j = 0; j < n2; ++j) {
            const I* b = m_list.ObjInstance(obj2, j);
            // Instances without a mask never meet precisely; only events can change that.
            if (!b || b->i_marked || !ShapeOf(*b, shape)) continue;
            m_boxes[size_t(j)] = b->i_bbox;
            m_use[size_t(j)] = 1;
        }
        m_grid.Build(m_boxes, m_use);
        m_gridValid = true;
    }

    bool Try(I& a, I* b) {
        if (!b || !Collision_Instance(a, *b, true)) return true;
        m_gridValid = false;
        return Meet(a, *b);
    }

    static void GoBack(I& inst) {
        inst.SetPosition(inst.i_xprevious, inst.i_yprevious);
        inst.i_pathposition = inst.i_pathpositionprevious;
    }

    // One meeting: events, and for a solid one the move back, the retried step
    // and, when that still collides, the move back once more.
    bool Meet(I& a, I& b) {
        if (a.i_solid || b.i_solid) {
            GoBack(a);
            GoBack(b);
        }
        if (!m_ev.Collide(a, b)) return false;
        if (!a.i_solid && !b.i_solid) return true;
        m_ev.PathStep(a);
        m_ev.PathStep(b);
        a.SetPosition(a.i_x + a.i_hspeed, a.i_y + a.i_vspeed);
        b.SetPosition(b.i_x + b.i_hspeed, b.i_y + b.i_vspeed);
        if (Collision_Instance(a, b, true)) {
            GoBack(a);
            GoBack(b);
        }
        return true;
    }

    const L& m_list;
    Ev& m_ev;
    int m_gridFrom;
    CCollisionGrid m_grid;
    bool m_gridValid = false;
    std::vector<TRect> m_boxes;
    std::vector<uint8_t> m_use;
    std::vector<int> m_candidates;
};

template <class L, class Ev>
bool HandleCollisions(const L& list, const std::vector<TColPair>& pairs, Ev& ev) {
    return CCollisionStage<L, Ev>(list, ev).Run(pairs);
}
