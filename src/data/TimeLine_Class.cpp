/*
 * Reads and writes a time line record: the version, the moment count, then for each moment its
 * step followed by its event record.
 */
#include "data/TimeLine_Class.h"

#include "core/Support_Stream.h"

// A version mismatch or an event that fails to load stops with false. s_count is updated on each
// pass, so it matches the events read so far.
bool CTimeLine::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    int32_t count = s.ReadInteger();
    for (int32_t i = 0; i < count; ++i) {
        s_step.push_back(s.ReadInteger());
        auto ev = std::make_unique<CEvent>();
        if (!ev->LoadFromStream(s)) return false;
        s_event.push_back(std::move(ev));
        s_count = int32_t(s_event.size());
    }
    return true;
}

void CTimeLine::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(int32_t(s_event.size()));
    // s_step is indexed by event position, so it must hold at least as many entries as s_event.
    for (size_t i = 0; i < s_event.size(); ++i) {
        s.WriteInteger(s_step[i]);
        s_event[i]->SaveToStream(s);
    }
}
