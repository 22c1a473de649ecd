// Script_Class: the stored record, compiling, and the table operations over the
// game's script table. Entries keep their index for the whole run; a gap (a
// deleted script) has no script and an empty name.
#include "script/Script_Class.h"

#include "runtime/DataNew_Main.h"
#include "runtime/Support_Stream.h"
#include "script/Code_Error.h"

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

bool CScript::Compile() {
    s_code = std::make_unique<CCode>(s_text, false);
    return s_code->Compile();
}

void CScript::Clear() {
    s_code.reset();
    s_text.clear();
}

static CResourceTable<CScript>& Table() {
    return GameData().scripts;
}

bool CompileScripts() {
    auto& t = Table();
    for (int i = 0; i < t.Count(); ++i) {
        CScript* s = t.Get(i);
        if (s && !s->Compile()) {
            ReportError("COMPILATION ERROR in Script: " + t.names[size_t(i)] + "\r" + CodeErrorText(), true);
            return false;
        }
    }
    return true;
}

void ClearScripts() {
    Table().Clear();
}

int32_t AddScript(std::string_view name, std::string_view text) {
    auto s = std::make_unique<CScript>();
    s->s_text = std::string(text);
    Table().Append(std::move(s), std::string(name));
    return Table().Count() - 1;
}

int32_t ScriptCount() {
    return Table().Count();
}
bool ScriptExists(int32_t index) {
    return Table().Exists(index);
}
std::string ScriptName(int32_t index) {
    return Table().Name(index);
}
int32_t FindScript(std::string_view name) {
    return Table().Find(name);
}
CScript* GetScript(int32_t index) {
    return Table().Get(index);
}
