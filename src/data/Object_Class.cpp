/*
 * Loads and saves an object record: fixed fields, then for each event type a run of event numbers,
 * each followed by its event, closed by -1. Loading rebuilds the sparse per-type slot arrays
 * through CreateEvent, and saving walks those same arrays, so a saved record reloads into the same
 * slots.
 */
#include "data/Object_Class.h"

#include "core/Support_Stream.h"

CEvent* CObject::CreateEvent(int type, int number) {
    if (type < 0 || type >= kEventTypes || number < 0 || number >= kMaxEventNumber) return nullptr;
    auto& slots = o_events[size_t(type)];
    // Slots grow only as far as the highest number seen; e.g. number 7 in an empty type gives 8
    // slots, with 0..6 left null.
    if (slots.size() <= size_t(number)) slots.resize(size_t(number) + 1);
    auto& slot = slots[size_t(number)];
    // A repeated number reuses the event already in the slot instead of replacing it.
    if (!slot) {
        slot = std::make_unique<CEvent>();
        slot->e_number = number;
    }
    return slot.get();
}

bool CObject::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    o_spriteindex = s.ReadInteger();
    o_solid = s.ReadBoolean();
    o_visible = s.ReadBoolean();
    o_depth = s.ReadInteger();
    o_persistent = s.ReadBoolean();
    o_parent = s.ReadInteger();
    o_mask = s.ReadInteger();
    int32_t m = s.ReadInteger();
    // Only types 0..11 exist; a record claiming more is malformed.
    if (m >= kEventTypes) return false;
    // Types run 0..m inclusive, so a negative m reads no events; saving always writes 11, so
    // twelve type runs follow.
    for (int type = 0; type <= m; ++type) {
        for (;;) {
            int32_t number = s.ReadInteger();
            if (number < 0) break;
            CEvent* ev = CreateEvent(type, number);
            if (!ev || !ev->LoadFromStream(s)) return false;
            ev->e_number = number;
        }
    }
    return true;
}

void CObject::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(o_spriteindex);
    s.WriteBoolean(o_solid);
    s.WriteBoolean(o_visible);
    s.WriteInteger(o_depth);
    s.WriteBoolean(o_persistent);
    s.WriteInteger(o_parent);
    s.WriteInteger(o_mask);
    s.WriteInteger(kEventTypes - 1);
    for (const auto& slots : o_events) {
        for (size_t number = 0; number < slots.size(); ++number) {
            if (!slots[number]) continue;
            s.WriteInteger(int32_t(number));
            slots[number]->SaveToStream(s);
        }
        s.WriteInteger(-1);
    }
}
