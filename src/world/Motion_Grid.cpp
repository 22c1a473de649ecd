/*
 * Keeps planning grids of int32 cells laid over room space and finds routes across them. Create
 * sizes a grid. The cell and rectangle calls turn room pixels into cell ranges through CellRange
 * and mark cells blocked (-1) or free (0). FindPath maps start and goal to cells with CellOf,
 * floods distances outward from the start, and walks back from the goal into a path. It then
 * zeroes those distances, so cells hold only 0 or -1 between calls. Grids live in a shared table
 * of owning pointers, addressed by slot index.
 */
#include "world/Motion_Grid.h"

#include <algorithm>
#include <climits>

#include "world/Path_Main.h"

// -----------------------------------------------------------------------------
// [SECTION] Grid
bool CGrid::Create(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellw, int64_t cellh) {
    constexpr int64_t kMaxSize = INT32_MAX;
    // Cell sizes are capped at INT32_MAX because they are stored as int32_t. A zero count is
    // accepted and gives a grid with no cells, where CellOf always fails.
    if (hcells < 0 || vcells < 0 || cellw < 1 || cellh < 1 || cellw > kMaxSize || cellh > kMaxSize)
        return false;
    // Each count is checked before the product, so the product is at most 2^48 and cannot
    // overflow. For example, 4096 by 4096 (2^24) passes and 4097 by 4096 fails.
    if (hcells > kMaxCells || vcells > kMaxCells || hcells * vcells > kMaxCells) return false;
    i_left = left;
    i_top = top;
    i_hcells = int32_t(hcells);
    i_vcells = int32_t(vcells);
    i_cellw = int32_t(cellw);
    i_cellh = int32_t(cellh);
    i_cells.assign(size_t(hcells) * size_t(vcells), 0);
    return true;
}

void CGrid::ClearAll() {
    std::fill(i_cells.begin(), i_cells.end(), 0);
}

// Takes cell indices (column i, row j), not room pixels.
void CGrid::ClearCell(int64_t i, int64_t j) {
    if (Inside(i, j)) At(int32_t(i), int32_t(j)) = 0;
}

void CGrid::AddCell(int64_t i, int64_t j) {
    if (Inside(i, j)) At(int32_t(i), int32_t(j)) = -1;
}

CGrid::Range CGrid::CellRange(int64_t lo, int64_t hi, int32_t origin, int32_t size, int32_t count) {
    // Integer division truncates toward zero: a span ending less than a cell before the grid still
    // reaches cell 0. Far ends are pulled in so that the differences cannot overflow.
    constexpr int64_t kFar = int64_t(1) << 62;
    lo = std::clamp(lo, -kFar, kFar);
    hi = std::clamp(hi, -kFar, kFar);
    // With origin 0, size 16 and count 10, the span -40 ... -20 gives first 0 and last -1, since
    // -20 / 16 truncates to -1. The empty Range comes back, and the callers' loops run zero times.
    const int64_t first = std::max<int64_t>((lo - origin) / size, 0);
    const int64_t last = std::min<int64_t>((hi - origin) / size, int64_t(count) - 1);
    if (last < first) return {};
    return {int32_t(first), int32_t(last)};
}

void CGrid::SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value) {
    // Corners are sorted per axis, so (50, 10, 0, 40) covers x 0 ... 50 and y 10 ... 40, including
    // the cells of both edge pixels.
    const Range cols = CellRange(std::min(x1, x2), std::max(x1, x2), i_left, i_cellw, i_hcells);
    const Range rows = CellRange(std::min(y1, y2), std::max(y1, y2), i_top, i_cellh, i_vcells);
    for (int32_t i = cols.first; i <= cols.last; ++i)
        for (int32_t j = rows.first; j <= rows.last; ++j) At(i, j) = value;
}

void CGrid::ClearRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    SetRectangle(x1, y1, x2, y2, 0);
}

void CGrid::AddRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    SetRectangle(x1, y1, x2, y2, -1);
}

bool CGrid::CellOf(double x, double y, int32_t& i, int32_t& j) const {
    const double right = double(i_left) + double(i_hcells) * i_cellw;
    const double bottom = double(i_top) + double(i_vcells) * i_cellh;
    // The negated form makes NaN coordinates fail and be refused.
    if (!(x >= i_left && x < right && y >= i_top && y < bottom)) return false;
    // min keeps rounding at the far edge inside the grid. With left 0, width 16 and 10 columns, x
    // = 159.9 gives column 9.
    i = std::min(int32_t((x - i_left) / i_cellw), i_hcells - 1);
    j = std::min(int32_t((y - i_top) / i_cellh), i_vcells - 1);
    return true;
}

namespace {
struct RStep {
    int32_t di, dj;
};
// Rows grow downward, so up is a falling j.
constexpr RStep kLeft{-1, 0}, kRight{1, 0}, kUp{0, -1}, kDown{0, 1};
}  // namespace

bool CGrid::FindPath(CPath& path, double xs, double ys, double xg, double yg, bool allowdiag) {
    int32_t si, sj, gi, gj;
    if (!CellOf(xs, ys, si, sj) || At(si, sj) < 0 || !CellOf(xg, yg, gi, gj) || At(gi, gj) < 0) return false;
    auto open = [&](int32_t i, int32_t j) { return Inside(i, j) && At(i, j) == 0; };

    // Breadth first from the start; every cell enters the queue once.
    std::vector<int32_t> queue{si * i_vcells + sj};
    // Distances count from 1, so 0 still means free and not yet reached, the only state open()
    // accepts.
    At(si, sj) = 1;
    bool found = false;
    for (size_t head = 0; head < queue.size(); ++head) {
        // Queue entries use the column-major index of i_cells. With at most 2^24 cells they fit
        // int32_t.
        const int32_t c = queue[head] / i_vcells, r = queue[head] % i_vcells;
        if (c == gi && r == gj) {
            found = true;
            break;
        }
        const int32_t next = At(c, r) + 1;
        // Every side and diagonal is read before any visit, so these tests see the cells as they
        // were when this cell left the queue.
        const bool l = open(c - 1, r), rt = open(c + 1, r), u = open(c, r - 1), d = open(c, r + 1);
        // A diagonal is taken only past two open sides, so it never cuts a blocked corner.
        const bool ld = allowdiag && l && d && open(c - 1, r + 1),
                   lu = allowdiag && l && u && open(c - 1, r - 1);
        const bool rd = allowdiag && rt && d && open(c + 1, r + 1),
                   ru = allowdiag && rt && u && open(c + 1, r - 1);
        auto visit = [&](bool ok, int32_t i, int32_t j) {
            if (!ok) return;
            At(i, j) = next;
            queue.push_back(i * i_vcells + j);
        };
        visit(l, c - 1, r);
        visit(rt, c + 1, r);
        visit(u, c, r - 1);
        visit(d, c, r + 1);
        visit(ld, c - 1, r + 1);
        visit(lu, c - 1, r - 1);
        visit(rd, c + 1, r + 1);
        visit(ru, c + 1, r - 1);
    }

    if (found) {
        // Back from the goal along falling distances; a diagonal step back also needs both sides unblocked.
        std::vector<RWayPoint> points{{xg, yg, 100}};
        // Cells outside the grid read as 0, which never matches a wanted distance of 1 or more and
        // passes the diagonal side test.
        auto value = [&](int32_t i, int32_t j) { return Inside(i, j) ? At(i, j) : 0; };
        // The order sets the tie-break: straight before diagonal, and left, right, up, down in
        // turn.
        const RStep straight[] = {kLeft, kRight, kUp, kDown};
        const RStep diagonal[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        int32_t c = gi, r = gj;
        while (!(c == si && r == sj)) {
            const int32_t want = At(c, r) - 1;
            bool moved = false;
            for (const RStep& s : straight) {
                if (!moved && want >= 1 && value(c + s.di, r + s.dj) == want) {
                    c += s.di;
                    r += s.dj;
                    moved = true;
                }
            }
            for (const RStep& s : diagonal) {
                if (!moved && allowdiag && want >= 1 && value(c + s.di, r + s.dj) == want &&
                    value(c + s.di, r) >= 0 && value(c, r + s.dj) >= 0) {
                    c += s.di;
                    r += s.dj;
                    moved = true;
                }
            }
            if (!moved) break;  // cannot happen: every distance came from a neighbour one nearer
            // The start cell gets no centre point because the exact start position is appended
            // after the loop. Centres use integer halves, so a cell width of 15 puts the centre 7
            // pixels in.
            if (!(c == si && r == sj))
                points.push_back({double(c) * i_cellw + i_left + i_cellw / 2,
                                  double(r) * i_cellh + i_top + i_cellh / 2, 100});
        }
        points.push_back({xs, ys, 100});
        std::reverse(points.begin(), points.end());
        PathSetPoints(path, 0, false, std::move(points));
    }
    // Only queued cells can hold distances, so this restores every reached cell to 0 and leaves
    // blocked cells at -1, whether or not a route was found.
    for (int32_t k : queue)
        if (i_cells[size_t(k)] > 0) i_cells[size_t(k)] = 0;
    return found;
}

// -----------------------------------------------------------------------------
// [SECTION] Table
namespace {
std::vector<std::unique_ptr<CGrid>>& Grids() {
    // Slots hold owning pointers, and a null slot is free for reuse.
    static std::vector<std::unique_ptr<CGrid>> grids;
    return grids;
}
}  // namespace

int32_t GridCreate(int32_t left, int32_t top, int64_t hcells, int64_t vcells, int64_t cellw, int64_t cellh) {
    auto g = std::make_unique<CGrid>();
    // A refused size drops the new grid before the table is touched.
    if (!g->Create(left, top, hcells, vcells, cellw, cellh)) return -1;
    auto& grids = Grids();
    // Destroying a grid nulls its slot rather than erasing it, so ids stay stable. With ids 0, 1
    // and 2 and grid 1 destroyed, the next create returns 1.
    auto empty = std::find(grids.begin(), grids.end(), nullptr);
    if (empty == grids.end()) empty = grids.insert(grids.end(), nullptr);
    *empty = std::move(g);
    return int32_t(empty - grids.begin());
}

CGrid* GridGet(int32_t id) {
    auto& grids = Grids();
    return id >= 0 && size_t(id) < grids.size() ? grids[size_t(id)].get() : nullptr;
}

void GridDestroy(int32_t id) {
    // An unknown id or an empty slot does nothing.
    if (GridGet(id)) Grids()[size_t(id)].reset();
}

void GridDestroyAll() {
    // Clearing empties the table, so ids start again from 0.
    Grids().clear();
}
