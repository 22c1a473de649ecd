#include "world/Collision_Grid.h"

#include <algorithm>

namespace {
// A box spanning more cells than this is kept aside and offered to every query.
constexpr int64_t kMaxCellsPerBox = 64;
}  // namespace

void CCollisionGrid::Build(const std::vector<TRect>& boxes, const std::vector<uint8_t>& use) {
    m_size = int(boxes.size());
    m_used.clear();
    m_big.clear();
    m_entries.clear();
    m_seen.assign(boxes.size(), 0);
    m_query = 0;
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN, span = 0;
    for (int j = 0; j < m_size; ++j) {
        if (!use[size_t(j)]) continue;
        const TRect& b = boxes[size_t(j)];
        m_used.push_back(j);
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
    auto cells = [&](const TRect& b, auto visit) {
        const int64_t cx0 = (b.Left - m_x0) >> m_shift, cx1 = (b.Right - m_x0) >> m_shift;
        const int64_t cy0 = (b.Top - m_y0) >> m_shift, cy1 = (b.Bottom - m_y0) >> m_shift;
        for (int64_t cy = cy0; cy <= cy1; ++cy)
            for (int64_t cx = cx0; cx <= cx1; ++cx) visit(size_t(cy * m_nx + cx));
    };
    auto isBig = [&](const TRect& b) {
        return (((b.Right - m_x0) >> m_shift) - ((b.Left - m_x0) >> m_shift) + 1) *
                   (((b.Bottom - m_y0) >> m_shift) - ((b.Top - m_y0) >> m_shift) + 1) >
               kMaxCellsPerBox;
    };
    // Two passes (count, then fill) give each cell its entries in ascending order.
    for (int j : m_used) {
        const TRect& b = boxes[size_t(j)];
        if (isBig(b)) continue;
        cells(b, [&](size_t c) { ++m_start[c + 1]; });
    }
    for (size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
    m_entries.resize(size_t(m_start.back()));
    std::vector<int> fill(m_start.begin(), m_start.end() - 1);
    for (int j : m_used) {
        const TRect& b = boxes[size_t(j)];
        if (isBig(b)) {
            m_big.push_back(j);
            continue;
        }
        cells(b, [&](size_t c) { m_entries[size_t(fill[c]++)] = j; });
    }
}

void CCollisionGrid::Query(const TRect& box, int from, std::vector<int>& out) {
    const size_t first = out.size();
    if (m_used.empty()) return;
    if (++m_query == 0) {  // the stamp wrapped: forget every old stamp
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    const int64_t cx0 = std::max<int64_t>(0, (box.Left - m_x0) >> m_shift);
    const int64_t cx1 = std::min<int64_t>(m_nx - 1, (box.Right - m_x0) >> m_shift);
    const int64_t cy0 = std::max<int64_t>(0, (box.Top - m_y0) >> m_shift);
    const int64_t cy1 = std::min<int64_t>(m_ny - 1, (box.Bottom - m_y0) >> m_shift);
    if (cx0 <= cx1 && cy0 <= cy1) {
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > int64_t(m_used.size())) {
            // A query wider than the grid is full: every used entry is a candidate.
            for (int j : m_used)
                if (j >= from) out.push_back(j);
            return;
        }
        for (int64_t cy = cy0; cy <= cy1; ++cy) {
            for (int64_t cx = cx0; cx <= cx1; ++cx) {
                const size_t c = size_t(cy * m_nx + cx);
                for (int k = m_start[c]; k < m_start[c + 1]; ++k) {
                    const int j = m_entries[size_t(k)];
                    if (j < from || m_seen[size_t(j)] == m_query) continue;
                    m_seen[size_t(j)] = m_query;
                    out.push_back(j);
                }
            }
        }
    }
    for (int j : m_big)
        if (j >= from) out.push_back(j);
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}
