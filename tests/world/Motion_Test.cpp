// Motion routines and distances against a small room of blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Collision_Fixture.h"
#include "world/Motion_Main.h"

namespace {
struct MotionTest : ::testing::Test {
    SpriteTable sprites;
    TestList list;
    int block = 0;
    void SetUp() override { block = sprites.Add(BlockSprite(4, 4)); }
    TestInstance& Wall(double x, double y) {
        TestInstance& w = list.Add(1, x, y, block);
        w.i_solid = true;
        return w;
    }
};

TEST_F(MotionTest, MotionSettersKeepComponentsInStep) {
    TestInstance& me = list.Add(0, 10, 10, block);
    MoveTowardsPoint(me, 10, 10, 4);  // own position: direction 0
    EXPECT_EQ(me.i_direction, 0);
    EXPECT_EQ(me.i_hspeed, 4);
    MotionSet(me, 90, 2);
    EXPECT_EQ(me.i_vspeed, -2);
    MotionAdd(me, 0, 2);
    EXPECT_DOUBLE_EQ(me.i_direction, 45);
    EXPECT_DOUBLE_EQ(me.i_speed, std::sqrt(8.0));
    MoveTowardsPoint(me, 10, 40, 3);
    EXPECT_EQ(me.i_direction, 270);
    EXPECT_EQ(me.i_vspeed, 3);
}

// A stop skips the trigonometry: the zeros must still carry the signs of cos and -sin times the speed,
// most of all at the directions where those turn (checked a few doubles either side).
TEST(MotionVector, StopKeepsTheSignsOfTheComponents) {
    std::vector<double> directions;
    for (double d = 0; d < 360; d += 0.37) directions.push_back(d);
    for (double turn : {0.0, 90.0, 180.0, 270.0, 360.0}) {
        double below = turn, above = turn;
        for (int k = 0; k < 4; ++k) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 400.0);
            directions.insert(directions.end(), {below, above});
        }
        directions.push_back(turn);
    }
    for (double d : directions) {
        if (d < 0 || d >= 360) continue;
        for (double zero : {0.0, -0.0}) {
            double h = 1, v = 1;
            ComponentsFromSpeed(d, zero, h, v);
            EXPECT_EQ(h, 0);
            EXPECT_EQ(std::signbit(h), std::signbit(std::cos(d * kDegToRad) * zero)) << d;
            EXPECT_EQ(std::signbit(v), std::signbit(-std::sin(d * kDegToRad) * zero)) << d;
        }
    }
}

// The components without the library's rounding, and along direction 0 without the trigonometry:
// bit for bit what the plain formulas give, signs of zeros, ties and huge values included.
TEST(MotionVector, ComponentsMatchThePlainFormulas) {
    auto snap = [](double v) {
        const double r = std::round(v);
        return std::fabs(v - r) < 0.0001 ? r : v;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (double d : {0.0, -0.0, 45.0, 90.0, 180.0, 270.0, 359.99999}) {
        for (double speed : {4.0, -4.0, 0.5, -2.5, 3.00004, 1e-9, -1e-9, 7e15, -9.5e15, inf, -inf, 1e300}) {
            double h, v;
            ComponentsFromSpeed(d, speed, h, v);
            double wantH = snap(std::cos(d * kDegToRad) * speed),
                   wantV = snap(-std::sin(d * kDegToRad) * speed);
            EXPECT_TRUE(std::memcmp(&h, &wantH, sizeof h) == 0) << d << " " << speed << " " << h;
            EXPECT_TRUE(std::memcmp(&v, &wantV, sizeof v) == 0) << d << " " << speed << " " << v;
        }
    }
}

TEST_F(MotionTest, ContactAndOutside) {
    Wall(20, 0);
    struct Case {
        const char* name;
        double x, dir, maxdist;
        bool outside;
        double want;
    } cases[] = {
        {"contact stops touching the wall", 0, 0, 0, false, 16},
        {"contact limited by maxdist", 0, 0, 5.4, false, 5},
        {"contact away from the wall: 1000 steps", 0, 180, 0, false, -1000},
        {"contact from inside does not move", 18, 0, 0, false, 18},
        {"outside from a free spot does not move", 0, 180, 0, true, 0},
        {"outside steps until free", 18, 180, 0, true, 16},
        {"outside limited by maxdist", 18, 180, 1, true, 17},
    };
    for (const Case& c : cases) {
        TestInstance& me = list.Add(0, c.x, 0, block);
        if (c.outside)
            MoveOutside(list, me, c.dir, c.maxdist, FreeMode::Solid);
        else
            MoveContact(list, me, c.dir, c.maxdist, FreeMode::Solid);
        EXPECT_NEAR(me.i_x, c.want, 1e-9) << c.name;
        me.i_marked = true;  // out of the way of the next case
    }
    // move_contact picks the direction of work by the current spot.
    TestInstance& inside = list.Add(0, 18, 0, block);
    MoveContactAuto(list, inside, 180);
    EXPECT_NEAR(inside.i_x, 16, 1e-9);
    MoveContactAuto(list, inside, 0);
    EXPECT_NEAR(inside.i_x, 16, 1e-9);
}

TEST_F(MotionTest, BounceWithoutAdvanced) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> walls;
        double hs, vs, wantH, wantV;
    } cases[] = {
        {"floor below: vertical only", {{0, 6}, {4, 6}, {8, 6}}, 2, 3, 2, -3},
        {"wall right: horizontal only", {{6, -4}, {6, 0}, {6, 4}}, 3, 2, -3, 2},
        {"inside corner: both", {{0, 6}, {4, 6}, {6, 0}, {6, 4}}, 3, 3, -3, -3},
        {"only the diagonal blocked: both", {{6, 6}}, 3, 3, -3, -3},
        {"free: nothing", {}, 3, 3, 3, 3},
    };
    for (const Case& c : cases) {
        TestList room;
        for (auto [x, y] : c.walls) room.Add(1, x, y, block).i_solid = true;
        TestInstance& me = room.Add(0, 0, 0, block);
        me.SetHSpeed(c.hs);
        me.SetVSpeed(c.vs);
        MoveBounce(room, me, false, FreeMode::Solid);
        EXPECT_EQ(me.i_hspeed, c.wantH) << c.name;
        EXPECT_EQ(me.i_vspeed, c.wantV) << c.name;
    }
}

TEST_F(MotionTest, BounceAdvanced) {
    // A tall wall right: heading 0 at speed 4 turns back to about 180.
    for (int y = -40; y <= 40; y += 4) Wall(5, y);
    TestInstance& me = list.Add(0, 0, 0, block);
    MotionSet(me, 0, 4);
    MoveBounce(list, me, true, FreeMode::Solid);
    EXPECT_NEAR(me.i_direction, 180, 20);
    // Far from anything the first try to each side is free: no change.
    TestList open;
    TestInstance& free = open.Add(0, 0, 0, block);
    MotionSet(free, 30, 4);
    MoveBounce(open, free, true, FreeMode::Solid);
    EXPECT_EQ(free.i_direction, 30);
    // Starting inside a wall goes back to the previous position first.
    TestInstance& stuck = list.Add(0, 6, 0, block);
    stuck.i_xprevious = -20;
    MoveBounce(list, stuck, true, FreeMode::Solid);
    EXPECT_EQ(stuck.i_x, -20);
}

TEST_F(MotionTest, RandomSnapAndWrap) {
    TestInstance& shapeless = list.Add(0, 0, 0, -1);
    RandomSetSeed(12345);
    for (int i = 0; i < 50; ++i) {
        MoveRandom(list, shapeless, 32, 0, 640, 480);
        EXPECT_EQ(std::fmod(shapeless.i_x, 32), 0) << shapeless.i_x;
        EXPECT_GE(shapeless.i_x, 0);
        EXPECT_LT(shapeless.i_x, 640);
    }
    // With a shape the box stays inside the room.
    TestInstance& boxed = list.Add(0, 0, 0, block);
    for (int i = 0; i < 50; ++i) {
        MoveRandom(list, boxed, 0, 0, 64, 48);
        EXPECT_GE(boxed.i_bbox.Left, 0);
        EXPECT_LE(boxed.i_bbox.Right, 64);
        EXPECT_LE(boxed.i_bbox.Bottom, 48);
    }

    TestInstance& me = list.Add(0, 33, 47.9996, block);
    EXPECT_FALSE(PlaceSnapped(me, 16, 0));
    EXPECT_TRUE(PlaceSnapped(me, 0, 16));
    MoveSnap(me, 16, 0);
    EXPECT_EQ(me.i_x, 32);
    EXPECT_EQ(me.i_bbox.Left, 32);

    struct Wrap {
        double x, y, margin;
        bool hor, vert;
        double wantX, wantY;
    } wraps[] = {
        {-1, 5, 0, true, false, 639, 5},   {641, 5, 0, true, false, 1, 5},
        {-1, -1, 0, false, true, -1, 479}, {-5, 5, 10, true, false, -5, 5},
        {-11, 5, 10, true, false, 649, 5}, {320, 500, 0, true, true, 320, 20},
    };
    for (const Wrap& w : wraps) {
        me.SetPosition(w.x, w.y);
        MoveWrap(me, w.hor, w.vert, w.margin, 640, 480);
        EXPECT_EQ(me.i_x, w.wantX) << w.x << "," << w.y;
        EXPECT_EQ(me.i_y, w.wantY) << w.x << "," << w.y;
    }
}

TEST_F(MotionTest, Distances) {
    TestInstance& me = list.Add(0, 0, 0, block);  // box (0, 0, 3, 3)
    EXPECT_EQ(DistanceToPoint(me, 4, 2), 1);
    EXPECT_EQ(DistanceToPoint(me, 2, 2), 0);
    EXPECT_EQ(DistanceToPoint(me, 6, 7), 5);
    TestInstance& near = list.Add(1, 7, 0, block);  // 4 columns apart
    TestInstance& far = list.Add(2, 30, 30, block);
    EXPECT_EQ(DistanceToObject(list, me, &far, kObjSelf), 1000000);
    EXPECT_EQ(DistanceToObject(list, me, &far, kObjOther), std::hypot(27, 27));
    EXPECT_EQ(DistanceToObject(list, me, &far, kObjAll), 4);
    EXPECT_EQ(DistanceToObject(list, me, &far, near.i_id), 4);
    EXPECT_EQ(DistanceToObject(list, me, &far, 0), 1000000) << "only the caller itself";
    near.i_marked = true;
    EXPECT_EQ(DistanceToObject(list, me, nullptr, kObjAll), std::hypot(27, 27));
    EXPECT_EQ(DistanceToObject(list, me, nullptr, kObjOther), 1000000);
}

TEST_F(MotionTest, NearestAndFurthestByPosition) {
    list.parent = {-1, 0};  // object 1 is a child of object 0
    TestInstance& me = list.Add(0, 0, 0, block);
    TestInstance& child = list.Add(1, 10, 0, block);
    TestInstance& twin = list.Add(2, 0, 10, block);  // as far from (0, 0) as child
    list.Add(2, 100000, 0, block);
    struct Case {
        double x, y;
        int32_t obj;
        bool furthest;
        int32_t want;
    } cases[] = {
        {0, 0, kObjAll, false, me.i_id},  // the caller is a candidate
        {1, 0, 0, false, me.i_id},
        {9, 0, 0, false, child.i_id},  // object 0 with its descendants
        {5, 5, 2, false, twin.i_id},
        {0, 0, 2, true, 100004},
        {99999, 0, 2, false, 100004},
        {200000, 0, 2, false, kObjNoone},      // the nearest is 10^10 away
        {0, 0, child.i_id, false, kObjNoone},  // ids, self and other find nothing
        {0, 0, kObjSelf, false, kObjNoone},
        {0, 0, 7, true, kObjNoone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstanceNearest(list, c.x, c.y, c.obj, c.furthest), c.want) << c.x << " obj " << c.obj;
    // Ties keep the earlier instance; marked instances are skipped.
    list.Add(2, 0, 10, block);
    EXPECT_EQ(InstanceNearest(list, 0, 10, 2, false), twin.i_id);
    twin.i_marked = true;
    EXPECT_EQ(InstanceNearest(list, 0, 10, 2, false), 100005);
}
}  // namespace
