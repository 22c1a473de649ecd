// Script_Class: the stored record and the table operations over the
// game's script table. Entries keep their index for the whole run; a gap (a
// deleted script) has no script and an empty name.
#include "data/Script_Class.h"

#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"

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

void CScript::Clear() {
    s_code.reset();
    s_text.clear();
}

CResourceTable<CScript>& ScriptTable() {
    return GameData().scripts;
}

void ClearScripts() {
    ScriptTable().Clear();
}

int32_t AddScript(std::string_view name, std::string_view text) {
    auto s = std::make_unique<CScript>();
    s->s_text = std::string(text);
    ScriptTable().Append(std::move(s), std::string(name));
    return ScriptTable().Count() - 1;
}

int32_t ScriptCount() {
    return ScriptTable().Count();
}
bool ScriptExists(int32_t index) {
    return ScriptTable().Exists(index);
}
std::string ScriptName(int32_t index) {
    return ScriptTable().Name(index);
}
int32_t FindScript(std::string_view name) {
    return ScriptTable().Find(name);
}
