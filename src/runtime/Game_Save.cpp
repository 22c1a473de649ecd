// Game_Save
//
// [SECTION] Instance records
// [SECTION] Room state records
// [SECTION] The whole file
// [SECTION] Saving and loading files
#include "runtime/Game_Save.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "core/Function_Secure.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "platform/Platform_Files.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Variable_Main.h"

namespace {
// A count of records read from the file. Each record takes at least `minBytes`,
// so a count the remaining bytes cannot hold is damage, found before allocating.
int32_t ReadCount(CStream& s, size_t minBytes) {
    // The count is checked by dividing the remaining bytes by `minBytes` rather than multiplying
    // `n` by it, so a huge `n` cannot overflow the test. With 1000 bytes left and 256 bytes per
    // record, at most 3 records pass and a count of 4 throws. A count of 0 passes and gives an
    // empty list.
    const int32_t n = s.ReadInteger();
    if (n < 0 || size_t(n) > s.Remaining() / minBytes) throw EStreamRead("saved game count out of range");
    return n;
}

// A failed check becomes the same EStreamRead as a short read, so ReadSavedGame's one catch turns
// every kind of damage into a refused load.
void Expect(bool ok, const char* what) {
    if (!ok) throw EStreamRead(what);
}

//-----------------------------------------------------------------------------
// [SECTION] Instance records
//-----------------------------------------------------------------------------
constexpr size_t kInstanceMinBytes = 4 * 4 + 8 * 20 + 4 * 4 + 4 * 3 + 4 + 4 * 12;

// The file has no field tags, so ReadInstance must read these values in exactly this order and
// with the same types. A field added here and not there shifts every later read. Direction, HSpeed
// and VSpeed come from accessors, and the reader hands them back through RestoreMotion.
void WriteInstance(CStream& s, const CInstance& i) {
    s.WriteInteger(i.i_id);
    s.WriteInteger(i.i_spriteindex);
    for (double v :
         {i.i_imageindex, i.i_imagespeed, i.i_imagescalex, i.i_imagescaley, i.i_imageangle, i.i_imagealpha})
        s.WriteReal(v);
    s.WriteInteger(i.i_imageblend);
    s.WriteInteger(i.i_maskindex);
    for (double v :
         {i.i_depth, i.i_x, i.i_y, i.i_xstart, i.i_ystart, i.i_xprevious, i.i_yprevious, i.Direction(),
          i.i_speed, i.i_friction, i.i_gravitydir, i.i_gravity, i.HSpeed(), i.VSpeed()})
        s.WriteReal(v);
    for (int32_t v : {i.i_bbox.Left, i.i_bbox.Right, i.i_bbox.Top, i.i_bbox.Bottom}) s.WriteInteger(v);
    s.WriteBoolean(i.i_visible);
    s.WriteBoolean(i.i_solid);
    s.WriteBoolean(i.i_persistent);
    s.WriteInteger(i.i_objectindex);
    // No count goes before the timers: the reader loops over the same array, so the array's size
    // is the count on both sides.
    for (int32_t t : i.i_timer) s.WriteInteger(t);
    s.WriteBoolean(i.i_marked);
    s.WriteBoolean(i.i_deactivated);
    s.WriteInteger(i.i_pathindex);
    for (double v :
         {i.i_pathposition, i.i_pathpositionprevious, i.i_pathspeed, i.i_pathscale, i.i_pathorientation})
        s.WriteReal(v);
    s.WriteInteger(i.i_pathend);
    s.WriteReal(i.i_pathxstart);
    s.WriteReal(i.i_pathystart);
    s.WriteInteger(i.i_timelineindex);
    s.WriteReal(i.i_timelineposition);
    s.WriteReal(i.i_timelinespeed);
    s.WriteBoolean(i.i_timelinerunning);
    s.WriteBoolean(i.i_timelineloop);
    s.WriteString(i.i_initcode);
    // The variables come last and use their own format. ReadInstance checks their result and
    // refuses a store it cannot read.
    i.i_vars.SaveToStream(s);
}

// The fields are set directly: no setter runs and the stored box is kept.
std::unique_ptr<CInstance> ReadInstance(CStream& s) {
    const int32_t id = s.ReadInteger();
    // The saved id goes to the constructor, and every field after it is read straight into the new
    // instance.
    auto inst = std::make_unique<CInstance>(id, -1, 0, 0);
    CInstance& i = *inst;
    i.i_spriteindex = s.ReadInteger();
    for (double* v : {&i.i_imageindex, &i.i_imagespeed, &i.i_imagescalex, &i.i_imagescaley, &i.i_imageangle,
                      &i.i_imagealpha})
        *v = s.ReadReal();
    i.i_imageblend = s.ReadInteger();
    i.i_maskindex = s.ReadInteger();
    // Direction, speed, hspeed and vspeed are read into locals at their written places, with
    // friction between speed and hspeed. All four are then given to RestoreMotion at once instead
    // of being stored one by one.
    double direction, speed, hspeed, vspeed;
    for (double* v : {&i.i_depth, &i.i_x, &i.i_y, &i.i_xstart, &i.i_ystart, &i.i_xprevious, &i.i_yprevious,
                      &direction, &speed, &i.i_friction, &i.i_gravitydir, &i.i_gravity, &hspeed, &vspeed})
        *v = s.ReadReal();
    i.RestoreMotion(direction, speed, hspeed, vspeed);
    for (int32_t* v : {&i.i_bbox.Left, &i.i_bbox.Right, &i.i_bbox.Top, &i.i_bbox.Bottom})
        *v = s.ReadInteger();
    i.i_visible = s.ReadBoolean();
    i.i_solid = s.ReadBoolean();
    i.i_persistent = s.ReadBoolean();
    i.i_objectindex = s.ReadInteger();
    // The object pointer is not in the file. It is looked up again from the loaded index in the
    // running game's data.
    i.i_object = GameData().objects.Get(i.i_objectindex);
    for (int32_t& t : i.i_timer) t = s.ReadInteger();
    i.i_marked = s.ReadBoolean();
    i.i_deactivated = s.ReadBoolean();
    i.i_pathindex = s.ReadInteger();
    for (double* v :
         {&i.i_pathposition, &i.i_pathpositionprevious, &i.i_pathspeed, &i.i_pathscale, &i.i_pathorientation})
        *v = s.ReadReal();
    i.i_pathend = s.ReadInteger();
    i.i_pathxstart = s.ReadReal();
    i.i_pathystart = s.ReadReal();
    i.i_timelineindex = s.ReadInteger();
    i.i_timelineposition = s.ReadReal();
    i.i_timelinespeed = s.ReadReal();
    i.i_timelinerunning = s.ReadBoolean();
    i.i_timelineloop = s.ReadBoolean();
    i.i_initcode = s.ReadString();
    // When this throws, the unique_ptr frees the half-read instance, and the whole load is
    // abandoned.
    Expect(i.i_vars.LoadFromStream(s), "instance variables of another version");
    return inst;
}

void WriteInstances(CStream& s, const std::vector<std::unique_ptr<CInstance>>& list) {
    // The count is written as int32. ReadInstances checks it against the bytes left before making
    // the vector.
    s.WriteInteger(int32_t(list.size()));
    for (const auto& i : list) WriteInstance(s, *i);
}

std::vector<std::unique_ptr<CInstance>> ReadInstances(CStream& s) {
    // The vector is sized from a checked count, then filled in order. kInstanceMinBytes works out
    // to 256 bytes, so 1000 bytes left allow at most 3 instances, and a damaged count cannot cause
    // a giant allocation.
    std::vector<std::unique_ptr<CInstance>> out(size_t(ReadCount(s, kInstanceMinBytes)));
    for (auto& i : out) i = ReadInstance(s);
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Room state records
//-----------------------------------------------------------------------------
constexpr size_t kTileMinBytes = 8 * 2 + 4 * 5 + 8 + 4 + 8 * 2 + 4 + 8 + 4;

void WriteLayer(CStream& s, const CBack& b) {
    s.WriteBoolean(b.visible);
    s.WriteBoolean(b.foreground);
    s.WriteInteger(b.index);
    s.WriteReal(b.x);
    s.WriteReal(b.y);
    s.WriteBoolean(b.htiled);
    s.WriteBoolean(b.vtiled);
    for (double v : {b.xscale, b.yscale, b.hspeed, b.vspeed}) s.WriteReal(v);
    s.WriteInteger(b.blend);
    s.WriteReal(b.alpha);
}

// This mirrors WriteLayer field by field. The two must change together, or every room read after
// this layer is misaligned.
void ReadLayer(CStream& s, CBack& b) {
    b.visible = s.ReadBoolean();
    b.foreground = s.ReadBoolean();
    b.index = s.ReadInteger();
    b.x = s.ReadReal();
    b.y = s.ReadReal();
    b.htiled = s.ReadBoolean();
    b.vtiled = s.ReadBoolean();
    for (double* v : {&b.xscale, &b.yscale, &b.hspeed, &b.vspeed}) *v = s.ReadReal();
    b.blend = s.ReadInteger();
    b.alpha = s.ReadReal();
}

void WriteView(CStream& s, const CView& v) {
    s.WriteBoolean(v.visible);
    for (int32_t x : {v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport})
        s.WriteInteger(x);
    s.WriteReal(v.angle);
    for (int32_t x : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.index}) s.WriteInteger(x);
}

// This mirrors WriteView. The integer fields are read through pointers in the same order as the
// writer's lists.
void ReadView(CStream& s, CView& v) {
    v.visible = s.ReadBoolean();
    for (int32_t* x : {&v.xview, &v.yview, &v.wview, &v.hview, &v.xport, &v.yport, &v.wport, &v.hport})
        *x = s.ReadInteger();
    v.angle = s.ReadReal();
    for (int32_t* x : {&v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.index}) *x = s.ReadInteger();
}

void WriteTile(CStream& s, const RTile& t) {
    s.WriteReal(t.x);
    s.WriteReal(t.y);
    for (int32_t v : {t.index, t.xo, t.yo, t.w, t.h}) s.WriteInteger(v);
    s.WriteReal(t.depth);
    s.WriteInteger(t.id);
    s.WriteReal(t.xscale);
    s.WriteReal(t.yscale);
    s.WriteInteger(t.blend);
    s.WriteReal(t.alpha);
    s.WriteBoolean(t.visible);
}

// This mirrors WriteTile. By kTileMinBytes each tile takes at least 80 bytes, which ReadRoomState
// uses to bound the tile count.
void ReadTile(CStream& s, RTile& t) {
    t.x = s.ReadReal();
    t.y = s.ReadReal();
    for (int32_t* v : {&t.index, &t.xo, &t.yo, &t.w, &t.h}) *v = s.ReadInteger();
    t.depth = s.ReadReal();
    t.id = s.ReadInteger();
    t.xscale = s.ReadReal();
    t.yscale = s.ReadReal();
    t.blend = s.ReadInteger();
    t.alpha = s.ReadReal();
    t.visible = s.ReadBoolean();
}

// Every room starts with its own copy of the version, so ReadRoomState rejects a room written in
// another layout even inside a file whose header passed.
void WriteRoomState(CStream& s, const CLiveRoom& r) {
    s.WriteInteger(kSavedGameVersion);
    s.WriteString(r.r_caption);
    s.WriteInteger(r.r_width);
    s.WriteInteger(r.r_height);
    s.WriteInteger(r.r_speed);
    s.WriteBoolean(r.r_persistent);
    s.WriteInteger(r.r_color);
    // Two flags are packed in one integer: bit 1 is set when showcolor is on, and bit 2 is set
    // when clearing the view background is off. For example, showcolor on with clearing on gives
    // 1, and both off gives 2. The reader undoes this at the same bits.
    s.WriteInteger((r.r_showcolor ? 1 : 0) | (r.r_clearViewBackground ? 0 : 2));
    s.WriteString(r.r_code);
    // The fixed layer and view counts are written so that the reader can refuse a file whose
    // arrays have another size. The arrays themselves have no room for a different count.
    s.WriteInteger(CRoom::kLayers);
    for (const CBack& b : r.r_background) WriteLayer(s, b);
    s.WriteBoolean(r.r_enableviews);
    s.WriteInteger(CRoom::kViews);
    for (const CView& v : r.r_view) WriteView(s, v);
    // Active and deactivated instances go as two separate counted lists, read back in the same
    // order.
    WriteInstances(s, r.r_inst.r_instance);
    WriteInstances(s, r.r_inst.r_instance_deact);
    s.WriteInteger(int32_t(r.r_tile.size()));
    for (const RTile& t : r.r_tile) WriteTile(s, t);
}

std::unique_ptr<CLiveRoom> ReadRoomState(CStream& s) {
    // The room is built into a new object and returned only when complete, so a failure here
    // leaves the live rooms untouched.
    Expect(s.ReadInteger() == kSavedGameVersion, "room state of another version");
    auto room = std::make_unique<CLiveRoom>();
    CLiveRoom& r = *room;
    r.r_caption = s.ReadString();
    r.r_width = s.ReadInteger();
    r.r_height = s.ReadInteger();
    r.r_speed = s.ReadInteger();
    r.r_persistent = s.ReadBoolean();
    r.r_color = s.ReadInteger();
    const int32_t flags = s.ReadInteger();
    r.r_showcolor = (flags & 1) != 0;
    r.r_clearViewBackground = (flags & 2) == 0;
    r.r_code = s.ReadString();
    Expect(s.ReadInteger() == CRoom::kLayers, "layer count");
    for (CBack& b : r.r_background) ReadLayer(s, b);
    r.r_enableviews = s.ReadBoolean();
    Expect(s.ReadInteger() == CRoom::kViews, "view count");
    for (CView& v : r.r_view) ReadView(s, v);
    // Active instances go in one by one through Add, while the deactivated list is assigned whole.
    // The object lists are rebuilt once, after both are in place.
    for (auto& i : ReadInstances(s)) r.r_inst.Add(std::move(i));
    r.r_inst.r_instance_deact = ReadInstances(s);
    r.r_inst.RebuildObjectLists();
    // The tile count is checked at 80 bytes per tile before the resize. For example, 400 bytes
    // left allow at most 5 tiles.
    r.r_tile.resize(size_t(ReadCount(s, kTileMinBytes)));
    for (RTile& t : r.r_tile) ReadTile(s, t);
    return room;
}

//-----------------------------------------------------------------------------
// [SECTION] The whole file
//-----------------------------------------------------------------------------
// Everything a saved game holds, read but not yet in use.
struct RSavedGame {
    // -1 names no room. ReadBody only accepts a file whose room index points at a stored room.
    int32_t room = -1;
    int32_t transitionKind = 0;
    int32_t score = 0, lives = 0;
    double health = 0;
    int32_t cursorSprite = -1;
    int32_t stepCounter = 0;
    bool automaticDraw = true;
    RGlobalStore globals;
    // The entries follow the written room order. An entry is null where the file's flag said no
    // state was kept for that room.
    std::vector<std::unique_ptr<CLiveRoom>> rooms;
    int32_t lastInstanceId = 0, lastTileId = 0;
};

// The fields after the version and the game id, in the file's order.
void ReadBody(CStream& s, RSavedGame& g) {
    g.room = s.ReadInteger();
    g.transitionKind = s.ReadInteger();
    g.score = s.ReadInteger();
    g.lives = s.ReadInteger();
    g.health = s.ReadReal();
    g.cursorSprite = s.ReadInteger();
    g.stepCounter = s.ReadInteger();
    g.automaticDraw = s.ReadBoolean();
    Expect(ReadGlobals(s, g.globals), "global store of another version");
    // The room count is bounded with 4 bytes per entry before the vector is sized.
    g.rooms.resize(size_t(ReadCount(s, 4)));
    for (auto& r : g.rooms)
        if (s.ReadBoolean()) r = ReadRoomState(s);
    g.lastInstanceId = s.ReadInteger();
    g.lastTileId = s.ReadInteger();
    // The game goes on in the saved current room: it must be one of the stored rooms.
    Expect(g.room >= 0 && size_t(g.room) < g.rooms.size() && g.rooms[size_t(g.room)], "no current room");
}

// This is called only after the whole file was read and checked, so the running game's state
// changes only here. The rooms are replaced before the instance and tile ids are set, and the
// region is set last.
void UseSavedGame(RSavedGame&& g) {
    RGameState& state = GameState();
    state.score = g.score;
    state.lives = g.lives;
    state.health = g.health;
    g_TransitionKind = g.transitionKind;
    Room_Caption().cursor_sprite = g.cursorSprite;
    RunState().stepCounter = g.stepCounter;
    RunState().automaticDraw = g.automaticDraw;
    UseGlobals(std::move(g.globals));
    // g.room is passed along as the current room's index among the new rooms.
    ReplaceLiveRooms(std::move(g.rooms), g.room);
    Instances::LastInstanceId() = g.lastInstanceId;
    LastTileId() = g.lastTileId;
    // This runs after the current room was replaced, so it works from the loaded room.
    Room_Set_Region();
}

// Every message in this file goes through here with the same second argument to ReportError.
void Report(const std::string& message) {
    ReportError(message, false);
}
}  // namespace

// The order is the version, the game id, then the fields ReadBody reads in the same order. Each
// room gets a presence flag followed by its state only when it exists. stepCounter is written as
// int32.
void WriteSavedGame(CStream& s) {
    s.WriteInteger(kSavedGameVersion);
    s.WriteInteger(GameData().gameId);
    s.WriteInteger(CurrentRoomIndex());
    s.WriteInteger(g_TransitionKind);
    s.WriteInteger(GameState().score);
    s.WriteInteger(GameState().lives);
    s.WriteReal(GameState().health);
    s.WriteInteger(Room_Caption().cursor_sprite);
    s.WriteInteger(int32_t(RunState().stepCounter));
    s.WriteBoolean(RunState().automaticDraw);
    SaveGlobals(s);
    const auto& rooms = LiveRooms();
    s.WriteInteger(int32_t(rooms.size()));
    for (const auto& r : rooms) {
        s.WriteBoolean(r != nullptr);
        if (r) WriteRoomState(s, *r);
    }
    s.WriteInteger(Instances::LastInstanceId());
    s.WriteInteger(LastTileId());
}

// The version and game id get their own messages and are checked before anything is kept. Any
// EStreamRead from a short read, ReadCount or Expect gets the general message. Because
// UseSavedGame runs only after the try block, a failed read drops `g` and changes nothing.
bool ReadSavedGame(CStream& s, const std::string& fname, std::string& message) {
    RSavedGame g;
    try {
        if (s.ReadInteger() != kSavedGameVersion) {
            message = "Cannot load game saved with other version.";
            return false;
        }
        if (s.ReadInteger() != GameData().gameId) {
            message = "This is a save file for a different game!";
            return false;
        }
        ReadBody(s, g);
    } catch (const EStreamRead&) {
        message = "Failed to load game from file " + fname;
        return false;
    }
    UseSavedGame(std::move(g));
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Saving and loading files
//-----------------------------------------------------------------------------
bool GameSave(const std::string& fname) {
    // In secure mode, only a bare file name is accepted. A name with a path is refused before
    // anything is written.
    if (FileSecureMode() && NameHasPath(fname)) {
        Report("In secure mode you cannot save game to file " + fname);
        return false;
    }
    // The whole file is built in memory first, and Platform_ReplaceFile then puts it in place in
    // one call.
    CStream s;
    WriteSavedGame(s);
    if (Platform_ReplaceFile(fname, s.Data(), s.Size())) return true;
    Report("Failed to save game to file " + fname);
    return false;
}

bool GameLoadNow(const std::string& fname) {
    std::error_code ec;
    // With the error_code overload, a missing or unreachable file returns false without a message
    // and without an exception.
    if (!std::filesystem::exists(fname, ec)) return false;
    CStream s;
    std::string message;
    // A file that exists but cannot be read gets the same message that ReadSavedGame gives for
    // damaged content.
    if (!s.LoadFromFile(fname))
        message = "Failed to load game from file " + fname;
    else if (ReadSavedGame(s, fname, message))
        return true;
    Report(message);
    return false;
}

std::string FunctionKeySaveName() {
    // A game id of 42 gives "_save42.sav", so each game has its own quick-save file.
    return "_save" + std::to_string(GameData().gameId) + ".sav";
}
