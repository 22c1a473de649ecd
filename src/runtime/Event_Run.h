// Event_Run: performing events (the event context, lookup through the parent
// chain, the action list with blocks, questions, else, repeat and exit),
// preparing actions at load time, and the event script functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CAction;
class CEvent;
class CInstance;

// The event being executed (process-wide; saved and restored around every run).
struct REventContext {
    int32_t type = 0;
    int32_t number = 0;
    int32_t object = -1;    // owner of the running event; a time line index for moments
    int32_t action = 0;     // index of the action being run
    bool relative = false;  // argument_relative
};
REventContext& EventContext();

// Runs the event found from `object` up the parent chain, with self and other.
void PerformEventObject(CInstance* self, CInstance* other, int32_t object, int type, int number);
void PerformEvent(CInstance* self, CInstance* other, int type, int number);
// PerformEvent(i, i, ...) for every unmarked instance of the current room.
void PerformEventAll(int type, int number);
// Runs an event already looked up (owner is the object that holds it).
void RunEvent(CInstance* self, CInstance* other, const CEvent& event, int32_t owner, int type, int number);
// Runs an action list from its start until its end or the end mark.
void RunActionList(const CEvent& event, CInstance* self, CInstance* other);

// Keeps an event (or the old action buffer moved into one) alive until no
// action list runs any more: code may change or delete the very event that is
// running (object_event_add, timeline_clear ...).
void RetireEvent(std::unique_ptr<CEvent> event);
// Appends an action to an event without moving the running actions.
void AppendAction(CEvent& event, CAction action);

// Preparation: compiles the action's code and arguments. A compile error is
// reported as fatal and gives false.
bool PrepareAction(CAction& action);
// Compiles every action of an event with the context set to (owner, type,
// number), so errors name their place.
bool CompileEvent(CEvent& event, int32_t owner, int type, int number);
// "Compiling object actions": every object's events, type by type.
bool CompileObjects();

// Looks an action function name up: scripts, extension functions, built-ins;
// -1 with the message "Failed to locate action function " when none matches.
int ResolveActionFunction(const std::string& name);

// Fills the error context's names from the event context (installed into
// Code_Error's hooks by InstallEventHooks).
void InstallErrorContext();

// The action function resolver and the error context, installed once at start.
void InstallEventHooks();

// The routines of the event and object script functions (the plain field reads
// and writes are rows of their own).
void EventUser(CInstance* self, CInstance* other, int32_t numb);
void EventInherited(CInstance* self, CInstance* other);
// 1 when `target` is a parent, grandparent ... of object `ind`, 0 when not, -1 without the object.
int ObjectIsAncestor(int32_t ind, int32_t target);
void ObjectSetParent(int32_t ind, int32_t par);
int32_t ObjectAdd();
bool ObjectDelete(int32_t ind);
void ObjectEventClear(int32_t ind, int32_t type, int32_t number);
void ObjectEventAdd(int32_t ind, int32_t type, int32_t number, const std::string& code);
