// Function_D3D_Bind: the 3D drawing built-ins, whose routines are in graphics/Graphics_D3D, and the model
// built-ins, whose routines are in runtime/Model_Main.
#include "bind/Function_D3D_Bind.h"

#include <algorithm>
#include <cmath>

#include "bind/Function_Bind.h"
#include "graphics/Graphics_D3D.h"
#include "runtime/Model_Main.h"

namespace {
// A text is no colour: the ambient light stays as it is. The colour is the value cut to a whole number.
void LightDefineAmbient(const RValue& col) {
    // Only a real is used. The self-comparison is false just for NaN, so a NaN colour is ignored
    // like a text and never reaches the clamp, where it would stay NaN and its conversion to
    // int32_t would be undefined.
    if (!col.IsReal() || !(col.val == col.val)) return;
    // Clamping to the int32_t range first keeps the later conversion defined. trunc then drops the
    // fraction toward zero, so 255.9 gives 255, -3.7 gives -3 and 5e9 gives 2147483647.
    const double c = std::trunc(std::clamp(col.val, -2147483648.0, 2147483647.0));
    d3d_light_define_ambient(int32_t(c));
}
}  // namespace

// Adds every 3D drawing and model built-in in one AddFunctions call. Each row gives the script
// name, the adapter for the routine named in its template argument, and the argument count
// registered for that name, for example 10 for d3d_vertex_normal_texture_color and 0 for the calls
// that take none.
void RegisterD3DFunctions() {
    // Each row binds a same-named routine, with three exceptions. d3d_light_define_ambient goes
    // through the local wrapper above so its type and range rules apply. d3d_model_load and
    // d3d_model_save use BindNoResult in place of Bind.
    AddFunctions({
        {"d3d_start", Bind<d3d_start>, 0},
        {"d3d_end", Bind<d3d_end>, 0},
        {"d3d_set_perspective", Bind<d3d_set_perspective>, 1},
        {"d3d_set_hidden", Bind<d3d_set_hidden>, 1},
        {"d3d_set_depth", Bind<d3d_set_depth>, 1},
        {"d3d_set_zwriteenable", Bind<d3d_set_zwriteenable>, 1},
        {"d3d_set_lighting", Bind<d3d_set_lighting>, 1},
        {"d3d_set_shading", Bind<d3d_set_shading>, 1},
        {"d3d_set_culling", Bind<d3d_set_culling>, 1},
        {"d3d_set_fog", Bind<d3d_set_fog>, 4},
        {"d3d_primitive_begin", Bind<d3d_primitive_begin>, 1},
        {"d3d_primitive_begin_texture", Bind<d3d_primitive_begin_texture>, 2},
        {"d3d_vertex", Bind<d3d_vertex>, 3},
        {"d3d_vertex_color", Bind<d3d_vertex_color>, 5},
        {"d3d_vertex_texture", Bind<d3d_vertex_texture>, 5},
        {"d3d_vertex_texture_color", Bind<d3d_vertex_texture_color>, 7},
        {"d3d_vertex_normal", Bind<d3d_vertex_normal>, 6},
        {"d3d_vertex_normal_color", Bind<d3d_vertex_normal_color>, 8},
        {"d3d_vertex_normal_texture", Bind<d3d_vertex_normal_texture>, 8},
        {"d3d_vertex_normal_texture_color", Bind<d3d_vertex_normal_texture_color>, 10},
        {"d3d_primitive_end", Bind<d3d_primitive_end>, 0},
        {"d3d_draw_block", Bind<d3d_draw_block>, 9},
        {"d3d_draw_cylinder", Bind<d3d_draw_cylinder>, 11},
        {"d3d_draw_cone", Bind<d3d_draw_cone>, 11},
        {"d3d_draw_ellipsoid", Bind<d3d_draw_ellipsoid>, 10},
        {"d3d_draw_wall", Bind<d3d_draw_wall>, 9},
        {"d3d_draw_floor", Bind<d3d_draw_floor>, 9},
        {"d3d_set_projection", Bind<d3d_set_projection>, 9},
        {"d3d_set_projection_ext", Bind<d3d_set_projection_ext>, 13},
        {"d3d_set_projection_ortho", Bind<d3d_set_projection_ortho>, 5},
        {"d3d_set_projection_perspective", Bind<d3d_set_projection_perspective>, 5},
        {"d3d_transform_set_identity", Bind<d3d_transform_set_identity>, 0},
        {"d3d_transform_set_translation", Bind<d3d_transform_set_translation>, 3},
        {"d3d_transform_set_scaling", Bind<d3d_transform_set_scaling>, 3},
        {"d3d_transform_set_rotation_x", Bind<d3d_transform_set_rotation_x>, 1},
        {"d3d_transform_set_rotation_y", Bind<d3d_transform_set_rotation_y>, 1},
        {"d3d_transform_set_rotation_z", Bind<d3d_transform_set_rotation_z>, 1},
        {"d3d_transform_set_rotation_axis", Bind<d3d_transform_set_rotation_axis>, 4},
        {"d3d_transform_add_translation", Bind<d3d_transform_add_translation>, 3},
        {"d3d_transform_add_scaling", Bind<d3d_transform_add_scaling>, 3},
        {"d3d_transform_add_rotation_x", Bind<d3d_transform_add_rotation_x>, 1},
        {"d3d_transform_add_rotation_y", Bind<d3d_transform_add_rotation_y>, 1},
        {"d3d_transform_add_rotation_z", Bind<d3d_transform_add_rotation_z>, 1},
        {"d3d_transform_add_rotation_axis", Bind<d3d_transform_add_rotation_axis>, 4},
        {"d3d_transform_stack_clear", Bind<d3d_transform_stack_clear>, 0},
        {"d3d_transform_stack_empty", Bind<d3d_transform_stack_empty>, 0},
        {"d3d_transform_stack_push", Bind<d3d_transform_stack_push>, 0},
        {"d3d_transform_stack_pop", Bind<d3d_transform_stack_pop>, 0},
        {"d3d_transform_stack_top", Bind<d3d_transform_stack_top>, 0},
        {"d3d_transform_stack_discard", Bind<d3d_transform_stack_discard>, 0},
        {"d3d_light_define_ambient", Bind<LightDefineAmbient>, 1},
        {"d3d_light_define_direction", Bind<d3d_light_define_direction>, 5},
        {"d3d_light_define_point", Bind<d3d_light_define_point>, 6},
        {"d3d_light_enable", Bind<d3d_light_enable>, 2},
        {"d3d_model_create", Bind<d3d_model_create>, 0},
        {"d3d_model_destroy", Bind<d3d_model_destroy>, 1},
        {"d3d_model_clear", Bind<d3d_model_clear>, 1},
        {"d3d_model_load", BindNoResult<d3d_model_load>, 2},
        {"d3d_model_save", BindNoResult<d3d_model_save>, 2},
        {"d3d_model_draw", Bind<d3d_model_draw>, 5},
        {"d3d_model_primitive_begin", Bind<d3d_model_primitive_begin>, 2},
        {"d3d_model_primitive_end", Bind<d3d_model_primitive_end>, 1},
        {"d3d_model_vertex", Bind<d3d_model_vertex>, 4},
        {"d3d_model_vertex_color", Bind<d3d_model_vertex_color>, 6},
        {"d3d_model_vertex_texture", Bind<d3d_model_vertex_texture>, 6},
        {"d3d_model_vertex_texture_color", Bind<d3d_model_vertex_texture_color>, 8},
        {"d3d_model_vertex_normal", Bind<d3d_model_vertex_normal>, 7},
        {"d3d_model_vertex_normal_color", Bind<d3d_model_vertex_normal_color>, 9},
        {"d3d_model_vertex_normal_texture", Bind<d3d_model_vertex_normal_texture>, 9},
        {"d3d_model_vertex_normal_texture_color", Bind<d3d_model_vertex_normal_texture_color>, 11},
        {"d3d_model_block", Bind<d3d_model_block>, 9},
        {"d3d_model_cylinder", Bind<d3d_model_cylinder>, 11},
        {"d3d_model_cone", Bind<d3d_model_cone>, 11},
        {"d3d_model_ellipsoid", Bind<d3d_model_ellipsoid>, 10},
        {"d3d_model_wall", Bind<d3d_model_wall>, 9},
        {"d3d_model_floor", Bind<d3d_model_floor>, 9},
    });
}
