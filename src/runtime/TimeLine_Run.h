// TimeLine_Run: time line moments at run time (lookup, compiling, running, the
// per-step advance), alarms, triggers, and the time line script functions.
#pragma once

#include <cstdint>
#include <string>

class CInstance;
class CTimeLine;

// Moment lookups of a time line (steps in ascending order).
int FindMoment(const CTimeLine& t, int32_t step);
int FindLarger(const CTimeLine& t, double position);
int FindSmaller(const CTimeLine& t, double position);
void AddMoment(CTimeLine& t, int32_t step);
void DeleteMoment(CTimeLine& t, int32_t step);

// "Compiling time line actions" and "Preparing triggers".
bool CompileTimeLines();
bool PrepareTriggers();

void RunMoment(CInstance* inst, int32_t timeline, int moment);
// The step stages.
void TimeLineStage();
void AlarmStage();
// Triggers of moment m, then the step event (3, m).
void TriggerStage(int moment);

// The routines of the time line script functions (timeline_add ... timeline_moment_add).
int32_t TimelineAdd();
void TimelineDelete(int32_t ind);
void TimelineClear(int32_t ind);
void TimelineMomentClear(int32_t ind, int32_t step);
void TimelineMomentAdd(int32_t ind, int32_t step, const std::string& code);
