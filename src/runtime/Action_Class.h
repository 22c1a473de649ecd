// Action_Class: one action of an event's action list (CAction).
// Action_Class.cpp holds the stored record; preparation and running are added
// with the object system.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CStream;

class CAction {
  public:
    static constexpr int kVersion = 440;
    static constexpr int kMaxArguments = 8;

    int32_t act_libid = 1;
    int32_t act_id = 0;
    int32_t act_kind = 0;  // 0 normal, 1 begin, 2 end, 3 else, 4 exit, 5 repeat, 6 variable, 7 code
    bool act_userelative = false;
    bool act_isquestion = false;
    bool act_useapplyto = false;
    int32_t act_exetype = 0;   // 0 nothing, 1 call a function, 2 run code
    std::string act_funcname;  // as stored; resolved into act_functionid
    int act_functionid = -1;
    std::string act_codestring;
    int32_t act_argumentcount = 0;
    int32_t act_argkinds = 0;  // number of stored argument kinds
    std::array<int32_t, kMaxArguments> act_argtype{};
    int32_t act_who = -1;  // -1 self, -2 other, 0.. an object id
    bool act_relative = false;
    int32_t act_argtexts = 0;  // number of stored argument texts
    std::array<std::string, kMaxArguments> act_argstring;
    bool act_isnot = false;

    void Clear() { *this = CAction(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    bool operator==(const CAction&) const = default;
};

// Turns an action's function name into a function id (-1 when there is none).
// The function table installs it; until then names stay unresolved (-1) and
// no message is shown. The resolver shows "Failed to locate action function".
using ActionFunctionResolver = std::function<int(const std::string& name)>;
void SetActionFunctionResolver(ActionFunctionResolver resolver);
