// Variable_Class: a list of user variables (an instance's, the global store's, or
// the locals of one code execution), with 1- and 2-dimensional arrays.
//
// Invariants:
// - v_vars keeps creation order (saved data relies on it); ids are unique.
// - An array index is row * 32000 + position; index 0 is `simplevalue`, which is
//   also element [0,0]. Rows and rows' elements only grow.
// - Lookup is by id. Short lists scan from the newest entry down; longer ones use a
//   hash index. Callers may pass a position hint (the executor keeps one per
//   variable node): when v_vars[hint] holds the id, no search happens at all.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Code_Value.h"

class CStream;

constexpr int32_t ARRAY_ROW = 32000;

struct RVariable {
    int32_t ind = 0;
    RValue simplevalue;
    std::vector<std::vector<RValue>> value;

    // Element [row, col] (each 0 .. ARRAY_ROW - 1; [0, 0] is `simplevalue`), or null.
    [[gnu::always_inline]] const RValue* Element(uint32_t row, uint32_t col) const {
        if ((row | col) == 0) return &simplevalue;
        if (row < value.size() && col < value[row].size()) return &value[row][col];
        return nullptr;
    }
    // The element at array index `arr` (see CVariableList), or null.
    const RValue* Find(int32_t arr) const {
        if (arr < 0) return nullptr;
        return Element(static_cast<uint32_t>(arr / ARRAY_ROW), static_cast<uint32_t>(arr % ARRAY_ROW));
    }
    // The element, created on demand.
    [[gnu::always_inline]] RValue* ElementSlot(uint32_t row, uint32_t col) {
        if (const RValue* v = Element(row, col)) return const_cast<RValue*>(v);
        return Grow(row, col);
    }
    // The same at array index `arr` (a negative index is the simple value).
    RValue* Slot(int32_t arr) {
        if (arr <= 0) return &simplevalue;
        return ElementSlot(static_cast<uint32_t>(arr / ARRAY_ROW), static_cast<uint32_t>(arr % ARRAY_ROW));
    }

  private:
    RValue* Grow(uint32_t row, uint32_t col);
};

class CVariableList {
  public:
    CVariableList() = default;
    CVariableList(const CVariableList& other) { Assign(other); }
    CVariableList& operator=(const CVariableList& other) {
        if (this != &other) Assign(other);
        return *this;
    }

    void Clear();
    void Assign(const CVariableList& other);
    int v_numb() const { return static_cast<int>(v_vars.size()); }

    // Stores a value, creating the variable, rows and elements on demand.
    void SetVar(int32_t var_ind, int32_t arr_ind, const RValue& val);
    // Copies a value out; false when the variable or element does not exist.
    // (Treating uninitialised variables as 0 is the caller's business.)
    bool GetVar(int32_t var_ind, int32_t arr_ind, RValue& val) const;
    // Makes sure the variable exists (a new one holds real 0).
    void Init(int32_t var_ind);

    // The stored element or null; `hint` is read and updated (see above).
    const RValue* FindValue(int32_t var_ind, int32_t arr_ind, int32_t& hint) const;
    // FindValue with the common case (hint right, no index) inline.
    [[gnu::always_inline]] const RValue* Lookup(int32_t var_ind, int32_t arr_ind, int32_t& hint) const {
        if (arr_ind == 0)
            if (const RVariable* v = Hinted(var_ind, hint)) return &v->simplevalue;
        return FindValue(var_ind, arr_ind, hint);
    }
    // The element, created on demand.
    RValue* Slot(int32_t var_ind, int32_t arr_ind, int32_t& hint);

    // Element [row, col] (each 0 .. ARRAY_ROW - 1; a 1-dimensional index is row 0)
    // as FindValue and Slot give it, with the common case (hint right, element
    // present) inline and no index arithmetic.
    [[gnu::always_inline]] const RValue* Element(int32_t var_ind, uint32_t row, uint32_t col,
                                                 int32_t& hint) const {
        if (const RVariable* v = Hinted(var_ind, hint)) return v->Element(row, col);
        return FindValue(var_ind, static_cast<int32_t>(row * ARRAY_ROW + col), hint);
    }
    [[gnu::always_inline]] RValue* ElementSlot(int32_t var_ind, uint32_t row, uint32_t col, int32_t& hint) {
        if (const RVariable* v = Hinted(var_ind, hint))
            if (const RValue* e = v->Element(row, col)) return const_cast<RValue*>(e);
        return Slot(var_ind, static_cast<int32_t>(row * ARRAY_ROW + col), hint);
    }

    // Position of the variable in v_vars, or -1.
    int Find(int32_t var_ind) const;

    void SaveToStream(CStream& s) const;
    // False (the list left empty) when the record is of another version; a short
    // read throws EStreamRead.
    bool LoadFromStream(CStream& s);

    std::vector<RVariable> v_vars;

  private:
    // The variable at the hinted position when it is the one asked for, else null.
    [[gnu::always_inline]] const RVariable* Hinted(int32_t var_ind, int32_t hint) const {
        // Compared in bytes: v_vars.size() would divide by the record size.
        size_t bytes = reinterpret_cast<const char*>(v_vars.data() + v_vars.size()) -
                       reinterpret_cast<const char*>(v_vars.data());
        if (static_cast<size_t>(static_cast<uint32_t>(hint)) * sizeof(RVariable) >= bytes) return nullptr;
        const RVariable* v = v_vars.data() + hint;
        return v->ind == var_ind ? v : nullptr;
    }
    int Append(int32_t var_ind);
    void Reindex();

    // Open-addressing index: position + 1 per bucket, 0 = empty. Built once the
    // list outgrows a short linear scan.
    std::vector<int32_t> m_index;
};
