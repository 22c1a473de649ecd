/*
 * Gives each test a fresh in-memory game. SetUp resets the process-wide game, room, instance,
 * error and input state, and routes error forms and the script's `log` built-in into the shared
 * Log() vector. A test then builds its world with AddObject, On/OnAction, AddRoom, AddTimeLine and
 * AddTrigger. Play compiles and runs it. TearDown frees the live rooms and game data so the next
 * test starts empty.
 */
#include "World_Fixture.h"

#include "Script_TestSupport.h"

#include "bind/Function_Register.h"
#include "core/Code_Settings.h"
#include "data/DataNew_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "runtime/TimeLine_Run.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

namespace worldtest {
namespace {
void F_Log(RValue&, CInstance*, CInstance*, int argc, const RValue* args) {
    std::string line;
    // Values are joined with one space and no leading space, so log(1, 'a') records "1 a".
    for (int i = 0; i < argc; ++i) line += (i ? " " : "") + ValueToText(args[i]);
    Log().push_back(line);
}

// Carriage returns become '|' and newlines are dropped, so a multi-line error form lands on one
// log line that tests can match with '|' separators.
bool RecordErrorForm(const std::string& text, bool) {
    std::string msg = text;
    for (char& ch : msg)
        if (ch == '\r') ch = '|';
    std::erase(msg, '\n');
    Log().push_back("error: " + msg);
    return false;  // Ignore
}

// The script set by SetInput, and the step counter that PollInput passes to it and then
// increments, so the script sees 0, 1, 2 on successive polls.
WorldTest::InputScript g_input = nullptr;
int g_inputStep = 0;
void PollInput(RInputState& s) {
    if (g_input) g_input(g_inputStep++, s);
}

// The tables and the `log` built-in are registered only on the first SetUp of the process; later
// calls return at once.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    scripttest::RegisterTables();
    AddFunctions({{"log", F_Log, ARGS_ANY}});
}
}  // namespace

// A function-local static, so the vector exists whenever a test or built-in first uses it; SetUp
// clears it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

void WorldTest::SetUp() {
    RegisterOnce();
    GameData() = RGameData();
    Instances::SetParentFunc(nullptr);
    FreeLiveRooms();
    Instances::Clear();
    // Resetting the counter to 100000 makes the first instance created at run time get id 100001,
    // which the tests expect.
    Instances::LastInstanceId() = 100000;
    RunState() = RRunState();
    RunState().throttled = false;
    GameState() = RGameState();
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    Room_Caption() = RCaptionState();  // earlier tests may call the caption built-ins
    ScriptSettings() = RScriptSettings();
    ResetErrorReporting();
    ClearCodeError();
    ErrorHooks() = RErrorHooks();
    InstallErrorContext();
    // Set after InstallErrorContext so that the recording hook replaces whatever form handler was
    // installed.
    ErrorHooks().showErrorForm = RecordErrorForm;
    InputState() = RInputState();
    InputHooks() = RInputHooks();
    InputHooks().poll = PollInput;
    g_input = nullptr;
    g_inputStep = 0;
    Log().clear();
}

void WorldTest::TearDown() {
    FreeLiveRooms();
    GameData() = RGameData();
}

int WorldTest::AddObject(const std::string& name, int parent) {
    auto o = std::make_unique<CObject>();
    o->o_parent = parent;
    GameData().objects.Append(std::move(o), name);
    // Objects are appended, so the returned index is the count minus one; the default parent -1
    // means none.
    return GameData().objects.Count() - 1;
}

void WorldTest::OnAction(int object, int type, int number, const CAction& action) {
    GameData().objects.Get(object)->CreateEvent(type, number)->e_actions.push_back(action);
}

void WorldTest::On(int object, int type, int number, const std::string& code) {
    OnAction(object, type, number, Code(code));
}

int WorldTest::AddRoom(const std::string& name, const std::vector<std::pair<int, std::string>>& instances,
                       const std::string& code, bool persistent) {
    auto r = std::make_unique<CRoom>();
    r->r_code = code;
    r->r_persistent = persistent;
    RGameData& g = GameData();
    for (const auto& [object, creation] : instances) {
        RRoomInstance ri;
        ri.i_objectindex = object;
        // Placed instances take their ids from the game data's own counter, pre-incremented.
        ri.i_id = ++g.lastInstanceId;
        ri.i_initcode = creation;
        r->r_instance.push_back(ri);
    }
    g.rooms.Append(std::move(r), name);
    // Each room joins the room order as it is added, so rooms play in creation order.
    g.roomOrder.push_back(g.rooms.Count() - 1);
    return g.rooms.Count() - 1;
}

int WorldTest::AddTimeLine(const std::string& name, const std::vector<std::pair<int, std::string>>& moments) {
    auto t = std::make_unique<CTimeLine>();
    for (const auto& [step, code] : moments) {
        t->s_step.push_back(step);
        t->s_event.push_back(std::make_unique<CEvent>());
        t->s_event.back()->e_actions.push_back(Code(code));
    }
    // Kept equal to the number of moments pushed above.
    t->s_count = int32_t(moments.size());
    GameData().timelines.Append(std::move(t), name);
    return GameData().timelines.Count() - 1;
}

int WorldTest::AddTrigger(const std::string& name, const std::string& condition, int moment) {
    auto t = std::make_unique<CTrigger>();
    t->i_name = name;
    t->i_condition = condition;
    t->i_moment = moment;
    GameData().triggers.Append(std::move(t), name);
    return GameData().triggers.Count() - 1;
}

bool WorldTest::Play(int steps) {
    // The three preparation steps run in this order and stop at the first failure, before maxSteps
    // is set.
    if (!PrepareTriggers() || !CompileTimeLines() || !CompileObjects()) return false;
    RunState().maxSteps = steps;
    return PlayGame();
}

void WorldTest::SetInput(InputScript script) {
    g_input = script;
}

CAction Code(const std::string& code) {
    CAction a;
    a.act_kind = 7;
    a.act_exetype = 2;
    a.act_argumentcount = 1;
    // The code is carried in the first argument string, not in act_codestring as Question uses.
    a.act_argstring[0] = code;
    return a;
}

CAction Question(const std::string& code, bool isnot) {
    CAction a;
    a.act_exetype = 2;
    a.act_isquestion = true;
    a.act_isnot = isnot;
    a.act_codestring = code;
    return a;
}

CAction Kind(int kind, const std::string& arg0) {
    CAction a;
    a.act_kind = kind;
    // An empty arg0 leaves the argument count at its default.
    if (!arg0.empty()) {
        a.act_argumentcount = 1;
        a.act_argstring[0] = arg0;
    }
    return a;
}

}  // namespace worldtest
