// Function_Object_Bind: event and object resource functions.
#pragma once

// event_perform, event_perform_object, event_user, event_inherited (and the
// action function resolver and the error context).
void RegisterEventFunctions();
// object_exists, object_get_*, object_set_*, object_add, object_delete,
// object_event_clear, object_event_add.
void RegisterObjectFunctions();
