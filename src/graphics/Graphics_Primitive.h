// Graphics_Primitive: untextured shapes and the free-form primitive builder.
//
// Every shape goes through the batch (Graphics_Batch) as a list of the device's primitives, so a run of
// shapes under one render state is one draw call. Colours are script colours (0x00BBGGRR); shapes without a
// colour argument use the drawing colour and alpha, those with one take the drawing alpha. `outline` draws
// the edge as one-pixel lines, else the shape is filled.
//
// Pixel rules: single-pixel lines and coloured points move by +0.01 so that a line on whole coordinates
// covers the pixels it names; a rectangle moves its right and bottom edges by +0.01 when they are whole, so
// draw_rectangle(0, 0, 10, 10) covers 11 x 11 pixels. Triangles, wide lines and ellipses are not moved.
#pragma once

#include <cstdint>

//---- Shapes ---------------------------------------------------------------------------------------------
void draw_point(double x, double y);
void draw_point_color(double x, double y, int32_t col);
void draw_line(double x1, double y1, double x2, double y2);
void draw_line_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2);
void draw_line_width(double x1, double y1, double x2, double y2, double w);
void draw_line_width_color(double x1, double y1, double x2, double y2, double w, int32_t col1, int32_t col2);
void draw_rectangle(double x1, double y1, double x2, double y2, bool outline);
// Corner colours top-left, top-right, bottom-right, bottom-left of the sorted rectangle.
void draw_rectangle_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2,
                          int32_t col3, int32_t col4, bool outline);
void draw_roundrect(double x1, double y1, double x2, double y2, bool outline);
void draw_roundrect_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2,
                          bool outline);
void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline);
void draw_triangle_color(double x1, double y1, double x2, double y2, double x3, double y3, int32_t col1,
                         int32_t col2, int32_t col3, bool outline);
void draw_circle(double x, double y, double r, bool outline);
void draw_circle_color(double x, double y, double r, int32_t col1, int32_t col2, bool outline);
void draw_ellipse(double x1, double y1, double x2, double y2, bool outline);
void draw_ellipse_color(double x1, double y1, double x2, double y2, int32_t col1, int32_t col2, bool outline);
// A line with a filled head at (x2, y2) as long as `size` (at most the line) and two thirds as wide.
void draw_arrow(double x1, double y1, double x2, double y2, double size);
// A bevelled button: light top-left half, dark bottom-right half (swapped when not up), a face in the
// drawing colour 2 pixels inside.
void draw_button(double x1, double y1, double x2, double y2, bool up);
// amount 0 ... 100; direction 0 grows from the left, 1 from the right, 2 from the top, 3 from the bottom.
void draw_healthbar(double x1, double y1, double x2, double y2, double amount, int32_t backcol,
                    int32_t mincol, int32_t maxcol, int direction, bool showback, bool showborder);
// Segments of a full circle: rounded, limited to 4 ... 64, down to a multiple of 4. 24 at start-up.
void draw_set_circle_precision(int precision);
int GR_Circle_Precision();

//---- Primitive builder ----------------------------------------------------------------------------------
// kind 1 point list, 2 line list, 3 line strip, 4 triangle list, 5 triangle strip, 6 triangle fan.
void draw_primitive_begin(int kind);
// The same with a texture id of the texture table; coordinates address the whole allocated texture.
void draw_primitive_begin_texture(int kind, int texid);
// At most 1001 vertices are kept after a begin; further ones are ignored.
void draw_vertex(double x, double y);
void draw_vertex_color(double x, double y, int32_t col, double alpha);
void draw_vertex_texture(double x, double y, double xtex, double ytex);
void draw_vertex_texture_color(double x, double y, double xtex, double ytex, int32_t col, double alpha);
// Draws what was collected; the builder keeps it, so a second end draws it again.
void draw_primitive_end();
// Primitives that `n` vertices make for a primitive kind 1 .. 6 (below 1: nothing to draw).
int GR_Primitive_Count(int kind, int n);
