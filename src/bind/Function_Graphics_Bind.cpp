// Function_Graphics_Bind: the display, screen, drawing-state, texture and
// colour built-ins whose routines are in src/graphics.
//
// Rows are in registration order. screen_redraw, draw_getpixel,
// sprite_get_texture and background_get_texture sit between these rows in the
// full table; they need room drawing with its views, and the sprite and
// background tables, and are registered with those.
#include "bind/Function_Graphics_Bind.h"
#include "bind/Function_Sprite_Bind.h"
#include "bind/Function_Window_Bind.h"

#include "bind/Function_Bind.h"
#include "core/Graphics_Color.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Texture.h"
#include "library/Function_Filename.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"

namespace {
// The main loop draws the room at the end of each step only while this is on.
void SetAutomaticDraw(bool on) {
    RunState().automaticDraw = on;
}
// display_reset takes an optional multisample level.
void F_DisplayReset(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    display_reset(argc > 0 ? args[0].val : 0.0);
}

// The capture routines give their error text instead of reporting it.
void ReportScreenSave(const char* error) {
    if (error) RuntimeError(error, false);
}
void F_ScreenSave(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    ReportScreenSave(screen_save(MapGamePath(ArgAt(argc, args, 0).Text())));
}
void F_ScreenSavePart(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    ReportScreenSave(screen_save_part(MapGamePath(ArgAt(argc, args, 0).Text()), ArgInt(ArgAt(argc, args, 1)),
                                      ArgInt(ArgAt(argc, args, 2)), ArgInt(ArgAt(argc, args, 3)),
                                      ArgInt(ArgAt(argc, args, 4))));
}
}  // namespace

void RegisterGraphicsFunctions() {
    AddFunctions({
        {"display_get_width", Bind<display_get_width>, 0},
        {"display_get_height", Bind<display_get_height>, 0},
        {"display_get_colordepth", Bind<display_get_colordepth>, 0},
        {"display_get_frequency", Bind<display_get_frequency>, 0},
        {"display_set_size", Bind<display_set_size>, 2},
        {"display_set_colordepth", Bind<display_set_colordepth>, 1},
        {"display_set_frequency", Bind<display_set_frequency>, 1},
        {"display_set_all", Bind<display_set_all>, 4},
        {"display_test_all", Bind<display_test_all>, 4},
        {"display_reset", F_DisplayReset, ARGS_ANY},
        {"display_mouse_get_x", Bind<display_mouse_get_x>, 0},
        {"display_mouse_get_y", Bind<display_mouse_get_y>, 0},
        {"display_mouse_set", Bind<display_mouse_set>, 2},
        {"set_synchronization", Bind<set_synchronization>, 1},
    });
    AddFunctions({{"set_automatic_draw", Bind<SetAutomaticDraw>, 1}});
    RegisterScreenRedrawFunction();  // with room drawing
    AddFunctions({
        {"screen_refresh", Bind<screen_refresh>, 0},
        {"screen_wait_vsync", Bind<screen_wait_vsync>, 0},
        {"screen_save", F_ScreenSave, 1},
        {"screen_save_part", F_ScreenSavePart, 5},
    });
    RegisterDrawGetpixelFunction();
    AddFunctions({
        {"draw_set_color", Bind<draw_set_color>, 1},
        {"draw_set_alpha", Bind<draw_set_alpha>, 1},
        {"draw_get_color", Bind<draw_get_color>, 0},
        {"draw_get_alpha", Bind<draw_get_alpha>, 0},
        {"draw_set_blend_mode", Bind<draw_set_blend_mode>, 1},
        {"draw_set_blend_mode_ext", Bind<draw_set_blend_mode_ext>, 2},
        {"draw_clear", Bind<draw_clear>, 1},
        {"draw_clear_alpha", Bind<draw_clear_alpha>, 2},
        {"texture_exists", Bind<texture_exists>, 1},
        {"texture_get_width", Bind<texture_get_width>, 1},
        {"texture_get_height", Bind<texture_get_height>, 1},
        {"texture_set_interpolation", Bind<GR_Set_Interpolation>, 1},
        {"texture_set_blending", Bind<GR_Set_Texture_Blending>, 1},
        {"texture_set_repeat", Bind<GR_Set_Repeat>, 1},
        {"texture_preload", Bind<GR_Texture_Preload>, 1},
        {"texture_set_priority", Bind<GR_Texture_Set_Priority>, 2},
    });
    RegisterSpriteTextureFunctions();
    AddFunctions({
        {"make_color_rgb", Bind<make_color_rgb>, 3},
        {"make_color", Bind<make_color_rgb>, 3},
        {"make_color_hsv", Bind<make_color_hsv>, 3},
        {"color_get_red", Bind<color_get_red>, 1},
        {"color_get_green", Bind<color_get_green>, 1},
        {"color_get_blue", Bind<color_get_blue>, 1},
        {"color_get_hue", Bind<color_get_hue>, 1},
        {"color_get_saturation", Bind<color_get_saturation>, 1},
        {"color_get_value", Bind<color_get_value>, 1},
        {"merge_color", Bind<merge_color>, 3},
    });
}
