#include "script/Script_Class.h"

#include "runtime/Support_Stream.h"

bool CScript::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kVersion) return false;
    s_text = s.ReadString();
    return true;
}

void CScript::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteString(s_text);
}
