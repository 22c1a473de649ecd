// Function_Primitive_Bind: the shape and primitive-builder built-ins, whose
// routines are in graphics/Graphics_Primitive.
#include "bind/Function_Primitive_Bind.h"

#include "bind/Function_Bind.h"
#include "graphics/Graphics_Primitive.h"

// Adds 27 rows, each mapping a built-in name to the graphics/Graphics_Primitive routine of the
// same name. Their order here fixes their function ids inside the drawing block.
void RegisterPrimitiveFunctions() {
    // The third column is the argument count that PrintFunctionTable lists; for example,
    // draw_healthbar takes 11 and draw_primitive_end takes none.
    AddFunctions({
        {"draw_point", Bind<draw_point>, 2},
        {"draw_point_color", Bind<draw_point_color>, 3},
        {"draw_line", Bind<draw_line>, 4},
        {"draw_line_color", Bind<draw_line_color>, 6},
        {"draw_line_width", Bind<draw_line_width>, 5},
        {"draw_line_width_color", Bind<draw_line_width_color>, 7},
        {"draw_rectangle", Bind<draw_rectangle>, 5},
        {"draw_rectangle_color", Bind<draw_rectangle_color>, 9},
        {"draw_roundrect", Bind<draw_roundrect>, 5},
        {"draw_roundrect_color", Bind<draw_roundrect_color>, 7},
        {"draw_triangle", Bind<draw_triangle>, 7},
        {"draw_triangle_color", Bind<draw_triangle_color>, 10},
        {"draw_circle", Bind<draw_circle>, 4},
        {"draw_circle_color", Bind<draw_circle_color>, 6},
        {"draw_ellipse", Bind<draw_ellipse>, 5},
        {"draw_ellipse_color", Bind<draw_ellipse_color>, 7},
        {"draw_arrow", Bind<draw_arrow>, 5},
        {"draw_button", Bind<draw_button>, 5},
        {"draw_healthbar", Bind<draw_healthbar>, 11},
        {"draw_set_circle_precision", Bind<draw_set_circle_precision>, 1},
        {"draw_primitive_begin", Bind<draw_primitive_begin>, 1},
        {"draw_primitive_begin_texture", Bind<draw_primitive_begin_texture>, 2},
        {"draw_vertex", Bind<draw_vertex>, 2},
        {"draw_vertex_color", Bind<draw_vertex_color>, 4},
        {"draw_vertex_texture", Bind<draw_vertex_texture>, 4},
        {"draw_vertex_texture_color", Bind<draw_vertex_texture_color>, 6},
        {"draw_primitive_end", Bind<draw_primitive_end>, 0},
    });
}
