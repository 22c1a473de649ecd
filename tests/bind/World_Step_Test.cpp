// The running world end to end in-process: the order of events within a step
// and across room changes, action lists, time lines, alarms, triggers,
// persistence, input events and the built-in variables.
#include <gtest/gtest.h>

#include "World_Fixture.h"
#include "data/DataNew_Main.h"
#include "runtime/Graphics_Init.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Draw.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"

using namespace worldtest;
using Lines = std::vector<std::string>;

namespace {
constexpr int kOther = 7, kStep = 3;

TEST_F(WorldTest, OneStepRunsItsStagesInOrderAndTheGameEndsWithRoomAndGameEnd) {
    int a = AddObject("a");
    On(a, 0, 0, "log('create', id)");
    On(a, kOther, 2, "log('game start')");
    On(a, kOther, 4, "log('room start')");
    On(a, kStep, 1, "log('begin step', alarm[0]); if alarm[0] < 0 alarm[0] = 1");
    On(a, 2, 0, "log('alarm 0')");
    On(a, kStep, 0, "log('step')");
    On(a, kStep, 2, "log('end step')");
    On(a, kOther, 5, "log('room end')");
    On(a, kOther, 3, "log('game end')");
    AddRoom("r", {{a, "log('creation code')"}}, "log('room code', instance_count)");
    ASSERT_TRUE(Play(2));
    // An alarm set to 1 fires in the alarm stage of the same step.
    EXPECT_EQ(Log(), (Lines{"creation code", "create 100001", "game start", "room code 1", "room start",
                            "begin step -1", "alarm 0", "step", "end step", "begin step 0", "step",
                            "end step", "room end", "game end"}));
}

TEST_F(WorldTest, CreateEventFirstSettingSwapsCreationCodeAndCreateEvent) {
    int a = AddObject("a");
    On(a, 0, 0, "log('create')");
    AddRoom("r", {{a, "log('code')"}});
    GameData().settings.opt_createeventfirst = true;
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"create", "code"}));
    Log().clear();
    GameData().settings.opt_createeventfirst = false;
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"code", "create"}));
}

TEST_F(WorldTest, InstancesCreatedDuringAStageAreReachedWhenTheirObjectComesLater) {
    int low = AddObject("low");
    int high = AddObject("high");
    const std::string h = std::to_string(high);
    On(low, kStep, 0, "log('low step'); if instance_number(" + h + ") == 0 instance_create(0, 0, " + h + ")");
    On(high, 0, 0, "log('high create')");
    On(high, kStep, 0, "log('high step', id)");
    On(high, 1, 0, "log('high destroy')");
    On(high, kStep, 2, "instance_destroy(); log('after destroy', instance_exists(id))");
    AddRoom("r", {{low, ""}});
    ASSERT_TRUE(Play(2));
    EXPECT_EQ(Log(),
              (Lines{"low step", "high create", "high step 100002", "high destroy", "after destroy 0",
                     "low step", "high create", "high step 100003", "high destroy", "after destroy 0"}));
}

// A change or a copy files one instance. The box-change counter moves once for
// every instance a list rebuild files, so it shows whether the call's cost
// grows with the room; the lists must still be right afterwards.
TEST_F(WorldTest, InstanceChangeAndCopyFileOneInstanceInAnyRoom) {
    const int a = AddObject("a"), b = AddObject("b");
    for (int i = 0; i < 2000; ++i) AddInstance(a, i, 0);
    CInstanceList& list = Instances::Current();
    CInstance* first = list.At(0);
    const int32_t firstId = first->i_id;
    const uint64_t before = list.BoxChanges();
    ChangeInstance(first, b, false);
    const int32_t copyId = InstanceCopy(list.At(1), false);
    EXPECT_LT(list.BoxChanges() - before, 20u);
    EXPECT_TRUE(first->i_marked);
    ASSERT_NE(list.Find(firstId), nullptr);
    EXPECT_EQ(list.Find(firstId)->i_objectindex, b);  // the id now names the changed instance
    EXPECT_FALSE(list.Find(firstId)->i_marked);
    EXPECT_EQ(list.ObjNumber(b), 1);
    EXPECT_EQ(list.ObjInstance(b, 0), list.Find(firstId));
    ASSERT_NE(list.Find(copyId), nullptr);
    EXPECT_EQ(list.Find(copyId)->i_objectindex, a);
    EXPECT_EQ(list.ObjInstance(a, list.ObjNumber(a) - 1), list.Find(copyId));
    // The change used up an id as any new instance does: the copy has the one after.
    EXPECT_EQ(copyId, list.At(1999)->i_id + 2);
    Instances::Clear();
}

TEST_F(WorldTest, InheritedEventsClimbOneLevelPerCallFromTheOwner) {
    int base = AddObject("base");
    int mid = AddObject("mid", base);
    int leaf = AddObject("leaf", mid);
    On(base, 0, 0, "log('base', event_object, object_index)");
    On(mid, 0, 0, "log('mid', event_object); event_inherited()");
    // leaf has no create event: mid's runs, and its event_inherited reaches base.
    On(leaf, kOther, 10, "log('user 0'); event_inherited()");
    On(leaf, kOther, 4, "event_user(0); event_perform(ev_other, ev_user0 + 1)");
    On(base, kOther, 11, "log('base user 1', event_type, event_number)");
    AddRoom("r", {{leaf, ""}});
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"mid 1", "base 0 2", "user 0", "base user 1 7 11"}));
    EXPECT_EQ(EventObjects(0, 0), (std::vector<int32_t>{base, mid, leaf}));
}

TEST_F(WorldTest, ActionListsHonourBlocksElseRepeatExitAndNot) {
    int a = AddObject("a");
    int nobody = AddObject("nobody");
    // if true { log 1; log 2 } else log 3
    OnAction(a, 0, 0, Question("return 1"));
    OnAction(a, 0, 0, Kind(1));
    OnAction(a, 0, 0, Code("log(1)"));
    OnAction(a, 0, 0, Code("log(2)"));
    OnAction(a, 0, 0, Kind(2));
    OnAction(a, 0, 0, Kind(3));
    OnAction(a, 0, 0, Code("log(3)"));
    // if not true log 4 else log 5
    OnAction(a, 0, 0, Question("return 1", true));
    OnAction(a, 0, 0, Code("log(4)"));
    OnAction(a, 0, 0, Kind(3));
    OnAction(a, 0, 0, Code("log(5)"));
    // a question asked of an object with no instances is true
    CAction q = Question("return 0");
    q.act_useapplyto = true;
    q.act_who = nobody;
    OnAction(a, 0, 0, q);
    OnAction(a, 0, 0, Code("log('nobody says yes')"));
    // so is one asked of an object id past the table
    q.act_who = 1000;
    OnAction(a, 0, 0, q);
    OnAction(a, 0, 0, Code("log('no object says yes')"));
    // repeat 2.5 (rounds to 2) of a block; the last action runs once after it
    OnAction(a, 0, 0, Kind(5, "2.5"));
    OnAction(a, 0, 0, Kind(1));
    OnAction(a, 0, 0, Code("log('again')"));
    OnAction(a, 0, 0, Kind(2));
    OnAction(a, 0, 0, Kind(5, "3"));
    OnAction(a, 0, 0, Code("log('last')"));
    // repeat 3 of a block holding an exit: the whole event ends at once
    On(a, kOther, 4, "log('room start')");
    OnAction(a, kOther, 4, Kind(5, "3"));
    OnAction(a, kOther, 4, Kind(1));
    OnAction(a, kOther, 4, Code("log('once')"));
    OnAction(a, kOther, 4, Kind(4));
    OnAction(a, kOther, 4, Kind(2));
    OnAction(a, kOther, 4, Code("log('never')"));
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"1", "2", "5", "nobody says yes", "no object says yes", "again", "again", "last",
                            "last", "last", "room start", "once"}));
}

TEST_F(WorldTest, TimeLinesAdvanceLoopAndRunBackwards) {
    int looping = AddObject("looping");
    int fast = AddObject("fast");
    int back = AddObject("back");
    int l1 = AddTimeLine(
        "l1", {{0, "log(s, 'm0', event_type, event_number)"}, {5, "log(s, 'm5')"}, {10, "log(s, 'm10')"}});
    int l2 = AddTimeLine("l2", {{0, "log(s, 'f0')"}, {1, "log(s, 'f1')"}, {2, "log(s, 'f2')"}});
    int l3 = AddTimeLine("l3", {{0, "log(s, 'b0')"}, {5, "log(s, 'b5')"}, {10, "log(s, 'b10')"}});
    auto setup = [&](int obj, int line, const std::string& extra) {
        On(obj, 0, 0, "s = 0; timeline_index = " + std::to_string(line) + "; timeline_running = 1; " + extra);
        On(obj, kStep, 1, "s += 1");
    };
    setup(looping, l1, "timeline_loop = 1");
    setup(fast, l2, "timeline_speed = 2.5");
    setup(back, l3, "timeline_speed = -1; timeline_position = 10");
    AddRoom("r", {{looping, ""}, {fast, ""}, {back, ""}});
    ASSERT_TRUE(Play(12));
    EXPECT_EQ(Log(), (Lines{"1 m0 100000 0", "1 f0", "1 f1", "1 f2", "1 b10", "6 m5", "6 b5", "11 m10",
                            "11 b0", "12 m0 100000 0"}));
}

// A create event whose function action creates its own object would nest
// without end: it stops with the nesting error, as code recursion does.
TEST_F(WorldTest, RecursionThroughFunctionActionsStopsWithTheNestingError) {
    int a = AddObject("a");
    CAction make;
    make.act_exetype = 1;
    ASSERT_TRUE(FindFunction("instance_create", make.act_functionid));
    make.act_argumentcount = 3;
    make.act_argstring[0] = "0";
    make.act_argstring[1] = "0";
    make.act_argstring[2] = std::to_string(a);
    OnAction(a, 0, 0, make);
    AddRoom("r", {{a, ""}});
    EXPECT_FALSE(Play(1));
    EXPECT_NE(ErrorLast().find("nested too deeply"), std::string::npos) << ErrorLast();
}

// sleep answers window messages while it waits.
TEST_F(WorldTest, SleepKeepsTheWindowAnswering) {
    static int pumped = 0;
    pumped = 0;
    WorldHooks().pumpMessages = [] { ++pumped; };
    int a = AddObject("a");
    On(a, 0, 0, "sleep(50)");
    AddRoom("r", {{a, ""}});
    const bool played = Play(0);
    WorldHooks().pumpMessages = nullptr;
    ASSERT_TRUE(played);
    EXPECT_GE(pumped, 4);  // 50 ms in slices of at most 10 ms
}

// A looping line emptied by its own moment, forwards and backwards: the stage
// must not look for the last moment of an empty line.
TEST_F(WorldTest, AMomentThatEmptiesItsOwnTimeLine) {
    int fwd = AddObject("fwd");
    int back = AddObject("back");
    int l1 = AddTimeLine("l1", {{0, "log('clear'); timeline_clear(timeline_index)"}});
    int l2 = AddTimeLine("l2", {{0, "log('moment clear'); timeline_moment_clear(timeline_index, 0)"}});
    On(fwd, 0, 0, "timeline_index = " + std::to_string(l1) + "; timeline_running = 1; timeline_loop = 1");
    On(back, 0, 0,
       "timeline_index = " + std::to_string(l2) +
           "; timeline_running = 1; timeline_loop = 1; timeline_speed = -1; timeline_position = 0.5");
    AddRoom("r", {{fwd, ""}, {back, ""}});
    ASSERT_TRUE(Play(3));
    EXPECT_EQ(Log(), (Lines{"clear", "moment clear"}));
}

TEST_F(WorldTest, AlarmsCountDownOnlyForObjectsWithTheEvent) {
    int a = AddObject("a");
    On(a, 0, 0, "alarm[3] = 2; alarm[4] = 0; alarm[12] = 7");
    On(a, 2, 3, "log('alarm 3 at', s)");
    On(a, 2, 4, "log('alarm 4')");
    On(a, kStep, 1, "s += 1; log('alarms', alarm[0], alarm[4])");
    On(a, 0, 0, "s = 0");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(3));
    EXPECT_EQ(Log(), (Lines{"alarms 7 0", "alarms 7 -1", "alarm 3 at 2", "alarms 7 -1"}));
}

TEST_F(WorldTest, TriggersFireAtTheirMomentOnlyForARealTrueCondition) {
    int a = AddObject("a");
    int tBegin = AddTrigger("begin", "x > 0", 1);
    int tText = AddTrigger("text", "'yes'", 0);
    int tEnd = AddTrigger("end", "1", 2);
    On(a, 11, tBegin, "log('trigger begin')");
    On(a, 11, tText, "log('never')");
    On(a, 11, tEnd, "log('trigger end')");
    On(a, kStep, 1, "log('begin step'); x += 1");
    On(a, kStep, 2, "log('end step')");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(2));
    EXPECT_EQ(Log(), (Lines{"begin step", "trigger end", "end step", "trigger begin", "begin step",
                            "trigger end", "end step"}));
}

TEST_F(WorldTest, RoomChangesStopTheStepAndCarryPersistentInstances) {
    int keeper = AddObject("keeper");
    GameData().objects.Get(keeper)->o_persistent = true;
    int plain = AddObject("plain");
    On(keeper, kOther, 4, "log('room start', room, id, instance_count)");
    On(keeper, kOther, 5, "log('room end', room)");
    On(keeper, kStep, 1, "if room == 0 { room_goto_next(); log('asked') }");
    On(keeper, kStep, 0, "log('step in', room)");
    On(plain, 0, 0, "log('plain create', id)");
    AddRoom("first", {{keeper, ""}});
    AddRoom("second", {{plain, ""}});
    ASSERT_TRUE(Play(2));
    // The carried instance keeps its id; the counter advanced by one for it.
    EXPECT_EQ(Log(), (Lines{"room start 0 100001 1", "asked", "room end 0", "plain create 100002",
                            "room start 1 100001 2", "step in 1", "room end 1"}));
    EXPECT_EQ(Instances::LastInstanceId(), 100003);
}

TEST_F(WorldTest, AFatalErrorEndsTheGameAfterTheStepWithItsEndEvents) {
    int a = AddObject("a");
    On(a, kStep, 0, "log('step'); room_goto(99); log('rest of the code')");
    On(a, kStep, 2, "log('end step')");
    On(a, kOther, 3, "log('game end')");
    AddRoom("r", {{a, ""}});
    EXPECT_FALSE(Play(5));
    // The code action runs to its end; the end step does not run.
    ASSERT_EQ(Log().size(), 4u);
    EXPECT_EQ(Log()[0], "step");
    EXPECT_NE(Log()[1].find(
                  "FATAL ERROR in|action number 1|of  Step Event|for object a:||Unexisting room number: 99"),
              std::string::npos)
        << Log()[1];
    EXPECT_EQ(Log()[2], "rest of the code");
    EXPECT_EQ(Log()[3], "game end");
}

// keyboard_check_direct asks the devices at every call: a loop that waits for
// a key inside one event ends when the key goes down, and the left and right
// codes of the modifiers answer.
TEST_F(WorldTest, KeyboardCheckDirectReadsTheKeysAtTheCall) {
    static int calls = 0;
    calls = 0;
    InputHooks().direct = [](std::array<bool, RInputState::kKeys>& down) {
        down.fill(false);
        down[16] = down[160] = ++calls >= 100;  // left shift goes down at the 100th call
        return true;
    };
    AddRoom("r", {},
            "n = 0; while (!keyboard_check_direct(160) && n < 1000) n += 1;"
            "log(n, keyboard_check_direct(16), keyboard_check_direct(161), keyboard_check(16))");
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"99 1 0 0"}));
}

TEST_F(WorldTest, KeyHeldThreeStepsGivesThreeKeyboardEventsOnePressOneRelease) {
    int a = AddObject("a");
    On(a, 5, 65, "log('hold A')");
    On(a, 9, 65, "log('press A')");
    On(a, 10, 65, "log('release A')");
    On(a, 9, 0, "log('no press')");
    AddRoom("r", {{a, ""}});
    SetInput([](int step, RInputState& s) {
        s.keyDown[65] = step < 3;
        s.keyPressed[65] = step == 0;
        s.keyReleased[65] = step == 3;
    });
    ASSERT_TRUE(Play(4));
    EXPECT_EQ(Log(), (Lines{"hold A", "press A", "hold A", "no press", "hold A", "no press", "no press",
                            "release A"}));
}

TEST_F(WorldTest, BuiltInVariablesKeepDependentFieldsRight) {
    int a = AddObject("a");
    On(a, 0, 0,
       "direction = 370; log(direction); direction = -90; log(direction);"
       "hspeed = 3; vspeed = -3; log(direction, speed * speed > 17.99999 && speed * speed < 18.00001, speed "
       "!= 4.2426);"
       "speed = 0; direction = 90; log(hspeed, vspeed);"
       "visible = 0.5; log(visible); visible = 0.6; log(visible);"
       "alarm[12] = 5; log(alarm[0]);"
       "image_single = 2; log(image_index, image_speed, image_single); image_speed = 1; log(image_single);"
       "lives = 3; lives = 0; lives = 0; x = 'abc'; log(x);"
       "health = 0; log(instance_id[0] == id, instance_id[5])");
    On(a, kOther, 6, "log('no more lives')");
    On(a, kOther, 9, "log('no more health')");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"10", "270", "45 1 1", "0 0", "0", "1", "5", "2 0 2", "-1", "no more lives", "0",
                            "no more health", "1 -4"}));
}

// The room's layers and views, the caption parts and the engine-wide values as
// built-in variables: the conversion of each write, index clamping, and what the
// engine does with them (a layer scrolls by its speed after the draw, the
// caption follows show_ and caption_, the cursor sprite is the drawer's).
TEST_F(WorldTest, RoomLayerViewCaptionAndEngineVariables) {
    Free_Graphics();  // the room draw runs without a device (an earlier test may have left one)
    InstallRoomDrawing();
    int a = AddObject("a");
    On(a, 0, 0,
       "background_visible[1] = 0.5; background_visible[2] = 1.5; background_visible[9] = 1;"
       "log(background_visible[1], background_visible[2], background_visible[0]);"
       "background_index[2] = 3.5; background_x[2] = 2.25; background_blend[3] = 255.5;"
       "background_alpha[3] = 0.3;"
       "log(background_index[2], background_x[2], background_blend[3], background_alpha[3], "
       "background_width[2], background_height[8]);"
       "background_hspeed[4] = 2; background_x[4] = 5; background_htiled[4] = 0.4; log(background_htiled[4]);"
       "view_xview[1] = 10.5; view_angle[1] = 12.5; view_visible[8] = 1; view_hspeed[7] = -2.5;"
       "view_object[2] = 100001;"
       "log(view_xview[1], view_angle[1], view_visible[0], view_hspeed[7], view_object[2], view_current);"
       "transition_steps = 0; log(transition_steps); transition_steps = 2.6; log(transition_steps);"
       "show_score = 0.5; show_lives = 1; caption_lives = 'L:'; lives = 3; cursor_sprite = 2.4;"
       "log(show_score, show_lives, caption_lives, caption_score, cursor_sprite, secure_mode, debug_mode, "
       "display_aa)");
    On(a, kStep, 0, "log(background_x[4], window_get_caption())");
    int r = AddRoom("r", {{a, ""}});
    GameData().rooms.Get(r)->r_caption = "Level";
    GameData().debugMode = true;
    const bool played = Play(2);
    DrawHooks() = RDrawHooks();
    Room_Set_World(nullptr);
    ASSERT_TRUE(played);
    EXPECT_EQ(Log(), (Lines{"0 1 1", "4 2.25 256 0.30 0 0", "0", "10 12.50 1 -2 100001 0", "1", "3",
                            "0 1 L: Score:  2 0 1 0", "5 Level L:3", "7 Level L:3"}));
    EXPECT_EQ(Room_Caption().cursor_sprite, 2);
    EXPECT_EQ(Room_Caption().cursor_frame, 2);  // one per step; entering the room drew once more
    Room_Caption() = RCaptionState();
}

TEST_F(WorldTest, BoundaryEventsTestThePositionOfInstancesWithoutASprite) {
    int a = AddObject("a");
    On(a, kOther, 0, "log('outside', x)");
    On(a, 0, 0, "x = room_width; hspeed = 1");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(2));
    EXPECT_EQ(Log(), (Lines{"outside 641", "outside 642"}));
}

TEST_F(WorldTest, CompileErrorsInActionsStopPreparationWithTheirPlace) {
    int a = AddObject("a");
    On(a, kStep, 2, "x = ");
    AddRoom("r", {{a, ""}});
    EXPECT_FALSE(Play(1));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(
        Log()[0].find("FATAL ERROR in|action number 1|of End Step Event|for object a:||COMPILATION ERROR "
                      "in code action|"),
        std::string::npos)
        << Log()[0];
}

TEST(InstanceList, SortKeepsEqualDepthsInOrderAndDispatchListsUntouched) {
    CInstanceList list;
    double depths[] = {10, 10, 20};
    for (int i = 0; i < 3; ++i) {
        auto inst = std::make_unique<CInstance>(100001 + i, -1, 0, 0);
        inst->i_depth = depths[i];
        list.Add(std::move(inst));
    }
    list.SortInstances();
    EXPECT_EQ(list.At(0)->i_id, 100003);
    EXPECT_EQ(list.At(1)->i_id, 100001);
    EXPECT_EQ(list.At(2)->i_id, 100002);
    list.At(1)->i_deactivated = true;
    list.UpdateActive();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find(100001), nullptr);
    list.r_instance_deact[0]->i_deactivated = false;
    list.UpdateActive();
    EXPECT_EQ(list.At(2)->i_id, 100001);
    EXPECT_EQ(list.Find(100001), list.At(2));
}

TEST(EventNames, DisplayNamesFollowTheScheme) {
    EXPECT_EQ(EventName(3, 1), "Begin Step Event");
    EXPECT_EQ(EventName(3, 7), "<unknown> Step Event");
    EXPECT_EQ(EventName(5, 65), "Keyboard Event for A-key Key");
    EXPECT_EQ(EventName(9, 100), "Key Press Event for Keypad 4 Key");
    EXPECT_EQ(EventName(10, 113), "Key Release Event for F2 Key");
    EXPECT_EQ(EventName(6, 25), "Mouse Event for Joystick 1 Button 5");
    EXPECT_EQ(EventName(6, 53), "Mouse Event for Glob Left Pressed");
    EXPECT_EQ(EventName(7, 57), "Other Event: Boundary View 7");
    EXPECT_EQ(EventName(7, 25), "Other Event: User Defined 15");
    EXPECT_EQ(EventName(11, 3), "Trigger Event: <Deleted>");
    EXPECT_EQ(EventName(12, 0), "<Unknown Event>");
}
}  // namespace
