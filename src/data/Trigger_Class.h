// Trigger_Class: a trigger resource (CTrigger). Trigger_Class.cpp holds the
// stored record; compiling the condition is added with the trigger system.
#pragma once

#include <cstdint>
#include <string>

class CStream;

class CTrigger {
  public:
    static constexpr int kVersion = 800;

    std::string i_name;
    std::string i_condition;
    int32_t i_moment = 0;  // 0 middle, 1 begin, 2 end of the step
    std::string i_constname;

    void Clear() { *this = CTrigger(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};
