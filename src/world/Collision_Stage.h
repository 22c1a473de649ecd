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
// is a full walk, and before the next A the grid is checked against the boxes
// and rebuilt when any of them changed.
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
    static constexpr TRect kNoBox{-100000, -100000, -100000, -100000};

    // `gridFrom` overrides the list size from which the grid is used.
    CCollisionStage(const L& list, Ev& ev, int gridFrom = kGridFrom)
        : m_list(list), m_ev(ev), m_gridFrom(gridFrom) {}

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
            if (!(n2 >= m_gridFrom ? WalkWithGrid(*a, p.obj2, from, n2) : Walk(*a, p.obj2, from, n2)))
                return false;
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
        if (m_gridValid && m_gridStale && !GridStillFits(obj2)) m_gridValid = false;
        if (!m_gridValid) BuildGrid(obj2, n2);
        m_gridStale = false;
        m_candidates.clear();
        m_grid.Query(a.i_bbox, from, m_candidates);
        for (size_t k = 0; k < m_candidates.size(); ++k) {
            const int j = m_candidates[k];
            if (j >= n2) break;
            I* b = m_list.ObjInstance(obj2, j);
            if (!b || !Collision_Instance(a, *b, true)) continue;
            if (!Meet(a, *b)) return false;
            if (a.i_marked) return true;
            // The candidates still hold while every box is unchanged; otherwise
            // the grid is rebuilt and asked again for the instances after b.
            if (!GridStillFits(obj2)) {
                BuildGrid(obj2, n2);
                m_candidates.clear();
                m_grid.Query(a.i_bbox, j + 1, m_candidates);
                k = size_t(-1);
            }
        }
        // Instances added after the grid was built are not in it.
        return Walk(a, obj2, std::max(from, m_grid.Size()), n2);
    }

    // The box an entry is filed under; instances without a sprite sit at the
    // far point, where no precise test finds them, and stay out of the grid.
    static TRect BoxOf(const I* b) { return b ? b->i_bbox : kNoBox; }

    void BuildGrid(int32_t obj2, int n2) {
        m_boxes.resize(size_t(n2));
        m_use.assign(size_t(n2), 0);
        for (int j = 0; j < n2; ++j) {
            m_boxes[size_t(j)] = BoxOf(m_list.ObjInstance(obj2, j));
            m_use[size_t(j)] = m_boxes[size_t(j)] != kNoBox;
        }
        m_grid.Build(m_boxes, m_use);
        m_gridValid = true;
        m_gridStale = false;
    }

    // The grid depends on nothing but the boxes: after events it stays valid
    // when every box is still the one it was filed under.
    bool GridStillFits(int32_t obj2) const {
        for (int j = 0; j < m_grid.Size(); ++j) {
            if (BoxOf(m_list.ObjInstance(obj2, j)) != m_boxes[size_t(j)]) return false;
        }
        return true;
    }

    bool Try(I& a, I* b) {
        if (!b || !Collision_Instance(a, *b, true)) return true;
        m_gridStale = true;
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
    bool m_gridValid = false;  // built for the current pair
    bool m_gridStale = false;  // events ran since the grid was last known to fit
    std::vector<TRect> m_boxes;
    std::vector<uint8_t> m_use;
    std::vector<int> m_candidates;
};

template <class L, class Ev>
bool HandleCollisions(const L& list, const std::vector<TColPair>& pairs, Ev& ev) {
    return CCollisionStage<L, Ev>(list, ev).Run(pairs);
}
