// TimeLine_Run
//
// [SECTION] Moments
// [SECTION] Preparation
// [SECTION] Step stages: time lines, alarms, triggers
// [SECTION] Script functions
#include "runtime/TimeLine_Run.h"

#include <algorithm>

#include "data/DataNew_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Run_Main.h"
#include "runtime/Run_Stage.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"

//-----------------------------------------------------------------------------
// [SECTION] Moments
//-----------------------------------------------------------------------------
int FindMoment(const CTimeLine& t, int32_t step) {
    // The binary search relies on s_step being sorted ascending without duplicates, as AddMoment
    // keeps it. It gives the index of step, or -1.
    auto it = std::lower_bound(t.s_step.begin(), t.s_step.end(), step);
    return it != t.s_step.end() && *it == step ? int(it - t.s_step.begin()) : -1;
}

// Gives the first moment whose step is at least position, or s_step.size() when none is. With
// steps {10,20,30}: position 15 gives 1, 30 gives 2, and 31 gives 3.
int FindLarger(const CTimeLine& t, double position) {
    if (t.s_step.empty()) return -1;
    auto it = std::lower_bound(t.s_step.begin(), t.s_step.end(), position,
                               [](int32_t step, double p) { return step < p; });
    return int(it - t.s_step.begin());
}

// Gives the last moment whose step is at most position, or -1. With steps {10,20,30}: position 25
// gives 1, and 5 gives -1.
int FindSmaller(const CTimeLine& t, double position) {
    auto it = std::upper_bound(t.s_step.begin(), t.s_step.end(), position,
                               [](double p, int32_t step) { return p < step; });
    return int(it - t.s_step.begin()) - 1;
}

// Inserts at the sorted position and puts a new empty event at the same index, so s_step and
// s_event stay parallel. An existing step is left as it is.
void AddMoment(CTimeLine& t, int32_t step) {
    auto it = std::lower_bound(t.s_step.begin(), t.s_step.end(), step);
    if (it != t.s_step.end() && *it == step) return;
    size_t at = size_t(it - t.s_step.begin());
    t.s_step.insert(it, step);
    t.s_event.insert(t.s_event.begin() + std::ptrdiff_t(at), std::make_unique<CEvent>());
    t.s_count = int32_t(t.s_step.size());
}

void DeleteMoment(CTimeLine& t, int32_t step) {
    int i = FindMoment(t, step);
    if (i < 0) return;
    t.s_step.erase(t.s_step.begin() + i);
    // The event is moved out to RetireEvent before its slot is erased, keeping both vectors
    // parallel.
    RetireEvent(std::move(t.s_event[size_t(i)]));
    t.s_event.erase(t.s_event.begin() + i);
    t.s_count = int32_t(t.s_step.size());
}

void RunMoment(CInstance* inst, int32_t timeline, int moment) {
    // Nothing more runs once a room change is pending.
    if (RoomChangePending()) return;
    const CTimeLine* t = GameData().timelines.Get(timeline);
    // The line is looked up again and the index checked, since earlier moments may have cleared or
    // changed it.
    if (!t || moment < 0 || size_t(moment) >= t->s_event.size() || !t->s_event[size_t(moment)]) return;
    RunEvent(inst, inst, *t->s_event[size_t(moment)], timeline, EV_TIMELINE, t->s_step[size_t(moment)]);
}

//-----------------------------------------------------------------------------
// [SECTION] Preparation
//-----------------------------------------------------------------------------
bool CompileTimeLines() {
    // Stops at the first event that fails to compile.
    const auto& lines = GameData().timelines;
    for (int i = 0; i < lines.Count(); ++i) {
        CTimeLine* t = lines.Get(i);
        if (!t) continue;
        for (size_t m = 0; m < t->s_event.size() && m < t->s_step.size(); ++m)
            if (t->s_event[m] && !CompileEvent(*t->s_event[m], i, EV_TIMELINE, t->s_step[m])) return false;
    }
    return true;
}

namespace {
// Compiled trigger conditions, by trigger id (null for a missing trigger).
std::vector<std::unique_ptr<CCode>>& Conditions() {
    // Filled by PrepareTriggers and read by TriggerStage. The index is the trigger id.
    static std::vector<std::unique_ptr<CCode>> c;
    return c;
}
}  // namespace

bool PrepareTriggers() {
    const auto& triggers = GameData().triggers;
    auto& conds = Conditions();
    conds.clear();
    // The resize leaves null entries for ids without a trigger, and TriggerStage skips those.
    conds.resize(size_t(triggers.Count()));
    for (int i = 0; i < triggers.Count(); ++i) {
        const CTrigger* t = triggers.Get(i);
        if (!t) continue;
        auto code = std::make_unique<CCode>(t->i_condition, true);
        if (!code->Compile()) {
            // The message is copied before ClearCodeError resets the state that CodeErrorText
            // refers to.
            std::string msg = CodeErrorText();
            ClearCodeError();
            ReportError("COMPILATION ERROR in condition of trigger " + t->i_name + "\r" + msg, true);
            return false;
        }
        conds[size_t(i)] = std::move(code);
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Step stages
//-----------------------------------------------------------------------------
namespace {
// The step of a line's last moment, read afresh: the moments just run may have
// emptied or deleted the line. False when it has no moment.
bool LastStep(int32_t timeline, int32_t& step) {
    const CTimeLine* t = GameData().timelines.Get(timeline);
    if (!t || t->s_step.empty()) return false;
    step = t->s_step.back();
    return true;
}
}  // namespace

void TimeLineStage() {
    CInstanceList& list = Instances::Current();
    // The count is re-read on each pass, and the loop ends as soon as a room change is pending.
    for (int i = 0; i < list.Count() && !RoomChangePending(); ++i) {
        CInstance* inst = list.At(i);
        if (inst->i_marked || inst->i_timelineindex < 0 || !inst->i_timelinerunning ||
            inst->i_timelinespeed == 0)
            continue;
        const int32_t index = inst->i_timelineindex;
        const CTimeLine* t = GameData().timelines.Get(index);
        if (!t || t->s_step.empty()) continue;
        const double speed = inst->i_timelinespeed;
        if (speed > 0) {
            // Runs moments with steps in [old position, new position). With steps {0,10,20},
            // position 5 and speed 10: b = 1, the position becomes 15, e = 2, so step 10 runs. A
            // step equal to the new position waits for the next advance.
            int b = FindLarger(*t, inst->i_timelineposition);
            inst->i_timelineposition += speed;
            int e = FindLarger(*t, inst->i_timelineposition);
            for (int m = b; m < e; ++m) RunMoment(inst, index, m);
            int32_t last = 0;
            // Past the last step, the position resets to exactly 0 and any overshoot is dropped.
            // With last step 20, position 25 becomes 0.
            if (inst->i_timelineloop && LastStep(index, last) && last < inst->i_timelineposition)
                inst->i_timelineposition = 0;
        } else {
            // Runs moments in (new position, old position], highest first. With steps {0,10,20},
            // position 15 and speed -10: b = 1, the position becomes 5, e = 0, so step 10 runs.
            int b = FindSmaller(*t, inst->i_timelineposition);
            inst->i_timelineposition += speed;
            int e = FindSmaller(*t, inst->i_timelineposition);
            for (int m = b; m > e; --m) RunMoment(inst, index, m);
            int32_t last = 0;
            // Going below 0 jumps to the last step, which is then not run again until the position
            // moves below it.
            if (inst->i_timelineloop && inst->i_timelineposition < 0 && LastStep(index, last))
                inst->i_timelineposition = last;
        }
    }
}

namespace {}  // namespace

// Alarms are handled in index order. A negative timer is idle. The event fires in the step where
// the timer reaches 0, so a timer set to 3 fires on the third step. A timer at 0 drops to -1
// without firing.
void AlarmStage() {
    for (int a = 0; a < CInstance::kAlarms && !RoomChangePending(); ++a) {
        ForListed(EV_ALARM, a, [a](CInstance* inst) {
            int32_t& t = inst->i_timer[size_t(a)];
            if (t < 0) return;
            if (--t == 0) PerformEvent(inst, inst, EV_ALARM, a);
        });
    }
}

void TriggerStage(int moment) {
    const auto& triggers = GameData().triggers;
    const auto& conds = Conditions();
    for (int id = 0; id < triggers.Count() && size_t(id) < conds.size(); ++id) {
        const CTrigger* t = triggers.Get(id);
        if (!t || t->i_moment != moment || !conds[size_t(id)]) continue;
        // Each listed instance evaluates the condition itself. An error is reported as non-fatal,
        // and only that instance is skipped.
        ForListed(EV_TRIGGER, id, [&](CInstance* inst) {
            RValue r;
            if (!ExecuteCode(inst, inst, conds[size_t(id)].get(), r)) {
                std::string msg = CodeErrorText();
                ClearCodeError();
                ReportError("ERROR in trigger " + t->i_name + "\r\n" + msg, false);
                return;
            }
            // Only a real result can fire, so a string result never does.
            if (r.IsReal() && IsTrue(r.val)) PerformEvent(inst, inst, EV_TRIGGER, id);
        });
        // A pending room change ends the stage, which skips later triggers and the step event too.
        if (RoomChangePending()) return;
    }
    ForListed(EV_STEP, moment, [moment](CInstance* inst) { PerformEvent(inst, inst, EV_STEP, moment); });
}

//-----------------------------------------------------------------------------
// [SECTION] Time line routines of the script functions
//-----------------------------------------------------------------------------
int32_t TimelineAdd() {
    return GameData().timelines.Add(std::make_unique<CTimeLine>(), "timeline");
}

// Instances may still run a deleted time line's moments later in this stage:
// the line is kept alive until the game ends.
void TimelineDelete(int32_t ind) {
    auto& lines = GameData().timelines;
    if (!lines.Exists(ind)) return RuntimeError("Trying to delete non-existing timeline.", false);
    static std::vector<std::unique_ptr<CTimeLine>> graveyard;
    // The move leaves the slot's pointer null and the name is emptied, while the line itself stays
    // in the static graveyard.
    graveyard.push_back(std::move(lines.items[size_t(ind)]));
    lines.names[size_t(ind)].clear();
}

void TimelineClear(int32_t ind) {
    if (CTimeLine* t = GameData().timelines.Get(ind)) {
        t->s_step.clear();
        // Each event goes to RetireEvent before the vectors are emptied, and s_count is reset to
        // match.
        for (auto& e : t->s_event) RetireEvent(std::move(e));
        t->s_event.clear();
        t->s_count = 0;
    }
}

void TimelineMomentClear(int32_t ind, int32_t step) {
    if (CTimeLine* t = GameData().timelines.Get(ind)) DeleteMoment(*t, step);
}

void TimelineMomentAdd(int32_t ind, int32_t step, const std::string& code) {
    CTimeLine* t = GameData().timelines.Get(ind);
    if (!t) return;
    // The moment is added, or the existing one reused, before the action is built. If
    // PrepareAction fails, the moment stays without the new action.
    AddMoment(*t, step);
    CAction act;
    act.act_kind = 7;
    act.act_exetype = 2;
    act.act_argstring[0] = code;
    if (!PrepareAction(act)) return;
    // FindMoment cannot be -1 here, since AddMoment just ensured the step. The action goes at the
    // end, so repeated calls pile up code in order.
    AppendAction(*t->s_event[size_t(FindMoment(*t, step))], std::move(act));
}
