// Room_Main: the live rooms and the current room; entering and leaving rooms
// (creation code, create events, persistence, carried instances); adding and
// destroying instances; room order navigation; the room and instance script
// functions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/Room_Class.h"
#include "world/Instance_Class.h"

// A live copy of a room resource: the template's fields (which play may
// change) and the room's instances. r_instance of the base stays the template's
// placement list; the live instances are in r_inst.
class CLiveRoom : public CRoom {
  public:
    CInstanceList r_inst;
    int32_t r_lasttile = -1;

    // Copies the template's fields and creates its placed instances (their
    // stored ids kept).
    void AssignTemplate(const CRoom& room);
    // Every layer moves by its speed (once per step).
    void ScrollBackground();
};

// The current room, or null between rooms.
CLiveRoom* CurrentRoom();
int32_t CurrentRoomIndex();

// Game start: one empty slot per room, no carried instances. Game end: all
// live rooms freed.
void ResetLiveRooms();
void FreeLiveRooms();
void GotoRoom(int32_t index, bool gameStart);
void LeaveRoom(bool gameEnd);

// The instance-id counter advances; no event runs.
CInstance* AddInstance(int32_t object, double x, double y);
// instance_create: the new instance's create event runs; null when the object
// does not exist (the error has been reported).
CInstance* CreateInstance(double x, double y, int32_t object);
// instance_destroy: the destroy event runs, then the instance is marked.
void DestroyInstance(CInstance* inst);
// instance_change: the instance is replaced by one of `object` that keeps its
// id and properties, at the end of the list; a missing object is reported.
void ChangeInstance(CInstance* inst, int32_t object, bool performEvents);

// Neighbours in the room order (-1 when none).
int32_t RoomPrevious(int32_t room);
int32_t RoomNext(int32_t room);
// Requests a change to that room; a missing room is a fatal error.
void RequestRoom(int32_t room);

extern int32_t g_TransitionKind;
// Steps of a transition animation (at least 1; 80 until the game sets it).
extern int32_t g_TransitionSteps;

// instance_create ... instance_number (with instance_sprite).
void RegisterInstanceFunctions();
// room_goto ... room_restart.
void RegisterRoomFunctions();
// room_previous, room_next (registered after the game functions).
void RegisterRoomOrderFunctions();
// room_exists, room_get_name, room_name.
void RegisterRoomResourceFunctions();
