// Collisions and motion in the running world: the collision stage inside the
// step (event order, parents, solid move-back), the collision, motion and
// instance built-ins as script code calls them, activation, and the precise
// point test of the mouse events.
#include <gtest/gtest.h>

#include "../world/Collision_Fixture.h"
#include "World_Fixture.h"
#include "data/DataNew_Main.h"
#include "data/Object_Class.h"
#include "world/Object_Lists.h"

using namespace worldtest;
using Lines = std::vector<std::string>;

namespace {
constexpr int kCollision = 4, kStep = 3, kMouse = 6;

const std::vector<std::string> kDiagonal = {"#.......", ".#......", "..#.....", "...#....",
                                            "....#...", ".....#..", "......#.", ".......#"};

struct CollisionWorldTest : WorldTest {
    int Sprite(std::unique_ptr<CSprite> s) { return GameData().sprites.Add(std::move(s), "sprite"); }
    CObject& Obj(int o) { return *GameData().objects.Get(o); }
    int ShapedObject(const std::string& name, int sprite, bool solid = false, int parent = -1) {
        const int o = AddObject(name, parent);
        Obj(o).o_spriteindex = sprite;
        Obj(o).o_solid = solid;
        return o;
    }
    // One code action per line, each logging its value: `log(<expr>)`.
    void LogEach(int object, int type, int number, const std::vector<std::string>& exprs) {
        for (const std::string& e : exprs) On(object, type, number, "log(" + e + ")");
    }
};

std::string S(int v) {
    return std::to_string(v);
}

//---- The collision stage ---------------------------------------------------------
// mover (from x 0, hspeed 3) meets a wall at x 20 in the step that takes it to
// 15. The events are found through the wall's parent on both sides; a solid
// wall sends the mover back to 12 before the events and again after the
// retried step, a plain one leaves it where it went.
TEST_F(CollisionWorldTest, MeetingInstancesGetBothEventsInOrderAndSolidOnesMoveBack) {
    struct Case {
        bool solid;
        Lines log;
    } cases[] = {
        {true,
         {"end 12", "mover meets 2 12", "wall meets 12", "end 12", "mover meets 2 12", "wall meets 12",
          "end 12"}},
        {false,
         {"end 12", "mover meets 2 15", "wall meets 15", "end 15", "mover meets 2 18", "wall meets 18",
          "end 18"}},
    };
    for (const Case& c : cases) {
        SetUp();
        const int block = Sprite(BlockSprite(8, 8));
        const int mover = ShapedObject("mover", block);
        const int parent = AddObject("wall parent");
        const int wall = ShapedObject("wall", block, c.solid, parent);
        On(mover, 0, 0, "hspeed = 3");
        On(mover, kCollision, parent, "log('mover meets', other.object_index, x)");
        On(parent, kCollision, mover, "log('wall meets', other.x)");
        On(mover, kStep, 2, "if x >= 12 log('end', x)");
        AddRoom("r", {{mover, ""}, {wall, "x = 20"}});
        ASSERT_TRUE(Play(6));
        EXPECT_EQ(Log(), c.log) << "solid " << c.solid;
        EXPECT_EQ(CollisionPairs(), (std::vector<TColPair>{{mover, parent}, {mover, wall}}));
    }
}

// Events may rebuild the pair list and deactivate instances while the stage
// walks them; the step goes on and the new list counts from the next step.
TEST_F(CollisionWorldTest, EventsMayRebuildThePairsAndDeactivateDuringTheStage) {
    const int block = Sprite(BlockSprite(8, 8));
    const int a = ShapedObject("a", block);
    const int b = ShapedObject("b", block);
    On(a, 0, 0, "added = false");
    On(a, kCollision, b,
       "log('a meets b'); if !added { added = true; object_event_add(" + S(b) + ", ev_collision, " + S(a) +
           ", 'log(\"b meets a\")') } instance_deactivate_object(other)");
    On(a, kStep, 2, "log('b active', instance_number(" + S(b) + ")); instance_activate_all()");
    AddRoom("r", {{a, ""}, {b, "x = 4"}, {b, "x = 6"}});
    ASSERT_TRUE(Play(2));
    // The met b leaves the list, so the other is not reached in that step; b's
    // event, added during a's, already runs in the same meeting.
    EXPECT_EQ(Log(), (Lines{"a meets b", "b meets a", "b active 1", "a meets b", "b meets a", "b active 1"}));
}

//---- The built-ins from script code ----------------------------------------------------
// block 100001 (solid, 100..107 x 100..107), ghost 100002 (diagonal mask at
// 200..207 x 100..107), probe 100003 (0..7 x 100..107); the probe asks.
TEST_F(CollisionWorldTest, CollisionBuiltInsFollowTheirArgumentRules) {
    const int blockSprite = Sprite(BlockSprite(8, 8));
    const int diag = Sprite(ArtSprite({kDiagonal}, false));
    const int block = ShapedObject("block", blockSprite, true);
    const int ghost = ShapedObject("ghost", diag);
    const int probe = ShapedObject("probe", blockSprite);
    struct Case {
        std::string expr, want;
    } cases[] = {
        {"place_free(96, 100)", "0"},
        {"place_free(92, 100)", "1"},  // boxes touching at an edge do not meet
        {"place_free(196, 100)", "1"},
        {"place_empty(196, 100)", "0"},
        {"place_empty(201, 92)", "1"},
        {"x", "0"},  // trial placements put the caller back
        {"place_meeting(96, 100, " + S(block) + ")", "1"},
        {"place_meeting(0, 100, self)", "0"},
        {"instance_place(96, 100, all)", "100001"},
        {"instance_place(96, 100, self)", "-4"},
        {"collision_point(207, 100, " + S(ghost) + ", true, false)", "-4"},
        {"collision_point(207, 100, " + S(ghost) + ", false, false)", "100002"},
        {"collision_point(203, 103, all, true, false)", "100002"},
        {"collision_point(3, 103, all, true, true)", "-4"},
        {"collision_point(3, 103, all, true, false)", "100003"},
        {"collision_point(3, 103, self, false, false)", "-4"},
        {"collision_rectangle(205, 100, 207, 101, " + S(ghost) + ", true, false)", "-4"},
        {"collision_rectangle(205, 100, 207, 101, " + S(ghost) + ", false, false)", "100002"},
        // The anti-diagonal passes between the set cells of the diagonal.
        {"collision_line(200, 107, 207, 100, all, true, false)", "-4"},
        {"collision_line(200, 107, 207, 100, all, false, false)", "100002"},
        {"collision_line(190, 103, 210, 103, all, true, false)", "100002"},
        {"collision_circle(150, 103, 60, all, false, true)", "100001"},
        {"collision_ellipse(300, 0, 400, 50, all, false, false)", "-4"},
        {"position_empty(50, 50)", "1"},
        {"position_empty(207, 100)", "1"},
        {"position_empty(100, 100)", "0"},
        {"position_meeting(3, 103, self)", "1"},
        {"position_meeting(3, 103, other)", "1"},  // a create event's other is the instance itself
        {"instance_position(203, 103, " + S(ghost) + ")", "100002"},
        {"instance_position(3, 103, self)", "-4"},
        {"instance_nearest(0, 100, all)", "100003"},
        {"instance_nearest(0, 100, 100001)", "-4"},
        {"instance_furthest(0, 100, all)", "100002"},
        {"instance_nearest(150, 100, " + S(ghost) + ")", "100002"},
        {"distance_to_object(self)", "1000000"},
        {"distance_to_object(" + S(block) + ")", "93"},
        {"distance_to_object(all)", "93"},
        {"distance_to_point(8, 100)", "1"},
    };
    std::vector<std::string> exprs;
    Lines want;
    for (const Case& c : cases) {
        exprs.push_back(c.expr);
        want.push_back(c.want);
    }
    LogEach(probe, 0, 0, exprs);
    AddRoom("r", {{block, "x = 100; y = 100"}, {ghost, "x = 200; y = 100"}, {probe, "y = 100"}});
    ASSERT_TRUE(Play(0));
    ASSERT_EQ(Log().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(Log()[i], want[i]) << exprs[i];
}

TEST_F(CollisionWorldTest, PositionDestroyAndChangeActOnEveryCoveringInstance) {
    const int blockSprite = Sprite(BlockSprite(8, 8));
    const int a = ShapedObject("a", blockSprite);
    const int b = ShapedObject("b", blockSprite);
    const int boss = AddObject("boss");
    On(a, 1, 0, "log('destroy', id)");
    On(b, 0, 0, "log('create b', id)");
    On(boss, kStep, 0, "position_change(5, 2, 99, false)");  // reported; nothing changes
    On(boss, kStep, 0,
       "position_change(5, 2, " + S(b) + ", true); log(instance_number(" + S(a) + "), instance_number(" +
           S(b) + "), instance_exists(100001)); position_destroy(12, 2); log(instance_number(" + S(a) + "))");
    AddRoom("r", {{a, ""}, {a, "x = 4"}, {a, "x = 10"}, {boss, ""}});
    ASSERT_TRUE(Play(1));
    ASSERT_EQ(Log().size(), 8u);
    EXPECT_NE(Log()[0].find("Asking to change into non-existing object: 99"), std::string::npos) << Log()[0];
    // Changed instances keep their ids.
    EXPECT_EQ(Log().at(1), "destroy 100001");
    EXPECT_EQ(Log().at(2), "create b 100001");
    EXPECT_EQ(Log().at(3), "destroy 100002");
    EXPECT_EQ(Log().at(4), "create b 100002");
    EXPECT_EQ(Log().at(5), "1 2 1");
    EXPECT_EQ(Log().at(6), "destroy 100003");
    EXPECT_EQ(Log().at(7), "0");
}

// Each case starts from x = 0, y = 100, no motion, beside a solid block at
// (100, 100) in a 640 x 480 room, and logs what it names.
TEST_F(CollisionWorldTest, MotionBuiltInsMoveTheCaller) {
    const int blockSprite = Sprite(BlockSprite(8, 8));
    const int block = ShapedObject("block", blockSprite, true);
    const int mover = ShapedObject("mover", blockSprite);
    struct Case {
        std::string code, want;
    } cases[] = {
        {"motion_set(90, 2); log(hspeed, vspeed, direction, speed)", "0 -2 90 2"},
        {"motion_set(0, 2); motion_add(90, 2); log(hspeed, vspeed, direction)", "2 -2 45"},
        {"move_towards_point(0, 100, 4); log(direction, speed, hspeed)", "0 4 4"},
        {"move_towards_point(0, 0, 5); log(direction, vspeed)", "90 -5"},
        {"move_contact_solid(0, 0); log(x)", "92"},
        {"move_contact_solid(0, 10); log(x)", "10"},
        {"move_contact_all(0, -1); log(x)", "92"},
        {"move_contact(0); log(x)", "92"},
        {"x = 97; move_contact_solid(0, 0); log(x)", "97"},  // starts inside: no move
        // Far moves end at once, whether they meet something or leave it all behind.
        {"move_contact_solid(0, 2000000000); log(x)", "92"},
        {"move_contact_solid(180, 2000000000); log(x)", "-2000000000"},
        {"y = 300; move_contact_all(0, 2000000000); log(x)", "2000000000"},
        {"x = 97; move_outside_solid(180, 0); log(x)", "92"},
        {"x = 97; move_contact(180); log(x)", "92"},
        {"x = 97; move_outside_all(180, 3); log(x)", "94"},
        {"x = 50; move_outside_solid(0, 0); log(x)", "50"},
        {"x = 90; hspeed = 4; move_bounce_solid(false); log(hspeed)", "-4"},
        {"x = 90; hspeed = 4; move_bounce(false); log(hspeed)", "-4"},
        {"x = 90; hspeed = 4; move_bounce_all(true); log(round(direction))", "180"},
        {"x = 21; y = 30; log(place_snapped(10, 0), place_snapped(7, 10)); move_snap(8, 16); log(x, y)",
         "0 1|24 32"},
        {"x = -1; move_wrap(true, false, 0); log(x)", "639"},
        {"y = 490; move_wrap(false, true, 5); log(y)", "0"},
        {"random_set_seed(3); move_random(32, 0); log(x mod 32, place_free(x, y))", "0 1"},
        {"instance_sprite(99); log(sprite_index)", "error|0"},
    };
    int step = 0;
    for (const Case& c : cases) {
        On(mover, kStep, 0,
           "if stepno == " + S(step++) + " { x = 0; y = 100; hspeed = 0; vspeed = 0; " + c.code +
               "; log('--') }");
    }
    On(mover, kStep, 2, "stepno += 1");
    On(mover, 0, 0, "stepno = 0");
    AddRoom("r", {{block, "x = 100; y = 100"}, {mover, ""}});
    ASSERT_TRUE(Play(step));
    // The log split at each case's end mark; an error line reads "error".
    std::vector<std::string> got(1);
    for (const std::string& line : Log()) {
        if (line == "--") {
            got.emplace_back();
            continue;
        }
        std::string& g = got.back();
        g += (g.empty() ? "" : "|") + (line.rfind("error:", 0) == 0 ? std::string("error") : line);
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(i < got.size() ? got[i] : "<none>", cases[i].want) << cases[i].code;
}

//---- Activation ---------------------------------------------------------------------
// a 100001 (8, 0), child of a 100002 (40, 0), c 100003 (80, 0), and the
// probe 100004 (c, at 200, 0), which counts after each call.
TEST_F(CollisionWorldTest, DeactivationHidesInstancesUntilTheyAreActivated) {
    const int blockSprite = Sprite(BlockSprite(8, 8));
    const int a = ShapedObject("a", blockSprite);
    const int child = ShapedObject("child", blockSprite, false, a);
    const int c = ShapedObject("c", blockSprite);
    const std::string count = "log(instance_number(all), instance_number(" + S(a) + "), instance_find(all, " +
                              "instance_number(all) - 1))";
    struct Case {
        std::string call, want;
    } cases[] = {
        {"instance_deactivate_object(" + S(a) + ")", "2 0 100004"},
        {"instance_activate_object(" + S(child) + ")", "3 1 100002"},  // back at the end of the list
        {"instance_activate_all()", "4 2 100001"},
        {"instance_deactivate_region(0, 0, 50, 10, true, true)", "2 0 100004"},
        {"instance_activate_region(0, 0, 10, 10, false)", "3 1 100002"},
        {"instance_activate_object(all)", "4 2 100001"},
        {"instance_deactivate_region(0, 0, 300, 10, true, true)", "1 0 100004"},
        {"instance_activate_region(0, 0, 300, 10, true)", "4 2 100001"},
        {"instance_deactivate_all(true)", "1 0 100004"},
        {"instance_activate_object(100003)", "2 0 100003"},
        {"instance_activate_all(); instance_deactivate_object(100002)", "3 1 100001"},
        {"instance_deactivate_object(self)", "2 1 100001"},  // the caller left: it still counts the others
    };
    for (const Case& k : cases) On(c, 0, 0, "if id == 100004 { " + k.call + "; " + count + " }");
    On(c, kStep, 0, "log('step', id)");
    AddRoom("r", {{a, "x = 8"}, {child, "x = 40"}, {c, "x = 80"}, {c, "x = 200"}});
    ASSERT_TRUE(Play(1));
    ASSERT_EQ(Log().size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Log()[i], cases[i].want) << cases[i].call;
    // Only the active c steps: the probe deactivated itself.
    EXPECT_EQ(Log().back(), "step 100003");
}

//---- Mouse events under the precise test ------------------------------------------------
TEST_F(CollisionWorldTest, MouseEventsUseThePreciseShape) {
    const int diag = Sprite(ArtSprite({kDiagonal}, false));
    const int ghost = ShapedObject("ghost", diag);
    On(ghost, 0, 0, "n = 0");
    On(ghost, kStep, 0, "n += 1");
    On(ghost, kMouse, 0, "log('left button in step', n)");
    AddRoom("r", {{ghost, "x = 200; y = 100"}});
    SetInput([](int step, RInputState& s) {
        s.mouseDown[1] = true;
        s.mouseX = step == 0 ? 207 : 203;  // a clear cell inside the box, then a set one
        s.mouseY = step == 0 ? 100 : 103;
    });
    ASSERT_TRUE(Play(2));
    EXPECT_EQ(Log(), (Lines{"left button in step 1"}));
}
}  // namespace

namespace {
// The per-event lists are rebuilt when code adds events; a stage walking one
// of them goes on over the list it started with.
TEST_F(CollisionWorldTest, EventsAddedDuringAStageLeaveItsWalkIntact) {
    const int a = AddObject("a");
    std::string adds;
    for (const char* name : {"b", "c", "d", "e"}) {
        const int o = AddObject(name);
        adds += "object_event_add(" + S(o) + ", ev_step, ev_step_normal, 'log(\"step " + name + "\")');";
    }
    const int z = AddObject("z");
    On(a, kStep, 0, "log('step a'); if !variable_local_exists('done') { done = 1; " + adds + " }");
    On(z, kStep, 0, "log('step z')");
    AddRoom("r", {{a, ""}, {a + 1, ""}, {a + 2, ""}, {a + 3, ""}, {a + 4, ""}, {z, ""}});
    ASSERT_TRUE(Play(2));
    EXPECT_EQ(Log(), (Lines{"step a", "step z", "step a", "step b", "step c", "step d", "step e", "step z"}));
}
}  // namespace
