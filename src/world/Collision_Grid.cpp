#include "world/Collision_Grid.h"

#include <algorithm>

namespace {
// A box spanning more cells than this is kept aside and offered to every query.
constexpr int64_t kMaxCellsPerBox = 64;

// Boxes are inclusive on every side, as the instance test reads them.
bool Meet(const TRect& p, const TRect& q) {
    return q.Left < int64_t(p.Right) + 1 && p.Left < int64_t(q.Right) + 1 && q.Top < int64_t(p.Bottom) + 1 &&
           p.Top < int64_t(q.Bottom) + 1;
}
}  // namespace

CCollisionGrid::RCells CCollisionGrid::CellsOf(const TRect& b) const {
    return {std::max<int64_t>(0, (b.Left - m_x0) >> m_shift), std::max<int64_t>(0, (b.Top - m_y0) >> m_shift),
            std::min<int64_t>(m_nx - 1, (b.Right - m_x0) >> m_shift),
            std::min<int64_t>(m_ny - 1, (b.Bottom - m_y0) >> m_shift)};
}

void CCollisionGrid::Build(const std::vector<TRect>& boxes, const std::vector<uint8_t>& use) {
    m_size = int(boxes.size());
    m_used.clear();
    m_big.clear();
    m_entries.clear();
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN, span = 0;
    for (int j = 0; j < m_size; ++j) {
        if (!use[size_t(j)]) continue;
        const TRect& b = boxes[size_t(j)];
        m_used.push_back({b, j});
        x0 = std::min<int64_t>(x0, b.Left);
        y0 = std::min<int64_t>(y0, b.Top);
        x1 = std::max<int64_t>(x1, b.Right);
        y1 = std::max<int64_t>(y1, b.Bottom);
        span += std::max<int64_t>(int64_t(b.Right) - b.Left, int64_t(b.Bottom) - b.Top) + 1;
    }
    m_nx = m_ny = 0;
    m_start.assign(1, 0);
    if (m_used.empty()) return;
    // Cells about as large as a typical box, then coarser until the grid has
    // no more cells than a few per entry.
    const int64_t typical = span / int64_t(m_used.size());
    m_shift = 3;
    while ((int64_t(1) << m_shift) < typical && m_shift < 30) ++m_shift;
    const int64_t budget = 4 * int64_t(m_used.size()) + 64;
    for (;;) {
        m_nx = ((x1 - x0) >> m_shift) + 1;
        m_ny = ((y1 - y0) >> m_shift) + 1;
        if (m_nx * m_ny <= budget || m_shift >= 40) break;
        ++m_shift;
    }
    m_x0 = x0;
    m_y0 = y0;
    m_start.assign(size_t(m_nx * m_ny) + 1, 0);
    auto isBig = [](const RCells& c) { return (c.x1 - c.x0 + 1) * (c.y1 - c.y0 + 1) > kMaxCellsPerBox; };
    auto visit = [&](const RCells& c, auto act) {
        for (int64_t cy = c.y0; cy <= c.y1; ++cy)
            for (int64_t cx = c.x0; cx <= c.x1; ++cx) act(size_t(cy * m_nx + cx));
    };
    // Two passes (count, then fill) give each cell its entries in ascending order.
    for (const REntry& e : m_used) {
        const RCells c = CellsOf(e.box);
        if (!isBig(c)) visit(c, [&](size_t cell) { ++m_start[cell + 1]; });
    }
    for (size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
    m_entries.resize(size_t(m_start.back()));
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (const REntry& e : m_used) {
        const RCells c = CellsOf(e.box);
        if (isBig(c))
            m_big.push_back(e);
        else
            visit(c, [&](size_t cell) { m_entries[size_t(fill[cell]++)] = e; });
    }
}

void CCollisionGrid::AddMeeting(const REntry& e, const TRect& box, int from, std::vector<int>& out) {
    if (e.index >= from && Meet(e.box, box)) out.push_back(e.index);
}

void CCollisionGrid::Query(const TRect& box, int from, std::vector<int>& out) const {
    const size_t first = out.size();
    if (m_used.empty()) return;
    const RCells q = CellsOf(box);
    if (q.x0 > q.x1 || q.y0 > q.y1) {
        // Outside the grid: only the entries kept aside can meet it.
    } else if ((q.x1 - q.x0 + 1) * (q.y1 - q.y0 + 1) > int64_t(m_used.size())) {
        // A query wider than the grid looks at every used entry once.
        for (const REntry& e : m_used) AddMeeting(e, box, from, out);
        return;
    } else {
        for (int64_t cy = q.y0; cy <= q.y1; ++cy) {
            for (int64_t cx = q.x0; cx <= q.x1; ++cx) {
                const size_t c = size_t(cy * m_nx + cx);
                for (int k = m_start[c]; k < m_start[c + 1]; ++k) {
                    const REntry& e = m_entries[size_t(k)];
                    // An entry in several cells is taken in the first cell
                    // that both boxes cover, so it is found once.
                    const RCells ec = CellsOf(e.box);
                    if (cx != std::max(ec.x0, q.x0) || cy != std::max(ec.y0, q.y0)) continue;
                    AddMeeting(e, box, from, out);
                }
            }
        }
    }
    for (const REntry& e : m_big) AddMeeting(e, box, from, out);
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}
