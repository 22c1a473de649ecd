// Room_Tiles: the tile script functions over the current room's tiles. A
// missing tile id reports "Tile does not exist." (not fatal) and changes
// nothing; a missing background reports "Background does not exist.".
#pragma once

#include <cstdint>

#include "data/Room_Class.h"

// The tile with that id in the current room; null (reported) when none has it.
RTile* TileOfId(int32_t id);

bool TileExists(int32_t id);
void TileSetPosition(int32_t id, double x, double y);
void TileSetVisible(int32_t id, bool visible);
void TileSetBackground(int32_t id, int32_t background);
void TileSetRegion(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height);
void TileSetDepth(int32_t id, double depth);
void TileSetScale(int32_t id, double xscale, double yscale);
void TileSetBlend(int32_t id, int32_t color);
void TileSetAlpha(int32_t id, double alpha);
// The new tile's id; -1 when the background does not exist or there is no room.
int32_t TileAdd(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, double x,
                double y, double depth);
void TileDelete(int32_t id);
int32_t TileFind(int32_t x, int32_t y, bool foreground);  // id or -1
void TileDeleteAt(int32_t x, int32_t y, bool foreground);
void TileLayerHide(double depth);
void TileLayerShow(double depth);
void TileLayerDelete(double depth);
void TileLayerShift(double depth, double dx, double dy);
int32_t TileLayerFind(double depth, double x, double y);  // id or -1
void TileLayerDeleteAt(double depth, double x, double y);
void TileLayerDepth(double depth, double newDepth);
