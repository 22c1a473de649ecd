// Room_Resource
#include "runtime/Room_Resource.h"

#include <memory>

#include "data/DataNew_Main.h"
#include "runtime/Room_Main.h"
#include "script/Code_Error.h"

namespace {
// Null when the index names no room; every routine here branches on that null instead of reporting
// a missing room.
CRoom* Template(int32_t ind) {
    return GameData().rooms.Get(ind);
}

// Calls f on the room template when it exists.
template <class F>
void EditRoom(int32_t ind, F f) {
    // The edit runs only on an existing template, so each setter built on this does nothing,
    // without an error, for a missing room.
    if (CRoom* r = Template(ind)) f(*r);
}
}  // namespace

void RoomSetWidth(int32_t ind, int32_t w) {
    EditRoom(ind, [&](CRoom& r) { r.r_width = w; });
}
void RoomSetHeight(int32_t ind, int32_t h) {
    EditRoom(ind, [&](CRoom& r) { r.r_height = h; });
}
void RoomSetCaption(int32_t ind, const std::string& caption) {
    EditRoom(ind, [&](CRoom& r) { r.r_caption = caption; });
}
void RoomSetPersistent(int32_t ind, bool persistent) {
    EditRoom(ind, [&](CRoom& r) { r.r_persistent = persistent; });
}
void RoomSetCode(int32_t ind, const std::string& code) {
    EditRoom(ind, [&](CRoom& r) { r.r_code = code; });
}
void RoomSetBackgroundColor(int32_t ind, int32_t color, bool show) {
    EditRoom(ind, [&](CRoom& r) {
        r.r_color = color;
        r.r_showcolor = show;
    });
}
void RoomSetViewEnabled(int32_t ind, bool enabled) {
    EditRoom(ind, [&](CRoom& r) { r.r_enableviews = enabled; });
}

void RoomSetBackground(int32_t ind, int32_t layer, bool visible, bool foreground, int32_t back, double x,
                       double y, bool htiled, bool vtiled, double hspeed, double vspeed, double alpha) {
    // The layer is checked before the room, so an out-of-range layer does nothing even for a valid
    // room.
    if (layer < 0 || layer >= CRoom::kLayers) return;
    EditRoom(ind, [&](CRoom& r) {
        CBack& b = r.r_background[size_t(layer)];
        b.visible = visible;
        b.foreground = foreground;
        b.index = back;
        b.x = x;
        b.y = y;
        b.htiled = htiled;
        b.vtiled = vtiled;
        b.hspeed = hspeed;
        b.vspeed = vspeed;
        b.alpha = alpha;
        // Resetting stretch and both scales means a layer that was stretched or scaled comes back
        // unscaled; CBack fields not assigned here keep their values.
        b.stretch = false;
        b.xscale = b.yscale = 1;
    });
}

void RoomSetView(int32_t ind, int32_t view, bool visible, int32_t xview, int32_t yview, int32_t wview,
                 int32_t hview, int32_t xport, int32_t yport, int32_t wport, int32_t hport, int32_t hborder,
                 int32_t vborder, int32_t hspeed, int32_t vspeed, int32_t object) {
    if (view < 0 || view >= CRoom::kViews) return;
    EditRoom(ind, [&](CRoom& r) {
        CView& v = r.r_view[size_t(view)];
        // The angle is saved first because the whole view is overwritten below; any CView member
        // left out of the initializer takes its default.
        const double angle = v.angle;
        v = CView{visible, xview,   yview,   wview,  hview,  xport,  yport, wport,
                  hport,   hborder, vborder, hspeed, vspeed, object, angle};
    });
}

int32_t RoomAdd() {
    // The new default room is registered under the name "room"; Add's result is the new index.
    return GameData().rooms.Add(std::make_unique<CRoom>(), "room");
}

int32_t RoomDuplicate(int32_t ind) {
    const CRoom* r = Template(ind);
    if (!r) {
        ReportError("Trying to duplicate non-existing room.", false);
        return 0;
    }
    // The copy is made from the template as it is now, so earlier run-time edits to room `ind` are
    // carried into the duplicate.
    return GameData().rooms.Add(std::make_unique<CRoom>(*r), "room");
}

void RoomAssign(int32_t ind, int32_t source) {
    auto& rooms = GameData().rooms;
    const CRoom* src = Template(source);
    // Only `source` must hold a room; `ind` is just range-checked, because an empty slot in range
    // is filled below.
    if (!src || ind < 0 || ind >= rooms.Count()) {
        ReportError("Error assigning a room.", false);
        return;
    }
    // Assigning a room to itself does nothing, but only after the checks above, so a missing room
    // is still reported.
    if (ind == source) return;
    // An existing template is overwritten in place, so pointers to it stay valid; only an empty
    // slot gets a new object.
    if (CRoom* dst = Template(ind))
        *dst = *src;
    else
        rooms.items[size_t(ind)] = std::make_unique<CRoom>(*src);
}

int32_t RoomInstanceAdd(int32_t ind, int32_t x, int32_t y, int32_t object) {
    CRoom* r = Template(ind);
    if (!r) return -1;
    RRoomInstance& ri = r->r_instance.emplace_back();
    ri.x = x;
    ri.y = y;
    ri.i_objectindex = object;
    // This counter is also used for instance ids, so a placed instance's id is never handed out
    // again. Example: a counter of 100005 becomes 100006, and that is the id stored and returned.
    ri.i_id = ++Instances::LastInstanceId();
    return ri.i_id;
}

void RoomInstanceClear(int32_t ind) {
    EditRoom(ind, [](CRoom& r) { r.r_instance.clear(); });
}

int32_t RoomTileAddExt(int32_t ind, int32_t back, int32_t left, int32_t top, int32_t width, int32_t height,
                       double x, double y, double depth, double xscale, double yscale, double alpha) {
    CRoom* r = Template(ind);
    if (!r) return -1;
    // The room is checked first, so a missing room returns -1 without any report, while a missing
    // background is reported.
    if (!GameData().backgrounds.Exists(back)) {
        ReportError("Background does not exist.", false);
        return -1;
    }
    RTile& t = r->r_tile.emplace_back();
    t.x = x;
    t.y = y;
    t.index = back;
    t.xo = left;
    t.yo = top;
    t.w = width;
    t.h = height;
    t.depth = depth;
    t.xscale = xscale;
    t.yscale = yscale;
    t.alpha = alpha;
    // The tile id comes from the same counter as CLiveRoom::AddTile, so template tiles and live
    // tiles get different ids.
    t.id = ++LastTileId();
    return t.id;
}

int32_t RoomTileAdd(int32_t ind, int32_t back, int32_t left, int32_t top, int32_t width, int32_t height,
                    double x, double y, double depth) {
    // The plain form uses scale 1 on both axes and alpha 1.
    return RoomTileAddExt(ind, back, left, top, width, height, x, y, depth, 1, 1, 1);
}

void RoomTileClear(int32_t ind) {
    EditRoom(ind, [](CRoom& r) { r.r_tile.clear(); });
}
