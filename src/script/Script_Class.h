// Script_Class: the game's scripts and the script table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/Code_Main.h"

class CStream;

class CScript {
  public:
    bool LoadFromStream(CStream& s);
    bool Compile();
    void Clear();

    std::string s_text;
    std::unique_ptr<CCode> s_code;
};

bool LoadScripts(CStream& s);
// Compiles every script in index order; the first failure is a fatal error.
bool CompileScripts();
void ClearScripts();
// Appends a script (the loader's path for run-time additions and for tests).
int32_t AddScript(std::string_view name, std::string_view text);
int32_t ScriptCount();
bool ScriptExists(int32_t index);
std::string ScriptName(int32_t index);
int32_t FindScript(std::string_view name);
CScript* GetScript(int32_t index);
