// Room_Main
//
// [SECTION] Live rooms
// [SECTION] Entering and leaving rooms
// [SECTION] Instances
// [SECTION] Room order and room changes
// [SECTION] Script functions
#include "runtime/Room_Main.h"

#include "data/DataNew_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Particle_Main.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Transition.h"
#include "runtime/Run_Draw.h"
#include "runtime/Run_Input.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "world/Object_Lists.h"

// The transition kind for the next room change; GotoRoom sets it back to 0 once a transition has
// played.
int32_t g_TransitionKind = 0;
int32_t g_TransitionSteps = 80;

//-----------------------------------------------------------------------------
// [SECTION] Live rooms
//-----------------------------------------------------------------------------
namespace {
// rooms is indexed by room id; an empty slot is a room never entered or a non-persistent room
// since left. current is -1 when no room is active, and carried holds copies of persistent
// instances from LeaveRoom until the next GotoRoom.
struct RLiveRooms {
    std::vector<std::unique_ptr<CLiveRoom>> rooms;  // one slot per room id
    int32_t current = -1;
    std::vector<std::unique_ptr<CInstance>> carried;  // persistent instances on their way
};

RLiveRooms& Live() {
    static RLiveRooms l;
    return l;
}

// Keeps the Instances list pointing at the current room's instances, or at none when index names
// no room.
void SetCurrent(int32_t index) {
    RLiveRooms& l = Live();
    l.current = index;
    CLiveRoom* r = CurrentRoom();
    Instances::SetCurrent(r ? &r->r_inst : nullptr);
}
}  // namespace

void CLiveRoom::AssignTemplate(const CRoom& room) {
    // Copies only the CRoom part of the template; the instances are then built fresh from its
    // instance records.
    static_cast<CRoom&>(*this) = room;
    r_inst.Clear();
    for (const RRoomInstance& ri : room.r_instance) {
        auto inst = std::make_unique<CInstance>(ri.i_id, ri.i_objectindex, ri.x, ri.y);
        inst->i_imagescalex = ri.i_imagescalex;
        inst->i_imagescaley = ri.i_imagescaley;
        inst->i_imageblend = ri.i_imageblend;
        inst->i_imagealpha = ri.i_imagealpha;
        inst->i_imageangle = ri.i_imageangle;
        inst->i_initcode = ri.i_initcode;
        inst->Compute_BoundingBox();
        r_inst.Add(std::move(inst));
    }
    r_lasttile = -1;
}

// Each call moves every background layer by its own speed: with hspeed 2, three calls move it 6.
void CLiveRoom::ScrollBackground() {
    for (CBack& b : r_background) {
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

CLiveRoom* CurrentRoom() {
    RLiveRooms& l = Live();
    // Null for -1, for an index past the vector and for an empty slot.
    return l.current >= 0 && size_t(l.current) < l.rooms.size() ? l.rooms[size_t(l.current)].get() : nullptr;
}

int32_t CurrentRoomIndex() {
    return Live().current;
}

void FreeLiveRooms() {
    RLiveRooms& l = Live();
    // Cleared before the rooms go, so the instance list never points into a freed room.
    SetCurrent(-1);
    l.rooms.clear();
    l.carried.clear();
}

const std::vector<std::unique_ptr<CLiveRoom>>& LiveRooms() {
    return Live().rooms;
}

void ReplaceLiveRooms(std::vector<std::unique_ptr<CLiveRoom>> rooms, int32_t current) {
    FreeLiveRooms();
    // Carried instances are dropped too; the current index is set last so that the instance list
    // follows the new rooms.
    Live().rooms = std::move(rooms);
    SetCurrent(current);
}

void ResetLiveRooms() {
    FreeLiveRooms();
    // All slots start empty, so the next GotoRoom into any room counts as a first visit.
    Live().rooms.resize(size_t(GameData().rooms.Count()));
}

//-----------------------------------------------------------------------------
// [SECTION] Entering and leaving rooms
//-----------------------------------------------------------------------------
namespace {
// Compiles and runs creation code for (self, self); false with `message` set
// (the compiler's or the executor's text) and `compiled` telling which failed.
bool RunCreationCode(const std::string& text, CInstance* self, bool& compiled, std::string& message) {
    CCode code(text, false);
    compiled = code.Compile();
    RValue result;
    // Execution is tried only after a successful compile; on either failure the error text is
    // taken and then cleared so that no later check sees it.
    if (compiled && ExecuteCode(self, self, &code, result)) return true;
    message = CodeErrorText();
    ClearCodeError();
    return false;
}

void InstanceCreationCode(CInstance* inst, const std::string& roomName) {
    if (inst->i_initcode.empty()) return;
    bool compiled = false;
    std::string msg;
    if (RunCreationCode(inst->i_initcode, inst, compiled, msg)) return;
    // The message names the step that failed, e.g. EXECUTION ERROR in creation code for instance
    // 100005 in room level1, followed by a carriage return and the error text.
    ReportError(std::string(compiled ? "EXECUTION" : "COMPILATION") +
                    " ERROR in creation code for instance " + std::to_string(inst->i_id) + " in room " +
                    roomName + "\r" + msg,
                false);
}

void RoomCreationCode(const CLiveRoom& room, const std::string& roomName) {
    if (room.r_code.empty()) return;
    // Room creation code runs with a throwaway instance as both self and other, gone when this
    // function returns.
    CInstance temp(0, 0, 0, 0);
    bool compiled = false;
    std::string msg;
    if (RunCreationCode(room.r_code, &temp, compiled, msg)) return;
    ReportError(std::string(compiled ? "EXECUTION" : "COMPILATION") + " ERROR in creation code of room " +
                    roomName + "\r" + msg,
                false);
}
}  // namespace

void GotoRoom(int32_t index, bool gameStart) {
    const CRoom* tmpl = GameData().rooms.Get(index);
    // An index with no room template changes nothing, not even the room change code.
    if (!tmpl) return;
    RLiveRooms& l = Live();
    // Cleared first so that a room change requested by code run below is caught by the check
    // before drawing.
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    InputState().ClearAll();
    EffectClear();
    // Slots grow on demand: with 3 slots, entering room 5 makes 6.
    if (size_t(index) >= l.rooms.size()) l.rooms.resize(size_t(index) + 1);
    const bool firstVisit = !l.rooms[size_t(index)];
    if (firstVisit) {
        l.rooms[size_t(index)] = std::make_unique<CLiveRoom>();
        l.rooms[size_t(index)]->AssignTemplate(*tmpl);
    }
    SetCurrent(index);
    CLiveRoom& room = *CurrentRoom();
    // Counted before carried instances are added; the creation loop below covers only that many
    // leading slots.
    const int own = room.r_inst.Count();
    Room_Set_Region();  // before any code of the room runs, so it sees the room's region

    for (auto& c : l.carried) {
        for (int i = 0; i < room.r_inst.Count(); ++i)
            if (room.r_inst.At(i)->i_id == c->i_id) room.r_inst.At(i)->i_marked = true;
        CInstance* inst = AddInstance(c->i_objectindex, c->i_x, c->i_y);
        // The new instance takes every field of the carried copy, its id included, hence the list
        // rebuild that follows.
        inst->Assign(*c);
    }
    if (!l.carried.empty()) room.r_inst.RebuildObjectLists();  // ids copied in

    const std::string roomName = GameData().rooms.Name(index);
    if (firstVisit) {
        // Decides whether the create event runs before or after each instance's creation code.
        const bool createFirst = GameData().settings.opt_createeventfirst;
        for (int i = 0; i < own; ++i) {
            CInstance* inst = room.r_inst.At(i);
            // Skips instances marked meanwhile, for example replaced by a carried one or destroyed
            // by an earlier create event.
            if (!inst || inst->i_marked) continue;
            if (createFirst) PerformEvent(inst, inst, EV_CREATE, 0);
            InstanceCreationCode(inst, roomName);
            if (!createFirst) PerformEvent(inst, inst, EV_CREATE, 0);
        }
    }
    l.carried.clear();
    // Order on a first visit: create events and creation code, game start, room creation code,
    // then room start, which runs on every entry.
    if (gameStart) PerformEventAll(EV_OTHER, EV_GAME_START);
    if (firstVisit) RoomCreationCode(room, roomName);
    PerformEventAll(EV_OTHER, EV_ROOM_START);
    // The room is drawn only when automatic drawing is on and no code asked for another room;
    // otherwise the transition is cancelled.
    if (!RoomChangePending() && RunState().automaticDraw) {
        RunDrawRoom();
        TransitionPlay();  // or just shows the frame
        g_TransitionKind = 0;
    } else {
        TransitionCancel();
    }
}

void LeaveRoom(bool gameEnd) {
    RLiveRooms& l = Live();
    CLiveRoom* room = CurrentRoom();
    if (!room) return;
    // No transition is begun when the game ends.
    if (!gameEnd) TransitionBegin(g_TransitionKind);
    // Instances destroyed earlier are removed before the room end event, so it never reaches them.
    room->r_inst.RemoveMarked();
    // The pending room change is held aside during the end events and restored afterwards, so a
    // change requested inside them is discarded.
    const int32_t code = g_RoomChangeCode;
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    PerformEventAll(EV_OTHER, EV_ROOM_END);
    if (gameEnd) {
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        PerformEventAll(EV_OTHER, EV_GAME_END);
    }
    g_RoomChangeCode = code;
    l.carried.clear();
    for (int i = 0; i < room->r_inst.Count(); ++i) {
        CInstance* inst = room->r_inst.At(i);
        if (inst->i_marked || !inst->i_persistent) continue;
        auto copy = std::make_unique<CInstance>(inst->i_id, inst->i_objectindex, inst->i_x, inst->i_y);
        copy->Assign(*inst);
        l.carried.push_back(std::move(copy));
        // The original is marked once copied, so it is no longer live in a persistent room kept
        // behind.
        inst->i_marked = true;
    }
    const int32_t index = l.current;
    // A non-persistent room is freed and rebuilt from its template on the next visit; a persistent
    // one keeps its instances and state.
    if (!room->r_persistent) l.rooms[size_t(index)].reset();
    SetCurrent(-1);
}

//-----------------------------------------------------------------------------
// [SECTION] Instances
//-----------------------------------------------------------------------------
CInstance* AddInstance(int32_t object, double x, double y) {
    return Instances::Create(object, x, y);
}

namespace {
// A new instance of an existing object, before its create event; null (reported) for a missing object.
CInstance* AddExistingInstance(double x, double y, int32_t object) {
    // The error is reported and null returned, so the callers skip the create event.
    if (!GameData().objects.Exists(object)) {
        RuntimeError("Creating instance for non-existing object: " + std::to_string(object), false);
        return nullptr;
    }
    return AddInstance(object, x, y);
}

// A new instance that takes over everything of `from`, its id included. It is
// filed in the lists only once the caller has set what differs, so that the
// lists never need a rebuild: a change or a copy costs the same in any room.
std::unique_ptr<CInstance> TakeOver(const CInstance& from) {
    auto next = std::make_unique<CInstance>(from.i_id, from.i_objectindex, from.i_x, from.i_y);
    next->Assign(from);
    return next;
}
}  // namespace

CInstance* CreateInstance(double x, double y, int32_t object) {
    CInstance* inst = AddExistingInstance(x, y, object);
    if (inst) PerformEvent(inst, inst, EV_CREATE, 0);
    return inst;
}

CInstance* CreateInstanceMoving(double x, double y, int32_t object, double speed, double direction) {
    CInstance* inst = AddExistingInstance(x, y, object);
    if (!inst) return nullptr;
    // Speed and direction are set before the create event, which can read or override them.
    inst->SetSpeed(speed);
    inst->SetDirection(direction);
    PerformEvent(inst, inst, EV_CREATE, 0);
    return inst;
}

void DestroyInstance(CInstance* inst) {
    // Null or already marked does nothing, so the destroy event runs at most once per instance;
    // the mark comes after the event, so the event still sees a live instance.
    if (!inst || inst->i_marked) return;
    PerformEvent(inst, inst, EV_DESTROY, 0);
    inst->i_marked = true;
}

void ChangeInstance(CInstance* inst, int32_t object, bool performEvents) {
    // The object is checked before inst, so a missing object is reported even for a null instance.
    if (!GameData().objects.Exists(object)) {
        RuntimeError("Asking to change into non-existing object: " + std::to_string(object), false);
        return;
    }
    if (!inst) return;
    // The destroy event runs on the old instance before it is copied, so its changes carry over to
    // the new one.
    if (performEvents) PerformEvent(inst, inst, EV_DESTROY, 0);
    std::unique_ptr<CInstance> next = TakeOver(*inst);  // its id included
    ++Instances::LastInstanceId();                      // added as a new instance, it uses up an id
    next->SetObjectIndex(object);
    // The old instance is marked before the new one is added, so at no point are two unmarked
    // instances with this id in the list.
    inst->i_marked = true;
    CInstance* changed = Instances::Add(std::move(next));
    if (performEvents) PerformEvent(changed, changed, EV_CREATE, 0);
}

//-----------------------------------------------------------------------------
// [SECTION] Room order and room changes
//-----------------------------------------------------------------------------
int32_t RoomPrevious(int32_t room) {
    const auto& order = GameData().roomOrder;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == room) return i == 0 ? -1 : order[i - 1];
    return -1;
}

int32_t RoomNext(int32_t room) {
    const auto& order = GameData().roomOrder;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == room) return i + 1 < order.size() ? order[i + 1] : -1;
    return -1;
}

void RequestRoom(int32_t room) {
    if (!GameData().rooms.Exists(room)) {
        RuntimeError("Unexisting room number: " + std::to_string(room), true);
        // An unknown room is a fatal error; otherwise the code holds the index of the room to go
        // to.
        g_RoomChangeCode = ROOM_CHANGE_FATAL;
        return;
    }
    g_RoomChangeCode = room;
}

//-----------------------------------------------------------------------------
// [SECTION] Instance and room routines of the script functions
//-----------------------------------------------------------------------------
namespace {
// Non-null and not marked.
bool Live(const CInstance* i) {
    return i && !i->i_marked;
}

// Calls f for every unmarked instance a target names (self, other, all, an
// object with its descendants, an instance id) until f returns false.
template <class F>
void ForTarget(int32_t target, CInstance* self, CInstance* other, F f) {
    CInstanceList& list = Instances::Current();
    // Self and other name one instance each, all walks the whole list, 0 to 99999 is an object
    // with its descendants, 100000 and up an instance id; any other value matches nothing.
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* i = target == TARGET_SELF ? self : other;
        if (Live(i)) f(i);
    } else if (target == TARGET_ALL) {
        for (int k = 0, n = list.Count(); k < n; ++k)
            if (Live(list.At(k)) && !f(list.At(k))) return;
    } else if (target >= 0 && target < 100000) {
        for (int k = 0, n = list.ObjNumberRecursive(target); k < n; ++k)
            if (Live(list.ObjInstanceRecursive(target, k)) && !f(list.ObjInstanceRecursive(target, k)))
                return;
    } else if (target >= 100000) {
        if (CInstance* i = list.Find(target); Live(i)) f(i);
    }
}

// Going past either end of the room order is fatal.
void RequestRoomStep(bool forward, const char* message) {
    const auto& order = GameData().roomOrder;
    // Fatal when the order is empty or the current room is already the last one (forward) or the
    // first one (back).
    if (order.empty() || (forward ? order.back() : order.front()) == CurrentRoomIndex()) {
        RuntimeError(message, true);
        g_RoomChangeCode = ROOM_CHANGE_FATAL;
        return;
    }
    RequestRoom(forward ? RoomNext(CurrentRoomIndex()) : RoomPrevious(CurrentRoomIndex()));
}
}  // namespace

int32_t InstanceCreate(double x, double y, int32_t object) {
    CInstance* inst = CreateInstance(x, y, object);
    // Gives noone when the object does not exist.
    return inst ? inst->i_id : TARGET_NOONE;
}

bool InstanceExists(CInstance* self, CInstance* other, int32_t target) {
    bool found = false;
    // Sets found and returns false, stopping at the first match.
    ForTarget(target, self, other, [&](CInstance*) { return !(found = true); });
    return found;
}

int InstanceNumber(CInstance* self, CInstance* other, int32_t target) {
    int n = 0;
    ForTarget(target, self, other, [&](CInstance*) { return ++n, true; });
    return n;
}

int32_t InstanceFind(CInstance* self, CInstance* other, int32_t target, int32_t n) {
    int32_t found = TARGET_NOONE;
    // n counts from 0: with three matches n = 2 gives the third and n = 3 gives noone; self, other
    // and a negative n give noone.
    if (target == TARGET_SELF || target == TARGET_OTHER || n < 0) return found;
    ForTarget(target, self, other, [&](CInstance* i) {
        if (n-- > 0) return true;
        found = i->i_id;
        return false;
    });
    return found;
}

int32_t InstanceCopy(CInstance* self, bool performEvent) {
    if (!self) return TARGET_NOONE;
    std::unique_ptr<CInstance> next = TakeOver(*self);
    // The copy gets a fresh id, e.g. 100011 after 100010, unlike ChangeInstance, where the new
    // instance keeps the old id.
    const int32_t id = ++Instances::LastInstanceId();
    next->i_id = id;
    CInstance* copy = Instances::Add(std::move(next));
    if (performEvent) PerformEvent(copy, copy, EV_CREATE, 0);
    return id;
}

void InstanceSprite(CInstance* self, int32_t sprite) {
    // The sprite is checked before self, so a bad sprite is reported even with no instance.
    if (!GameData().sprites.Exists(sprite)) {
        RuntimeError("Setting instance to non-existing sprite: " + std::to_string(sprite), false);
        return;
    }
    if (self) self->SetSpriteIndex(sprite);
}

void RoomGotoPrevious() {
    RequestRoomStep(false, "Moving to previous room before the first room.");
}
void RoomGotoNext() {
    RequestRoomStep(true, "Moving to next room after the last room.");
}
void RoomRestart() {
    RequestRoom(CurrentRoomIndex());
}

int32_t RoomPreviousOf(int32_t room) {
    const auto& order = GameData().roomOrder;
    // Unlike RoomGotoPrevious, an unknown room, an empty order or the first room give -1 without
    // any error.
    bool ok = GameData().rooms.Exists(room) && !order.empty() && order.front() != room;
    return ok ? RoomPrevious(room) : -1;
}
int32_t RoomNextOf(int32_t room) {
    const auto& order = GameData().roomOrder;
    bool ok = GameData().rooms.Exists(room) && !order.empty() && order.back() != room;
    return ok ? RoomNext(room) : -1;
}
