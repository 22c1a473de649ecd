// Event_Run
//
// [SECTION] Event context and performing events
// [SECTION] Action lists
// [SECTION] Preparing actions
// [SECTION] Script functions
#include "runtime/Event_Run.h"

#include <climits>

#include "core/Runner_Progress.h"
#include "core/Support_Trace.h"
#include "data/DataNew_Main.h"
#include "data/Object_Class.h"
#include "data/Script_Class.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"

//-----------------------------------------------------------------------------
// [SECTION] Event context and performing events
//-----------------------------------------------------------------------------
REventContext& EventContext() {
    // A function-local static, so there is one context for the whole process, built on first use,
    // and every caller gets a reference to the same object.
    static REventContext c;
    return c;
}

namespace {
// For a time line moment the object field holds a time line index and the number is the moment, so
// only the time line name is filled; otherwise the event and object names are built from type,
// number and object. The action index is copied in both cases.
void FillErrorContext(RErrorContext& e) {
    const REventContext& c = EventContext();
    e.actionIndex = c.action;
    e.timeline = c.type == EV_TIMELINE;
    e.moment = c.number;
    e.timelineName = e.timeline ? GameData().timelines.Name(c.object) : std::string();
    e.eventName = e.timeline ? std::string() : EventName(c.type, c.number);
    e.objectName = e.timeline ? std::string() : ObjectName(c.object);
}
}  // namespace

void InstallErrorContext() {
    // Calling this again only stores the same function pointer again.
    ErrorHooks().fillContext = FillErrorContext;
}

void RunEvent(CInstance* self, CInstance* other, const CEvent& event, int32_t owner, int type, int number) {
    REventContext& c = EventContext();
    // The action index is kept too, so an error after a nested event still
    // names the outer action.
    const REventContext saved = c;
    c.object = owner;
    c.type = type;
    c.number = number;
    RunActionList(event, self, other);
    // Only object, type, number and action are put back from the copy; the relative flag stays as
    // the actions of this list left it.
    c.object = saved.object;
    c.type = saved.type;
    c.number = saved.number;
    c.action = saved.action;
}

void PerformEventObject(CInstance* self, CInstance* other, int32_t object, int type, int number) {
    // A null self or a pending room change runs nothing. The owner starts at -1 and is set by the
    // lookup to the object that holds the found event, which RunEvent then puts in the context.
    if (!self || RoomChangePending()) return;
    int32_t owner = -1;
    if (const CEvent* e = GetEventRecursive(object, type, number, &owner))
        RunEvent(self, other, *e, owner, type, number);
}

void PerformEvent(CInstance* self, CInstance* other, int type, int number) {
    if (self) PerformEventObject(self, other, self->i_objectindex, type, number);
}

void PerformEventAll(int type, int number) {
    CInstanceList& list = Instances::Current();
    // The instances present when it starts; ones created meanwhile are not visited.
    for (int i = 0, n = list.Count(); i < n && !RoomChangePending(); ++i) {
        CInstance* inst = list.At(i);
        if (inst && !inst->i_marked) PerformEvent(inst, inst, type, number);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Action lists
//-----------------------------------------------------------------------------
namespace {
// Returned by Run and Skip to stop the whole list; being INT_MAX it is at least the count of any
// list, so every loop over indices ends on it.
constexpr int kEndMark = INT_MAX;

const RActionPrepared* Prep(const CAction& a) {
    // Null when the action has not been prepared, and RunOne then does nothing for it.
    return a.act_run.prepared.get();
}
int KindOf(const CAction& a) {
    // The prepared kind wins because PrepareAction turns kinds 6 and 7 into 0. From Run and Skip:
    // 1 opens a block, 2 closes it, 3 is else, 4 is exit and 5 is repeat.
    return Prep(a) ? Prep(a)->kind : a.act_kind;
}

// Evaluates argument i of a prepared action for (self, other).
void ArgumentValue(const RActionPrepared& p, int i, CInstance* self, CInstance* other, RValue& out) {
    // Argument type -1 marks a value fixed at preparation (a plain string or a folded constant);
    // only other arguments run their code, anew for each (self, other).
    if (p.argtype[size_t(i)] == -1 || !p.argcode[size_t(i)]) {
        out = p.argvalue[size_t(i)];
        return;
    }
    out.Reset();
    ExecuteCodeReport(self, other, p.argcode[size_t(i)].get(), out);
}

// Runs one action for (self, other); the result is what questions use.
void RunOne(const CAction& a, CInstance* self, CInstance* other, RValue& result) {
    // The result is reset first, so an unprepared action or an execution type other than 1 or 2
    // gives an empty result.
    result.Reset();
    const RActionPrepared* p = Prep(a);
    if (!p) return;
    REventContext& c = EventContext();
    if (a.act_exetype == 1) {
        // A function action can re-enter events (instance_create): it nests like code.
        RNestingGuard guard;
        // Past the nesting limit the error is reported and the function is not called.
        if (!guard.ok) {
            RuntimeError(kNestingError, true);
            return;
        }
        c.relative = a.act_userelative ? a.act_relative : false;
        // A fixed array, so the prepared argument count must not exceed kMaxArguments.
        RValue args[CAction::kMaxArguments];
        for (int i = 0; i < p->argumentcount; ++i) ArgumentValue(*p, i, self, other, args[i]);
        int32_t id = a.act_functionid;
        // Ids are split into ranges checked from the top: from FUNCTION_EXTENSION_BASE up they are
        // extension functions, from FUNCTION_SCRIPT_BASE up scripts, below that rows of the
        // built-in table. For example FUNCTION_SCRIPT_BASE + 3 calls script 3. An id in no range,
        // or a row without routine, leaves the result empty.
        if (id >= FUNCTION_EXTENSION_BASE) {
            if (ExtensionHooks().call)
                ExtensionHooks().call(id - FUNCTION_EXTENSION_BASE, self, other, result, args,
                                      p->argumentcount);
        } else if (id >= FUNCTION_SCRIPT_BASE) {
            CallScript(id - FUNCTION_SCRIPT_BASE, self, other, result, false, args, p->argumentcount);
        } else if (id >= 0 && id < FunctionCount() && FunctionRow(id).f_routine) {
            FunctionRow(id).f_routine(result, self, other, p->argumentcount, args);
        }
        return;
    }
    if (a.act_exetype == 2 && p->codecode) {
        // The argument slots are shared with running scripts, so the first n are saved here and
        // put back after the code, leaving a calling script's arguments as they were.
        RValue* slots = ArgumentSlots();
        RValue saved[CAction::kMaxArguments];
        const int n = p->argumentcount;
        for (int i = 0; i < n; ++i) saved[i] = slots[i];
        const bool savedRelative = c.relative;
        c.relative = a.act_userelative ? a.act_relative : false;
        // Each slot is written as soon as its value is computed, so the code of argument i already
        // sees slots 0 to i-1 holding this action's values.
        for (int i = 0; i < n; ++i) {
            RValue v;
            ArgumentValue(*p, i, self, other, v);
            slots[i] = std::move(v);
        }
        ExecuteCodeReport(self, other, p->codecode.get(), result);
        // The slots are fetched again after the code has run, so the restore writes to what
        // ArgumentSlots gives at that point.
        slots = ArgumentSlots();
        for (int i = 0; i < n; ++i) slots[i] = std::move(saved[i]);
        c.relative = savedRelative;
    }
}

bool Answer(const CAction& a, CInstance* self, CInstance* other) {
    RValue r;
    RunOne(a, self, other, r);
    // Only function and code actions answer; act_isnot turns the answer over, so a true result
    // with isnot set gives false.
    bool yes = IsTrue(r.val);
    if (a.act_exetype == 1 || a.act_exetype == 2) return yes != a.act_isnot;
    return false;
}

// The list runs over the buffer it started with (see RetireEvent).
struct RListRun {
    const CAction* a;
    int count;
    CInstance* self;
    CInstance* other;
    int n() const { return count; }

    // Gives the index after the action or block at i without running anything. For a block the
    // depth is counted from i: kinds 1,1,2,2 from index 0 reach depth 0 at index 3, so 4 is
    // returned; an unclosed block gives the end mark. A question or repeat skips itself and the
    // one action or block after it.
    int Skip(int i) const {
        if (i >= n()) return kEndMark;
        const CAction& act = a[size_t(i)];
        if (KindOf(act) == 1) {
            int depth = 0;
            for (int j = i; j < n(); ++j) {
                int k = KindOf(a[size_t(j)]);
                if (k == 1) ++depth;
                if (k == 2 && --depth == 0) return j + 1;
            }
            return kEndMark;
        }
        if (act.act_isquestion || KindOf(act) == 5) return Skip(i + 1);
        return i + 1;
    }

    // The question's answer over its applies-to target.
    bool Ask(const CAction& act) const {
        // With no applies-to or self, the question gets (self, other); for other the two swap. A
        // negative target gives false and an object index past the table gives true.
        if (!act.act_useapplyto || act.act_who == TARGET_SELF) return Answer(act, self, other);
        if (act.act_who == TARGET_OTHER) return Answer(act, other, self);
        if (act.act_who < 0) return false;
        if (act.act_who >= GameData().objects.Count()) return true;  // no instances
        CInstanceList& list = Instances::Current();
        // Every unmarked instance of the object and of its descendants must answer yes, each asked
        // with (instance, self); the first no ends the loop, and no instances at all gives true.
        for (int j = 0, m = list.ObjNumberRecursive(act.act_who); j < m; ++j) {
            CInstance* inst = list.ObjInstanceRecursive(act.act_who, j);
            if (inst && !inst->i_marked && !Answer(act, inst, self)) return false;
        }
        return true;
    }

    // Runs an ordinary action once per applies-to instance; false on a pending change.
    bool Apply(const CAction& act) const {
        RValue r;
        // The same targets as Ask; a negative target or one past the object table runs nothing and
        // still gives true.
        if (!act.act_useapplyto || act.act_who == TARGET_SELF) {
            RunOne(act, self, other, r);
        } else if (act.act_who == TARGET_OTHER) {
            RunOne(act, other, self, r);
        } else if (act.act_who >= 0 && act.act_who < GameData().objects.Count()) {
            CInstanceList& list = Instances::Current();
            for (int j = 0, m = list.ObjNumberRecursive(act.act_who); j < m; ++j) {
                CInstance* inst = list.ObjInstanceRecursive(act.act_who, j);
                if (inst && !inst->i_marked) RunOne(act, inst, self, r);
                // Checked after each instance, so a room change caused by one instance stops the
                // action for the rest.
                if (RoomChangePending()) return false;
            }
        }
        return true;
    }

    int Run(int i) const {
        // Runs the action or construct at i and gives the index to go on from, or the end mark,
        // which each caller passes up so an exit or room change ends the whole list.
        if (i >= n() || RoomChangePending()) return kEndMark;
        const CAction& act = a[size_t(i)];
        const int kind = KindOf(act);
        if (kind == 1) {
            // The block's inner actions run one by one until the matching kind 2, and the index
            // after it is returned; running off the end gives the end mark.
            for (int j = i + 1;;) {
                if (j >= n()) return kEndMark;
                if (KindOf(a[size_t(j)]) == 2) return j + 1;
                j = Run(j);
                if (j == kEndMark || RoomChangePending()) return kEndMark;
            }
        }
        if (kind == 5) {
            EventContext().action = i;
            // The count is argument 0, left empty when the action has no arguments. The next
            // action or block runs that many times, none when the rounded count is 0 or less, and
            // is then skipped once.
            RValue count;
            if (const RActionPrepared* p = Prep(act); p && p->argumentcount > 0)
                ArgumentValue(*p, 0, self, other, count);
            const int64_t times = RoundInt64(count.val);
            for (int64_t k = 0; k < times; ++k)
                if (Run(i + 1) == kEndMark || RoomChangePending()) return kEndMark;
            return Skip(i + 1);
        }
        if (act.act_isquestion) {
            EventContext().action = i;
            const bool yes = Ask(act);
            // Example for question, A, else, B: on yes Run(i + 1) returns the else's index, so
            // Skip runs past B; on no A is skipped and B runs.
            int r = yes ? Run(i + 1) : Skip(i + 1);
            if (r < n() && KindOf(a[size_t(r)]) == 3) r = yes ? Skip(r + 1) : Run(r + 1);
            return r;
        }
        EventContext().action = i;
        // Exit: the end mark ends the list and every enclosing block.
        if (kind == 4) return kEndMark;
        return Apply(act) ? i + 1 : kEndMark;
    }
};
}  // namespace

namespace {
// The number of action lists running now, nested ones included; retired buffers are freed only
// when it returns to 0.
int g_listDepth = 0;
std::vector<std::unique_ptr<CEvent>>& Retired() {
    static std::vector<std::unique_ptr<CEvent>> r;
    return r;
}
}  // namespace

void RetireEvent(std::unique_ptr<CEvent> event) {
    // With no list running the event is not kept and is destroyed as this function returns.
    if (g_listDepth > 0) Retired().push_back(std::move(event));
}

void AppendAction(CEvent& event, CAction action) {
    auto old = std::make_unique<CEvent>();
    // Moving the vector keeps its element storage, so a running list still reads the old actions
    // through its pointer; the event gets a copy to append to, and a running list does not see the
    // new action because its count is fixed.
    old->e_actions = std::move(event.e_actions);
    event.e_actions = old->e_actions;
    event.e_actions.push_back(std::move(action));
    RetireEvent(std::move(old));
}

void RunActionList(const CEvent& event, CInstance* self, CInstance* other) {
    // The data pointer and size are taken once, so changes to the event's actions during the run
    // do not reach this run.
    RListRun run{event.e_actions.data(), int(event.e_actions.size()), self, other};
    ++g_listDepth;
    for (int i = 0; i < run.n();) i = run.Run(i);
    if (--g_listDepth == 0) Retired().clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Preparing actions
//-----------------------------------------------------------------------------
bool PrepareAction(CAction& a) {
    auto p = std::make_shared<RActionPrepared>();
    p->kind = a.act_kind;
    p->argumentcount = a.act_argumentcount;
    std::string code = a.act_codestring;
    // Kind 6 builds an assignment from two argument texts, for example "x" and "5" with relative
    // on give "x += 5"; kind 7 takes argument 0 as the whole code. Both then run as plain code
    // with no arguments.
    if (a.act_kind == 6 || a.act_kind == 7) {
        code = a.act_argstring[0];
        if (a.act_kind == 6) code += (a.act_relative ? " += " : " = ") + a.act_argstring[1];
        p->kind = 0;
        p->argumentcount = 0;
    }
    if (a.act_exetype == 2) {
        p->codecode = std::make_shared<CCode>(code, false);
        // The error text is read, then cleared before reporting, and the action is left
        // unprepared.
        if (!p->codecode->Compile()) {
            std::string msg = CodeErrorText();
            ClearCodeError();
            RuntimeError("COMPILATION ERROR in code action\r" + msg, true);
            return false;
        }
    }
    for (int i = 0; i < p->argumentcount; ++i) {
        const std::string& text = a.act_argstring[size_t(i)];
        int kind = a.act_argtype[size_t(i)];
        // Type 2 is read by its first character: quoted text such as 'hi' is compiled as an
        // expression, anything else is kept as a plain string.
        if (kind == 2) kind = !text.empty() && (text[0] == '\'' || text[0] == '"') ? 0 : 1;
        if (kind == 1 || kind == 15) {
            p->argtype[size_t(i)] = -1;
            p->argvalue[size_t(i)].SetString(text);
            continue;
        }
        auto c = std::make_shared<CCode>(text, true);
        if (!c->Compile()) {
            std::string msg = CodeErrorText();
            ClearCodeError();
            RuntimeError("COMPILATION ERROR in argument " + std::to_string(i) + "\r" + msg, true);
            return false;
        }
        // A constant expression is kept as its value, so it is not evaluated again at run time.
        if (c->i_kind == CODE_CONSTANT) {
            p->argtype[size_t(i)] = -1;
            p->argvalue[size_t(i)] = c->i_value;
        } else {
            p->argtype[size_t(i)] = 0;
            p->argcode[size_t(i)] = std::move(c);
        }
    }
    // The prepared data is stored only when every argument compiled.
    a.act_run.prepared = std::move(p);
    return true;
}

bool CompileEvent(CEvent& event, int32_t owner, int type, int number) {
    REventContext& c = EventContext();
    // The whole context is saved and restored, so preparing does not change it for the caller; the
    // first failing action stops the event.
    const REventContext saved = c;
    c.object = owner;
    c.type = type;
    c.number = number;
    bool ok = true;
    for (size_t i = 0; ok && i < event.e_actions.size(); ++i) {
        c.action = int32_t(i);
        ok = PrepareAction(event.e_actions[i]);
    }
    c = saved;
    return ok;
}

bool CompileObjects() {
    const auto& objects = GameData().objects;
    for (int o = 0; o < objects.Count(); ++o) {
        CObject* obj = objects.Get(o);
        // Empty slots are skipped; the first event that fails to compile stops everything with
        // false.
        if (!obj) continue;
        for (int type = 0; type < CObject::kEventTypes; ++type) {
            auto& events = obj->o_events[size_t(type)];
            for (size_t number = 0; number < events.size(); ++number)
                if (events[number] && !CompileEvent(*events[number], o, type, int(number))) return false;
        }
    }
    return true;
}

int ResolveActionFunction(const std::string& name) {
    // Scripts are tried first, then extension functions, then built-ins, so a script wins over a
    // built-in of the same name.
    int32_t id = FindScript(name);
    if (id >= 0) return FUNCTION_SCRIPT_BASE + id;
    int32_t k = 0;
    if (ExtensionHooks().find && ExtensionHooks().find(name, k)) return FUNCTION_EXTENSION_BASE + k;
    if (FindFunction(name, id)) return id;
    ShowMessage("Failed to locate action function " + name);
    return -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Event and object routines of the script functions
//-----------------------------------------------------------------------------
void EventUser(CInstance* self, CInstance* other, int32_t numb) {
    const int64_t number = int64_t(EV_USER0) + numb;  // no overflow for any argument
    // The sum is 64-bit, so a user number that lands outside 0 to INT32_MAX is ignored instead of
    // wrapping.
    if (number >= 0 && number <= INT32_MAX) PerformEvent(self, other, EV_OTHER, int(number));
}

void EventInherited(CInstance* self, CInstance* other) {
    const REventContext& c = EventContext();
    // A time line moment has no owner object, so it inherits nothing; otherwise the parent's event
    // of the same type and number is looked up from the parent upwards.
    const CObject* owner = c.type == EV_TIMELINE ? nullptr : GameData().objects.Get(c.object);
    if (owner && GameData().objects.Exists(owner->o_parent))
        PerformEventObject(self, other, owner->o_parent, c.type, c.number);
}

int ObjectIsAncestor(int32_t ind, int32_t target) {
    const auto& objects = GameData().objects;
    if (!objects.Exists(ind)) return -1;
    // The object itself is not counted, since the first step moves to its parent; the step limit
    // of the object count plus one ends the walk on a cyclic parent chain, giving 0.
    for (int guard = objects.Count() + 1; guard > 0; --guard) {
        ind = objects.Get(ind)->o_parent;
        if (ind == target) return 1;
        if (!objects.Exists(ind)) break;
    }
    return 0;
}

void ObjectSetParent(int32_t ind, int32_t par) {
    CObject* o = GameData().objects.Get(ind);
    if (!o) return;
    // A negative parent removes the parent. The two error cases return before the lists are
    // rebuilt and leave the parent unchanged.
    if (par < 0) {
        o->o_parent = -1;
    } else if (!GameData().objects.Exists(par)) {
        return RuntimeError("Setting a non-existing parent.", false);
    } else if (par == ind || IsDecendentOf(par, ind)) {
        return RuntimeError("Creating a cycle in the parent relation.", false);
    } else {
        o->o_parent = par;
    }
    // Inherited events and the per-object instance lists follow the parent chain, so both are
    // rebuilt after a change.
    BuildEventLists();
    Instances::Current().RebuildObjectLists();
}

int32_t ObjectAdd() {
    return GameData().objects.Add(std::make_unique<CObject>(), "object");
}

// The object stays allocated until the game ends: instances and lists may still
// name it, and a freed object would leave them dangling.
bool ObjectDelete(int32_t ind) {
    auto& objects = GameData().objects;
    if (!objects.Exists(ind)) {
        RuntimeError("Trying to delete non-existing object.", false);
        return false;
    }
    // A function-local static, so the moved objects live until the program ends while their table
    // slot is emptied and its name cleared.
    static std::vector<std::unique_ptr<CObject>> graveyard;
    graveyard.push_back(std::move(objects.items[size_t(ind)]));
    objects.names[size_t(ind)].clear();
    BuildEventLists();
    return true;
}

void ObjectEventClear(int32_t ind, int32_t type, int32_t number) {
    CObject* o = GameData().objects.Get(ind);
    if (!o) return;
    if (CEvent* e = GetEventDirect(o, type, number)) {
        auto old = std::make_unique<CEvent>();
        // The old actions go to a retired event, so a list running this event keeps its buffer;
        // clear leaves the moved-from vector empty.
        old->e_actions = std::move(e->e_actions);
        e->e_actions.clear();
        RetireEvent(std::move(old));
        BuildEventLists();
    }
}

void ObjectEventAdd(int32_t ind, int32_t type, int32_t number, const std::string& code) {
    CObject* o = GameData().objects.Get(ind);
    // An event number at or above kMaxEventNumber, a missing object or an event that cannot be
    // made adds nothing, and neither does code that fails to compile.
    if (!o || number >= CObject::kMaxEventNumber) return;
    CEvent* e = o->CreateEvent(type, number);
    if (!e) return;
    CAction act;
    // A kind 7 code action: the given code becomes the whole action, as PrepareAction builds it.
    act.act_kind = 7;
    act.act_exetype = 2;
    act.act_argstring[0] = code;
    if (!PrepareAction(act)) return;  // reported as fatal
    AppendAction(*e, std::move(act));
    BuildEventLists();
}

void InstallEventHooks() {
    InstallErrorContext();
    SetActionFunctionResolver(ResolveActionFunction);
}
