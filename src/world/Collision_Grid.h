// Collision_Grid: a uniform grid over the boxes of one instance list, the
// broad phase of the collision stage.
//
// The grid only narrows the candidates: a query returns, in ascending order,
// every entry whose box may meet the given box, so a caller that tests the
// candidates in that order sees exactly the collisions, in exactly the order,
// of a walk over the whole list. It is a snapshot: any change to a box makes it
// stale, and the caller must rebuild it.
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
    // Appends to `out` the used entries >= from whose boxes may meet `box`, ascending.
    void Query(const TRect& box, int from, std::vector<int>& out);

  private:
    int m_size = 0;
    int64_t m_x0 = 0, m_y0 = 0;  // room pixel of cell (0, 0)
    int m_shift = 5;             // cell size 1 << m_shift
    int64_t m_nx = 0, m_ny = 0;
    std::vector<int> m_start;      // per cell, its first slot in m_entries; one more at the end
    std::vector<int> m_entries;    // entry numbers per cell, ascending
    std::vector<int> m_big;        // entries spanning too many cells, ascending
    std::vector<int> m_used;       // every used entry, ascending
    std::vector<uint32_t> m_seen;  // per entry, the query that last returned it
    uint32_t m_query = 0;
};
