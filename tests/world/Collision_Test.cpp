// Masks placed in the room and every collision test: instance boxes with scale
// and rotation, precise scans against boxes, per-frame masks, room searches,
// trial placement and the collision stage.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "Collision_Fixture.h"
#include "world/Collision_Stage.h"

namespace {
using Art = std::vector<std::string>;

// Only the cells with x == y are opaque. Its box covers the whole 8 x 8 square while the mask
// holds just 8 pixels, which separates box results from precise ones.
const Art kDiagonal = {"#.......", ".#......", "..#.....", "...#....",
                       "....#...", ".....#..", "......#.", ".......#"};

// SpriteTable clears the game's sprite table on construction and destruction, so sprite indices
// start fresh in every test.
struct CollisionTest : ::testing::Test {
    SpriteTable sprites;
    // Previous position is set equal to the current one so move-back logic sees no motion, and the
    // box is computed once the sprite and position are in place.
    TestInstance At(int sprite, double x, double y) {
        TestInstance t;
        t.i_spriteindex = sprite;
        t.i_x = t.i_xprevious = x;
        t.i_y = t.i_yprevious = y;
        t.Compute_BoundingBox();
        return t;
    }
};

//---- Instance boxes -------------------------------------------------------------
TEST_F(CollisionTest, InstanceBoxFollowsOriginScaleAndAngle) {
    // A 16 x 16 block with origin (8, 8) at (100, 100) spans 92..107 on both axes. With x scale 2
    // the width becomes 32 and the origin 16, giving 84..115.
    const int block = sprites.Add(BlockSprite(16, 16, 8, 8));
    // A sprite with no frames but origin (3, 2) gives a one-pixel box at (100 - 3, 100 - 2) = (97,
    // 98).
    const int empty = sprites.Add(std::make_unique<CSprite>());
    GameData().sprites.Get(empty)->i_xorig = 3;
    GameData().sprites.Get(empty)->i_yorig = 2;
    struct Case {
        const char* name;
        int sprite;
        double sx, sy, angle;
        TRect box;
    } cases[] = {
        {"plain", block, 1, 1, 0, {92, 92, 107, 107}},
        {"scaled", block, 2, 0.5, 0, {84, 96, 115, 103}},
        {"mirrored: ends exchanged", block, -1, 1, 0, {91, 92, 108, 107}},
        {"quarter turn", block, 1, 1, 90, {92, 93, 107, 108}},
        {"eighth turn", block, 1, 1, 45, {89, 89, 110, 111}},
        {"no sprite", -1, 1, 1, 0, {-100000, -100000, -100000, -100000}},
        {"deleted sprite", sprites.AddHole(), 1, 1, 0, {-100000, -100000, -100000, -100000}},
        {"no frames: one pixel at position minus origin", empty, 1, 1, 0, {97, 98, 97, 98}},
    };
    // Each case sets the fields directly and then recomputes the box, since setting scale or angle
    // alone leaves i_bbox unchanged.
    for (const Case& c : cases) {
        TestInstance t;
        t.i_spriteindex = c.sprite;
        t.i_x = t.i_y = 100;
        t.i_imagescalex = c.sx;
        t.i_imagescaley = c.sy;
        t.i_imageangle = c.angle;
        t.Compute_BoundingBox();
        EXPECT_EQ(t.i_bbox, c.box) << c.name;
    }
}

TEST_F(CollisionTest, MaskIndexOverridesSprite) {
    // The 10 x 10 mask sprite replaces the 2 x 2 image for collisions. (8, 8) lies outside the
    // image yet inside the mask, so the precise test hits.
    const int small = sprites.Add(BlockSprite(2, 2)), big = sprites.Add(BlockSprite(10, 10));
    TestInstance t = At(small, 0, 0);
    t.i_maskindex = big;
    t.Compute_BoundingBox();
    EXPECT_EQ(t.i_bbox, (TRect{0, 0, 9, 9}));
    EXPECT_TRUE(Collision_Point(t, true, 8, 8));
}

//---- Frame masks ------------------------------------------------------------------
TEST_F(CollisionTest, FrameIndexWrapsIntoTheFrames) {
    // With separate masks each frame keeps its own column. The shared sprite merges every frame
    // into one mask, so it hits in all four columns whatever the frame.
    const int sep = sprites.Add(ArtSprite({{"#..."}, {".#.."}, {"..#."}, {"...#"}}, true));
    const int shared = sprites.Add(ArtSprite({{"#..."}, {".#.."}, {"..#."}, {"...#"}}, false));
    // Frame -1 wraps to the last frame (column 3) and 1.7 truncates to frame 1. Frame 9 wraps to 9
    // mod 4 = 1, and NaN and 1e300 fall back to frame 0.
    struct Case {
        int sprite;
        double image;
        int px;
        bool hit;
    } cases[] = {
        {sep, -1, 3, true},    {sep, -1, 0, false},  {sep, 1.7, 1, true},
        {sep, 1.7, 2, false},  {sep, 9, 1, true},    {sep, NAN, 0, true},
        {sep, 1e300, 0, true}, {shared, 2, 0, true}, {shared, 2, 3, true},
    };
    for (const Case& c : cases) {
        TestInstance t = At(c.sprite, 0, 0);
        t.i_imageindex = c.image;
        EXPECT_EQ(Collision_Point(t, true, c.px, 0), c.hit) << c.image << " at " << c.px;
    }
    // The box is the sprite's over every frame, whatever the current frame.
    EXPECT_EQ(At(sep, 0, 0).i_bbox, (TRect{0, 0, 3, 0}));
}

TEST_F(CollisionTest, SpriteWithoutFramesOrOpaquePixelsNeverHitsPrecisely) {
    // One sprite has no frames and one has only clear pixels. Both still have a box that the
    // non-precise test can meet, but no precise test can succeed.
    const int none = sprites.Add(std::make_unique<CSprite>());
    const int clear = sprites.Add(ArtSprite({{"....", "...."}}, false));
    // Left above right and top above bottom mark a mask with no opaque pixel.
    EXPECT_EQ(GameData().sprites.Get(clear)->i_bbox, (TRect{3, 1, 0, 0}));  // inverted
    for (int s : {none, clear}) {
        TestInstance a = At(s, 0, 0), b = At(s, 0, 0);
        const TRect& box = a.i_bbox;
        EXPECT_TRUE(Collision_Point(a, false, box.Left, box.Top)) << s;
        EXPECT_FALSE(Collision_Point(a, true, box.Left, box.Top)) << s;
        EXPECT_FALSE(Collision_Rectangle(a, true, -10, -10, 10, 10)) << s;
        EXPECT_FALSE(Collision_Instance(a, b, true)) << s;
    }
    // Without any sprite only the far point meets it, and never precisely.
    TestInstance nothing = At(-1, 5, 5);
    EXPECT_TRUE(Collision_Point(nothing, false, -100000, -100000));
    EXPECT_FALSE(Collision_Point(nothing, true, -100000, -100000));
    EXPECT_FALSE(Collision_Point(nothing, false, 5, 5));
}

//---- Shape tests: precise against box ------------------------------------------------
TEST_F(CollisionTest, ShapeTestsOnADiagonalMask) {
    // The instance sits at (0, 0), so mask cells and room pixels coincide.
    const int diag = sprites.Add(ArtSprite({kDiagonal}, false));
    TestInstance t = At(diag, 0, 0);
    enum Shape { Point, Rect, Ellipse, Line };
    struct Case {
        const char* name;
        Shape shape;
        double x1, y1, x2, y2;
        bool box, precise;
    } cases[] = {
        {"point on the line", Point, 3, 3, 0, 0, true, true},
        {"point beside the line", Point, 3, 0, 0, 0, true, false},
        {"point rounds onto the line", Point, 3.4, 2.6, 0, 0, true, true},
        {"point past the last column", Point, 8, 7, 0, 0, false, false},
        {"point rounding past the last column", Point, 7.9, 7, 0, 0, true, false},
        {"rectangle above the line", Rect, 7, 2, 5, 0, true, false},
        {"rectangle across the line", Rect, 1, 0, 2, 4, true, true},
        {"rectangle touching the box edge", Rect, 8, 0, 12, 8, false, false},
        {"ellipse reaching the line", Ellipse, 4, 0, 12, 8, true, true},
        {"ellipse beside the line", Ellipse, 5, -3, 13, 3, true, false},
        {"ellipse missing the box corner", Ellipse, 6, 6, 14, 14, false, false},
        {"rectangle there meets", Rect, 6, 6, 14, 14, true, true},
        {"flat ellipse is its rectangle", Ellipse, 2.4, 0, 2.2, 7, true, true},
        {"line crossing on a pixel", Line, 0, 6, 6, 0, true, true},
        {"line crossing between pixels", Line, 0, 7, 7, 0, true, false},
        {"vertical line", Line, 5, -10, 5, 20, true, true},
        {"horizontal line beside", Line, 3, 2, 7, 2, true, false},
        {"steep line", Line, 3, 7, 1, 0, true, true},
        {"line outside the box", Line, 10, 0, 20, 5, false, false},
        {"line cut away above the box", Line, -20, -1, 20, -1, false, false},
    };
    for (const Case& c : cases) {
        for (bool prec : {false, true}) {
            bool got = false;
            switch (c.shape) {
                case Point:
                    got = Collision_Point(t, prec, c.x1, c.y1);
                    break;
                case Rect:
                    got = Collision_Rectangle(t, prec, c.x1, c.y1, c.x2, c.y2);
                    break;
                case Ellipse:
                    got = Collision_Ellipse(t, prec, c.x1, c.y1, c.x2, c.y2);
                    break;
                case Line:
                    got = Collision_Line(t, prec, c.x1, c.y1, c.x2, c.y2);
                    break;
            }
            // Each case is checked twice, once with box collision and once precise.
            EXPECT_EQ(got, prec ? c.precise : c.box) << c.name << (prec ? " (precise)" : " (box)");
        }
    }
}

TEST_F(CollisionTest, ScaledRotatedAndMirroredMasks) {
    // Row 0 full, row 1 only its first cell.
    const int ell = sprites.Add(ArtSprite({{"####", "#..."}}, false));
    // At scale 2, local u spans 0..7 and v 0..3. Mapping to (20 + v, 20 - u) gives the box x
    // 20..23, y 13..20.
    TestInstance turned = At(ell, 20, 20);
    turned.i_imagescalex = turned.i_imagescaley = 2;
    turned.i_imageangle = 90;  // local (u, v) lands at (x + v, y - u)
    turned.Compute_BoundingBox();
    EXPECT_EQ(turned.i_bbox, (TRect{20, 13, 23, 20}));
    TestInstance mirrored = At(ell, 10, 0);
    mirrored.i_imagescalex = -1;
    mirrored.Compute_BoundingBox();
    EXPECT_EQ(mirrored.i_bbox, (TRect{5, 0, 10, 1}));
    struct Case {
        TestInstance* inst;
        int px, py;
        bool hit;
    } cases[] = {
        {&turned, 23, 19, true},  {&turned, 23, 15, false},  {&turned, 21, 15, true},
        {&mirrored, 10, 0, true}, {&mirrored, 8, 0, true},   {&mirrored, 8, 1, false},
        {&mirrored, 10, 1, true}, {&mirrored, 11, 0, false}, {&mirrored, 6, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Collision_Point(*c.inst, true, c.px, c.py), c.hit) << c.px << "," << c.py;
        // A one-pixel rectangle and ellipse scan the same cell through the general mapping.
        EXPECT_EQ(Collision_Rectangle(*c.inst, true, c.px, c.py, c.px, c.py), c.hit) << c.px << "," << c.py;
    }
    // The clear cells of the turned mask lie inside its box.
    EXPECT_TRUE(Collision_Point(turned, false, 23, 15));
    // The larger ellipse reaches an opaque cell of the turned mask, while the small one covers
    // only clear cells inside the box.
    EXPECT_TRUE(Collision_Ellipse(turned, true, 22, 14, 26, 22));
    EXPECT_FALSE(Collision_Ellipse(turned, true, 23, 14, 25, 16));
}

// Every case is checked in both argument orders, so the result must not depend on which instance
// comes first.
TEST_F(CollisionTest, InstanceAgainstInstance) {
    const int diag = sprites.Add(ArtSprite({kDiagonal}, false));
    const int block = sprites.Add(BlockSprite(4, 4));
    const int turned = sprites.Add(BlockSprite(4, 4, 2, 2));
    struct Case {
        const char* name;
        int sa;
        double ax;
        int sb;
        double bx, by, bscale, bangle;
        bool box, precise;
    } cases[] = {
        {"same diagonal", diag, 0, diag, 0, 0, 1, 0, true, true},
        {"parallel diagonals", diag, 0, diag, 2, 0, 1, 0, true, false},
        {"scaled diagonal crossing", diag, 0, diag, 1, 0, 2, 0, true, true},
        {"scaled diagonal beside", diag, 0, diag, 2, 0, 2, 0, true, false},
        {"turned block reaching the line", diag, 0, turned, 5, 4, 1, 45, true, true},
        {"turned block beside the line", diag, 0, turned, 8, 1, 1, 45, true, false},
        {"blocks overlapping one column", block, 0, block, 3, 0, 1, 0, true, true},
        {"blocks touching at an edge", block, 0, block, 4, 0, 1, 0, false, false},
        {"blocks touching below", block, 0, block, 0, 4, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        TestInstance a = At(c.sa, c.ax, 0), b = At(c.sb, c.bx, c.by);
        b.i_imagescalex = b.i_imagescaley = c.bscale;
        b.i_imageangle = c.bangle;
        b.Compute_BoundingBox();
        for (bool prec : {false, true}) {
            const bool want = prec ? c.precise : c.box;
            EXPECT_EQ(Collision_Instance(a, b, prec), want) << c.name << (prec ? " (precise)" : " (box)");
            EXPECT_EQ(Collision_Instance(b, a, prec), want) << c.name << " reversed";
        }
    }
    // b overlaps a at (1..3, 1..3), so only self-exclusion and marking make these false.
    TestInstance a = At(block, 0, 0), b = At(block, 1, 1);
    EXPECT_FALSE(Collision_Instance(a, a, false)) << "never itself";
    b.i_marked = true;
    EXPECT_FALSE(Collision_Instance(a, b, false)) << "marked instances are invisible";
    EXPECT_FALSE(Collision_Point(b, false, 1, 1));
}

TEST_F(CollisionTest, ExtremeArgumentsStayDefined) {
    const int block = sprites.Add(BlockSprite(4, 4));
    TestInstance u = At(block, 0, 0);
    // The segment is cut to the box columns before any pixel is visited.
    EXPECT_TRUE(Collision_Line(u, true, -1e300, 0, 1e300, 1));
    EXPECT_FALSE(Collision_Line(u, true, -1e300, 10, 1e300, 11));
    EXPECT_FALSE(Collision_Rectangle(u, true, NAN, 0, 2, 2));
    TestInstance z = At(block, 0, 0);
    // With x scale 0 the box collapses and no room pixel maps back onto the mask.
    z.i_imagescalex = 0;  // a zero scale maps every pixel off the grid
    z.Compute_BoundingBox();
    EXPECT_FALSE(Collision_Point(z, true, 0, 0));
}

//---- Room searches and trial placement ------------------------------------------------
struct RoomTest : CollisionTest {
    // Each test builds its own list, and the block sprite is added in SetUp after the fixture's
    // table was cleared.
    TestList list;
    int block = 0;
    void SetUp() override { block = sprites.Add(BlockSprite(4, 4)); }
};

TEST_F(RoomTest, SearchesFollowTheObjectArgument) {
    // me covers 0..3, child 2..5 and far 100..103, so the point (2.5, 1) lies in both me and
    // child.
    list.parent = {-1, 0};  // object 1 is a child of object 0
    TestInstance& me = list.Add(0, 0, 0, block);
    TestInstance& child = list.Add(1, 2, 0, block);
    TestInstance& far = list.Add(2, 100, 0, block);
    const int32_t meId = me.i_id, childId = child.i_id;
    struct Case {
        const char* name;
        int32_t obj;
        bool notme;
        int32_t want;
    } cases[] = {
        {"all, first in list order", kObjAll, false, meId},
        {"all without me", kObjAll, true, childId},
        {"object with its descendants", 0, true, childId},
        {"object without descendants", 1, false, childId},
        {"by id", childId, false, childId},
        {"self finds nothing", kObjSelf, false, kObjNoone},
        {"other finds nothing", kObjOther, false, kObjNoone},
        {"object elsewhere", 2, false, kObjNoone},
        {"unknown object", 77, false, kObjNoone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollisionPointSearch(list, &me, 2.5, 1, c.obj, true, c.notme), c.want) << c.name;
    // The circle at (98, 2) with radius 2 reaches far's left edge at 100.
    EXPECT_EQ(CollisionCircleSearch(list, &me, 98, 2, 2, kObjAll, true, false), far.i_id);
    EXPECT_EQ(CollisionLineSearch(list, &me, 50, 1, 200, 1, kObjAll, true, false), far.i_id);
    // x 4..5 overlaps child's 2..5 but not me's 0..3.
    EXPECT_EQ(CollisionRectangleSearch(list, &me, 4, 0, 5, 3, kObjAll, true, false), childId);
    EXPECT_EQ(CollisionEllipseSearch(list, &me, 50, 0, 60, 4, kObjAll, false, false), kObjNoone);
    // position_meeting and place_meeting accept self and other.
    EXPECT_TRUE(PositionMeeting(list, &me, &far, 1, 1, kObjSelf));
    EXPECT_TRUE(PositionMeeting(list, &me, &far, 101, 1, kObjOther));
    EXPECT_FALSE(PositionMeeting(list, &me, &far, 1, 1, kObjOther));
    // At (99, 0), me's box becomes 99..102 and overlaps far.
    EXPECT_TRUE(PlaceMeeting(list, me, &far, 99, 0, kObjOther));
    EXPECT_FALSE(PlaceMeeting(list, me, &far, 99, 0, kObjSelf)) << "never meets itself";
    // Moved to x 1, me covers 1..4 and meets child. me itself is not reported.
    EXPECT_EQ(InstancePlace(list, me, 1, 0, kObjAll), childId);
    // Marked instances are invisible to every search.
    child.i_marked = true;
    EXPECT_EQ(CollisionPointSearch(list, &me, 2.5, 1, kObjAll, true, true), kObjNoone);
    EXPECT_EQ(InstancePosition(list, 5, 1, childId), kObjNoone);
    EXPECT_TRUE(PositionEmpty(list, 50, 50));
    EXPECT_FALSE(PositionEmpty(list, 0, 0));
}

TEST_F(RoomTest, TrialPlacementPutsTheInstanceBackExactly) {
    // A fractional position checks that the trial move restores the exact doubles.
    TestInstance& me = list.Add(0, 10.3, 20.7, block);
    TestInstance& wall = list.Add(1, 40, 20, block);
    // Object 2 at 80 is not solid: it blocks PlaceEmpty but not PlaceFree.
    list.Add(2, 80, 20, block);  // not solid
    wall.i_solid = true;
    const TRect box = me.i_bbox;
    struct Case {
        double x, y;
        bool free, empty;
    } cases[] = {{10, 20, true, true}, {38, 20, false, false}, {78, 22, true, false}, {36, 20, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceFree(list, me, c.x, c.y), c.free) << c.x;
        EXPECT_EQ(PlaceEmpty(list, me, c.x, c.y), c.empty) << c.x;
        // After every trial, position and box are exactly what they were before.
        EXPECT_EQ(me.i_x, 10.3);
        EXPECT_EQ(me.i_y, 20.7);
        EXPECT_EQ(me.i_bbox, box);
    }
}

TEST_F(RoomTest, PositionWalkVisitsEveryCoveringInstance) {
    // Blocks at (0, 0) and (2, 2) both cover (3, 3); the one at (50, 50) does not.
    list.Add(0, 0, 0, block);
    list.Add(1, 2, 2, block);
    list.Add(2, 50, 50, block);
    std::vector<int32_t> seen;
    ForEachAtPosition(list, 3, 3, [&](TestInstance& t) {
        seen.push_back(t.i_id);
        // The expected ids show that an instance added during the walk is not visited.
        list.Add(0, 3, 3, block);  // added during the walk: not visited
    });
    EXPECT_EQ(seen, (std::vector<int32_t>{100001, 100002}));
}

TEST(CollisionPairs, EitherObjectsEventMakesAPair) {
    // Object 2 is deleted; 0 has an event for 1, 3 for itself.
    auto exists = [](int32_t o) { return o != 2; };
    auto has = [](int32_t a, int32_t b) {
        return (a == 0 && b == 1) || (a == 3 && b == 3) || (a == 1 && b == 2);
    };
    EXPECT_EQ(BuildCollisionPairs(4, exists, has), (std::vector<TColPair>{{0, 1}, {3, 3}}));
}

//---- The collision stage ------------------------------------------------------------
struct LogEvents {
    // Each collision logs both directions, so the log holds two entries per event.
    std::vector<std::pair<int32_t, int32_t>> log;
    TestList* list = nullptr;
    int stopAfter = INT_MAX;
    int pushEvery = 0;  // move some instances in events, as game code does
    // A fixed seed makes both passes of the grid test teleport and add the same instances.
    std::mt19937 rng{7};
    bool Collide(TestInstance& a, TestInstance& b) {
        log.push_back({a.i_id, b.i_id});
        log.push_back({b.i_id, a.i_id});
        // Pushing needs `list` set, since an instance is picked from it by index.
        if (pushEvery && int(log.size()) % pushEvery == 0) {
            // Teleport some instance next to a: new meetings a stale broad phase would miss.
            TestInstance& t = *list->items[rng() % list->items.size()];
            t.SetPosition(a.i_x + double(rng() % 8), a.i_y + double(rng() % 8));
        }
        // Every 3 * pushEvery entries, a new object-1 instance is added at a's position.
        if (pushEvery && int(log.size()) % (3 * pushEvery) == 0) list->Add(1, a.i_x, a.i_y, a.i_spriteindex);
        // Returning false once stopAfter events are logged makes the stage stop and report false.
        return int(log.size()) / 2 < stopAfter;
    }
    void PathStep(TestInstance&) {}
};

TEST_F(RoomTest, OverlappingNonSolidInstancesGetBothEventsAndStay) {
    TestInstance& a = list.Add(0, 0, 0, block);
    TestInstance& b = list.Add(1, 2, 0, block);
    // a has a previous position, but a non-solid meeting does not move it back.
    a.i_xprevious = -5;
    LogEvents ev;
    EXPECT_TRUE(HandleCollisions(list, {{0, 1}}, ev));
    EXPECT_EQ(ev.log, (std::vector<std::pair<int32_t, int32_t>>{{a.i_id, b.i_id}, {b.i_id, a.i_id}}));
    EXPECT_EQ(a.i_x, 0);
}

TEST_F(RoomTest, SolidMeetingMovesBothBack) {
    // a comes from -10; the retried step by its speed either meets b again
    // (and a goes back once more) or stays where it lands.
    struct Case {
        double hspeed, finalX;
    } cases[] = {{12, -10}, {3, -7}};
    for (const Case& c : cases) {
        TestList room;
        TestInstance& a = room.Add(0, 0, 0, block);
        TestInstance& b = room.Add(1, 2, 0, block);
        b.i_solid = true;
        a.i_xprevious = -10;
        a.i_hspeed = c.hspeed;
        b.i_pathposition = 0.5;
        b.i_pathpositionprevious = 0.25;
        LogEvents ev;
        HandleCollisions(room, {{0, 1}}, ev);
        EXPECT_EQ(ev.log.size(), 2u);
        EXPECT_EQ(a.i_x, c.finalX) << c.hspeed;
        // b's previous position equals its current one, so moving back leaves it at 2, while its
        // path position returns to 0.25.
        EXPECT_EQ(b.i_x, 2);
        EXPECT_EQ(b.i_pathposition, 0.25);
    }
}

TEST_F(RoomTest, SameObjectPairsMeetOnceAndStopOnRoomChange) {
    // Three object-0 instances at 0, 1 and 2 overlap pairwise, giving three events.
    for (int i = 0; i < 3; ++i) list.Add(0, i, 0, block);
    LogEvents ev;
    HandleCollisions(list, {{0, 0}}, ev);
    EXPECT_EQ(ev.log.size(), 6u);  // (1,2), (1,3), (2,3), both ways
    LogEvents stop;
    stop.stopAfter = 1;
    // With stopAfter 1 the first event ends the stage, so the second pair entry never runs.
    EXPECT_FALSE(HandleCollisions(list, {{0, 0}, {0, 0}}, stop));
    EXPECT_EQ(stop.log.size(), 2u);
}

// The grid only narrows candidates: on scenes where events move and create
// instances, the stage with the grid runs exactly the events of a full walk.
TEST_F(RoomTest, GridKeepsTheOrderOfAFullWalk) {
    const int diag = sprites.Add(ArtSprite({kDiagonal}, true));
    const int big = sprites.Add(BlockSprite(300, 6));
    // Without pushes only the stage's own move-backs change boxes.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // Odd seeds teleport or add instances during events; even seeds do not.
        const int push = seed % 2 ? 4 : 0;
        std::vector<std::pair<int32_t, int32_t>> logs[2];
        std::vector<TRect> boxes[2];
        for (int pass = 0; pass < 2; ++pass) {
            TestList scene;
            std::mt19937 rng(seed);
            std::uniform_real_distribution<double> pos(0, 200);
            for (int i = 0; i < 150; ++i) {
                const int obj = int(rng() % 2);
                // Every 17th instance gets the wide block, every 5th no sprite, every 3rd the
                // diagonal, and the rest the small block.
                const int spr = i % 17 == 0 ? big : i % 5 == 0 ? -1 : i % 3 == 0 ? diag : block;
                TestInstance& t = scene.Add(obj, pos(rng), pos(rng), spr);
                t.i_solid = rng() % 4 == 0;
                t.i_xprevious = t.i_x - 1;
                t.i_hspeed = 1;
                t.i_marked = rng() % 20 == 0;
                if (i % 7 == 0) {
                    t.i_imageangle = 30;
                    t.i_imagescalex = 1.5;
                    t.Compute_BoundingBox();
                }
            }
            LogEvents ev;
            ev.list = &scene;
            ev.pushEvery = push;
            // Passes 0 and 1 use the thresholds INT_MAX and 0, the runs labelled full walk and
            // grid in GridFindsWhatTheStageMovedBack.
            CCollisionStage<TestList, LogEvents> stage(scene, ev, pass == 0 ? INT_MAX : 0);
            stage.Run({{0, 0}, {0, 1}, {1, 1}});
            logs[pass] = ev.log;
            for (auto& t : scene.items) boxes[pass].push_back(t->i_bbox);
        }
        // More than 20 entries makes sure each scene actually exercises collisions.
        EXPECT_GT(logs[0].size(), 20u) << seed;
        EXPECT_EQ(logs[0], logs[1]) << seed;
        EXPECT_EQ(boxes[0], boxes[1]) << seed;
    }
}

// The grid answers a query with exactly the used entries from `from` on whose
// boxes meet it (edges touching count), each once, ascending: entries that only
// share a cell, boxes spanning many cells, ones too large for the cells, and
// queries wider than the whole grid.
TEST(CollisionGridTest, QueryGivesExactlyTheMeetingBoxes) {
    std::mt19937 rng(7);
    // Boxes meet when they overlap or share an edge, matching the inclusive test the grid must
    // reproduce.
    auto meet = [](const TRect& p, const TRect& q) {
        return q.Left <= p.Right && p.Left <= q.Right && q.Top <= p.Bottom && p.Top <= q.Bottom;
    };
    auto box = [&](int most) {
        const int x = int(rng() % 640), y = int(rng() % 480);
        const int w = int(rng() % unsigned(most)), h = int(rng() % unsigned(most));
        return TRect{x, y, x + w, y + h};
    };
    for (int most : {4, 40, 700}) {
        std::vector<TRect> boxes;
        std::vector<uint8_t> use;
        for (int j = 0; j < 300; ++j) {
            // Every 29th box can be up to 399 wide, and every 11th entry is left unused.
            boxes.push_back(box(j % 29 == 0 ? 400 : most));
            use.push_back(j % 11 != 0);
        }
        CCollisionGrid grid;
        grid.Build(boxes, use);
        for (int q = 0; q < 200; ++q) {
            // Every 50th query covers more than the whole 640 x 480 area.
            const TRect b = q % 50 == 0 ? TRect{-50, -50, 900, 900} : box(most);
            const int from = int(rng() % 300);
            // got starts with a sentinel so the test can check that Query appends rather than
            // replaces.
            std::vector<int> want, got{-1};
            for (int j = from; j < 300; ++j)
                if (use[size_t(j)] && meet(boxes[size_t(j)], b)) want.push_back(j);
            grid.Query(b, from, got);
            got.erase(got.begin());  // the query appends after what `out` held
            EXPECT_EQ(got, want) << "boxes up to " << most << ", query " << q;
        }
    }
}

// A solid meeting moves both instances back: A1 lands on b2, which the grid
// had not offered it, and b1 lands on A2, which had not met it before.
TEST_F(RoomTest, GridFindsWhatTheStageMovedBack) {
    for (int pass = 0; pass < 2; ++pass) {
        TestList scene;
        // a1 (12..15) meets solid b1 (10..13). Both move back: a1 to 0 (0..3) overlaps b2 (2..5),
        // and b1 to 4 (4..7) overlaps a2 (6..9).
        TestInstance& a1 = scene.Add(0, 12, 0, block);
        TestInstance& a2 = scene.Add(0, 6, 0, block);
        TestInstance& b1 = scene.Add(1, 10, 0, block);
        TestInstance& b2 = scene.Add(1, 2, 0, block);
        a1.i_xprevious = 0;
        b1.i_xprevious = 4;
        b1.i_solid = true;
        LogEvents ev;
        CCollisionStage<TestList, LogEvents>(scene, ev, pass == 0 ? INT_MAX : 0).Run({{0, 1}});
        EXPECT_EQ(ev.log, (std::vector<std::pair<int32_t, int32_t>>{{a1.i_id, b1.i_id},
                                                                    {b1.i_id, a1.i_id},
                                                                    {a1.i_id, b2.i_id},
                                                                    {b2.i_id, a1.i_id},
                                                                    {a2.i_id, b1.i_id},
                                                                    {b1.i_id, a2.i_id}}))
            << (pass == 0 ? "full walk" : "grid");
    }
}
}  // namespace
