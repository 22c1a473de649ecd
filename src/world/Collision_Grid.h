// Collision_Grid: a uniform grid over the boxes of one instance list, the
// broad phase of the collision stage.
//
// A query returns, in ascending order, exactly the entries whose boxes meet
// the given box, so a caller that tests them in that order sees exactly the
// collisions, in exactly the order, of a walk over the whole list. Each cell
// keeps its entries' boxes beside their numbers: a query reads no instance,
// and an entry that only shares a cell with the box costs one compare. It is
// a snapshot: any change to a box makes it stale, and the caller must rebuild
// it.
#pragma once

#include <cstdint>
#include <vector>

#include "data/Sprite_Mask.h"

class CCollisionGrid {
  public:
    // Files every entry j with use[j] by boxes[j]; the others are never returned.
    void Build(const std::vector<TRect>& boxes, const std::vector<uint8_t>& use);
    // The number of entries the grid was built over.
    int Size() const { return m_size; }
    // Appends to `out` the used entries >= from whose boxes meet `box`, ascending.
    void Query(const TRect& box, int from, std::vector<int>& out) const;

  private:
    struct REntry {
        TRect box;
        int index;
    };
    // The cell range a box covers, clipped to the grid.
    struct RCells {
        int64_t x0, y0, x1, y1;
    };
    RCells CellsOf(const TRect& b) const;
    static void AddMeeting(const REntry& e, const TRect& box, int from, std::vector<int>& out);

    int m_size = 0;
    int64_t m_x0 = 0, m_y0 = 0;  // room pixel of cell (0, 0)
    int m_shift = 5;             // cell size 1 << m_shift
    int64_t m_nx = 0, m_ny = 0;
    std::vector<int> m_start;       // per cell, its first slot in m_entries; one more at the end
    std::vector<REntry> m_entries;  // entries per cell, ascending
    std::vector<REntry> m_big;      // entries spanning too many cells, ascending
    std::vector<REntry> m_used;     // every used entry, ascending
};
