// Function_Action_Bind: the action library, the action_ built-ins that the
// objects' action lists call. Each row reads `argument_relative` where the
// action has a relative box and calls the routine the matching script
// function uses.
#pragma once

// action_set_sprite ... action_path_old, in the order of the system's list;
// actions whose subsystem is not in this runner yet are left out.
void RegisterActionFunctions();
