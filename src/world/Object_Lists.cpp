// Object_Lists
//
// [SECTION] Display names
// [SECTION] Event lookup
// [SECTION] Per-event object lists
#include "world/Object_Lists.h"

#include <array>

#include "data/DataNew_Main.h"
#include "data/Object_Class.h"
#include "world/Collision_Main.h"

//-----------------------------------------------------------------------------
// [SECTION] Display names
//-----------------------------------------------------------------------------
std::string KeyName(int code) {
    // Each named key code maps straight to its label; for example, 13 gives "<Enter>" and 107
    // gives "Keypad +". Codes not listed here fall through to the range checks below.
    switch (code) {
        case 0:
            return "<no key>";
        case 1:
            return "<any key>";
        case 8:
            return "<Backspace>";
        case 9:
            return "<Tab>";
        case 13:
            return "<Enter>";
        case 16:
            return "<Shift>";
        case 17:
            return "<Ctrl>";
        case 18:
            return "<Alt>";
        case 27:
            return "<Escape>";
        case 32:
            return "<Space>";
        case 33:
            return "<Page Up>";
        case 34:
            return "<Page Down>";
        case 35:
            return "<End>";
        case 36:
            return "<Home>";
        case 37:
            return "<Left>";
        case 38:
            return "<Up>";
        case 39:
            return "<Right>";
        case 40:
            return "<Down>";
        case 45:
            return "<Insert>";
        case 46:
            return "<Delete>";
        case 106:
            return "Keypad *";
        case 107:
            return "Keypad +";
        case 109:
            return "Keypad -";
        case 110:
            return "Keypad .";
        case 111:
            return "Keypad /";
        default:
            break;
    }
    // Codes 48 to 57 and 65 to 90 are the ASCII characters '0' to '9' and 'A' to 'Z', so
    // char(code) is the label itself; for example, 65 gives "A-key".
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
        std::string name(1, char(code));
        name += "-key";
        return name;
    }
    // Appending to a named string (not "F" + ...) keeps GCC's -Wrestrict quiet.
    std::string name;
    // The keypad digits count from 96, so 99 gives "Keypad 3". The function keys count from 112,
    // and subtracting 111 numbers them from 1, so 112 gives "F1" and 123 gives "F12".
    if (code >= 96 && code <= 105) return name.append("Keypad ").append(std::to_string(code - 96));
    if (code >= 112 && code <= 123) return name.append("F").append(std::to_string(code - 111));
    return "<unknown>";
}

// Numbers 0 to 11 index the name table. The two joysticks start at 16 and 31. Each has four
// directions at base to base+3, nothing at base+4, and buttons 1 to 8 at base+5 to base+12. For
// example, 36 is 31+5 and gives "Joystick 2 Button 1". The numbers 59, 15 and 30 have no name.
static std::string MouseName(int n) {
    static const char* const kNames[] = {"Left Button",     "Right Button",  "Middle Button",
                                         "No Button",       "Left Pressed",  "Right Pressed",
                                         "Middle Pressed",  "Left Released", "Right Released",
                                         "Middle Released", "Mouse Enter",   "Mouse Leave"};
    if (n >= 0 && n < 12) return kNames[n];
    static const char* const kDirs[] = {"Left", "Right", "Up", "Down"};
    for (int j = 0; j < 2; ++j) {
        int base = j == 0 ? 16 : 31;
        std::string stick = "Joystick " + std::to_string(j + 1) + " ";
        if (n >= base && n < base + 4) return stick + kDirs[n - base];
        if (n >= base + 5 && n < base + 13) return stick + "Button " + std::to_string(n - base - 4);
    }
    static const char* const kGlobal[] = {
        "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    if (n >= 50 && n <= 58) return kGlobal[n - 50];
    if (n == 60) return "Mouse Wheel Up";
    if (n == 61) return "Mouse Wheel Down";
    return "<unknown>";
}

// User events 10 to 25 are numbered from 0, so 12 gives "User Defined 2". Views 0 to 7 sit at 40
// to 47 (outside) and 50 to 57 (boundary).
static std::string OtherName(int n) {
    static const char* const kNames[] = {
        "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
        "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
    if (n >= 0 && n < 10) return kNames[n];
    if (n >= 10 && n <= 25) return "User Defined " + std::to_string(n - 10);
    if (n == 30) return "Close Button";
    if (n >= 40 && n <= 47) return "Outside View " + std::to_string(n - 40);
    if (n >= 50 && n <= 57) return "Boundary View " + std::to_string(n - 50);
    return "<unknown>";
}

std::string ObjectName(int32_t object) {
    return GameData().objects.Name(object);
}

std::string EventName(int type, int number) {
    switch (type) {
        case EV_CREATE:
            return "Create Event";
        case EV_DESTROY:
            return "Destroy Event";
        case EV_ALARM:
            return "Alarm Event for alarm " + std::to_string(number);
        case EV_STEP: {
            // Only numbers 0, 1 and 2 are step kinds, so 1 gives "Begin Step Event". Any other
            // number still returns a step name, with "<unknown>" as its prefix.
            const char* prefix = number == 0 ? "" : number == 1 ? "Begin" : number == 2 ? "End" : "<unknown>";
            std::string name = prefix;
            name += " Step Event";
            return name;
        }
        case EV_COLLISION:
            // For a collision, the event number is the other object's id, so the name shows that
            // object.
            return "Collision Event with object " + ObjectName(number);
        case EV_KEYBOARD:
            return "Keyboard Event for " + KeyName(number) + " Key";
        case EV_MOUSE:
            return "Mouse Event for " + MouseName(number);
        case EV_OTHER:
            return "Other Event: " + OtherName(number);
        case EV_DRAW:
            return "Draw Event";
        case EV_KEYPRESS:
            return "Key Press Event for " + KeyName(number) + " Key";
        case EV_KEYRELEASE:
            return "Key Release Event for " + KeyName(number) + " Key";
        case EV_TRIGGER: {
            // A trigger number with no trigger behind it reads "<Deleted>" rather than asking the
            // table for a name.
            const CTrigger* t = GameData().triggers.Get(number);
            return "Trigger Event: " + (t ? GameData().triggers.Name(number) : std::string("<Deleted>"));
        }
        default:
            return "<Unknown Event>";
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Event lookup
//-----------------------------------------------------------------------------
namespace {
const CObject* Obj(int32_t id) {
    return GameData().objects.Get(id);
}
// Bounds every walk up a parent chain: bad data may hold a cycle.
int ChainLimit() {
    // A chain without a cycle holds at most Count() objects. Count()+1 steps therefore let every
    // such walk reach a missing parent before the guard runs out.
    return GameData().objects.Count() + 1;
}

// Starts at `object` itself and climbs through parents to the first object with its own non-empty
// event of that type and number. `owner` is written only when such an event is found.
CEvent* FindInChain(int32_t object, int type, int number, int32_t* owner) {
    int32_t o = object;
    for (int guard = ChainLimit(); guard > 0; --guard) {
        const CObject* obj = Obj(o);
        if (!obj) return nullptr;
        if (CEvent* e = GetEventDirect(obj, type, number)) {
            if (owner) *owner = o;
            return e;
        }
        // The walk ends at the first parent id that has no object.
        o = obj->o_parent;
    }
    return nullptr;
}
}  // namespace

// Out-of-range type or number gives null. A slot holding an event with no actions also counts as
// absent, so an empty event in a child does not hide its parent's event from FindInChain.
CEvent* GetEventDirect(const CObject* o, int type, int number) {
    if (!o || type < 0 || type >= CObject::kEventTypes || number < 0) return nullptr;
    const auto& list = o->o_events[size_t(type)];
    if (size_t(number) >= list.size()) return nullptr;
    CEvent* e = list[size_t(number)].get();
    return e && !e->e_actions.empty() ? e : nullptr;
}

// For a collision, the exact other object is tried first through the whole chain. Then each
// ancestor of the other object is tried, nearest first. For example, if A has an event for C and
// B's parent is C, A colliding with B finds it in the second stage.
CEvent* GetEventRecursive(int32_t object, int type, int number, int32_t* owner) {
    if (CEvent* e = FindInChain(object, type, number, owner)) return e;
    // Only collision numbers are object ids, so no other type has ancestors to try.
    if (type != EV_COLLISION || !Obj(number)) return nullptr;
    int32_t a = Obj(number)->o_parent;
    for (int guard = ChainLimit(); guard > 0 && Obj(a); --guard) {
        if (CEvent* e = FindInChain(object, type, a, owner)) return e;
        a = Obj(a)->o_parent;
    }
    return nullptr;
}

// True as soon as any object on the chain holds any non-empty event of the type, whatever its
// number.
bool HasEventRecursive(int32_t object, int type) {
    int32_t o = object;
    for (int guard = ChainLimit(); guard > 0 && Obj(o); --guard) {
        for (const auto& e : Obj(o)->o_events[size_t(type)])
            if (e && !e->e_actions.empty()) return true;
        o = Obj(o)->o_parent;
    }
    return false;
}

// The walk starts at the parent, so an object is its own ancestor only through a cycle in the
// data.
bool IsDecendentOf(int32_t object, int32_t ancestor) {
    if (!Obj(object)) return false;
    int32_t a = Obj(object)->o_parent;
    for (int guard = ChainLimit(); guard > 0; --guard) {
        if (a == ancestor) return true;
        if (!Obj(a)) return false;
        a = Obj(a)->o_parent;
    }
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Per-event object lists
//-----------------------------------------------------------------------------
namespace {
// One table per event type, indexed by event number. Each entry holds the ids of the objects that
// react, in ascending order because BuildEventLists visits ids upward.
std::array<std::vector<std::vector<int32_t>>, CObject::kEventTypes>& Lists() {
    static std::array<std::vector<std::vector<int32_t>>, CObject::kEventTypes> lists;
    return lists;
}

std::vector<TColPair>& Pairs() {
    static std::vector<TColPair> pairs;
    return pairs;
}

// Sets how many event numbers each type's table covers. Types not listed get numbers 0 to 128.
// Collisions get none, since they use the pair list instead.
int ListSize(int type) {
    switch (type) {
        case EV_CREATE:
        case EV_DESTROY:
        case EV_DRAW:
            return 1;
        case EV_ALARM:
            return 13;
        case EV_STEP:
            return 17;
        case EV_COLLISION:
            return 0;  // collisions use the pair list
        case EV_TRIGGER:
            return GameData().triggers.Count();
        default:
            return 129;
    }
}
}  // namespace

void BuildEventLists() {
    const int objects = GameData().objects.Count();
    for (int type = 0; type < CObject::kEventTypes; ++type) {
        auto& table = Lists()[size_t(type)];
        // Assigning replaces every list from the previous build. References from EventObjects
        // taken before this call may therefore no longer be valid.
        table.assign(size_t(ListSize(type)), {});
        for (int number = 0; number < int(table.size()); ++number)
            for (int32_t o = 0; o < objects; ++o)
                if (GetEventRecursive(o, type, number)) table[size_t(number)].push_back(o);
    }
    // Most objects have no collision event at all: they skip the lookups.
    std::vector<uint8_t> any(size_t(objects), 0);
    // Marks each object that has any collision event of its own or inherited. The per-pair lookup
    // below is skipped for unmarked objects.
    for (int32_t o = 0; o < objects; ++o) any[size_t(o)] = HasEventRecursive(o, EV_COLLISION);
    Pairs() = BuildCollisionPairs(
        objects, [](int32_t o) { return GameData().objects.Exists(o); },
        [&](int32_t o, int32_t other) {
            // Asks whether `o` reacts to `other`, own or inherited through either chain. An object
            // with no collision event at all answers false without walking any chain.
            return any[size_t(o)] && GetEventRecursive(o, EV_COLLISION, other) != nullptr;
        });
}

const std::vector<TColPair>& CollisionPairs() {
    return Pairs();
}

// Out-of-range types and numbers get a shared empty list, so callers can iterate the result
// without checking it first.
const std::vector<int32_t>& EventObjects(int type, int number) {
    static const std::vector<int32_t> none;
    if (type < 0 || type >= CObject::kEventTypes) return none;
    const auto& table = Lists()[size_t(type)];
    return number >= 0 && size_t(number) < table.size() ? table[size_t(number)] : none;
}
