// Function_Motion_Bind: the motion, instance-search, activation and collision
// built-ins (their routines are in src/world/Motion_Main.h, Collision_Main.h
// and src/runtime/Instance_Activate.h); all work on the calling instance and
// the current room's lists.
#pragma once

// motion_set ... distance_to_object.
void RegisterMotionFunctions();
// instance_position ... instance_activate_region.
void RegisterInstanceSearchFunctions();
// collision_point ... position_change. Also installs the collision stage and
// the precise point test into the running world (Run_Collision.h), so every
// program that has the collision functions has their step stage too.
void RegisterCollisionFunctions();
