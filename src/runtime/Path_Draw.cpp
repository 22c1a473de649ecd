/*
 * Draws a path as a polyline sampled evenly along its length, split into several line strips when
 * long, and a planning grid as one filled rectangle per cell. Both only issue primitive calls, so
 * colour, alpha and view come from the current drawing state.
 */
#include "runtime/Path_Draw.h"

#include <cmath>

#include "graphics/Graphics_Primitive.h"
#include "world/Motion_Grid.h"
#include "world/Path_Main.h"

namespace {
constexpr int kLineStrip = 3;
constexpr int32_t kBlockedColour = 255, kFreeColour = 32768;
}  // namespace

void PathDraw(const CPath& p, double x, double y, bool absolute) {
    // A length of 10 gives 2.5, rounded to 3 segments and 4 vertices; a length under 2 rounds to
    // 0, and the next test, which NaN also fails, then draws nothing.
    const double points = std::round(p.i_length / 4);
    if (!(points >= 1)) return;
    const int32_t n = points < kMaxPathDrawPoints ? int32_t(points) : kMaxPathDrawPoints;
    double dx = 0, dy = 0;
    if (!absolute) {
        const RWayPoint start = PathPosition(p, 0);
        dx = x - start.x;
        dy = y - start.y;
    }
    // A strip holds at most 501 points; the next one starts where it ended.
    constexpr int32_t kStrip = 500;
    draw_primitive_begin(kLineStrip);
    int32_t segment = 0;
    for (int32_t i = 0; i <= n; ++i) {
        const RWayPoint w = PathPosition(p, double(i) / n, segment);
        draw_vertex(w.x + dx, w.y + dy);
        // With n = 1200 the strips break at 500 and 1000; the i < n test keeps the final vertex
        // from opening an empty strip.
        if (i % kStrip == 0 && i > 0 && i < n) {
            draw_primitive_end();
            draw_primitive_begin(kLineStrip);
            draw_vertex(w.x + dx, w.y + dy);
        }
    }
    draw_primitive_end();
}

void GridDraw(const CGrid& g) {
    for (int32_t i = 0; i < g.i_hcells; ++i) {
        for (int32_t j = 0; j < g.i_vcells; ++j) {
            const double x1 = double(i) * g.i_cellw + g.i_left, y1 = double(j) * g.i_cellh + g.i_top;
            const int32_t c = g.Cell(i, j) < 0 ? kBlockedColour : kFreeColour;
            draw_rectangle_color(x1, y1, x1 + g.i_cellw, y1 + g.i_cellh, c, c, c, c, false);
        }
    }
}
