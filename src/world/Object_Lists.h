// Object_Lists: the event scheme shared by the whole system (types, numbers and
// display names), event lookup through the parent chain, and the per-event
// object lists that the game step uses to find who reacts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CEvent;
class CObject;
struct TColPair;

enum : int {
    EV_CREATE = 0,
    EV_DESTROY = 1,
    EV_ALARM = 2,
    EV_STEP = 3,
    EV_COLLISION = 4,
    EV_KEYBOARD = 5,
    EV_MOUSE = 6,
    EV_OTHER = 7,
    EV_DRAW = 8,
    EV_KEYPRESS = 9,
    EV_KEYRELEASE = 10,
    EV_TRIGGER = 11,
    EV_TIMELINE = 100000,  // event type while a time line moment runs
};

enum : int {
    EV_STEP_NORMAL = 0,
    EV_STEP_BEGIN = 1,
    EV_STEP_END = 2,
    EV_OUTSIDE = 0,
    EV_BOUNDARY = 1,
    EV_GAME_START = 2,
    EV_GAME_END = 3,
    EV_ROOM_START = 4,
    EV_ROOM_END = 5,
    EV_NO_MORE_LIVES = 6,
    EV_ANIMATION_END = 7,
    EV_END_OF_PATH = 8,
    EV_NO_MORE_HEALTH = 9,
    EV_USER0 = 10,
    EV_OUTSIDE_VIEW0 = 40,
    EV_BOUNDARY_VIEW0 = 50,
};

// Display names as messages show them.
std::string KeyName(int code);
std::string EventName(int type, int number);
// The name of an object ("<undefined>" for a missing one).
std::string ObjectName(int32_t object);

// The object's own non-empty event, or null.
CEvent* GetEventDirect(const CObject* o, int type, int number);
// The event found through the parent chain (and, for collisions, through the
// other object's ancestors); `owner` receives the object that holds it.
CEvent* GetEventRecursive(int32_t object, int type, int number, int32_t* owner = nullptr);
bool HasEventRecursive(int32_t object, int type);
// True when `ancestor` is the parent, grandparent ... of `object` (not itself).
bool IsDecendentOf(int32_t object, int32_t ancestor);

// Rebuilds the per-event object lists and the collision pair list (game start
// and after every change of parents or events).
void BuildEventLists();
// Ascending object ids with the event (own or inherited); empty beyond the table.
const std::vector<int32_t>& EventObjects(int type, int number);
// The object pairs (obj1 <= obj2) of which either has a collision event for
// the other, own or inherited, in ascending order; the collision stage walks them.
const std::vector<TColPair>& CollisionPairs();
