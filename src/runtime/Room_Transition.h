// Room_Transition: the short animation between two rooms.
//
// Leaving a room with a transition kind set captures the old room's picture
// into one surface and sends all further drawing into a second one; the first
// room draw of the new room lands there, and playing the transition shows the
// two pictures combined frame by frame (kinds 1 .. 21 built in; a game may name
// a script or extension function for any kind, which then takes precedence).
#pragma once

#include <cstdint>
#include <string>

// Kinds 1 .. 21 are built in.
constexpr int32_t kTransitionBuiltinCount = 21;

struct RTransitionState {
    int32_t from = -1, to = -1;  // surfaces of the old and the new picture
    int32_t current = 0;         // kind prepared; -1 when preparing failed
};
const RTransitionState& TransitionState();

// Leaving a room: captures the old picture and redirects drawing.
void TransitionBegin(int32_t kind);
// Entering a room, after its first draw: plays the animation, or shows the
// frame when nothing is prepared.
void TransitionPlay();
// Drops a prepared transition that will not be played (drawing goes back to the screen).
void TransitionCancel();
// The frame of a built-in kind at fraction t (0 .. 1) over the whole region.
void TransitionDrawBuiltin(int32_t kind, double t);

bool TransitionDefine(int64_t kind, const std::string& name);
bool TransitionExists(int64_t kind);
// Forgets the user kinds (a fresh run).
void TransitionReset();
