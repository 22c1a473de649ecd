// Script_Class: the script table. Entries keep their index for the whole run; a
// gap (a deleted script) has no script and an empty name.
#include "script/Script_Class.h"

#include <vector>

#include "script/Code_Error.h"

namespace {
struct RScriptEntry {
    std::unique_ptr<CScript> script;  // null for a gap
    std::string name;
};

std::vector<RScriptEntry>& Table() {
    static std::vector<RScriptEntry> t;
    return t;
}
}  // namespace

bool CScript::Compile() {
    s_code = std::make_unique<CCode>(s_text, false);
    return s_code->Compile();
}

void CScript::Clear() {
    s_code.reset();
    s_text.clear();
}

bool CompileScripts() {
    auto& t = Table();
    for (RScriptEntry& e : t) {
        if (!e.script) continue;
        if (!e.script->Compile()) {
            ReportError("COMPILATION ERROR in Script: " + e.name + "\r" + CodeErrorText(), true);
            return false;
        }
    }
    return true;
}

void ClearScripts() {
    Table().clear();
}

int32_t AddScript(std::string_view name, std::string_view text) {
    auto s = std::make_unique<CScript>();
    s->s_text = std::string(text);
    Table().push_back({std::move(s), std::string(name)});
    return static_cast<int32_t>(Table().size()) - 1;
}

int32_t ScriptCount() {
    return static_cast<int32_t>(Table().size());
}

bool ScriptExists(int32_t index) {
    return index >= 0 && index < ScriptCount() && Table()[index].script != nullptr;
}

std::string ScriptName(int32_t index) {
    return ScriptExists(index) ? Table()[index].name : "<undefined>";
}

int32_t FindScript(std::string_view name) {
    const auto& t = Table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].script && t[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

CScript* GetScript(int32_t index) {
    return ScriptExists(index) ? Table()[index].script.get() : nullptr;
}

// Used by the loader (Script_Stream.cpp).
void SetScriptTable(std::vector<std::pair<std::string, std::unique_ptr<CScript>>> entries) {
    auto& t = Table();
    t.clear();
    for (auto& [name, script] : entries) t.push_back({std::move(script), std::move(name)});
}
