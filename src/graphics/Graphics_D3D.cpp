// Graphics_D3D: the 3D mode of the renderer.
//
// [SECTION] Mode and settings
// [SECTION] Primitive builder
// [SECTION] Shapes
// [SECTION] Camera
// [SECTION] World transform
// [SECTION] Lights
#include "graphics/Graphics_D3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/Graphics_Color.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Recorder.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"

using platform::RMatrix;
using platform::RModelVertex;

//---- [SECTION] Mode and settings -------------------------------------------

int d3d_start() {
    // The mode, perspective and hidden-surface settings switch together only when 3D is off. A
    // second call while 3D is already on keeps any perspective or hidden changes made in between.
    // The result is always 1.
    if (!GR_Settings().mode_3d) {
        GR_Set_Mode_3D(true);
        GR_Set_Perspective(true);
        GR_Set_Hidden(true);
    }
    return 1;
}

// Mirrors d3d_start: the three settings are turned off only when 3D is on.
int d3d_end() {
    if (GR_Settings().mode_3d) {
        GR_Set_Mode_3D(false);
        GR_Set_Perspective(false);
        GR_Set_Hidden(false);
    }
    return 1;
}

void d3d_set_perspective(bool b) {
    GR_Set_Perspective(b);
}
void d3d_set_hidden(bool b) {
    GR_Set_Hidden(b);
}
void d3d_set_depth(double z) {
    GR_Set_Depth(z);
}
void d3d_set_zwriteenable(double b) {
    // Outside 3D mode the call does nothing. Only values above 0.5 enable writing, so 0.5 itself
    // disables it.
    if (GR_Settings().mode_3d) GR_Set_ZWrite(b > 0.5);
}
void d3d_set_lighting(bool b) {
    GR_Set_Lighting(b);
}
void d3d_set_shading(bool b) {
    GR_Set_Shading(b);
}
void d3d_set_culling(bool b) {
    GR_Set_Culling(b);
}
void d3d_set_fog(bool enable, int32_t color, double start, double end) {
    GR_Set_Fog(enable, color, start, end);
}

//---- [SECTION] Primitive builder -------------------------------------------

namespace {

// The primitive being built. Vertex storage is sized to kD3DMaxVertices once, so Append writes by
// index and never reallocates; count is the number of vertices in use.
struct RBuilder3D {
    int kind = 0;
    int tex = -1;
    int count = 0;
    std::vector<RModelVertex> v = std::vector<RModelVertex>(kD3DMaxVertices);
};
RBuilder3D g_prim3d;
// While this is set, finished primitives go to the recorder instead of the device.
CGraphicsRecorder* g_recorder = nullptr;

// Vertices without a colour of their own follow the drawing colour: bit 0 tells them apart.
uint32_t FollowingColour() {
    return GR_Draw_Color() & ~1u;
}
uint32_t OwnColour(int32_t col, double alpha) {
    return GR_Color_ARGB(col, alpha) | 1u;
}

void Append(double x, double y, double z, double nx, double ny, double nz, double u, double v,
            uint32_t colour) {
    // Vertices past kD3DMaxVertices are dropped without notice, and the primitive still draws with
    // the ones before them.
    if (g_prim3d.count >= kD3DMaxVertices) return;
    g_prim3d.v[size_t(g_prim3d.count++)] = {float(x),  float(y), float(z), float(nx), float(ny),
                                            float(nz), colour,   float(u), float(v)};
}

}  // namespace

void GR_D3D_Set_Recorder(CGraphicsRecorder* recorder) {
    g_recorder = recorder;
}

void d3d_primitive_begin(int kind) {
    d3d_primitive_begin_texture(kind, -1);
}
void d3d_primitive_begin_texture(int kind, int tex) {
    // Resetting count discards any primitive begun but never ended.
    g_prim3d.count = 0;
    g_prim3d.kind = kind;
    g_prim3d.tex = tex;
}

void d3d_vertex(double x, double y, double z) {
    Append(x, y, z, 0, 0, 0, 0, 0, FollowingColour());
}
void d3d_vertex_color(double x, double y, double z, int32_t col, double alpha) {
    Append(x, y, z, 0, 0, 0, 0, 0, OwnColour(col, alpha));
}
void d3d_vertex_texture(double x, double y, double z, double xtex, double ytex) {
    Append(x, y, z, 0, 0, 0, xtex, ytex, FollowingColour());
}
void d3d_vertex_texture_color(double x, double y, double z, double xtex, double ytex, int32_t col,
                              double alpha) {
    Append(x, y, z, 0, 0, 0, xtex, ytex, OwnColour(col, alpha));
}
void d3d_vertex_normal(double x, double y, double z, double nx, double ny, double nz) {
    Append(x, y, z, nx, ny, nz, 0, 0, FollowingColour());
}
void d3d_vertex_normal_color(double x, double y, double z, double nx, double ny, double nz, int32_t col,
                             double alpha) {
    Append(x, y, z, nx, ny, nz, 0, 0, OwnColour(col, alpha));
}
void d3d_vertex_normal_texture(double x, double y, double z, double nx, double ny, double nz, double xtex,
                               double ytex) {
    Append(x, y, z, nx, ny, nz, xtex, ytex, FollowingColour());
}
void d3d_vertex_normal_texture_color(double x, double y, double z, double nx, double ny, double nz,
                                     double xtex, double ytex, int32_t col, double alpha) {
    Append(x, y, z, nx, ny, nz, xtex, ytex, OwnColour(col, alpha));
}

void d3d_primitive_end() {
    const int kind = g_prim3d.kind;
    // Kinds outside 1 to 6, or too few vertices for one whole primitive as GR_Primitive_Count
    // reckons, draw nothing. The builder is not cleared afterwards.
    if (kind < 1 || kind > 6 || GR_Primitive_Count(kind, g_prim3d.count) < 1) return;
    if (g_recorder != nullptr) {
        g_recorder->AddPrims(kind, g_prim3d.count, g_prim3d.v.data());
        return;
    }
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    // DrawModel goes straight to the device, so vertices already queued in the batch are sent
    // first to keep the drawing order.
    GR_Batch_Flush();
    GR_Texture_Set(g_prim3d.tex);
    // The repeat setting is applied only when the index names an existing texture.
    if (GR_Texture_Get(g_prim3d.tex) != nullptr) GR_Set_Device_Repeat(GR_Get_Repeat());
    dev->DrawModel(platform::EPrimitive(kind), g_prim3d.v.data(), g_prim3d.count);
    // The texture is reset to -1, so the next draw does not pick up this primitive's texture.
    GR_Texture_Set(-1);
}

//---- [SECTION] Shapes ------------------------------------------------------

namespace {

struct RPoint3 {
    double x, y, z;
};

// One face or band: the shape's vertices all follow the drawing colour.
struct RShapeVertex {
    RPoint3 p, n;
    double u, v;
};

// Shapes go through the public builder calls, so they also reach the recorder when one is set.
void EmitPrimitive(int kind, int tex, const RShapeVertex* v, size_t n) {
    d3d_primitive_begin_texture(kind, tex);
    for (size_t i = 0; i < n; ++i)
        d3d_vertex_normal_texture(v[i].p.x, v[i].p.y, v[i].p.z, v[i].n.x, v[i].n.y, v[i].n.z, v[i].u, v[i].v);
    d3d_primitive_end();
}

// Shapes draw with the texture repeated, then give the setting back.
template <typename F>
void WithRepeat(F emit) {
    const bool repeat = GR_Get_Repeat();
    GR_Set_Repeat(true);
    emit();
    GR_Set_Repeat(repeat);
}

// Primitive kinds passed to d3d_primitive_begin_texture, which casts them to platform::EPrimitive.
constexpr int kFan = 6, kStrip = 5;

// The ring of a round shape: n + 1 points, the last equal to the first.
struct RRing {
    // steps is clamped to 3 .. 128, and the 129-entry tables hold the n + 1 points. With steps 4,
    // c is 1, 0, -1, 0, 1 (point 4 is a full turn and closes the ring).
    int n;
    double cx, cy, rx, ry;
    std::array<double, 129> c{}, s{};
    RRing(double x1, double y1, double x2, double y2, int steps)
        : n(std::clamp(steps, 3, 128)),
          cx((x1 + x2) / 2),
          cy((y1 + y2) / 2),
          rx((x2 - x1) / 2),
          ry((y2 - y1) / 2) {
        for (int i = 0; i <= n; ++i) {
            c[size_t(i)] = std::cos(2 * M_PI * i / n);
            s[size_t(i)] = std::sin(2 * M_PI * i / n);
        }
    }
    // A point on the ellipse in the x-y plane at height z. The normal is the unit direction of the
    // table angle, with no z part.
    RPoint3 At(int i, double z) const { return {cx + rx * c[size_t(i)], cy + ry * s[size_t(i)], z}; }
    RPoint3 Normal(int i) const { return {c[size_t(i)], s[size_t(i)], 0}; }
};

// The closing fan at z1: centre, then the ring backwards.
void BottomCap(const RRing& r, double z1, int tex) {
    std::vector<RShapeVertex> v;
    v.push_back({{r.cx, r.cy, z1}, {0, 0, -1}, 0, 0});
    // Walking the ring backwards reverses the winding compared with the top cap, so this fan faces
    // -z.
    for (int i = r.n; i >= 0; --i) v.push_back({r.At(i, z1), {0, 0, -1}, 0, 0});
    EmitPrimitive(kFan, tex, v.data(), v.size());
}

}  // namespace

void d3d_draw_block(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hr,
                    double vr) {
    // Each face is a 4-vertex fan (two triangles) with its outward axis normal: z1, z2, y2, x2,
    // y1, then x1. u runs from 0 to hr and v from 0 to vr, which makes hr and vr the repeat counts
    // of the texture on each face.
    const RShapeVertex faces[6][4] = {
        {{{x1, y1, z1}, {0, 0, -1}, 0, 0},
         {{x1, y2, z1}, {0, 0, -1}, 0, vr},
         {{x2, y2, z1}, {0, 0, -1}, hr, vr},
         {{x2, y1, z1}, {0, 0, -1}, hr, 0}},
        {{{x1, y1, z2}, {0, 0, 1}, 0, 0},
         {{x2, y1, z2}, {0, 0, 1}, hr, 0},
         {{x2, y2, z2}, {0, 0, 1}, hr, vr},
         {{x1, y2, z2}, {0, 0, 1}, 0, vr}},
        {{{x1, y2, z1}, {0, 1, 0}, 0, 0},
         {{x1, y2, z2}, {0, 1, 0}, 0, vr},
         {{x2, y2, z2}, {0, 1, 0}, hr, vr},
         {{x2, y2, z1}, {0, 1, 0}, hr, 0}},
        {{{x2, y2, z1}, {1, 0, 0}, 0, 0},
         {{x2, y2, z2}, {1, 0, 0}, 0, vr},
         {{x2, y1, z2}, {1, 0, 0}, hr, vr},
         {{x2, y1, z1}, {1, 0, 0}, hr, 0}},
        {{{x2, y1, z1}, {0, -1, 0}, 0, 0},
         {{x2, y1, z2}, {0, -1, 0}, 0, vr},
         {{x1, y1, z2}, {0, -1, 0}, hr, vr},
         {{x1, y1, z1}, {0, -1, 0}, hr, 0}},
        {{{x1, y1, z1}, {-1, 0, 0}, 0, 0},
         {{x1, y1, z2}, {-1, 0, 0}, 0, vr},
         {{x1, y2, z2}, {-1, 0, 0}, hr, vr},
         {{x1, y2, z1}, {-1, 0, 0}, hr, 0}},
    };
    WithRepeat([&] {
        for (const auto& face : faces) EmitPrimitive(kFan, tex, face, 4);
    });
}

void d3d_draw_cylinder(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hr,
                       double vr, bool closed, int steps) {
    const RRing r(x1, y1, x2, y2, steps);
    WithRepeat([&] {
        std::vector<RShapeVertex> v;
        // The top cap is a fan at z2 whose vertices all take the texture coordinate (0, vr).
        if (closed) {
            v.push_back({{r.cx, r.cy, z2}, {0, 0, 1}, 0, vr});
            for (int i = 0; i <= r.n; ++i) v.push_back({r.At(i, z2), {0, 0, 1}, 0, vr});
            EmitPrimitive(kFan, tex, v.data(), v.size());
            v.clear();
        }
        // The side strip alternates z2 and z1 for each ring point, and u wraps once around. With
        // steps 4 and hr 2, u is 0, 0.5, 1, 1.5, 2.
        for (int i = 0; i <= r.n; ++i) {
            const double u = i * hr / r.n;
            v.push_back({r.At(i, z2), r.Normal(i), u, vr});
            v.push_back({r.At(i, z1), r.Normal(i), u, 0});
        }
        EmitPrimitive(kStrip, tex, v.data(), v.size());
        if (closed) BottomCap(r, z1, tex);
    });
}

void d3d_draw_cone(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hr,
                   double vr, bool closed, int steps) {
    const RRing r(x1, y1, x2, y2, steps);
    WithRepeat([&] {
        std::vector<RShapeVertex> v;
        // The apex (the centre at z2) is repeated with each ring point's u, so every strip
        // triangle narrows to it. Its normal is fixed at +z.
        for (int i = 0; i <= r.n; ++i) {
            const double u = i * hr / r.n;
            v.push_back({{r.cx, r.cy, z2}, {0, 0, 1}, u, vr});
            v.push_back({r.At(i, z1), r.Normal(i), u, 0});
        }
        EmitPrimitive(kStrip, tex, v.data(), v.size());
        if (closed) BottomCap(r, z1, tex);
    });
}

void d3d_draw_ellipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hr,
                        double vr, int steps) {
    const RRing r(x1, y1, x2, y2, steps);
    const double cz = (z1 + z2) / 2, rz = (z2 - z1) / 2;
    // m = (n + 1) / 2 bands of polar angle π / m each. With n 24 there are 12 bands of 15 degrees,
    // from a = 0 (z2) down to π (z1).
    const int m = (r.n + 1) / 2;
    WithRepeat([&] {
        std::vector<RShapeVertex> v;
        auto at = [&](int i, double a, double tv) {
            const double sa = std::sin(a), ca = std::cos(a);
            // The unit-sphere direction, scaled by the radii, gives the position, and it is also
            // used unscaled as the normal. v grows from 0 at the z2 pole to vr at the z1 pole.
            const RPoint3 n{sa * r.c[size_t(i)], sa * r.s[size_t(i)], ca};
            v.push_back({{r.cx + r.rx * n.x, r.cy + r.ry * n.y, cz + rz * ca}, n, i * hr / r.n, tv});
        };
        for (int band = 0; band < m; ++band) {
            const double a = band * M_PI / m, b = (band + 1) * M_PI / m;
            v.clear();
            for (int i = 0; i <= r.n; ++i) {
                at(i, a, band * vr / m);
                at(i, b, (band + 1) * vr / m);
            }
            EmitPrimitive(kStrip, tex, v.data(), v.size());
        }
    });
}

void d3d_draw_wall(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hr,
                   double vr) {
    const double len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A zero-length wall would divide by zero in the normal, so it draws nothing.
    if (len == 0) return;
    // The normal is perpendicular to the wall in the x-y plane. From (0, 0) to (10, 0) it is (0,
    // -1, 0).
    const RPoint3 n{(y2 - y1) / len, -(x2 - x1) / len, 0};
    const RShapeVertex v[4] = {{{x1, y1, z1}, n, 0, 0},
                               {{x2, y2, z1}, n, hr, 0},
                               {{x2, y2, z2}, n, hr, vr},
                               {{x1, y1, z2}, n, 0, vr}};
    WithRepeat([&] { EmitPrimitive(kFan, tex, v, 4); });
}

void d3d_draw_floor(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hr,
                    double vr) {
    const RPoint3 n{0, 0, 1};
    // Vertices at x1 take z1 and vertices at x2 take z2, so the floor can slope along x. The
    // normal stays +z whatever the slope.
    const RShapeVertex v[4] = {{{x1, y1, z1}, n, 0, 0},
                               {{x1, y2, z1}, n, 0, vr},
                               {{x2, y2, z2}, n, hr, vr},
                               {{x2, y1, z2}, n, hr, 0}};
    WithRepeat([&] { EmitPrimitive(kFan, tex, v, 4); });
}

//---- [SECTION] Camera ------------------------------------------------------

namespace {
platform::RVector3 Vec(double x, double y, double z) {
    return {float(x), float(y), float(z)};
}
}  // namespace

// Sets only the view matrix, as a left-handed look-at; the projection is left as it was. The batch
// is flushed first so queued vertices draw under the old view.
void d3d_set_projection(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
                        double xup, double yup, double zup) {
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    GR_Batch_Flush();
    dev->SetView(RMatrix::LookAtLH(Vec(xfrom, yfrom, zfrom), Vec(xto, yto, zto), Vec(xup, yup, zup)));
}

void d3d_set_projection_ext(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
                            double xup, double yup, double zup, double angle, double aspect, double znear,
                            double zfar) {
    // The view is always set. The perspective projection is skipped when there is no device or
    // when znear equals zfar.
    d3d_set_projection(xfrom, yfrom, zfrom, xto, yto, zto, xup, yup, zup);
    platform::Device* dev = GR_Device();
    if (dev == nullptr || znear == zfar) return;
    dev->SetProjection(
        RMatrix::PerspectiveFovLH(float(angle * M_PI / 180), float(aspect), float(znear), float(zfar)));
}

void d3d_set_projection_ortho(double x, double y, double w, double h, double angle) {
    // The final argument picks perspective (true) or orthographic (false).
    GR_D3D_Set_Projection_Kind(x, y, w, h, angle, false);
}
void d3d_set_projection_perspective(double x, double y, double w, double h, double angle) {
    GR_D3D_Set_Projection_Kind(x, y, w, h, angle, true);
}

//---- [SECTION] World transform ---------------------------------------------

namespace {

// Push saves the current world matrix. Top restores it and keeps it on the stack; discard drops it
// without restoring.
std::vector<RMatrix> g_stack;  // grows to kD3DStackSize at most

RMatrix World() {
    platform::Device* dev = GR_Device();
    // Without a device the identity is returned, so a push then stores the identity.
    return dev ? dev->World() : RMatrix::Identity();
}

void SetWorld(const RMatrix& m) {
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    // Queued vertices are sent before the matrix changes, so they keep the transform they were
    // drawn under.
    GR_Batch_Flush();
    dev->SetWorld(m);
}

void AddWorld(const RMatrix& m) {
    // The new transform is multiplied onto the right of the current world matrix.
    SetWorld(World() * m);
}

float Radians(double angle) {
    // The sign is flipped while converting to radians: 90 becomes -π/2.
    return float(-angle * M_PI / 180);
}

}  // namespace

void d3d_transform_set_identity() {
    SetWorld(RMatrix::Identity());
}
void d3d_transform_set_translation(double xt, double yt, double zt) {
    SetWorld(RMatrix::Translation(float(xt), float(yt), float(zt)));
}
void d3d_transform_set_scaling(double xs, double ys, double zs) {
    SetWorld(RMatrix::Scaling(float(xs), float(ys), float(zs)));
}
void d3d_transform_set_rotation_x(double angle) {
    SetWorld(RMatrix::RotationX(Radians(angle)));
}
void d3d_transform_set_rotation_y(double angle) {
    SetWorld(RMatrix::RotationY(Radians(angle)));
}
void d3d_transform_set_rotation_z(double angle) {
    SetWorld(RMatrix::RotationZ(Radians(angle)));
}
void d3d_transform_set_rotation_axis(double xa, double ya, double za, double angle) {
    SetWorld(RMatrix::RotationAxis(Vec(xa, ya, za), Radians(angle)));
}
void d3d_transform_add_translation(double xt, double yt, double zt) {
    AddWorld(RMatrix::Translation(float(xt), float(yt), float(zt)));
}
void d3d_transform_add_scaling(double xs, double ys, double zs) {
    AddWorld(RMatrix::Scaling(float(xs), float(ys), float(zs)));
}
void d3d_transform_add_rotation_x(double angle) {
    AddWorld(RMatrix::RotationX(Radians(angle)));
}
void d3d_transform_add_rotation_y(double angle) {
    AddWorld(RMatrix::RotationY(Radians(angle)));
}
void d3d_transform_add_rotation_z(double angle) {
    AddWorld(RMatrix::RotationZ(Radians(angle)));
}
void d3d_transform_add_rotation_axis(double xa, double ya, double za, double angle) {
    AddWorld(RMatrix::RotationAxis(Vec(xa, ya, za), Radians(angle)));
}

void d3d_transform_stack_clear() {
    g_stack.clear();
}
bool d3d_transform_stack_empty() {
    return g_stack.empty();
}
bool d3d_transform_stack_push() {
    // Pushes beyond kD3DStackSize are refused with false, and the stack is left unchanged.
    if (g_stack.size() >= size_t(kD3DStackSize)) return false;
    g_stack.push_back(World());
    return true;
}
bool d3d_transform_stack_pop() {
    if (g_stack.empty()) return false;
    // The matrix is restored before the entry is removed, so the stack ends one shorter.
    SetWorld(g_stack.back());
    g_stack.pop_back();
    return true;
}
bool d3d_transform_stack_top() {
    if (g_stack.empty()) return false;
    SetWorld(g_stack.back());
    return true;
}
bool d3d_transform_stack_discard() {
    if (g_stack.empty()) return false;
    g_stack.pop_back();
    return true;
}

//---- [SECTION] Lights ------------------------------------------------------

namespace {
void DefineLight(int ind, platform::RLight light, int32_t col) {
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    GR_Batch_Flush();
    // col is 0x00BBGGRR, with red in the low byte. For 0x0080FF00, red is 0, green 1.0 and blue
    // 128 / 255 ≈ 0.502.
    light.r = float(col & 255) / 255.0f;
    light.g = float((col >> 8) & 255) / 255.0f;
    light.b = float((col >> 16) & 255) / 255.0f;
    dev->SetLight(ind, light);
}
}  // namespace

void d3d_light_define_ambient(int32_t col) {
    GR_Set_Ambient(col);
}

void d3d_light_define_direction(int ind, double dx, double dy, double dz, int32_t col) {
    platform::RLight l;
    l.kind = platform::RLight::Directional;
    l.direction = Vec(dx, dy, dz);
    // att0 is 0 for a directional light.
    l.att0 = 0;
    DefineLight(ind, l, col);
}

void d3d_light_define_point(int ind, double x, double y, double z, double range, int32_t col) {
    platform::RLight l;
    l.kind = platform::RLight::Point;
    l.position = Vec(x, y, z);
    l.range = float(range);
    l.att0 = 1;
    // att1 is 4 / range, so a range of 200 gives 0.02. A zero or negative range leaves att1 at 0.
    l.att1 = range > 0 ? float(4 / range) : 0;
    DefineLight(ind, l, col);
}

void d3d_light_enable(int ind, bool enable) {
    platform::Device* dev = GR_Device();
    if (dev == nullptr) return;
    // Flushed before the change, so vertices already queued draw under the old lighting.
    GR_Batch_Flush();
    dev->EnableLight(ind, enable);
}
