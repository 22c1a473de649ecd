// Graphics_D3D: the 3D mode of the renderer.
//
// The mode switch and its settings, the camera, the world transform and its stack, the lights, the 3D
// primitive builder and the ready-made shapes. 3D vertices carry a normal for the lighting; those given
// without a colour follow the drawing colour (see Graphics_Recorder). While a recorder is current, every
// primitive end hands its vertices to it instead of drawing, which is how models record their geometry.
// Angles are degrees; a positive angle turns clockwise as seen along its axis (rotation by -angle).
#pragma once

#include <cstdint>

class CGraphicsRecorder;

//---- Mode and settings -----------------------------------------------------
// 1 always; switching on turns perspective and hidden-surface removal on, off turns them off.
int d3d_start();
int d3d_end();
void d3d_set_perspective(bool b);
void d3d_set_hidden(bool b);
void d3d_set_depth(double z);
// Depth writing on when b > 0.5; only in 3D mode.
void d3d_set_zwriteenable(double b);
void d3d_set_lighting(bool b);
void d3d_set_shading(bool b);
void d3d_set_culling(bool b);
void d3d_set_fog(bool enable, int32_t color, double start, double end);

//---- Primitive builder -----------------------------------------------------
constexpr int kD3DMaxVertices = 32001;
void d3d_primitive_begin(int kind);
void d3d_primitive_begin_texture(int kind, int tex);
void d3d_vertex(double x, double y, double z);
void d3d_vertex_color(double x, double y, double z, int32_t col, double alpha);
void d3d_vertex_texture(double x, double y, double z, double xtex, double ytex);
void d3d_vertex_texture_color(double x, double y, double z, double xtex, double ytex, int32_t col,
                              double alpha);
void d3d_vertex_normal(double x, double y, double z, double nx, double ny, double nz);
void d3d_vertex_normal_color(double x, double y, double z, double nx, double ny, double nz, int32_t col,
                             double alpha);
void d3d_vertex_normal_texture(double x, double y, double z, double nx, double ny, double nz, double xtex,
                               double ytex);
void d3d_vertex_normal_texture_color(double x, double y, double z, double nx, double ny, double nz,
                                     double xtex, double ytex, int32_t col, double alpha);
// Draws (or records) what was collected; the builder keeps it.
void d3d_primitive_end();
// Where primitive ends go instead of the screen; null draws again.
void GR_D3D_Set_Recorder(CGraphicsRecorder* recorder);

//---- Shapes ----------------------------------------------------------------
// Textured with `tex` (-1 none), the texture repeated hrepeat x vrepeat times; steps are clamped to 3 .. 128.
void d3d_draw_block(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hrepeat,
                    double vrepeat);
void d3d_draw_cylinder(double x1, double y1, double z1, double x2, double y2, double z2, int tex,
                       double hrepeat, double vrepeat, bool closed, int steps);
void d3d_draw_cone(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hrepeat,
                   double vrepeat, bool closed, int steps);
void d3d_draw_ellipsoid(double x1, double y1, double z1, double x2, double y2, double z2, int tex,
                        double hrepeat, double vrepeat, int steps);
void d3d_draw_wall(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hrepeat,
                   double vrepeat);
void d3d_draw_floor(double x1, double y1, double z1, double x2, double y2, double z2, int tex, double hrepeat,
                    double vrepeat);

//---- Camera ----------------------------------------------------------------
void d3d_set_projection(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
                        double xup, double yup, double zup);
// The projection changes only when znear differs from zfar.
void d3d_set_projection_ext(double xfrom, double yfrom, double zfrom, double xto, double yto, double zto,
                            double xup, double yup, double zup, double angle, double aspect, double znear,
                            double zfar);
void d3d_set_projection_ortho(double x, double y, double w, double h, double angle);
void d3d_set_projection_perspective(double x, double y, double w, double h, double angle);

//---- World transform -------------------------------------------------------
void d3d_transform_set_identity();
void d3d_transform_set_translation(double xt, double yt, double zt);
void d3d_transform_set_scaling(double xs, double ys, double zs);
void d3d_transform_set_rotation_x(double angle);
void d3d_transform_set_rotation_y(double angle);
void d3d_transform_set_rotation_z(double angle);
void d3d_transform_set_rotation_axis(double xa, double ya, double za, double angle);
// The add forms apply their transform after the current one.
void d3d_transform_add_translation(double xt, double yt, double zt);
void d3d_transform_add_scaling(double xs, double ys, double zs);
void d3d_transform_add_rotation_x(double angle);
void d3d_transform_add_rotation_y(double angle);
void d3d_transform_add_rotation_z(double angle);
void d3d_transform_add_rotation_axis(double xa, double ya, double za, double angle);
// A stack of 1001 world transforms; the operations give 1, or 0 when full (push) or empty.
constexpr int kD3DStackSize = 1001;
void d3d_transform_stack_clear();
bool d3d_transform_stack_empty();
bool d3d_transform_stack_push();
bool d3d_transform_stack_pop();
bool d3d_transform_stack_top();
bool d3d_transform_stack_discard();

//---- Lights ----------------------------------------------------------------
// Colours are script colours (0x00BBGGRR); lights 0 .. 7.
void d3d_light_define_ambient(int32_t col);
void d3d_light_define_direction(int ind, double dx, double dy, double dz, int32_t col);
void d3d_light_define_point(int ind, double x, double y, double z, double range, int32_t col);
void d3d_light_enable(int ind, bool enable);
