// Action_Class: one action of an event's action list (CAction).
// Action_Class.cpp holds the stored record; preparation and running are added
// with the object system.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Code_Value.h"

class CCode;
class CStream;

// The run-time part of an action, made by preparation (Event_Run.cpp): the
// compiled code and arguments. It is no part of the stored record, so record
// comparisons ignore it; copies share it.
struct RActionPrepared {
    int32_t kind = 0;  // act_kind with variable and code actions turned into 0
    std::shared_ptr<CCode> codecode;
    int32_t argumentcount = 0;
    std::array<int32_t, 8> argtype{};  // -1 constant, 0 expression
    std::array<RValue, 8> argvalue;
    std::array<std::shared_ptr<CCode>, 8> argcode;
};
struct RActionRun {
    std::shared_ptr<RActionPrepared> prepared;
    bool operator==(const RActionRun&) const { return true; }
};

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
    RActionRun act_run;  // filled by preparation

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
