// Function_Path_Bind: path following and the path resource functions.
#pragma once

// path_start, path_end (with the path step of the game loop).
void RegisterPathFollowFunctions();
// path_exists ... path_shift.
void RegisterPathFunctions();
