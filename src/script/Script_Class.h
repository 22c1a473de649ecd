// Script_Class: a script resource (CScript). Script_Class.cpp holds the
// stored record; compiling is added with the language.
#pragma once

#include <string>

class CStream;

class CScript {
  public:
    static constexpr int kVersion = 800;

    std::string s_text;

    void Clear() { s_text.clear(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};
