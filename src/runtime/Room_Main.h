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

    // Tiles, by index into r_tile; depths compare exactly (Room_Tiles.cpp).
    // AddTile gives the tile the next tile id and returns its index.
    int32_t AddTile(const RTile& tile);
    void ClearTiles();
    int32_t FindTile(int32_t id);  // index or -1
    // Foreground: depth < 0, background: depth >= 0; the right and bottom edges are outside.
    int32_t FindTileAt(double x, double y, bool foreground) const;
    void DeleteTile(int32_t index);
    // Both edges inside; foreground: depth <= 0, background: depth >= 0.
    void DeleteTilesAt(double x, double y, bool foreground);
    // The layer operations act on every tile whose depth equals `depth`.
    void HideTilesDepth(double depth);
    void ShowTilesDepth(double depth);
    void DeleteTilesDepth(double depth);
    void ShiftTilesDepth(double depth, double dx, double dy);
    int32_t FindTileAtDepth(double depth, double x, double y) const;
    void DeleteTilesAtDepth(double depth, double x, double y);
    void ChangeTilesDepth(double depth, double newDepth);
};

// The last tile id given; set from the game data at load, kept across restarts.
int32_t& LastTileId();

// The current room, or null between rooms.
CLiveRoom* CurrentRoom();
int32_t CurrentRoomIndex();

// Game start: one empty slot per room, no carried instances. Game end: all
// live rooms freed.
void ResetLiveRooms();
void FreeLiveRooms();
void GotoRoom(int32_t index, bool gameStart);
// The live-room slots, one per room id (null: not entered, or left when not persistent).
const std::vector<std::unique_ptr<CLiveRoom>>& LiveRooms();
// Frees every live room and carried instance and puts `rooms` in their place,
// `current` becoming the current room. No event runs.
void ReplaceLiveRooms(std::vector<std::unique_ptr<CLiveRoom>> rooms, int32_t current);
void LeaveRoom(bool gameEnd);

// The instance-id counter advances; no event runs.
CInstance* AddInstance(int32_t object, double x, double y);
// instance_create: the new instance's create event runs; null when the object
// does not exist (the error has been reported).
CInstance* CreateInstance(double x, double y, int32_t object);
// The same with speed and direction set before the create event runs.
CInstance* CreateInstanceMoving(double x, double y, int32_t object, double speed, double direction);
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

// The routines of the instance and room script functions. Targets are the
// script's target ids (self, other, all, an object, an instance id); marked
// instances never count.
int32_t InstanceCreate(double x, double y, int32_t object);  // the new id, or noone
bool InstanceExists(CInstance* self, CInstance* other, int32_t target);
int InstanceNumber(CInstance* self, CInstance* other, int32_t target);
// The n-th (from 0) instance of an object or all; noone for self, other or a negative n.
int32_t InstanceFind(CInstance* self, CInstance* other, int32_t target, int32_t n);
int32_t InstanceCopy(CInstance* self, bool performEvent);
void InstanceSprite(CInstance* self, int32_t sprite);
// Moving past either end of the room order is a fatal error.
void RoomGotoPrevious();
void RoomGotoNext();
void RoomRestart();
// room_previous, room_next: the neighbour, -1 at the ends or for a missing room.
int32_t RoomPreviousOf(int32_t room);
int32_t RoomNextOf(int32_t room);
