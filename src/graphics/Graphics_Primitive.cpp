// Graphics_Primitive: untextured shapes and the free-form primitive builder.
//
// [SECTION] Vertices and circle tables
// [SECTION] Lines and points
// [SECTION] Rectangles, triangles, ellipses
// [SECTION] Arrows, buttons, health bars
// [SECTION] Primitive builder
#include "graphics/Graphics_Primitive.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/BM32_Bitmap.h"
#include "core/Graphics_Color.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Texture.h"

namespace {

using platform::EPrimitive;
using platform::RTexVertex;

//---- [SECTION] Vertices and circle tables -----------------------------------------------------------------

constexpr int kMaxVertices = 1001;
constexpr int kMaxPrecision = 64;

// One scratch array shared by every shape routine; each routine fills it from index 0 and sends
// only the count it wrote, so nothing from an earlier shape is ever sent. The largest user is a
// round rectangle at precision 64: 1 centre + 4 × 17 arc points + 1 closing point = 70 vertices.
std::array<RTexVertex, kMaxVertices> g_shape;

// n is the number of segments in a full circle, and 0 means the table is not built yet. cos and
// sin hold n + 1 entries for angles 0 ... 2π, so entry n repeats entry 0 and a ring closes on
// itself.
struct RCircleTable {
    int n = 0;
    std::array<double, kMaxPrecision + 1> cos{}, sin{};
};
RCircleTable g_circle;

// The depth is read from GR_Depth when the vertex is made. The texture coordinates are zero
// because these shapes are sent without a texture.
RTexVertex Vertex(double x, double y, uint32_t argb) {
    return {float(x), float(y), float(GR_Depth()), argb, 0, 0};
}

// Used by the routines that take a colour argument: the script colour is combined with the current
// drawing alpha.
uint32_t WithAlpha(int32_t col) {
    return GR_Color_ARGB(col, GR_Draw_Alpha());
}

void Send(EPrimitive kind, int count) {
    GR_Batch_Primitive(0, kind, g_shape.data(), count);
}

// Builds the table at precision 24 on first use, so shapes and GR_Circle_Precision work before any
// draw_set_circle_precision call.
const RCircleTable& Circle() {
    if (g_circle.n == 0) draw_set_circle_precision(24);
    return g_circle;
}

}  // namespace

void draw_set_circle_precision(int precision) {
    // Clamps, then truncates down to a multiple of 4: 3 → 4, 30 → 28, 100 → 64. RoundRect needs
    // the multiple of 4 so that it can split the circle into four equal quarter arcs.
    const int n = std::clamp(precision, 4, kMaxPrecision) / 4 * 4;
    g_circle.n = n;
    for (int i = 0; i <= n; ++i) {
        g_circle.cos[size_t(i)] = std::cos(2 * M_PI * i / n);
        g_circle.sin[size_t(i)] = std::sin(2 * M_PI * i / n);
    }
}

// Goes through Circle(), so it reports 24 even before any precision has been set.
int GR_Circle_Precision() {
    return Circle().n;
}

//---- [SECTION] Lines and points ---------------------------------------------------------------------------

void draw_point(double x, double y) {
    // Unlike draw_point_color, this point is not moved by 0.01.
    g_shape[0] = Vertex(x, y, GR_Draw_Color());
    Send(EPrimitive::PointList, 1);
}

void draw_point_color(double x, double y, int32_t col) {
    g_shape[0] = Vertex(x + 0.01, y + 0.01, WithAlpha(col));
    Send(EPrimitive::PointList, 1);
}

namespace {
void Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
    g_shape[0] = Vertex(x1 + 0.01, y1 + 0.01, c1);
    g_shape[1] = Vertex(x2 + 0.01, y2 + 0.01, c2);
    Send(EPrimitive::LineList, 2);
}

// Unlike Line, the ends are not moved by 0.01.
void WideLine(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    // The negated test also rejects a NaN length, so a zero-length or invalid line draws nothing.
    if (!(len > 0)) return;
    // (nx, ny) is the line direction scaled to half the width, and (-ny, nx) is perpendicular to
    // it. For (0,0)–(10,0) with w = 4: nx = 2, ny = 0, giving corners (0,2), (10,2), (10,-2),
    // (0,-2).
    const double nx = dx * (w / 2) / len, ny = dy * (w / 2) / len;
    g_shape[0] = Vertex(x1 - ny, y1 + nx, c1);
    g_shape[1] = Vertex(x2 - ny, y2 + nx, c2);
    g_shape[2] = Vertex(x2 + ny, y2 - nx, c2);
    g_shape[3] = Vertex(x1 + ny, y1 - nx, c1);
    // The corners go round the quad in order, so a fan of 4 vertices makes the two triangles.
    Send(EPrimitive::TriangleFan, 4);
}
}  // namespace

void draw_line(double x1, double y1, double x2, double y2) {
    Line(x1, y1, x2, y2, GR_Draw_Color(), GR_Draw_Color());
}

void draw_line_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2) {
    Line(x1, y1, x2, y2, WithAlpha(col1), WithAlpha(col2));
}

void draw_line_width(double x1, double y1, double x2, double y2, double w) {
    WideLine(x1, y1, x2, y2, w, GR_Draw_Color(), GR_Draw_Color());
}

void draw_line_width_color(double x1, double y1, double x2, double y2, double w, int32_t col1, int32_t col2) {
    WideLine(x1, y1, x2, y2, w, WithAlpha(col1), WithAlpha(col2));
}

//---- [SECTION] Rectangles, triangles, ellipses ------------------------------------------------------------

namespace {

// A box sorted so that left <= right and top <= bottom, its whole right and bottom edges moved by 0.01.
struct RBox {
    double left, top, right, bottom;
};

// Only whole coordinates are moved: right = 10 becomes 10.01, while right = 10.5 is left as it is.
// Left and top are never moved.
RBox SortedBox(double x1, double y1, double x2, double y2) {
    RBox b{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (b.right == std::floor(b.right)) b.right += 0.01;
    if (b.bottom == std::floor(b.bottom)) b.bottom += 0.01;
    return b;
}

// Corner colours in the order top-left, top-right, bottom-right, bottom-left.
void Rectangle(double x1, double y1, double x2, double y2, const uint32_t col[4], bool outline) {
    // The colours follow the sorted corners, so col[0] always lands at the screen top-left
    // whatever order the arguments came in.
    const RBox b = SortedBox(x1, y1, x2, y2);
    g_shape[0] = Vertex(b.left, b.top, col[0]);
    g_shape[1] = Vertex(b.right, b.top, col[1]);
    g_shape[2] = Vertex(b.right, b.bottom, col[2]);
    g_shape[3] = Vertex(b.left, b.bottom, col[3]);
    if (outline) {
        // Repeating vertex 0 as vertex 4 makes the 5-point strip draw the fourth edge back to the
        // start.
        g_shape[4] = g_shape[0];
        Send(EPrimitive::LineStrip, 5);
    } else {
        Send(EPrimitive::TriangleFan, 4);
    }
}

void SolidRectangle(double x1, double y1, double x2, double y2, uint32_t argb, bool outline) {
    const uint32_t col[4] = {argb, argb, argb, argb};
    Rectangle(x1, y1, x2, y2, col, outline);
}

void Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1, uint32_t c2,
              uint32_t c3, bool outline) {
    g_shape[0] = Vertex(x1, y1, c1);
    g_shape[1] = Vertex(x2, y2, c2);
    g_shape[2] = Vertex(x3, y3, c3);
    if (outline) {
        // As with the rectangle, the first vertex is repeated so that the strip closes the third
        // edge.
        g_shape[3] = g_shape[0];
        Send(EPrimitive::LineStrip, 4);
    } else {
        Send(EPrimitive::TriangleList, 3);
    }
}

// A filled shape is a fan around vertex 0; an outline replaces the centre with the last rim point before the
// closing one, which makes the strip over vertices 0 ... last a closed ring.
void SendRing(int last, bool outline) {
    // Example for an ellipse at n = 24: vertices 1 ... 25 are rim points, with 25 equal to 1, and
    // last = 25. An outline copies rim point 24 into slot 0 and sends slots 0 ... 24, which is 24
    // segments. A fill sends the centre and the 25 rim points as a fan of 26.
    if (outline) {
        g_shape[0] = g_shape[size_t(last) - 1];
        Send(EPrimitive::LineStrip, last);
    } else {
        Send(EPrimitive::TriangleFan, last + 1);
    }
}

// The corners may come in any order because the radii use fabs. The centre colour only shows in a
// fill: an outline overwrites vertex 0, so it uses the rim colour alone.
void Ellipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t rim, bool outline) {
    const RCircleTable& t = Circle();
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
    g_shape[0] = Vertex(cx, cy, centre);
    // Rim points take slots 1 ... n + 1; the final one repeats the first at angle 2π.
    for (int i = 0; i <= t.n; ++i)
        g_shape[size_t(i) + 1] = Vertex(cx + rx * t.cos[size_t(i)], cy + ry * t.sin[size_t(i)], rim);
    SendRing(t.n + 1, outline);
}

void RoundRect(double x1, double y1, double x2, double y2, double cw, double ch, uint32_t centre,
               uint32_t rim, bool outline) {
    const RCircleTable& t = Circle();
    const RBox b = SortedBox(x1, y1, x2, y2);
    const double w = b.right - b.left, h = b.bottom - b.top;
    // The corner size is limited to the box, so a small box becomes an ellipse rather than
    // crossing itself. a and bb are the offsets from the box centre to the arc centres and are
    // never negative.
    const double rx = std::min(cw, w) / 2, ry = std::min(ch, h) / 2;
    const double a = w / 2 - rx, bb = h / 2 - ry;
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // The four corner centres of the quarter arcs, clockwise from the bottom right.
    const double corner[4][2] = {{cx + a, cy + bb}, {cx - a, cy + bb}, {cx - a, cy - bb}, {cx + a, cy - bb}};
    g_shape[0] = Vertex(cx, cy, centre);
    // q is exact because n is a multiple of 4. Arc k uses table entries k·q ... (k+1)·q. Arc 0 (0°
    // to 90°, cos and sin both positive) sits at the bottom right, because screen y grows
    // downward.
    const int q = t.n / 4;
    size_t k = 1;
    for (int arc = 0; arc < 4; ++arc)
        for (int i = arc * q; i <= (arc + 1) * q; ++i)
            g_shape[k++] =
                Vertex(corner[arc][0] + rx * t.cos[size_t(i)], corner[arc][1] + ry * t.sin[size_t(i)], rim);
    // Neighbouring arcs have different centres, so the fan joins each arc's last point to the next
    // arc's first with a straight edge. After the loops k = 1 + 4(q + 1), which is 29 at n = 24.
    // Slot 29 repeats slot 1 to close the ring.
    g_shape[k] = g_shape[1];
    SendRing(int(k), outline);
}

}  // namespace

void draw_rectangle(double x1, double y1, double x2, double y2, bool outline) {
    SolidRectangle(x1, y1, x2, y2, GR_Draw_Color(), outline);
}

void draw_rectangle_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2,
                          int32_t col3, int32_t col4, bool outline) {
    const uint32_t col[4] = {WithAlpha(col1), WithAlpha(col2), WithAlpha(col3), WithAlpha(col4)};
    Rectangle(x1, y1, x2, y2, col, outline);
}

void draw_roundrect(double x1, double y1, double x2, double y2, bool outline) {
    // Corners are 10 × 10 pixels, shrunk by RoundRect when the box is smaller.
    RoundRect(x1, y1, x2, y2, 10, 10, GR_Draw_Color(), GR_Draw_Color(), outline);
}

void draw_roundrect_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2,
                          bool outline) {
    RoundRect(x1, y1, x2, y2, 10, 10, WithAlpha(col1), WithAlpha(col2), outline);
}

void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline) {
    const uint32_t c = GR_Draw_Color();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void draw_triangle_color(double x1, double y1, double x2, double y2, double x3, double y3, int32_t col1,
                         int32_t col2, int32_t col3, bool outline) {
    Triangle(x1, y1, x2, y2, x3, y3, WithAlpha(col1), WithAlpha(col2), WithAlpha(col3), outline);
}

void draw_circle(double x, double y, double r, bool outline) {
    Ellipse(x - r, y - r, x + r, y + r, GR_Draw_Color(), GR_Draw_Color(), outline);
}

void draw_circle_color(double x, double y, double r, int32_t col1, int32_t col2, bool outline) {
    Ellipse(x - r, y - r, x + r, y + r, WithAlpha(col1), WithAlpha(col2), outline);
}

void draw_ellipse(double x1, double y1, double x2, double y2, bool outline) {
    Ellipse(x1, y1, x2, y2, GR_Draw_Color(), GR_Draw_Color(), outline);
}

void draw_ellipse_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2,
                        bool outline) {
    Ellipse(x1, y1, x2, y2, WithAlpha(col1), WithAlpha(col2), outline);
}

//---- [SECTION] Arrows, buttons, health bars ---------------------------------------------------------------

void draw_arrow(double x1, double y1, double x2, double y2, double size) {
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    // When the length is zero, the line is skipped as well as the head.
    if (!(len > 0)) return;
    draw_line(x1, y1, x2, y2);
    const double s = std::min(len, size);
    // (ex, ey) runs along the line with length s, and ±(ey/3, -ex/3) spreads the base to
    // half-width s/3. For (0,0)–(30,0) with size 12 the head is (18,4), (30,0), (18,-4).
    const double ex = dx * s / len, ey = dy * s / len;
    const uint32_t c = GR_Draw_Color();
    Triangle(x2 - ex - ey / 3, y2 - ey + ex / 3, x2, y2, x2 - ex + ey / 3, y2 - ey - ex / 3, c, c, c, false);
}

void draw_button(double x1, double y1, double x2, double y2, bool up) {
    uint32_t light = WithAlpha(0xFFFFFF), dark = WithAlpha(0x808080);
    if (!up) std::swap(light, dark);
    // The two triangles meet on the diagonal from (x2, y1) to (x1, y2). The face is drawn last, 2
    // pixels inside, so only a bevel of the triangles stays visible.
    Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
    Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
    SolidRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, GR_Draw_Color(), false);
}

void draw_healthbar(double x1, double y1, double x2, double y2, double amount, int32_t backcol,
                    int32_t mincol, int32_t maxcol, int direction, bool showback, bool showborder) {
    const uint32_t black = WithAlpha(0);
    if (showback) {
        SolidRectangle(x1, y1, x2, y2, WithAlpha(backcol), false);
        // The background border is drawn only when the background is shown; the border around the
        // bar is drawn whenever showborder is set.
        if (showborder) SolidRectangle(x1, y1, x2, y2, black, true);
    }
    // Clamps to 0 ... 100. A NaN amount fails the >= test and becomes 0.
    amount = amount >= 0 ? std::min(amount, 100.0) : 0.0;
    const double f = amount / 100;
    // Any direction other than 1, 2 or 3 falls to the default and grows from the left. Only the
    // moved edge changes; the opposite edge stays fixed.
    switch (direction) {
        case 1:
            x1 = x2 - (x2 - x1) * f;
            break;
        case 2:
            y2 = y1 + (y2 - y1) * f;
            break;
        case 3:
            y1 = y2 - (y2 - y1) * f;
            break;
        default:
            x2 = x1 + (x2 - x1) * f;
            break;
    }
    const int32_t mid = BM32_Merge_Color(mincol, maxcol, 0.5);
    // The colour fades in two halves through the midpoint colour. At 75, mid = merge(mincol,
    // maxcol, 0.5), and the result is merge(mid, maxcol, 0.5).
    const int32_t col = amount > 50 ? BM32_Merge_Color(mid, maxcol, (amount - 50) / 50)
                                    : BM32_Merge_Color(mincol, mid, amount / 50);
    SolidRectangle(x1, y1, x2, y2, WithAlpha(col), false);
    if (showborder) SolidRectangle(x1, y1, x2, y2, black, true);
}

//---- [SECTION] Primitive builder --------------------------------------------------------------------------

namespace {
// This buffer is separate from g_shape, so shape calls made between begin and end do not disturb
// the collected vertices. kind, tex and count hold until the next begin.
struct RBuilder {
    int kind = 0;
    int tex = -1;
    int count = 0;
    std::array<RTexVertex, kMaxVertices> v{};
};
RBuilder g_prim;

// Primitives of a kind for n vertices: point, line and triangle lists, then strips and the fan.
int PrimitiveCount(int kind, int n) {
    switch (kind) {
        case 1:
            return n;
        case 2:
            return n / 2;
        case 3:
            return n - 1;
        case 4:
            return n / 3;
        default:
            return n - 2;
    }
}

void AddVertex(double x, double y, uint32_t argb, double u, double v) {
    if (g_prim.count >= kMaxVertices) return;
    // The depth and colour are taken at each vertex call, so they may differ from vertex to
    // vertex.
    g_prim.v[size_t(g_prim.count++)] = {float(x), float(y), float(GR_Depth()), argb, float(u), float(v)};
}
}  // namespace

void draw_primitive_begin(int kind) {
    draw_primitive_begin_texture(kind, -1);
}

void draw_primitive_begin_texture(int kind, int texid) {
    // Only the count is reset; older vertex data stays in the array but is never sent.
    g_prim.count = 0;
    g_prim.kind = kind;
    g_prim.tex = texid;
}

void draw_vertex(double x, double y) {
    AddVertex(x, y, GR_Draw_Color(), 0, 0);
}

void draw_vertex_color(double x, double y, int32_t col, double alpha) {
    AddVertex(x, y, GR_Color_ARGB(col, alpha), 0, 0);
}

void draw_vertex_texture(double x, double y, double xtex, double ytex) {
    AddVertex(x, y, GR_Draw_Color(), xtex, ytex);
}

void draw_vertex_texture_color(double x, double y, double xtex, double ytex, int32_t col, double alpha) {
    AddVertex(x, y, GR_Color_ARGB(col, alpha), xtex, ytex);
}

int GR_Primitive_Count(int kind, int n) {
    return PrimitiveCount(kind, n);
}

void draw_primitive_end() {
    // After this check the kind is cast straight to EPrimitive, so builder kinds 1 ... 6 must
    // match the enum's values.
    if (g_prim.kind < 1 || g_prim.kind > 6 || PrimitiveCount(g_prim.kind, g_prim.count) < 1) return;
    // An unknown id gives null, and the primitive is then sent untextured as texture 0.
    const RTexture* t = GR_Texture_Get(g_prim.tex);
    // Textured primitives address the texture as texture_set_repeat says; the quads clamp.
    if (t != nullptr) GR_Set_Device_Repeat(GR_Get_Repeat());
    GR_Batch_Primitive(t ? t->tex : 0, EPrimitive(g_prim.kind), g_prim.v.data(), g_prim.count);
}
