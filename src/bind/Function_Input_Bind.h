// Function_Input_Bind: registers the keyboard, mouse and joystick built-ins and
// the input variables. Each routine registers one consecutive run of rows of
// the system's order:
// - RegisterInputFunctions: keyboard_check ... joystick_pov (after the dialog
//   and highscore rows, before the multiplayer block);
// - RegisterInputVariables: mouse_x ... keyboard_string (after view_object,
//   before cursor_sprite).
#pragma once

void RegisterInputFunctions();
void RegisterInputVariables();
