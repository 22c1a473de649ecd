// Variable_BuiltIn_Game: the built-in global variables of the running world
// (room, score, lives, health, instance_count, fps, event_type, ...). They ignore
// the instance they are read through: `other.score` is `score`.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "bind/Function_Input_Bind.h"
#include "bind/Function_Window_Bind.h"
#include "core/Function_Secure.h"
#include "core/Runner_Progress.h"
#include "core/Support_Trace.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Main.h"
#include "platform/Clock.h"
#include "platform/Platform_System.h"
#include "runtime/Event_Run.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Variable_Main.h"
#include "world/Object_Lists.h"

namespace {
using I = CInstance;

// Stores the real and returns true, so a getter can be a single return statement.
bool Real(RValue& v, double d) {
    return v.SetReal(d), true;
}
bool Text(RValue& v, const std::string& s) {
    return v.SetString(s), true;
}
// Setters round the value with IntOf, so 2.6 gives 2.6 → 3. BoolOf treats a value as true when it
// rounds to 1 or more.
int32_t IntOf(const RValue& v) {
    return RoundInt(v.val);
}
bool BoolOf(const RValue& v) {
    return IsTrueRounded(v.val);
}

// A fallback room for reads and writes between rooms.
CLiveRoom& Room() {
    // This default-constructed room lives for the whole program. Between rooms, reads see its
    // default fields and writes land in it, where no real room ever sees them.
    static CLiveRoom none;
    CLiveRoom* r = CurrentRoom();
    return r ? *r : none;
}

// Reports the relative flag of the current event context as 1 or 0.
bool GetArgumentRelative(I*, int32_t, RValue& v) {
    return Real(v, EventContext().relative ? 1 : 0);
}
bool GetRoom(I*, int32_t, RValue& v) {
    return Real(v, CurrentRoomIndex());
}
bool SetRoom(I*, int32_t, const RValue& v) {
    // Writes go through RequestRoom with the rounded number rather than changing the current room
    // index directly.
    RequestRoom(IntOf(v));
    return true;
}
bool GetRoomFirst(I*, int32_t, RValue& v) {
    // Reads the first entry of the room order, or -1 when the order is empty. The same applies to
    // room_last with the back entry.
    const auto& o = GameData().roomOrder;
    return Real(v, o.empty() ? -1 : o.front());
}
bool GetRoomLast(I*, int32_t, RValue& v) {
    const auto& o = GameData().roomOrder;
    return Real(v, o.empty() ? -1 : o.back());
}
bool GetTransitionKind(I*, int32_t, RValue& v) {
    return Real(v, g_TransitionKind);
}
bool SetTransitionKind(I*, int32_t, const RValue& v) {
    return g_TransitionKind = IntOf(v), true;
}
bool GetTransitionSteps(I*, int32_t, RValue& v) {
    return Real(v, g_TransitionSteps);
}
bool SetTransitionSteps(I*, int32_t, const RValue& v) {
    // Stored as at least 1, so 0 or -5 become 1.
    return g_TransitionSteps = std::max(IntOf(v), 1), true;
}
bool GetScore(I*, int32_t, RValue& v) {
    return Real(v, GameState().score);
}
bool SetScore(I*, int32_t, const RValue& v) {
    return GameState().score = IntOf(v), true;
}
bool GetLives(I*, int32_t, RValue& v) {
    return Real(v, GameState().lives);
}
bool SetLives(I*, int32_t, const RValue& v) {
    // Lives go through SetGameLives rather than being assigned directly as score is. Health also
    // keeps its unrounded real.
    SetGameLives(IntOf(v));
    return true;
}
bool GetHealth(I*, int32_t, RValue& v) {
    return Real(v, GameState().health);
}
bool SetHealth(I*, int32_t, const RValue& v) {
    SetGameHealth(v.val);
    return true;
}
bool GetGameId(I*, int32_t, RValue& v) {
    return Real(v, GameData().gameId);
}
bool GetWorkingDirectory(I*, int32_t, RValue& v) {
    // The error_code overload does not throw. On failure current_path returns an empty path, so
    // the variable reads as an empty string.
    std::error_code ec;
    return Text(v, std::filesystem::current_path(ec).string());
}
bool GetTempDirectory(I*, int32_t, RValue& v) {
    return Text(v, TempFolder());
}
bool GetProgramDirectory(I*, int32_t, RValue& v) {
    // The directory that contains the running executable.
    return Text(v, std::filesystem::path(Platform_ExecutablePath()).parent_path().string());
}
bool GetInstanceCount(I*, int32_t, RValue& v) {
    return Real(v, Instances::Count());
}
bool GetInstanceId(I*, int32_t arr, RValue& v) {
    // The array index is passed to Instances::At. When no instance is found there, the value is
    // TARGET_NOONE.
    const CInstance* i = Instances::At(arr);
    return Real(v, i ? i->i_id : TARGET_NOONE);
}
bool GetRoomWidth(I*, int32_t, RValue& v) {
    // Room fields are read through Room(), so between rooms they come from the fallback room.
    return Real(v, Room().r_width);
}
bool GetRoomHeight(I*, int32_t, RValue& v) {
    return Real(v, Room().r_height);
}
bool GetRoomCaption(I*, int32_t, RValue& v) {
    return Text(v, Room().r_caption);
}
bool SetRoomCaption(I*, int32_t, const RValue& v) {
    return Room().r_caption = v.Text(), true;
}
bool GetRoomSpeed(I*, int32_t, RValue& v) {
    return Real(v, Room().r_speed);
}
bool SetRoomSpeed(I*, int32_t, const RValue& v) {
    const int32_t speed = IntOf(v);
    // The check runs after rounding, so 0.4 becomes 0 and is rejected. The error is raised, false
    // is returned and the speed stays as it was.
    if (speed <= 0) {
        RuntimeError("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    return Room().r_speed = speed, true;
}
bool GetRoomPersistent(I*, int32_t, RValue& v) {
    return Real(v, Room().r_persistent ? 1 : 0);
}
bool SetRoomPersistent(I*, int32_t, const RValue& v) {
    return Room().r_persistent = BoolOf(v), true;
}
bool GetFps(I*, int32_t, RValue& v) {
    return Real(v, RunState().fps);
}
bool GetCurrentTime(I*, int32_t, RValue& v) {
    // Integer division by 1000 gives whole milliseconds. For example, 2,500,999 µs becomes 2500.
    return Real(v, double(platform::ClockMicroseconds() / 1000));
}

// localtime_r fills a local tm, so nothing is shared between calls.
std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
// Every read takes a fresh LocalNow. Add converts the tm fields: tm_year counts from 1900, so 124
// gives 2024; tm_mon 0–11 becomes 1–12; and tm_wday 0 (Sunday) becomes 1.
template <int std::tm::*F, int Add>
bool GetDatePart(I*, int32_t, RValue& v) {
    return Real(v, LocalNow().*F + Add);
}

bool GetEventType(I*, int32_t, RValue& v) {
    return Real(v, EventContext().type);
}
bool GetEventNumber(I*, int32_t, RValue& v) {
    return Real(v, EventContext().number);
}
bool GetEventObject(I*, int32_t, RValue& v) {
    return Real(v, EventContext().object);
}
bool GetEventAction(I*, int32_t, RValue& v) {
    return Real(v, EventContext().action);
}
bool GetSecureMode(I*, int32_t, RValue& v) {
    return Real(v, FileSecureMode() ? 1 : 0);
}
bool GetDebugMode(I*, int32_t, RValue& v) {
    return Real(v, GameData().debugMode ? 1 : 0);
}
bool GetDisplayAA(I*, int32_t, RValue& v) {
    return Real(v, GR_D3D_Multisample_Levels());
}
bool GetErrorOccurred(I*, int32_t, RValue& v) {
    return Real(v, ErrorOccurred() ? 1 : 0);
}
bool SetErrorOccurred(I*, int32_t, const RValue& v) {
    // The :: reaches the global routine, since an unqualified name would call this
    // getter-namespace function again.
    return ::SetErrorOccurred(IsTrue(v.val)), true;
}
bool GetErrorLast(I*, int32_t, RValue& v) {
    return Text(v, ErrorLast());
}
bool SetErrorLast(I*, int32_t, const RValue& v) {
    return ::SetErrorLast(v.Text()), true;
}
// Returns a fixed real chosen at compile time.
template <int N>
bool GetConstant(I*, int32_t, RValue& v) {
    return Real(v, N);
}

struct Row {
    const char* name;
    TVarGetter get;
    TVarSetter set;
};

// A row is marked writable exactly when it has a setter.
void AddRows(std::initializer_list<Row> rows) {
    for (const Row& r : rows) AddBuiltinVariable(r.name, r.get, r.set, r.set != nullptr);
}
}  // namespace

// This is kept separate so RegisterBuiltinVariables can add it before the argument rows.
void RegisterArgumentRelativeVariable() {
    AddRows({{"argument_relative", GetArgumentRelative, nullptr}});
}

void RegisterGameVariables() {
    AddRows({
        {"room", GetRoom, SetRoom},
        {"room_first", GetRoomFirst, nullptr},
        {"room_last", GetRoomLast, nullptr},
        {"transition_kind", GetTransitionKind, SetTransitionKind},
        {"transition_steps", GetTransitionSteps, SetTransitionSteps},
        {"score", GetScore, SetScore},
        {"lives", GetLives, SetLives},
        {"health", GetHealth, SetHealth},
        {"game_id", GetGameId, nullptr},
        {"working_directory", GetWorkingDirectory, nullptr},
        {"temp_directory", GetTempDirectory, nullptr},
        {"program_directory", GetProgramDirectory, nullptr},
        {"instance_count", GetInstanceCount, nullptr},
        {"instance_id", GetInstanceId, nullptr},
        {"room_width", GetRoomWidth, nullptr},
        {"room_height", GetRoomHeight, nullptr},
        {"room_caption", GetRoomCaption, SetRoomCaption},
        {"room_speed", GetRoomSpeed, SetRoomSpeed},
        {"room_persistent", GetRoomPersistent, SetRoomPersistent},
    });
    // Rows are numbered in registration order, so these calls place the other units' blocks
    // between room_persistent and fps.
    RegisterRoomDrawVariables();  // background_color ... view_object
    RegisterInputVariables();     // mouse_x ... keyboard_string
    RegisterCaptionVariables();   // cursor_sprite ... caption_health
    // The remaining rows are all read-only except error_occurred and error_last.
    AddRows({
        {"fps", GetFps, nullptr},
        {"current_time", GetCurrentTime, nullptr},
        {"current_year", GetDatePart<&std::tm::tm_year, 1900>, nullptr},
        {"current_month", GetDatePart<&std::tm::tm_mon, 1>, nullptr},
        {"current_day", GetDatePart<&std::tm::tm_mday, 0>, nullptr},
        {"current_weekday", GetDatePart<&std::tm::tm_wday, 1>, nullptr},
        {"current_hour", GetDatePart<&std::tm::tm_hour, 0>, nullptr},
        {"current_minute", GetDatePart<&std::tm::tm_min, 0>, nullptr},
        {"current_second", GetDatePart<&std::tm::tm_sec, 0>, nullptr},
        {"event_type", GetEventType, nullptr},
        {"event_number", GetEventNumber, nullptr},
        {"event_object", GetEventObject, nullptr},
        {"event_action", GetEventAction, nullptr},
        {"secure_mode", GetSecureMode, nullptr},
        {"debug_mode", GetDebugMode, nullptr},
        {"error_occurred", GetErrorOccurred, SetErrorOccurred},
        {"error_last", GetErrorLast, SetErrorLast},
        {"zandor_version", GetConstant<810>, nullptr},
        {"os_type", GetConstant<0>, nullptr},
        {"os_device", GetConstant<0>, nullptr},
        {"os_browser", GetConstant<-1>, nullptr},
        {"os_version", GetConstant<-1>, nullptr},
        {"browser_width", GetConstant<-1>, nullptr},
        {"browser_height", GetConstant<-1>, nullptr},
        {"display_aa", GetDisplayAA, nullptr},
        {"async_load", GetConstant<-1>, nullptr},
    });
}
