/*
 * Reads and writes a trigger record: the version, then name, condition, moment and constant name,
 * in that order.
 */
#include "data/Trigger_Class.h"

#include "core/Support_Stream.h"

// On a version mismatch the trigger keeps its cleared defaults and the method returns false.
bool CTrigger::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    i_name = s.ReadString();
    i_condition = s.ReadString();
    i_moment = s.ReadInteger();
    i_constname = s.ReadString();
    return true;
}

void CTrigger::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(i_name);
    s.WriteString(i_condition);
    s.WriteInteger(i_moment);
    s.WriteString(i_constname);
}
