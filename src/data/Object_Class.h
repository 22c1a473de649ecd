// Object_Class: an object resource (CObject) with its events.
// Object_Class.cpp holds the stored record and CreateEvent; event lookup,
// compiling and performing are added with the object system.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/Event_Class.h"

class CStream;

class CObject {
  public:
    static constexpr int kVersion = 430;
    static constexpr int kEventTypes = 12;
    // Event numbers index arrays; object ids (collision events) stay below this.
    static constexpr int kMaxEventNumber = 100000;

    int32_t o_spriteindex = -1;
    bool o_solid = false;
    bool o_visible = true;
    int32_t o_depth = 0;
    bool o_persistent = false;
    int32_t o_parent = -1;
    int32_t o_mask = -1;
    // Per event type, slots indexed by event number; null is an empty event.
    std::array<std::vector<std::unique_ptr<CEvent>>, kEventTypes> o_events;

    void Clear() { *this = CObject(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    // Grows the type's array to number + 1 and returns the slot's event
    // (created when empty); null for a type outside 0..11 or a bad number.
    CEvent* CreateEvent(int type, int number);
};
