// Event_Class: one event of an object or one moment of a time line (CEvent):
// an ordered action list. Event_Class.cpp holds the stored record.
#pragma once

#include <vector>

#include "data/Action_Class.h"

class CStream;

class CEvent {
  public:
    static constexpr int kVersion = 400;

    std::vector<CAction> e_actions;
    int e_number = 0;

    void Clear() { e_actions.clear(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
    bool operator==(const CEvent&) const = default;
};
