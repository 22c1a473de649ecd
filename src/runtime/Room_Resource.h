// Room_Resource: the routines that edit room templates at run time. They change
// the rooms of the resource table, never the live copies, so an edit shows when
// a room is next entered for the first time (or after a non-persistent room was
// left). A missing room makes them do nothing.
#pragma once

#include <cstdint>
#include <string>

void RoomSetWidth(int32_t ind, int32_t w);
void RoomSetHeight(int32_t ind, int32_t h);
void RoomSetCaption(int32_t ind, const std::string& caption);
void RoomSetPersistent(int32_t ind, bool persistent);
void RoomSetCode(int32_t ind, const std::string& code);
void RoomSetBackgroundColor(int32_t ind, int32_t color, bool show);
void RoomSetViewEnabled(int32_t ind, bool enabled);
// Layer 0..7 (others: nothing); the scales go back to 1, the blend is kept.
void RoomSetBackground(int32_t ind, int32_t layer, bool visible, bool foreground, int32_t back, double x,
                       double y, bool htiled, bool vtiled, double hspeed, double vspeed, double alpha);
// View 0..7 (others: nothing); the angle is kept.
void RoomSetView(int32_t ind, int32_t view, bool visible, int32_t xview, int32_t yview, int32_t wview,
                 int32_t hview, int32_t xport, int32_t yport, int32_t wport, int32_t hport, int32_t hborder,
                 int32_t vborder, int32_t hspeed, int32_t vspeed, int32_t object);

// A new room with the default fields; its index.
int32_t RoomAdd();
// A new copy of the room; "Trying to duplicate non-existing room." and 0 for a missing one.
int32_t RoomDuplicate(int32_t ind);
// Copies room `source` into slot `ind`, creating the room there when the slot is
// empty; "Error assigning a room." when `ind` is out of range or `source` missing.
void RoomAssign(int32_t ind, int32_t source);
// A placed instance in the template; it takes the next instance id, which is
// returned (-1 for a missing room).
int32_t RoomInstanceAdd(int32_t ind, int32_t x, int32_t y, int32_t object);
void RoomInstanceClear(int32_t ind);
// A tile in the template with the next tile id, which is returned; -1 for a
// missing room, and for a missing background (reported).
int32_t RoomTileAdd(int32_t ind, int32_t back, int32_t left, int32_t top, int32_t width, int32_t height,
                    double x, double y, double depth);
int32_t RoomTileAddExt(int32_t ind, int32_t back, int32_t left, int32_t top, int32_t width, int32_t height,
                       double x, double y, double depth, double xscale, double yscale, double alpha);
void RoomTileClear(int32_t ind);
