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
// order are exactly the instances a full walk would find. The grid is a
// snapshot of boxes, so after a meeting the stage asks the list whether any box
// or list changed while the events ran (BoxChanges): when nothing did, the
// grid still holds, except for the B the stage itself moved back, which is kept
// aside and offered to every later query; when something did, every box is
// compared with the snapshot and the grid is rebuilt if one differs. Either
// way the rest of that A's walk asks the grid again from A's new place.
// Instances added after the grid was built are walked in full. A later pair
// with the same second object reuses the grid while no box has changed since.
//
// The grid and its vectors can outlive the stage (RCollisionBuffers): a
// stage made every step then reuses their memory instead of asking for it,
// and touching fresh pages, again.
#pragma once

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "world/Collision_Grid.h"
#include "world/Collision_Main.h"

// The instance type also provides i_xprevious, i_yprevious, MoveBySpeed(),
// i_pathposition and i_pathpositionprevious; the list type also
// provides BoxChanges(), a counter that moves whenever a box or a list may
// have changed. `Ev` provides:
//   bool Collide(I& a, I& b): a's collision event for b's object with b as the
//     other instance, then b's for a's object with a as the other instance;
//     false when the step must stop (a room change is pending).
//   void PathStep(I& inst): the per-step advance along the instance's path.
// What the stage keeps between runs.
struct RCollisionBuffers {
    CCollisionGrid grid;
    std::vector<TRect> boxes;
    std::vector<uint8_t> use;
    std::vector<int> candidates;
    std::vector<int> loose;  // entries the stage moved since the grid was built
};

template <class L, class Ev>
class CCollisionStage {
  public:
    using I = std::remove_pointer_t<decltype(std::declval<const L&>().At(0))>;

    // Lists with fewer second-object instances than this are walked in full.
    static constexpr int kGridFrom = 48;
    static constexpr TRect kNoBox{-100000, -100000, -100000, -100000};

    // `gridFrom` overrides the list size from which the grid is used;
    // `buffers` (kept by the caller) replaces the stage's own.
    CCollisionStage(const L& list, Ev& ev, int gridFrom = kGridFrom, RCollisionBuffers* buffers = nullptr)
        : m_list(list), m_ev(ev), m_gridFrom(gridFrom), m_buf(buffers ? *buffers : m_own) {}

    // Runs the stage; false when it stopped early for a room change.
    bool Run(const std::vector<TColPair>& pairs) {
        for (const TColPair& p : pairs) {
            if (!RunPair(p)) return false;
        }
        return true;
    }

  private:
    bool RunPair(const TColPair& p) {
        m_gridValid =
            m_gridValid && p.obj2 == m_gridObj && m_list.BoxChanges() == m_gridStamp && m_buf.loose.empty();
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
        if (m_gridValid && m_eventsMoved && !GridStillFits(obj2)) m_gridValid = false;
        if (m_gridValid && m_buf.loose.size() > size_t(32 + n2 / 16)) m_gridValid = false;
        if (!m_gridValid) BuildGrid(obj2, n2);
        m_eventsMoved = false;
        Query(a, from);
        for (size_t k = 0; k < m_buf.candidates.size(); ++k) {
            const int j = m_buf.candidates[k];
            if (j >= n2) break;
            I* b = m_list.ObjInstance(obj2, j);
            if (!b || !Collision_Instance(a, *b, true)) continue;
            if (!Meet(a, *b)) return false;
            if (a.i_marked) return true;
            // When anything moved (a too, perhaps), a's candidates after b
            // are asked again from where it is now.
            const bool requery = m_stageMoved || m_eventsMoved;
            if (m_eventsMoved) {
                // The events changed boxes or lists: the grid holds only if
                // every box is still the one it was filed under.
                m_eventsMoved = false;
                if (!GridStillFits(obj2)) BuildGrid(obj2, n2);
            } else if (m_stageMoved) {
                m_buf.loose.push_back(j);  // b went back: later As find it aside
            }
            if (requery) {
                Query(a, j + 1);
                k = size_t(-1);
            }
        }
        // Instances added after the grid was built are not in it.
        return Walk(a, obj2, std::max(from, m_buf.grid.Size()), n2);
    }

    // The candidates of a from `from` on: the grid's and the loose entries, ascending.
    void Query(const I& a, int from) {
        m_buf.candidates.clear();
        m_buf.grid.Query(a.i_bbox, from, m_buf.candidates);
        if (m_buf.loose.empty()) return;
        for (int j : m_buf.loose)
            if (j >= from) m_buf.candidates.push_back(j);
        std::sort(m_buf.candidates.begin(), m_buf.candidates.end());
        m_buf.candidates.erase(std::unique(m_buf.candidates.begin(), m_buf.candidates.end()),
                               m_buf.candidates.end());
    }

    // The box an entry is filed under; instances without a sprite sit at the
    // far point, where no precise test finds them, and stay out of the grid.
    static TRect BoxOf(const I* b) { return b ? b->i_bbox : kNoBox; }

    void BuildGrid(int32_t obj2, int n2) {
        m_buf.boxes.resize(size_t(n2));
        m_buf.use.assign(size_t(n2), 0);
        for (int j = 0; j < n2; ++j) {
            m_buf.boxes[size_t(j)] = BoxOf(m_list.ObjInstance(obj2, j));
            m_buf.use[size_t(j)] = m_buf.boxes[size_t(j)] != kNoBox;
        }
        m_buf.grid.Build(m_buf.boxes, m_buf.use);
        m_gridValid = true;
        m_gridObj = obj2;
        m_gridStamp = m_list.BoxChanges();
        m_eventsMoved = false;
        m_buf.loose.clear();
    }

    // The grid depends on nothing but the boxes: after events it stays valid
    // when every box is still the one it was filed under (loose entries then
    // are back where they were filed, too).
    bool GridStillFits(int32_t obj2) {
        for (int j = 0; j < m_buf.grid.Size(); ++j) {
            if (BoxOf(m_list.ObjInstance(obj2, j)) != m_buf.boxes[size_t(j)]) return false;
        }
        m_buf.loose.clear();
        m_gridStamp = m_list.BoxChanges();
        return true;
    }

    // A meeting in a full walk: entries moved there are either not in the grid
    // (added later) or checked with the next A's grid.
    bool Try(I& a, I* b) {
        if (!b || !Collision_Instance(a, *b, true)) return true;
        const bool go = Meet(a, *b);
        m_eventsMoved = m_eventsMoved || m_stageMoved;
        return go;
    }

    static void GoBack(I& inst) {
        inst.SetPosition(inst.i_xprevious, inst.i_yprevious);
        inst.i_pathposition = inst.i_pathpositionprevious;
    }

    // One meeting: events, and for a solid one the move back, the retried step
    // and, when that still collides, the move back once more.
    bool Meet(I& a, I& b) {
        m_stageMoved = a.i_solid || b.i_solid;
        if (m_stageMoved) {
            GoBack(a);
            GoBack(b);
        }
        const uint64_t before = m_list.BoxChanges();
        const bool go = m_ev.Collide(a, b);
        m_eventsMoved = m_eventsMoved || m_list.BoxChanges() != before;
        if (!go) return false;
        if (!a.i_solid && !b.i_solid) return true;
        m_stageMoved = true;
        m_ev.PathStep(a);
        m_ev.PathStep(b);
        a.MoveBySpeed();
        b.MoveBySpeed();
        if (Collision_Instance(a, b, true)) {
            GoBack(a);
            GoBack(b);
        }
        return true;
    }

    const L& m_list;
    Ev& m_ev;
    int m_gridFrom;
    RCollisionBuffers m_own;
    RCollisionBuffers& m_buf;
    bool m_gridValid = false;    // built for the current pair
    int32_t m_gridObj = -1;      // the second object it was built for
    uint64_t m_gridStamp = 0;    // BoxChanges() when its boxes were last known to hold
    bool m_eventsMoved = false;  // a box or list may differ from the grid's snapshot
    bool m_stageMoved = false;   // the last meeting moved its instances
};

template <class L, class Ev>
bool HandleCollisions(const L& list, const std::vector<TColPair>& pairs, Ev& ev,
                      RCollisionBuffers* buffers = nullptr) {
    return CCollisionStage<L, Ev>(list, ev, CCollisionStage<L, Ev>::kGridFrom, buffers).Run(pairs);
}
