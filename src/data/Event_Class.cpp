/*
 * Reads and writes an event as its version, an action count and each action's record in turn.
 */
#include "data/Event_Class.h"

#include "core/Support_Stream.h"

bool CEvent::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    int32_t count = s.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        // A failing action ends the load, and that action stays appended.
        if (!e_actions.emplace_back().LoadFromStream(s)) return false;
    }
    return true;
}

void CEvent::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(int32_t(e_actions.size()));
    for (const CAction& a : e_actions) a.SaveToStream(s);
}
