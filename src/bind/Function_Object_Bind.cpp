// Function_Object_Bind: the event functions (event_perform ... event_inherited)
// and the object resource functions (object_exists ... object_event_add).
#include "bind/Function_Object_Bind.h"

#include "bind/Function_Bind.h"
#include "data/DataNew_Main.h"
#include "runtime/Event_Run.h"

namespace {
// An object's field, or `missing` without the object.
template <auto Field>
double ObjectGet(int32_t ind) {
    // A missing object gives -1 for every field. Bool fields are converted to 0 or 1 through the
    // double cast.
    const CObject* o = GameData().objects.Get(ind);
    return o ? double(o->*Field) : -1.0;
}
template <auto Field, class T>
void ObjectSet(int32_t ind, T value) {
    // An index with no object is ignored silently; value is assigned through the member pointer
    // with the type given at registration.
    if (CObject* o = GameData().objects.Get(ind)) o->*Field = value;
}
bool ObjectExists(int32_t ind) {
    return GameData().objects.Exists(ind);
}
std::string ObjectGetName(int32_t ind) {
    // The index goes straight to Name with no existence check of its own.
    return GameData().objects.Name(ind);
}
}  // namespace

void RegisterEventFunctions() {
    // The event hooks are installed before the event rows are added, every time this routine runs.
    InstallEventHooks();
    AddFunctions({
        {"event_perform", BindSelf<PerformEvent>, 2},
        {"event_perform_object", BindSelf<PerformEventObject>, 3},
        {"event_user", BindSelf<EventUser>, 1},
        {"event_inherited", BindSelf<EventInherited>, 0},
    });
}

// object_get_name and object_name share one wrapper. Getters and setters come from the ObjectGet
// and ObjectSet templates, one instantiation per field.
void RegisterObjectFunctions() {
    AddFunctions({
        {"object_exists", Bind<ObjectExists>, 1},
        {"object_get_name", Bind<ObjectGetName>, 1},
        {"object_name", Bind<ObjectGetName>, 1},
        {"object_get_sprite", Bind<ObjectGet<&CObject::o_spriteindex>>, 1},
        {"object_get_solid", Bind<ObjectGet<&CObject::o_solid>>, 1},
        {"object_get_visible", Bind<ObjectGet<&CObject::o_visible>>, 1},
        {"object_get_depth", Bind<ObjectGet<&CObject::o_depth>>, 1},
        {"object_get_persistent", Bind<ObjectGet<&CObject::o_persistent>>, 1},
        {"object_get_mask", Bind<ObjectGet<&CObject::o_mask>>, 1},
        {"object_get_parent", Bind<ObjectGet<&CObject::o_parent>>, 1},
        {"object_is_ancestor", Bind<ObjectIsAncestor>, 2},
        {"object_set_sprite", Bind<ObjectSet<&CObject::o_spriteindex, int32_t>>, 2},
        {"object_set_depth", Bind<ObjectSet<&CObject::o_depth, int32_t>>, 2},
        {"object_set_mask", Bind<ObjectSet<&CObject::o_mask, int32_t>>, 2},
        {"object_set_solid", Bind<ObjectSet<&CObject::o_solid, bool>>, 2},
        {"object_set_visible", Bind<ObjectSet<&CObject::o_visible, bool>>, 2},
        {"object_set_persistent", Bind<ObjectSet<&CObject::o_persistent, bool>>, 2},
        {"object_set_parent", Bind<ObjectSetParent>, 2},
        {"object_add", Bind<ObjectAdd>, 0},
        {"object_delete", Bind<ObjectDelete>, 1},
        {"object_event_clear", Bind<ObjectEventClear>, 3},
        {"object_event_add", Bind<ObjectEventAdd>, 4},
    });
}
