// Instance_Class: an instance of an object in the current room, and the list of
// live instances that script code addresses (`with`, `other`, object indices and
// instance ids).
//
// This is the small core the script language needs; the room code owns and grows
// it (full field set, per-room lists, deactivation, depth sorting).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/Variable_Class.h"

class CInstance {
  public:
    CInstance(int32_t id, int32_t objectindex, double x, double y)
        : i_id(id), i_objectindex(objectindex), i_x(x), i_y(y) {}

    int32_t i_id;
    int32_t i_objectindex;
    double i_x, i_y;
    CVariableList i_vars;
    bool i_marked = false;  // destroyed, awaiting removal
    bool i_deactivated = false;
};

// The active instance list of the current room, in room order, with the
// per-object recursive lists (an instance belongs to the list of its object and
// of every ancestor). Instances are never removed while code runs: destroyed ones
// are only marked, so positions stay valid during `with`.
namespace Instances {
// Parent of an object index, or a negative value for none. The object table
// installs its own; the default knows no parents.
using ParentFunc = int32_t (*)(int32_t object);
void SetParentFunc(ParentFunc f);

// Appends an instance (owned from now on) and returns it.
CInstance* Add(std::unique_ptr<CInstance> inst);
// A new instance with the next instance id.
CInstance* Create(int32_t objectindex, double x, double y);
void Clear();
// Frees marked instances and rebuilds the per-object lists.
void RemoveMarked();

int Count();
CInstance* At(int n);
// The active instance with that id (marked ones included), or null.
CInstance* Find(int32_t id);
int ObjCountRecursive(int32_t object);
CInstance* ObjInstanceRecursive(int32_t object, int n);

int32_t& LastInstanceId();
}  // namespace Instances
