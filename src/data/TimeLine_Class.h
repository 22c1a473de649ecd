// TimeLine_Class: a time line resource (CTimeLine): moments in ascending step
// order, each an event. TimeLine_Class.cpp holds the stored record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "data/Event_Class.h"

class CStream;

class CTimeLine {
  public:
    static constexpr int kVersion = 500;

    std::vector<int32_t> s_step;
    std::vector<std::unique_ptr<CEvent>> s_event;
    int32_t s_count = 0;

    void Clear() { *this = CTimeLine(); }
    bool LoadFromStream(CStream& s);
    void SaveToStream(CStream& s) const;
};
