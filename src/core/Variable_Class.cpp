/*
 * Stores variables in v_vars in creation order and finds them by id. Lists of up to twelve entries
 * are scanned from the newest down. Longer ones go through an open-addressing hash index in
 * m_index, which Append keeps current and Reindex rebuilds. FindValue and Slot try the caller's
 * position hint first and fall back to Find. Slot appends a missing variable, and RVariable::Grow
 * extends rows and columns on demand.
 */
#include "core/Variable_Class.h"

#include "core/Code_Settings.h"

namespace {
constexpr int kLinearLimit = 12;

inline uint32_t HashId(int32_t id) {
    // Multiplicative hash; the bucket is its low bits masked by the table size, which is a power
    // of two.
    return static_cast<uint32_t>(id) * 2654435761u;
}
}  // namespace

void CVariableList::Clear() {
    v_vars.clear();
    m_index.clear();
}

void CVariableList::Assign(const CVariableList& other) {
    v_vars = other.v_vars;
    Reindex();
}

int CVariableList::Find(int32_t var_ind) const {
    int n = v_numb();
    if (m_index.empty()) {
        for (int i = n - 1; i >= 0; --i)
            if (v_vars[i].ind == var_ind) return i;
        return -1;
    }
    uint32_t mask = static_cast<uint32_t>(m_index.size()) - 1;
    for (uint32_t b = HashId(var_ind) & mask;; b = (b + 1) & mask) {
        int32_t e = m_index[b];
        // A zero bucket ends the probe. The table is kept at most half full, so an empty bucket
        // always turns up.
        if (e == 0) return -1;
        if (v_vars[e - 1].ind == var_ind) return e - 1;
    }
}

void CVariableList::Reindex() {
    int n = v_numb();
    if (n <= kLinearLimit) {
        m_index.clear();
        return;
    }
    // Picks the smallest power of two from 32 that is at least twice the count; for example, 40
    // variables give 128.
    size_t size = 32;
    while (size < static_cast<size_t>(n) * 2) size *= 2;
    m_index.assign(size, 0);
    uint32_t mask = static_cast<uint32_t>(size) - 1;
    for (int i = 0; i < n; ++i) {
        uint32_t b = HashId(v_vars[i].ind) & mask;
        while (m_index[b] != 0) b = (b + 1) & mask;
        m_index[b] = i + 1;
    }
}

int CVariableList::Append(int32_t var_ind) {
    v_vars.emplace_back();
    v_vars.back().ind = var_ind;
    int pos = v_numb() - 1;
    if (v_numb() > kLinearLimit) {
        // Rebuilds when the list has just crossed the limit or the table would pass half full.
        // Otherwise it inserts the new position by linear probing.
        if (m_index.empty() || static_cast<size_t>(v_numb()) * 2 > m_index.size()) {
            Reindex();
        } else {
            uint32_t mask = static_cast<uint32_t>(m_index.size()) - 1;
            uint32_t b = HashId(var_ind) & mask;
            while (m_index[b] != 0) b = (b + 1) & mask;
            m_index[b] = pos + 1;
        }
    }
    return pos;
}

const RValue* CVariableList::FindValue(int32_t var_ind, int32_t arr_ind, int32_t& hint) const {
    int pos;
    // The unsigned cast makes a negative hint, such as -1, fail the bound test.
    if (static_cast<uint32_t>(hint) < v_vars.size() && v_vars[hint].ind == var_ind) {
        pos = hint;
    } else {
        pos = Find(var_ind);
        if (pos < 0) return nullptr;
        hint = pos;
    }
    return v_vars[pos].Find(arr_ind);
}

RValue* CVariableList::Slot(int32_t var_ind, int32_t arr_ind, int32_t& hint) {
    int pos;
    if (static_cast<uint32_t>(hint) < v_vars.size() && v_vars[hint].ind == var_ind) {
        pos = hint;
    } else {
        pos = Find(var_ind);
        if (pos < 0) pos = Append(var_ind);
        hint = pos;
    }
    return v_vars[pos].Slot(arr_ind);  // negative indices never reach a list
}

RValue* RVariable::Grow(uint32_t row, uint32_t col) {
    if (row >= value.size()) value.resize(row + 1);
    std::vector<RValue>& r = value[row];
    if (col >= r.size()) r.resize(col + 1);
    return &r[col];
}

void CVariableList::SetVar(int32_t var_ind, int32_t arr_ind, const RValue& val) {
    int32_t hint = -1;
    *Slot(var_ind, arr_ind, hint) = val;
}

bool CVariableList::GetVar(int32_t var_ind, int32_t arr_ind, RValue& val) const {
    int32_t hint = -1;
    const RValue* v = FindValue(var_ind, arr_ind, hint);
    if (!v) {
        // With the setting on, a missing variable reads as real 0.
        if (!ScriptSettings().uninitializedZero) return false;
        val.SetReal(0.0);  // the text is left as it was
        return true;
    }
    val = *v;
    return true;
}

void CVariableList::Init(int32_t var_ind) {
    if (Find(var_ind) < 0) Append(var_ind);
}
