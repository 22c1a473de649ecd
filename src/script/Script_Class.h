// Script_Class: a script resource (CScript) and the script table operations the
// language uses. The scripts live in the game's resource table (DataNew_Main);
// Script_Class.cpp holds the stored record and compiling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/Code_Main.h"

class CStream;

class CScript {
  public:
    static constexpr int kVersion = 800;

    std::string s_text;
    std::unique_ptr<CCode> s_code;

    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    bool Compile();
    void Clear();
};

// Compiles every script in index order; the first failure is a fatal error.
bool CompileScripts();
void ClearScripts();
// Appends a script (run-time additions and tests).
int32_t AddScript(std::string_view name, std::string_view text);
int32_t ScriptCount();
bool ScriptExists(int32_t index);
std::string ScriptName(int32_t index);
int32_t FindScript(std::string_view name);
CScript* GetScript(int32_t index);
