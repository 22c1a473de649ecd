// The action library on a small world: each case runs one action from an
// instance's create event (placed at 0,0, moved to 10,20) and logs what it changed, absolute and
// relative; the question actions with and without `not`; applies-to an object.
#include <gtest/gtest.h>

#include "World_Fixture.h"
#include "runtime/Particle_Main.h"
#include "runtime/Run_Main.h"
#include "script/Code_Function.h"

using namespace worldtest;
using Lines = std::vector<std::string>;

namespace {
// Event type given to On for events 6 and 9, which the lives-and-health test expects to be raised
// as "no more lives" and "no more health".
constexpr int kOther = 7;

// Builds an action that calls a library function by name (exetype 1); a name FindFunction does not
// know fails the test and shows the name. Arguments stay source text evaluated when the action
// runs, which is why strings carry their own quotes, as in "'000010000'". The relative and
// applies-to flags are switched on, so `relative` and `who` take effect. The default `who` of -1
// makes the cases act on the calling instance, as their logged x and y show.
CAction Act(const std::string& name, const std::vector<std::string>& args, bool relative = false,
            int who = -1) {
    CAction a;
    a.act_exetype = 1;
    a.act_funcname = name;
    EXPECT_TRUE(FindFunction(name, a.act_functionid)) << name;
    a.act_argumentcount = static_cast<int32_t>(args.size());
    for (size_t i = 0; i < args.size(); ++i) a.act_argstring[i] = args[i];
    a.act_userelative = true;
    a.act_relative = relative;
    a.act_useapplyto = true;
    a.act_who = who;
    return a;
}
// The same action marked as a question; `isnot` negates its answer.
CAction Ask(const std::string& name, const std::vector<std::string>& args, bool isnot,
            bool relative = false) {
    CAction a = Act(name, args, relative);
    a.act_isquestion = true;
    a.act_isnot = isnot;
    return a;
}

// A case's expected text is the one log line it must produce; an error shows up as a single line
// with '|' between the parts of its message.
struct RCase {
    const char* setup;  // code run before the action
    CAction action;
    const char* report;  // code whose log is checked
    const char* expected;
};

class ActionTest : public WorldTest {
  protected:
    // Runs each case in a fresh world; the object "a" is object 0 and "b" object 1.
    void RunCases(const std::vector<RCase>& cases) {
        for (size_t i = 0; i < cases.size(); ++i) {
            if (i > 0) {
                TearDown();
                SetUp();
            }
            const RCase& c = cases[i];
            // Object "a" is added first and "b" second, so their indices are 0 and 1, which the
            // cases use as object arguments.
            int a = AddObject("a");
            AddObject("b");
            // All three pieces go into a's create event in this order: the position 10,20 and the
            // setup, then the action, then the report. The setup may override the position, as the
            // snap case does.
            On(a, 0, 0, std::string("x = 10; y = 20; ") + c.setup);
            OnAction(a, 0, 0, c.action);
            On(a, 0, 0, c.report);
            AddRoom("r", {{a, ""}});
            ASSERT_TRUE(Play(0)) << "case " << i;
            EXPECT_EQ(Log(), Lines{c.expected}) << "case " << i << " " << c.action.act_funcname;
            Log().clear();
        }
    }
};

// Relative actions add to what the setup left: moving to 5,6 relative from 10,20 ends at 15,26.
TEST_F(ActionTest, ActionsChangeTheirInstanceAbsoluteAndRelative) {
    // Worked numbers: relative gravity adds 10 to the default direction and 0.5 to gravity 1,
    // giving 280 and 1.50. Relative motion at 90 with speed 3 adds an upward vector to hspeed 3,
    // giving 3 and -3. Snapping 13,27 to an 8 grid gives 16,24. A linear step of 4 from 10,20
    // toward 20,20 gives 14,20. An absolute alarm of 5.6 is stored as 6.
    RunCases({
        {"", Act("action_move_to", {"5", "6"}), "log(x, y)", "5 6"},
        {"", Act("action_move_to", {"5", "6"}, true), "log(x, y)", "15 26"},
        {"hspeed = 2", Act("action_set_hspeed", {"3"}, true), "log(hspeed)", "5"},
        {"vspeed = 2", Act("action_set_vspeed", {"-3"}), "log(vspeed)", "-3"},
        {"", Act("action_set_motion", {"90", "4"}), "log(direction, speed)", "90 4"},
        {"hspeed = 3", Act("action_set_motion", {"90", "3"}, true), "log(hspeed, vspeed)", "3 -3"},
        {"gravity = 1", Act("action_set_gravity", {"10", "0.5"}, true), "log(gravity_direction, gravity)",
         "280 1.50"},
        {"friction = 1", Act("action_set_friction", {"2"}), "log(friction)", "2"},
        {"hspeed = 3; vspeed = -2", Act("action_reverse_xdir", {}), "log(hspeed, vspeed)", "-3 -2"},
        {"hspeed = 3; vspeed = -2", Act("action_reverse_ydir", {}), "log(hspeed, vspeed)", "3 2"},
        {"x = 13; y = 27", Act("action_snap", {"8", "8"}), "log(x, y)", "16 24"},
        {"x = 50; y = 60", Act("action_move_start", {}), "log(x, y)", "0 0"},
        {"", Act("action_move_point", {"10", "0", "5"}, true), "log(hspeed, vspeed)", "5 0"},
        // Only the fifth character: the instance stops even though the speed was set first.
        {"speed = 3; direction = 90", Act("action_move", {"'000010000'", "4"}, true), "log(direction, speed)",
         "0 0"},
        {"", Act("action_move", {"'000000010'", "4"}), "log(direction, speed)", "90 4"},
        {"", Act("action_move", {"'000000000'", "4"}), "log(direction, speed)", "0 0"},
        // Relative alarms add only to a running alarm.
        {"alarm[2] = -1", Act("action_set_alarm", {"5", "2"}, true), "log(alarm[2])", "5"},
        {"alarm[2] = 3", Act("action_set_alarm", {"5", "2"}, true), "log(alarm[2])", "8"},
        {"alarm[2] = 3", Act("action_set_alarm", {"5.6", "2"}), "log(alarm[2])", "6"},
        {"", Act("action_sprite_transform", {"2", "3", "45", "3"}),
         "log(image_xscale, image_yscale, image_angle)", "-2 -3 45"},
        {"", Act("action_sprite_color", {"255", "0.5"}), "log(image_blend, image_alpha)", "255 0.50"},
        {"score = 10", Act("action_set_score", {"5"}, true), "log(score)", "15"},
        {"score = 10", Act("action_set_score", {"5"}), "log(score)", "5"},
        {"health = 50", Act("action_set_health", {"-20"}, true), "log(health)", "30"},
        {"lives = 3", Act("action_set_life", {"2"}, true), "log(lives)", "5"},
        {"", Act("action_set_timeline_speed", {"2"}), "log(timeline_speed)", "2"},
        {"timeline_position = 4", Act("action_set_timeline_position", {"3"}, true), "log(timeline_position)",
         "7"},
        {"timeline_position = 4; timeline_running = true", Act("action_timeline_stop", {}),
         "log(timeline_position, timeline_running)", "0 0"},
        {"", Act("action_timeline_set", {"-1", "2", "0", "1"}),
         "log(timeline_position, timeline_running, timeline_loop)", "2 1 1"},
        {"", Act("action_create_object", {"1", "5", "5"}, true),
         "log(instance_number(1), instance_find(1, 0).x)", "1 15"},
        {"", Act("action_create_object_motion", {"1", "0", "0", "3", "180"}),
         "log(instance_find(1, 0).hspeed)", "-3"},
        {"", Act("action_create_object_random", {"-1", "1", "-1", "-1", "7", "8"}),
         "log(instance_find(1, 0).x, instance_find(1, 0).y)", "7 8"},
        {"", Act("action_kill_object", {}), "log(instance_number(0))", "0"},
        {"", Act("action_linear_step", {"20", "20", "4", "0"}), "log(x, y)", "14 20"},
        {"", Act("action_linear_step", {"0", "3", "4", "1"}, true), "log(x, y)", "10 23"},
        {"", Act("action_potential_step", {"30", "20", "5", "1"}), "log(x, y, direction)", "15 20 0"},
        {"", Act("action_save_game", {"'action_save.sav'"}),
         "log(file_exists('action_save.sav')); file_delete('action_save.sav')", "1"},
        // Replacing: the resource is looked for before the file, and each has its message.
        {"", Act("action_replace_sprite", {"4", "'missing.png'", "1"}), "",
         "error: ERROR in|action number 2|of Create Event|for object a:||Trying to replace non-existing "
         "resource."},
        {"b = background_create_color(4, 4, c_red)", Act("action_replace_background", {"b", "'missing.png'"}),
         "", "error: ERROR in|action number 2|of Create Event|for object a:||File does not exist."},
    });
}

// Questions: the action after a question runs only when the answer (negated by
// `not`) is true.
TEST_F(ActionTest, QuestionsWithAndWithoutNot) {
    // Each case is the setup, the question action and the one expected log line.
    auto q = [](const char* setup, const std::string& name, std::vector<std::string> args, bool isnot,
                const char* expected) {
        return std::tuple<std::string, CAction, std::string>(setup, Ask(name, args, isnot), expected);
    };
    const std::vector<std::tuple<std::string, CAction, std::string>> cases = {
        q("", "action_if", {"1"}, false, "yes"),
        q("", "action_if", {"1"}, true, "no"),
        q("score = 20", "action_if_score", {"10", "2"}, false, "yes"),
        q("score = 20", "action_if_score", {"10", "1"}, false, "no"),
        q("score = 20", "action_if_score", {"20", "0"}, true, "no"),
        q("lives = 2", "action_if_life", {"3", "1"}, false, "yes"),
        q("health = 40", "action_if_health", {"40", "7"}, false, "yes"),
        q("instance_create(0, 0, 1)", "action_if_number", {"1", "1", "0"}, false, "yes"),
        q("", "action_if_number", {"1", "0", "2"}, false, "no"),
        q("", "action_if_variable", {"'abc'", "'abd'", "1"}, false, "yes"),
        q("", "action_if_variable", {"3", "3", "0"}, true, "no"),
        q("x = 16; y = 24", "action_if_aligned", {"8", "8"}, false, "yes"),
        q("x = 16.5", "action_if_aligned", {"8", "0"}, false, "no"),
        q("", "action_if_dice", {"1"}, false, "yes"),
        q("", "action_if_empty", {"0", "0", "1"}, false, "yes"),
        q("", "action_if_collision", {"0", "0", "1"}, false, "no"),
        q("", "action_if_previous_room", {}, false, "no"),
        q("", "action_if_next_room", {}, true, "yes"),
        q("", "action_cd_present", {}, true, "yes"),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        if (i > 0) {
            TearDown();
            SetUp();
        }
        int a = AddObject("a");
        AddObject("b");
        // The question is followed by log('yes'), then the action made by Kind(3), then log('no').
        // Each case expects exactly one of the two lines.
        On(a, 0, 0, std::get<0>(cases[i]));
        OnAction(a, 0, 0, std::get<1>(cases[i]));
        On(a, 0, 0, "log('yes')");
        OnAction(a, 0, 0, Kind(3));
        On(a, 0, 0, "log('no')");
        AddRoom("r", {{a, ""}});
        ASSERT_TRUE(Play(0));
        EXPECT_EQ(Log(), Lines{std::get<2>(cases[i])})
            << "case " << i << " " << std::get<1>(cases[i]).act_funcname;
        Log().clear();
    }
}

// Applies to an object: every instance of it runs the action, with the caller as other.
TEST_F(ActionTest, AppliesToAnObjectRunsForEachOfItsInstances) {
    int a = AddObject("a");
    int b = AddObject("b");
    // Two instances of b are created at 1,2 and 3,4. The action is applied to object b, so each of
    // them moves 10 to the right, and they are logged in the order they were created.
    On(a, 0, 0, "instance_create(1, 2, 1); instance_create(3, 4, 1)");
    OnAction(a, 0, 0, Act("action_move_to", {"10", "0"}, true, b));
    On(a, 0, 0, "with (1) log(x, y)");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"11 2", "13 4"}));
}

// The particle actions share one system with type and emitter slots; the effect
// action plays at a relative position, above or below.
TEST_F(ActionTest, ParticleActionsShareTheirSlots) {
    // The setup creates the action system, a particle type in slot 2 and an emitter in slot 3,
    // which the actions refer to by those slot numbers.
    const char* slots =
        "action_partsyst_create(5); action_parttype_create(2, 1, -1, 1, 1, 0); action_parttype_life(2, 9, 9);"
        "action_partemit_create(3, 0, 0, 10, 0, 10);";
    // Particle state is reset before and after this test so counts from other tests cannot leak in
    // or out.
    PartResetAll();
    RunCases({
        {slots, Act("action_partemit_burst", {"3", "2", "25"}),
         "log(part_particles_count(0), part_system_exists(1))", "25 0"},
        {"", Act("action_partsyst_clear", {}), "log(part_particles_count(0))", "0"},
        {slots, Act("action_partemit_stream", {"3", "2", "4"}),
         "part_system_update(0); part_system_update(0); log(part_particles_count(0))", "8"},
        // Relative: the effect's particles start at the instance's position plus the offset.
        {"", Act("action_effect", {"1", "5", "6", "1", "255", "1"}, true),
         "log(part_particles_count(2), part_particles_count(1))", "1 0"},
    });
    // The effect went to system 2 (one particle there, none in 1). Relative to 10,20 with offset
    // 5,6, it starts at 15,26 in colour 255.
    const RParticleSystem* above = PartSystem(2);
    ASSERT_NE(above, nullptr);
    EXPECT_EQ(above->particles.at(0).x, 15);
    EXPECT_EQ(above->particles.at(0).y, 26);
    EXPECT_EQ(above->particles.at(0).color, 255);
    PartResetAll();
}

// Lives falling from above 0 to 0 or less raise "No More Lives" once; from 0 further, nothing.
TEST_F(ActionTest, LivesAndHealthRaiseTheirEventOnlyWhenTheyRunOut) {
    // Lives go 1 to 0, raising the event, then 0 to -1, raising nothing. Health goes 10 to 0,
    // raising its event, so exactly two lines are logged.
    int a = AddObject("a");
    On(a, 0, 0, "lives = 1");
    OnAction(a, 0, 0, Act("action_set_life", {"-1"}, true));
    OnAction(a, 0, 0, Act("action_set_life", {"-1"}, true));
    On(a, 0, 0, "health = 10");
    OnAction(a, 0, 0, Act("action_set_health", {"-10"}, true));
    On(a, kOther, 6, "log('no more lives', lives)");
    On(a, kOther, 9, "log('no more health', health)");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), (Lines{"no more lives 0", "no more health 0"}));
}

// The create event of an instance made by an action sees the new instance as other.
TEST_F(ActionTest, CreatedInstancesRunTheirCreateEventWithThemselvesAsOther) {
    // b's create event compares other with itself and logs 1 when the new instance is its own
    // other.
    int a = AddObject("a");
    int b = AddObject("b");
    OnAction(a, 0, 0, Act("action_create_object", {"1", "0", "0"}));
    On(b, 0, 0, "log(other.id == id)");
    AddRoom("r", {{a, ""}});
    ASSERT_TRUE(Play(0));
    EXPECT_EQ(Log(), Lines{"1"});
}
}  // namespace
