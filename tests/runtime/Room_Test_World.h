// A running world for drawing tests: one room, instances with their drawing
// fields, optional draw events, and the sprite and background tables of the
// process-wide game data.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/Room_Class.h"
#include "runtime/Room_Draw.h"
#include "world/Instance_Class.h"

// Registers itself with Room_Set_World on construction and passes null on destruction. Each
// room-draw query is answered from `room` and `items`, and `score`, `lives` and `health` are
// returned as they are.
class CTestWorld : public IRoomDrawWorld {
  public:
    CRoom room;
    struct RItem {
        std::unique_ptr<CInstance> inst;
        RDrawInstance f;
        std::function<void(const RDrawInstance&)> draw;  // the draw event, if any
    };
    std::vector<RItem> items;
    double score = 0, lives = 3, health = 100;

    CTestWorld() { Room_Set_World(this); }
    ~CTestWorld() override { Room_Set_World(nullptr); }

    RItem& Add(const RDrawInstance& f, std::function<void(const RDrawInstance&)> draw = nullptr,
               int object = 0) {
        // Ids start at 100001 and follow the count at insertion, so the third Add gets 100003.
        // They stay above 99999, the bound FollowTarget uses to tell an id from an object index.
        const int32_t id = 100001 + int32_t(items.size());
        items.push_back({std::make_unique<CInstance>(id, object, f.x, f.y), f, std::move(draw)});
        // The returned reference lives in a vector, so a later Add or SortForDrawing can move or
        // reorder what it points to.
        return items.back();
    }

    CRoom* CurrentRoom() override { return &room; }
    // Higher depth draws first, and stable_sort keeps equal depths in insertion order. Tiles are
    // ordered by the same rule.
    void SortForDrawing() override {
        std::stable_sort(items.begin(), items.end(),
                         [](const RItem& a, const RItem& b) { return a.f.depth > b.f.depth; });
        std::stable_sort(room.r_tile.begin(), room.r_tile.end(),
                         [](const RTile& a, const RTile& b) { return a.depth > b.depth; });
    }
    int InstanceCount() override { return int(items.size()); }
    // There is no bounds check: n must be in [0, InstanceCount()), and it indexes the order left
    // by the last SortForDrawing.
    CInstance* InstanceAt(int n) override { return items[size_t(n)].inst.get(); }
    // Linear search by pointer; an instance not found here yields default-constructed fields.
    RDrawInstance Fields(const CInstance* inst) override {
        for (const RItem& it : items)
            if (it.inst.get() == inst) return it.f;
        return {};
    }
    // Returns true only after running a stored draw callback. An unknown instance, or one added
    // without a callback, gives false.
    bool PerformDrawEvent(CInstance* inst) override {
        for (const RItem& it : items)
            if (it.inst.get() == inst && it.draw) {
                it.draw(it.f);
                return true;
            }
        return false;
    }
    // An index above 99999 is matched as an instance id, anything else as an object index. Marked
    // items are skipped and the first match in current item order wins.
    bool FollowTarget(int32_t index, double& x, double& y) override {
        for (const RItem& it : items) {
            if (it.f.marked) continue;
            if (index > 99999 ? it.inst->i_id == index : it.inst->i_objectindex == index) {
                x = it.f.x;
                y = it.f.y;
                return true;
            }
        }
        return false;
    }
    double Score() override { return score; }
    double Lives() override { return lives; }
    double Health() override { return health; }
};
