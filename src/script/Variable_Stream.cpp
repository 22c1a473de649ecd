// The stored layouts of a variable list and of the global store (saved games).
// Kept in their own unit so that code which never saves does not pull in the stream.
#include "core/Support_Stream.h"
#include "core/Variable_Class.h"
#include "script/Variable_Main.h"

namespace {
constexpr int32_t kListVersion = 440;

// A value is its kind, its real and its text (a real's kept text, if any).
void WriteValue(CStream& s, const RValue& v) {
    s.WriteInteger(v.Kind());
    s.WriteReal(v.val);
    s.WriteString(v.Text());
}

// Both parts are read back, a real's kept text included.
void ReadValue(CStream& s, RValue& v) {
    bool text = s.ReadInteger() == VALUE_STRING;
    double d = s.ReadReal();
    v.SetString(s.ReadString());
    if (text)
        v.val = d;
    else
        v.SetRealKeepingText(d);
}

// Counts come from outside data: a negative count is an empty list, and a count
// larger than the bytes left cannot be real (every entry takes at least 4 bytes),
// so it stops the read before any huge allocation.
int32_t ReadCount(CStream& s) {
    int32_t n = s.ReadInteger();
    if (n < 0) return 0;
    if (static_cast<size_t>(n) > s.Remaining() / 4) throw EStreamRead("variable list count out of range");
    return n;
}
}  // namespace

void CVariableList::SaveToStream(CStream& s) const {
    s.WriteInteger(kListVersion);
    s.WriteInteger(v_numb());
    for (const RVariable& v : v_vars) {
        s.WriteInteger(v.ind);
        WriteValue(s, v.simplevalue);
        s.WriteInteger(static_cast<int32_t>(v.value.size()));
        for (const auto& row : v.value) {
            s.WriteInteger(static_cast<int32_t>(row.size()));
            for (const RValue& e : row) WriteValue(s, e);
        }
    }
}

bool CVariableList::LoadFromStream(CStream& s) {
    Clear();
    if (s.ReadInteger() != kListVersion) return false;
    int32_t n = ReadCount(s);
    for (int32_t i = 0; i < n; ++i) {
        RVariable v;
        v.ind = s.ReadInteger();
        ReadValue(s, v.simplevalue);
        v.value.resize(ReadCount(s));
        for (auto& row : v.value) {
            row.resize(ReadCount(s));
            for (RValue& e : row) ReadValue(s, e);
        }
        v_vars.push_back(std::move(v));
    }
    Reindex();
    return true;
}

namespace {
constexpr int32_t kGlobalsVersion = 700;
}

void SaveGlobals(CStream& s) {
    s.WriteInteger(kGlobalsVersion);
    GlobalVars().SaveToStream(s);
    int n = GlobalFlagCount();
    s.WriteInteger(n);
    for (int i = 0; i < n; ++i) s.WriteBoolean(IsDeclaredGlobal(USER_VARIABLE_BASE + i));
}

bool ReadGlobals(CStream& s, RGlobalStore& out) {
    if (s.ReadInteger() != kGlobalsVersion) return false;
    if (!out.vars.LoadFromStream(s)) return false;
    const int32_t n = ReadCount(s);
    out.flags.assign(static_cast<size_t>(n), false);
    for (int32_t i = 0; i < n; ++i) out.flags[size_t(i)] = s.ReadBoolean();
    return true;
}

void UseGlobals(RGlobalStore&& store) {
    InitGlobals();
    GlobalVars() = std::move(store.vars);
    ReplaceGlobalFlags(std::move(store.flags));
}

void LoadGlobals(CStream& s) {
    RGlobalStore store;
    if (ReadGlobals(s, store)) UseGlobals(std::move(store));
}
