// Motion_Grid: the planning grid (CGrid) and its table.
//
// [SECTION] Grid  - cells blocked and cleared, instances marked, the breadth-first route search
// [SECTION] Table - grids by id
//
// Cells are column-major: cell (i, j) is i_cells[i * i_vcells + j]; 0 is free and -1 blocked. During a
// search, positive values are distances from the start cell (1); the search sets them back to 0 before it
// returns.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/Collision_Main.h"

class CPath;

// -----------------------------------------------------------------------------
// [SECTION] Grid
class CGrid {
  public:
    // Grids above this many cells are refused (64 MiB of cells).
    static constexpr int64_t kMaxCells = int64_t(1) << 24;

    int32_t i_left = 0, i_top = 0, i_cellw = 1, i_cellh = 1, i_hcells = 0, i_vcells = 0;
    std::vector<int32_t> i_cells;

    // False (and the grid unchanged) for cell sizes below 1, negative counts or more than kMaxCells.
    bool Create(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellw, int64_t cellh);
    void ClearAll();
    // Cells outside the grid are ignored.
    void ClearCell(int64_t i, int64_t j);
    void AddCell(int64_t i, int64_t j);
    // The cells under a rectangle of room pixels, corners in any order.
    void ClearRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void AddRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // Blocks the cells under the instance's box; with `prec` only those its mask meets.
    template <class I>
    void AddInstance(const I& inst, bool prec);
    // The shortest route of cells from (xs, ys) to (xg, yg) into `path`: start point, centres of the cells
    // between, goal point. False, with the path untouched, when start or goal lies outside the grid or on a
    // blocked cell, or no route exists.
    bool FindPath(CPath& path, double xs, double ys, double xg, double yg, bool allowdiag);

    int32_t Cell(int32_t i, int32_t j) const { return i_cells[size_t(i) * size_t(i_vcells) + size_t(j)]; }

  private:
    struct Range {
        int32_t first = 0, last = -1;
    };
    // The cells a span of room pixels covers on one axis, cut to 0 ... count - 1.
    static Range CellRange(int64_t lo, int64_t hi, int32_t origin, int32_t size, int32_t count);
    void SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value);
    bool Inside(int64_t i, int64_t j) const { return i >= 0 && i < i_hcells && j >= 0 && j < i_vcells; }
    int32_t& At(int32_t i, int32_t j) { return i_cells[size_t(i) * size_t(i_vcells) + size_t(j)]; }
    // The cell of a room position, false outside the grid.
    bool CellOf(double x, double y, int32_t& i, int32_t& j) const;
};

template <class I>
void CGrid::AddInstance(const I& inst, bool prec) {
    const TRect& b = inst.i_bbox;
    const Range cols = CellRange(b.Left, b.Right, i_left, i_cellw, i_hcells);
    const Range rows = CellRange(b.Top, b.Bottom, i_top, i_cellh, i_vcells);
    for (int32_t i = cols.first; i <= cols.last; ++i) {
        for (int32_t j = rows.first; j <= rows.last; ++j) {
            int32_t& c = At(i, j);
            if (!prec) {
                c = -1;
                continue;
            }
            if (c == -1) continue;
            const double x1 = double(i) * i_cellw + i_left, y1 = double(j) * i_cellh + i_top;
            if (Collision_Rectangle(inst, true, x1, y1, x1 + i_cellw - 1, y1 + i_cellh - 1)) c = -1;
        }
    }
}

// Applies AddInstance to the instances an object argument names: `self` and `other` (given), every
// instance of the active list for `all`, an object's instances with its descendants', or one instance by id.
template <class L, class I>
void GridAddInstances(CGrid& g, const L& list, I* self, I* other, int32_t obj, bool prec) {
    auto add = [&](const I* inst) {
        if (inst) g.AddInstance(*inst, prec);
    };
    if (obj == kObjSelf) {
        add(self);
    } else if (obj == kObjOther) {
        add(other);
    } else if (obj == kObjAll) {
        const int n = list.Count();
        for (int k = 0; k < n; ++k) add(list.At(k));
    } else if (obj >= kFirstInstanceId) {
        add(list.Find(obj));
    } else if (obj >= 0) {
        const int n = list.ObjNumberRecursive(obj);
        for (int k = 0; k < n; ++k) add(list.ObjInstanceRecursive(obj, k));
    }
}

// -----------------------------------------------------------------------------
// [SECTION] Table
// The id of a new grid in the lowest empty slot; -1 when Create refuses the sizes.
int32_t GridCreate(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellw, int64_t cellh);
// Null for an id outside the table or an empty slot.
CGrid* GridGet(int32_t id);
void GridDestroy(int32_t id);
// Frees every grid (the end of the game).
void GridDestroyAll();
