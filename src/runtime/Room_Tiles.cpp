// Room_Tiles
//
// [SECTION] Tile operations of the live room
// [SECTION] Script functions
#include "runtime/Room_Tiles.h"

#include <algorithm>

#include "data/DataNew_Main.h"
#include "runtime/Room_Main.h"
#include "script/Code_Error.h"

//-----------------------------------------------------------------------------
// [SECTION] Tile operations of the live room
//-----------------------------------------------------------------------------
namespace {
// px inside [x, x + w * xscale) and the same for y; `closed` takes the far edges in.
bool TileCovers(const RTile& t, double px, double py, bool closed) {
    // The far edges depend on the scale. Example: x 32, w 16, xscale 2 gives right 64; a px of 64
    // counts only when `closed` is set.
    const double right = t.x + t.w * t.xscale, bottom = t.y + t.h * t.yscale;
    if (px < t.x || py < t.y) return false;
    return closed ? px <= right && py <= bottom : px < right && py < bottom;
}

template <class Pred>
void EraseTiles(std::vector<RTile>& tiles, int32_t& last, Pred pred) {
    // The cached index is cleared only when something was actually removed, because removing a
    // tile shifts the indices of every tile after it.
    const size_t before = tiles.size();
    std::erase_if(tiles, pred);
    if (tiles.size() != before) last = -1;
}
}  // namespace

int32_t& LastTileId() {
    // The static starts at this value on first use and keeps any value set later, across restarts.
    static int32_t id = 10000000;
    return id;
}

int32_t CLiveRoom::AddTile(const RTile& tile) {
    RTile& t = r_tile.emplace_back(tile);
    // The copy's id is always replaced, and the new index is cached so a FindTile for that id
    // right away succeeds without a scan.
    t.id = ++LastTileId();
    r_lasttile = int32_t(r_tile.size()) - 1;
    return r_lasttile;
}

void CLiveRoom::ClearTiles() {
    r_tile.clear();
    r_lasttile = -1;
}

int32_t CLiveRoom::FindTile(int32_t id) {
    // The cache is bounds-checked because the vector may have shrunk. Example: ids [5, 9, 12] with
    // cache 1: FindTile(9) returns 1 at once; FindTile(12) scans and caches 2.
    if (r_lasttile >= 0 && size_t(r_lasttile) < r_tile.size() && r_tile[size_t(r_lasttile)].id == id)
        return r_lasttile;
    for (size_t i = 0; i < r_tile.size(); ++i)
        if (r_tile[i].id == id) return r_lasttile = int32_t(i);
    return -1;
}

int32_t CLiveRoom::FindTileAt(double x, double y, bool foreground) const {
    // The first match in list order wins, whatever the depths. Because foreground means depth < 0
    // here, a depth-0 tile is found only as background.
    for (size_t i = 0; i < r_tile.size(); ++i) {
        const RTile& t = r_tile[i];
        if ((foreground ? t.depth < 0 : t.depth >= 0) && TileCovers(t, x, y, false)) return int32_t(i);
    }
    return -1;
}

void CLiveRoom::DeleteTile(int32_t index) {
    // An out-of-range index does nothing; a removal clears the cache, since later indices move
    // down by one.
    if (index < 0 || size_t(index) >= r_tile.size()) return;
    r_tile.erase(r_tile.begin() + index);
    r_lasttile = -1;
}

void CLiveRoom::DeleteTilesAt(double x, double y, bool foreground) {
    // This uses the closed test and depth <= 0, so a depth-0 tile is removed by both the
    // foreground and the background call.
    EraseTiles(r_tile, r_lasttile, [&](const RTile& t) {
        return (foreground ? t.depth <= 0 : t.depth >= 0) && TileCovers(t, x, y, true);
    });
}

void CLiveRoom::HideTilesDepth(double depth) {
    // Depths are compared exactly: a tile at 1000.5 is not touched by a call for 1000. Indices do
    // not change here, so the cache stays valid.
    for (RTile& t : r_tile)
        if (t.depth == depth) t.visible = false;
}

void CLiveRoom::ShowTilesDepth(double depth) {
    for (RTile& t : r_tile)
        if (t.depth == depth) t.visible = true;
}

void CLiveRoom::DeleteTilesDepth(double depth) {
    // Unlike the hide and show calls, this shifts indices, so it goes through EraseTiles to clear
    // the cache.
    EraseTiles(r_tile, r_lasttile, [&](const RTile& t) { return t.depth == depth; });
}

void CLiveRoom::ShiftTilesDepth(double depth, double dx, double dy) {
    for (RTile& t : r_tile)
        if (t.depth == depth) {
            t.x += dx;
            t.y += dy;
        }
}

int32_t CLiveRoom::FindTileAtDepth(double depth, double x, double y) const {
    for (size_t i = 0; i < r_tile.size(); ++i)
        if (r_tile[i].depth == depth && TileCovers(r_tile[i], x, y, false)) return int32_t(i);
    return -1;
}

void CLiveRoom::DeleteTilesAtDepth(double depth, double x, double y) {
    // The far edges are open here, unlike DeleteTilesAt, so a point exactly on a tile's right edge
    // leaves that tile in place.
    EraseTiles(r_tile, r_lasttile,
               [&](const RTile& t) { return t.depth == depth && TileCovers(t, x, y, false); });
}

void CLiveRoom::ChangeTilesDepth(double depth, double newDepth) {
    for (RTile& t : r_tile)
        if (t.depth == depth) t.depth = newDepth;
}

//-----------------------------------------------------------------------------
// [SECTION] Script functions
//-----------------------------------------------------------------------------
namespace {
bool BackgroundExists(int32_t background) {
    if (GameData().backgrounds.Exists(background)) return true;
    // The error is reported here, so callers only test the result.
    ReportError("Background does not exist.", false);
    return false;
}

int32_t TileIdAt(int32_t index) {
    CLiveRoom* room = CurrentRoom();
    // -1 passes through as -1; any other index must come from a Find of the current room and be in
    // range.
    return room && index >= 0 ? room->r_tile[size_t(index)].id : -1;
}
}  // namespace

RTile* TileOfId(int32_t id) {
    CLiveRoom* room = CurrentRoom();
    // With no current room, or no tile with that id, the error is reported, so the setters below
    // just do nothing after the report.
    const int32_t index = room ? room->FindTile(id) : -1;
    if (index >= 0) return &room->r_tile[size_t(index)];
    ReportError("Tile does not exist.", false);
    return nullptr;
}

bool TileExists(int32_t id) {
    CLiveRoom* room = CurrentRoom();
    // Unlike TileOfId, a missing tile is not reported here.
    return room && room->FindTile(id) >= 0;
}

void TileSetPosition(int32_t id, double x, double y) {
    if (RTile* t = TileOfId(id)) {
        t->x = x;
        t->y = y;
    }
}

void TileSetVisible(int32_t id, bool visible) {
    if (RTile* t = TileOfId(id)) t->visible = visible;
}

void TileSetBackground(int32_t id, int32_t background) {
    RTile* t = TileOfId(id);
    // A missing tile short-circuits, so only the tile error is reported and the background is not
    // checked.
    if (t && BackgroundExists(background)) t->index = background;
}

void TileSetRegion(int32_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
    if (RTile* t = TileOfId(id)) {
        t->xo = left;
        t->yo = top;
        t->w = width;
        t->h = height;
    }
}

void TileSetDepth(int32_t id, double depth) {
    if (RTile* t = TileOfId(id)) t->depth = depth;
}

void TileSetScale(int32_t id, double xscale, double yscale) {
    if (RTile* t = TileOfId(id)) {
        t->xscale = xscale;
        t->yscale = yscale;
    }
}

void TileSetBlend(int32_t id, int32_t color) {
    if (RTile* t = TileOfId(id)) t->blend = color;
}

void TileSetAlpha(int32_t id, double alpha) {
    if (RTile* t = TileOfId(id)) t->alpha = alpha;
}

int32_t TileAdd(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, double x,
                double y, double depth) {
    CLiveRoom* room = CurrentRoom();
    // The background is checked first, so a missing background is reported even when there is no
    // room.
    if (!BackgroundExists(background) || !room) return -1;
    RTile t;
    t.index = background;
    t.xo = left;
    t.yo = top;
    t.w = width;
    t.h = height;
    t.x = x;
    t.y = y;
    t.depth = depth;
    // AddTile returns an index, so the id is read back from the stored tile. Fields not set above
    // keep their RTile defaults.
    return room->r_tile[size_t(room->AddTile(t))].id;
}

void TileDelete(int32_t id) {
    // TileOfId reports a missing tile and caches the index it found, so the FindTile below hits
    // the cache instead of scanning again.
    if (!TileOfId(id)) return;
    CLiveRoom* room = CurrentRoom();
    room->DeleteTile(room->FindTile(id));
}

int32_t TileFind(int32_t x, int32_t y, bool foreground) {
    CLiveRoom* room = CurrentRoom();
    // The integer coordinates are widened to double. The result is a tile id, not an index, or -1.
    return TileIdAt(room ? room->FindTileAt(x, y, foreground) : -1);
}

void TileDeleteAt(int32_t x, int32_t y, bool foreground) {
    // With no current room, this and the layer calls below do nothing and report nothing.
    if (CLiveRoom* room = CurrentRoom()) room->DeleteTilesAt(x, y, foreground);
}

void TileLayerHide(double depth) {
    if (CLiveRoom* room = CurrentRoom()) room->HideTilesDepth(depth);
}

void TileLayerShow(double depth) {
    if (CLiveRoom* room = CurrentRoom()) room->ShowTilesDepth(depth);
}

void TileLayerDelete(double depth) {
    if (CLiveRoom* room = CurrentRoom()) room->DeleteTilesDepth(depth);
}

void TileLayerShift(double depth, double dx, double dy) {
    if (CLiveRoom* room = CurrentRoom()) room->ShiftTilesDepth(depth, dx, dy);
}

int32_t TileLayerFind(double depth, double x, double y) {
    CLiveRoom* room = CurrentRoom();
    // The result is the first matching tile's id in list order, or -1.
    return TileIdAt(room ? room->FindTileAtDepth(depth, x, y) : -1);
}

void TileLayerDeleteAt(double depth, double x, double y) {
    if (CLiveRoom* room = CurrentRoom()) room->DeleteTilesAtDepth(depth, x, y);
}

void TileLayerDepth(double depth, double newDepth) {
    if (CLiveRoom* room = CurrentRoom()) room->ChangeTilesDepth(depth, newDepth);
}
