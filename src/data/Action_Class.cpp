/*
 * Reads and writes the stored action record field by field in one fixed order, which
 * LoadFromStream and SaveToStream must keep identical. It also keeps the resolver that turns a
 * function name into a function id.
 */
#include "data/Action_Class.h"

#include "core/Support_Stream.h"

namespace {
ActionFunctionResolver g_resolver;
}  // namespace

void SetActionFunctionResolver(ActionFunctionResolver resolver) {
    g_resolver = std::move(resolver);
}

bool CAction::LoadFromStream(CStream& s) {
    // Clearing first means that any fields a rejected record never reached hold their defaults.
    Clear();
    // A version other than kVersion is rejected before anything else is read.
    if (s.ReadInteger() != kVersion) return false;
    act_libid = s.ReadInteger();
    act_id = s.ReadInteger();
    act_kind = s.ReadInteger();
    act_userelative = s.ReadBoolean();
    act_isquestion = s.ReadBoolean();
    act_useapplyto = s.ReadBoolean();
    act_exetype = s.ReadInteger();
    act_funcname = s.ReadString();
    act_codestring = s.ReadString();
    act_argumentcount = s.ReadInteger();
    // The action model holds eight arguments; more is malformed data.
    if (act_argumentcount < 0 || act_argumentcount > kMaxArguments) return false;
    act_argkinds = s.ReadInteger();
    if (act_argkinds < 0 || act_argkinds > kMaxArguments) return false;
    // The bound check above keeps the index inside the eight-entry array.
    for (int i = 0; i < act_argkinds; ++i) act_argtype[size_t(i)] = s.ReadInteger();
    act_who = s.ReadInteger();
    act_relative = s.ReadBoolean();
    act_argtexts = s.ReadInteger();
    if (act_argtexts < 0 || act_argtexts > kMaxArguments) return false;
    for (int i = 0; i < act_argtexts; ++i) act_argstring[size_t(i)] = s.ReadString();
    act_isnot = s.ReadBoolean();
    // Only function-call actions are resolved, and only once a resolver is installed; otherwise
    // act_functionid stays -1 from Clear.
    if (act_exetype == 1 && g_resolver) act_functionid = g_resolver(act_funcname);
    return true;
}

void CAction::SaveToStream(CStream& s) const {
    s.WriteInteger(kVersion);
    s.WriteInteger(act_libid);
    s.WriteInteger(act_id);
    s.WriteInteger(act_kind);
    s.WriteBoolean(act_userelative);
    s.WriteBoolean(act_isquestion);
    s.WriteBoolean(act_useapplyto);
    s.WriteInteger(act_exetype);
    s.WriteString(act_funcname);
    s.WriteString(act_codestring);
    s.WriteInteger(act_argumentcount);
    s.WriteInteger(act_argkinds);
    // Each count is written before its entries so the loader knows how many to read.
    for (int i = 0; i < act_argkinds; ++i) s.WriteInteger(act_argtype[size_t(i)]);
    s.WriteInteger(act_who);
    s.WriteBoolean(act_relative);
    s.WriteInteger(act_argtexts);
    for (int i = 0; i < act_argtexts; ++i) s.WriteString(act_argstring[size_t(i)]);
    s.WriteBoolean(act_isnot);
}
