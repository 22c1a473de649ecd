// Function_Room_Bind: instance, room, game, time line and script functions.
#pragma once

// instance_create ... instance_number (with instance_sprite).
void RegisterInstanceFunctions();
// room_goto ... room_restart.
void RegisterRoomFunctions();
// game_end, game_restart, game_load.
void RegisterGameFunctions();
// room_previous, room_next (registered after the game functions).
void RegisterRoomOrderFunctions();
void RegisterTransitionFunctions();  // transition_define, transition_exists
// room_exists, room_get_name, room_name.
void RegisterRoomResourceFunctions();
// timeline_exists ... timeline_moment_add.
void RegisterTimeLineFunctions();
// script_execute, script_exists, script_get_name, script_name, script_get_text.
void RegisterScriptFunctions();
