// Script_Class: a script resource (CScript) and the script table operations the
// language uses. The scripts live in the game's resource table (DataNew_Main);
// compiling them is the language's (Script_Main).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/DataNew_Class.h"

class CCode;
class CStream;

class CScript {
  public:
    static constexpr int kVersion = 800;

    std::string s_text;
    std::shared_ptr<CCode> s_code;  // made by CompileScript

    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    void Clear();
};

void ClearScripts();
// Appends a script (run-time additions and tests).
int32_t AddScript(std::string_view name, std::string_view text);
int32_t ScriptCount();
bool ScriptExists(int32_t index);
std::string ScriptName(int32_t index);
int32_t FindScript(std::string_view name);
// The game's script table (one object for the whole run).
CResourceTable<CScript>& ScriptTable();
// Inline: every script call looks its script up.
inline CScript* GetScript(int32_t index) {
    static CResourceTable<CScript>& table = ScriptTable();
    return table.Get(index);
}
