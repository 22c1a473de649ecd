// Run_Collision: the collision stage of the game step and the precise
// "under the point" test, bound into the running world through its hooks.
#pragma once

// Sets WorldHooks().collisionStage (the collision events of the current room
// over the collision pair list, with the move-back of solid instances) and
// WorldHooks().pointInInstance (the precise point test of the mouse events).
void InstallCollisionStage();
