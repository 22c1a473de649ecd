/*
 * Keeps one store for the room in a function-local static: an owning list in room order,
 * per-object lists of raw pointers into it, an id counter, a parent lookup and two cached
 * positions for looking up ids. Add and Create append to the owning list, then file the instance
 * under its object and under each ancestor the parent function returns. RemoveMarked frees marked
 * instances and rebuilds every per-object list so none keeps a freed pointer. Clear empties both
 * lists but keeps the id counter, so ids keep rising.
 */
#include "runtime/Instance_Class.h"

namespace {
struct RRoomInstances {
    std::vector<std::unique_ptr<CInstance>> list;
    std::vector<std::vector<CInstance*>> recursive;  // per object id
    int lastHit = 0, prevHit = 0;                    // Find's two remembered positions
    // Create pre-increments this, so the first instance it makes gets id 100001.
    int32_t lastId = 100000;
    Instances::ParentFunc parent = nullptr;
};

RRoomInstances& Room() {
    static RRoomInstances r;
    return r;
}

void AddToLists(CInstance* inst) {
    RRoomInstances& r = Room();
    // Walk up the parent chain; the bound guards against a cycle in bad data.
    int32_t obj = inst->i_objectindex;
    for (int guard = 0; obj >= 0 && obj < 100000 && guard < 100000; ++guard) {
        if (static_cast<size_t>(obj) >= r.recursive.size()) r.recursive.resize(obj + 1);
        r.recursive[obj].push_back(inst);
        if (!r.parent) break;
        obj = r.parent(obj);
    }
}
}  // namespace

namespace Instances {
void SetParentFunc(ParentFunc f) {
    Room().parent = f;
}

CInstance* Add(std::unique_ptr<CInstance> inst) {
    // The pointer is taken before the move, which leaves inst empty.
    CInstance* p = inst.get();
    Room().list.push_back(std::move(inst));
    AddToLists(p);
    return p;
}

CInstance* Create(int32_t objectindex, double x, double y) {
    return Add(std::make_unique<CInstance>(++Room().lastId, objectindex, x, y));
}

void Clear() {
    RRoomInstances& r = Room();
    r.list.clear();
    r.recursive.clear();
    r.lastHit = r.prevHit = 0;
}

void RemoveMarked() {
    RRoomInstances& r = Room();
    std::erase_if(r.list, [](const std::unique_ptr<CInstance>& i) { return i->i_marked; });
    r.recursive.clear();
    for (auto& i : r.list) AddToLists(i.get());
}

int Count() {
    return static_cast<int>(Room().list.size());
}
CInstance* At(int n) {
    return n >= 0 && n < Count() ? Room().list[n].get() : nullptr;
}

CInstance* Find(int32_t id) {
    RRoomInstances& r = Room();
    int n = Count();
    // Each cached position is checked against Count and against the id, so a position left stale
    // by RemoveMarked cannot return the wrong instance.
    if (r.lastHit < n && r.list[r.lastHit]->i_id == id) return r.list[r.lastHit].get();
    if (r.prevHit < n && r.list[r.prevHit]->i_id == id) {
        std::swap(r.lastHit, r.prevHit);
        return r.list[r.lastHit].get();
    }
    // Scans from the newest instance; a hit becomes lastHit, and the old lastHit becomes prevHit.
    for (int i = n - 1; i >= 0; --i) {
        if (r.list[i]->i_id == id) {
            r.prevHit = r.lastHit;
            r.lastHit = i;
            return r.list[i].get();
        }
    }
    return nullptr;
}

int ObjCountRecursive(int32_t object) {
    RRoomInstances& r = Room();
    return object >= 0 && static_cast<size_t>(object) < r.recursive.size()
               ? static_cast<int>(r.recursive[object].size())
               : 0;
}

CInstance* ObjInstanceRecursive(int32_t object, int n) {
    return n >= 0 && n < ObjCountRecursive(object) ? Room().recursive[object][n] : nullptr;
}

int32_t& LastInstanceId() {
    return Room().lastId;
}
}  // namespace Instances
