// Function_Window_Bind: registers the window built-ins and the built-in
// variables of room drawing. Each routine registers one consecutive run of
// rows of the system's order:
// - RegisterWindowFunctions: window_set_visible ... window_handle
//   (after draw_background_tiled_ext);
// - RegisterScreenRedrawFunction / RegisterDrawGetpixelFunction: single rows of
//   the renderer block (after set_automatic_draw, after screen_save_part);
// - RegisterRoomDrawVariables: background_color ... view_object (after room_persistent);
// - RegisterCaptionVariables: cursor_sprite ... caption_health (after keyboard_string).
#pragma once

void RegisterWindowFunctions();
void RegisterScreenRedrawFunction();
void RegisterDrawGetpixelFunction();
void RegisterRoomDrawVariables();
void RegisterCaptionVariables();
