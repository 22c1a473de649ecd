// Motion planning: the steppers and walks against small rooms of blocks, and the grid's route search on
// fixed maps with known shortest routes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Collision_Fixture.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Planning.h"

namespace {
// Object numbers: walls are always added as kWall, so a step tested against kWall is stopped by
// them, while one tested against kOther meets nothing in these rooms.
constexpr int32_t kMover = 0, kWall = 1, kOther = 2;

// Each test gets its own sprite table holding one 4 x 4 block sprite. The global potential
// settings are reset to their defaults both before and after each test, so a test that changes
// them cannot affect the next one.
struct PlanningTest : ::testing::Test {
    SpriteTable sprites;
    int block = 0;
    void SetUp() override {
        block = sprites.Add(BlockSprite(4, 4));
        PotentialSettings() = RPotentialSettings{};
    }
    void TearDown() override { PotentialSettings() = RPotentialSettings{}; }
    // Adds a 4 x 4 block of object kWall at (x, y). Clearing `solid` makes the wall count only for
    // tests that check all instances, not for the solid-only test.
    TestInstance& Wall(TestList& list, double x, double y, bool solid = true) {
        TestInstance& w = list.Add(kWall, x, y, block);
        w.i_solid = solid;
        return w;
    }
};

// Each case puts a wall at x 20 and the mover at `from` on the same row. A mover at 14 stepping 4
// would cover 18..22 and meet the wall at 20..24, so it stays. A goal at 17 lies within one step,
// so the call reports arrival, yet the occupied goal keeps the mover at 14.
TEST_F(PlanningTest, LinearStep) {
    struct Case {
        const char* name;
        double from, goal, step;
        bool solidWall, checkall;
        int32_t obj;
        bool want;
        double wantX;
    } cases[] = {
        {"free: one step towards the goal", 0, 10, 4, true, false, kObjAll, false, 4},
        {"goal within the step: onto it", 0, 3, 4, true, false, kObjAll, true, 3},
        {"solid wall ahead: stays", 14, 40, 4, true, false, kObjAll, false, 14},
        {"occupied goal within the step: 1, stays", 14, 17, 4, true, false, kObjAll, true, 14},
        {"non-solid wall: passed by the solid test", 14, 40, 4, false, false, kObjAll, false, 18},
        {"non-solid wall: stops the check-all test", 14, 40, 4, false, true, kObjAll, false, 14},
        {"object form: the wall's object stops it", 14, 40, 4, false, true, kWall, false, 14},
        {"object form: another object does not", 14, 40, 4, false, true, kOther, false, 18},
    };
    for (const Case& c : cases) {
        TestList list;
        Wall(list, 20, 0, c.solidWall);
        TestInstance& me = list.Add(kMover, c.from, 0, block);
        me.SetDirection(123);
        // After the instance come the object to test, whether to check all instances rather than
        // only solid ones, the goal's x and y, and the step length.
        EXPECT_EQ(LinearStep(list, me, c.obj, c.checkall, c.goal, 0, c.step), c.want) << c.name;
        EXPECT_DOUBLE_EQ(me.i_x, c.wantX) << c.name;
        // A move faces the mover towards the goal, direction 0 along +x; when the mover stays, the
        // direction set before is kept.
        EXPECT_EQ(me.i_direction, me.i_x == c.from ? 123 : 0) << c.name;
    }
}

// Every case aims the mover at the origin at (100, 0) with a step of 4. A single block at 12 makes
// it turn to 340, trying the right-hand side first. A column of blocks across every allowed turn
// makes it either only turn to 30 on the spot or, without turning on the spot, keep direction 0
// and stay.
TEST_F(PlanningTest, PotentialStepTurnsAwayWithinTheMaximumTurn) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> walls;
        bool onspot;
        double wantDir, wantX;
    } cases[] = {
        {"free: straight on", {}, true, 0, 4},
        {"small block ahead: the first free turn, right of the goal first", {{12, 0}}, true, 340, -1},
        {"wall within every allowed turn: turns on the spot",
         {{12, -12}, {12, -8}, {12, -4}, {12, 0}, {12, 4}, {12, 8}, {12, 12}},
         true,
         30,
         0},
        {"the same without turning on the spot",
         {{12, -12}, {12, -8}, {12, -4}, {12, 0}, {12, 4}, {12, 8}, {12, 12}},
         false,
         0,
         0},
    };
    for (const Case& c : cases) {
        TestList list;
        for (auto [x, y] : c.walls) Wall(list, x, y);
        TestInstance& me = list.Add(kMover, 0, 0, block);
        SetPotentialSettings(30, 10, 3, c.onspot);
        // The goal is 100 away, far beyond one step, so no case reports arrival.
        EXPECT_FALSE(PotentialStep(list, me, kObjAll, false, 100, 0, 4)) << c.name;
        EXPECT_DOUBLE_EQ(me.i_direction, c.wantDir) << c.name;
        // A negative wantX marks the turning case: the x after a turn is not checked exactly, only
        // that the move went down the screen.
        if (c.wantX >= 0) {
            EXPECT_NEAR(me.i_x, c.wantX, 1e-9) << c.name;
        } else {
            EXPECT_GT(me.i_y, 0) << c.name << ": the turn to 340 goes down the screen";
        }
    }
    // Within one step of the goal it is reached, occupied or not.
    TestList list;
    // The goal at x 7 is within one step of the mover at 4, but the wall at 8 covers it: the call
    // still reports arrival while the mover stays at 4.
    Wall(list, 8, 0);
    TestInstance& me = list.Add(kMover, 4, 0, block);
    EXPECT_TRUE(PotentialStep(list, me, kObjAll, false, 7, 0, 4));
    EXPECT_EQ(me.i_x, 4);
}

TEST_F(PlanningTest, SettingsAndAngles) {
    // Out-of-range values, here 0, -5 and NaN, each end as 1 in the stored settings.
    SetPotentialSettings(0, -5, std::nan(""), false);
    const RPotentialSettings& s = PotentialSettings();
    EXPECT_EQ(s.maxrot, 1);
    EXPECT_EQ(s.rotstep, 1);
    EXPECT_EQ(s.ahead, 1);
    EXPECT_FALSE(s.onspot);
    struct Case {
        double a, b, want;
    } angles[] = {{0, 350, 10}, {-10, 10, 20}, {720, 90, 90}, {180, 0, 180}, {1e300, 1e300, 0}};
    for (const Case& c : angles) EXPECT_NEAR(AngleDifference(c.a, c.b), c.want, 1e-9) << c.a << " " << c.b;
}

// The walks record each point reached in the path, and afterwards the instance must have the
// position and direction it had before the call.
TEST_F(PlanningTest, WalksWriteThePathAndLeaveTheInstance) {
    auto xs = [](const CPath& p) {
        std::vector<double> out;
        for (const RWayPoint& w : p.i_points) out.push_back(w.x);
        return out;
    };
    {
        TestList list;
        TestInstance& me = list.Add(kMover, 0, 0, block);
        me.SetDirection(77);
        CPath path;
        EXPECT_TRUE(LinearPath(list, me, path, kObjAll, false, 10, 0, 4));
        // From 0 towards 10 in steps of 4: the points 0, 4 and 8, then the goal 10 itself once it
        // is within a step.
        EXPECT_EQ(xs(path), (std::vector<double>{0, 4, 8, 10}));
        EXPECT_EQ(path.i_kind, 0);
        EXPECT_FALSE(path.i_closed);
        EXPECT_EQ(me.i_x, 0);
        EXPECT_EQ(me.i_direction, 77);
    }
    {
        TestList list;
        Wall(list, 20, 0);
        TestInstance& me = list.Add(kMover, 0, 0, block);
        CPath path;
        // The wall at 20 blocks the step from 16, so the walk fails but keeps the points reached,
        // the start included.
        EXPECT_FALSE(LinearPath(list, me, path, kObjAll, false, 40, 0, 4));
        EXPECT_EQ(xs(path), (std::vector<double>{0, 4, 8, 12, 16})) << "the points walked so far";
        EXPECT_EQ(me.i_x, 0);
    }
    {
        // Around a short wall to a goal behind it.
        TestList list;
        // A wall three blocks high at x 24 lies across the straight line to (60, 0), so a
        // successful walk must leave that line, making the path longer than the 60-pixel direct
        // distance.
        for (double y : {-4, 0, 4}) Wall(list, 24, y);
        TestInstance& me = list.Add(kMover, 0, 0, block);
        CPath path;
        EXPECT_TRUE(PotentialPath(list, me, path, kObjAll, false, 60, 0, 2, 4));
        ASSERT_GE(path.i_points.size(), 3u);
        EXPECT_EQ(path.i_points.back().x, 60);
        EXPECT_GT(path.i_length, 60) << "a detour";
        EXPECT_EQ(me.i_x, 0);
    }
}

TEST_F(PlanningTest, WalksThatCannotSucceedEnd) {
    CPath untouched;
    // A path holding one point: the failing calls below must leave it with that single point.
    PathAddPoint(untouched, 5, 5, 100);
    TestList list;
    TestInstance& me = list.Add(kMover, 0, 0, block);
    EXPECT_FALSE(PotentialPath(list, me, untouched, kObjAll, false, 60, 0, 2, 0.5));
    // A step of 0 can never arrive, and the call fails without adding points.
    EXPECT_FALSE(LinearPath(list, me, untouched, kObjAll, false, 60, 0, 0));
    EXPECT_EQ(untouched.i_count, 1);
    // Boxed in: with and without turning on the spot, and with a step too small to ever arrive.
    for (double x = -4; x <= 4; x += 4)
        for (double y = -4; y <= 4; y += 4)
            if (x != 0 || y != 0) Wall(list, x, y);
    // Boxed in by eight blocks around the origin, the walk fails for both settings and stops with
    // at most 20 points.
    for (bool onspot : {true, false}) {
        SetPotentialSettings(30, 10, 1, onspot);
        CPath path;
        EXPECT_FALSE(PotentialPath(list, me, path, kObjAll, false, 60, 0, 2, 100)) << onspot;
        EXPECT_LE(path.i_points.size(), 20u) << onspot;
        EXPECT_EQ(me.i_x, 0);
    }
    TestList open;
    TestInstance& far = open.Add(kMover, 0, 0, block);
    CPath path;
    // A goal a billion pixels away in steps of 0.001 would need about 10^12 points; the walk stops
    // at kMaxWalkPoints and fails.
    EXPECT_FALSE(LinearPath(open, far, path, kObjAll, false, 1e9, 0, 1e-3));
    EXPECT_EQ(path.i_points.size(), kMaxWalkPoints);
}

// A grid of 10 x 10 pixel cells from rows of text: '#' blocked, 'S' start, 'G' goal.
struct RMap {
    // The start sits 3 pixels into its cell and the goal 7, off the cell centres, so the tests can
    // tell the exact end points from the centres put between them.
    CGrid grid;
    double xs = 0, ys = 0, xg = 0, yg = 0;
    explicit RMap(const std::vector<std::string>& rows) {
        // The width in cells comes from the first row and the height from the number of rows, with
        // the grid's corner at (0, 0).
        grid.Create(0, 0, int32_t(rows[0].size()), int32_t(rows.size()), 10, 10);
        for (size_t j = 0; j < rows.size(); ++j)
            for (size_t i = 0; i < rows[j].size(); ++i) {
                const char ch = rows[j][i];
                // Marks a blocked cell, which Cell then reads as negative.
                if (ch == '#') grid.AddCell(int64_t(i), int64_t(j));
                if (ch == 'S') xs = double(i) * 10 + 3, ys = double(j) * 10 + 3;
                if (ch == 'G') xg = double(i) * 10 + 7, yg = double(j) * 10 + 7;
            }
    }
};

// "around a wall" runs down column 0, across row 2 and up column 2: seven cells, so 7 points. With
// diagonals, the cut from (0,1) to (1,2) would pass the blocked (1,1) and is refused, so there are
// still 7. The open 4 x 4 square takes four cells diagonally and seven without diagonals.
TEST_F(PlanningTest, GridRoutesOnFixedMaps) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool diag, want;
        // For the corridor S...G that is the start, three centres and the goal: 5.
        size_t points;  // start, the cells between, goal
    } cases[] = {
        {"straight corridor", {"S...G"}, false, true, 5},
        {"around a wall", {"S#G", ".#.", "..."}, false, true, 7},
        {"around a wall's end with diagonals: no corner cut", {"S#G", ".#.", "..."}, true, true, 7},
        {"open square, diagonals cut across", {"S...", "....", "....", "...G"}, true, true, 4},
        {"open square without diagonals", {"S...", "....", "....", "...G"}, false, true, 7},
        {"no diagonal past a blocked corner", {"S#", "#G"}, true, false, 0},
        {"no corner cut on the way back either", {"....", "....", "S#.G", "...#"}, true, true, 5},
        {"walled off", {"S#G", "##."}, true, false, 0},
        {"goal blocked", {"S.#"}, false, false, 0},
        {"start and goal in one cell", {"..", "..", ".."}, false, true, 2},
    };
    for (Case& c : cases) {
        RMap m(c.rows);
        // The two-point case puts start and goal inside cell (0, 0), so the route is those two
        // points alone.
        if (c.points == 2) m.xs = 3, m.ys = 3, m.xg = 7, m.yg = 8;
        // Moves the goal onto the blocked third cell of "S.#".
        if (std::string(c.name) == "goal blocked") m.xg = 25, m.yg = 5;
        // The search may mark cells while it runs but must restore them: free cells are 0 and
        // blocked ones -1.
        const std::vector<int32_t> before = m.grid.i_cells;
        CPath path;
        // A seed point shows that a failed search leaves the path alone; a successful one replaces
        // it, as the first point checked is the start.
        PathAddPoint(path, -1, -1, 50);
        EXPECT_EQ(m.grid.FindPath(path, m.xs, m.ys, m.xg, m.yg, c.diag), c.want) << c.name;
        EXPECT_EQ(m.grid.i_cells, before) << c.name << ": the search leaves only 0 and -1";
        if (!c.want) {
            EXPECT_EQ(path.i_count, 1) << c.name << ": the path is untouched";
            continue;
        }
        const auto& p = path.i_points;
        ASSERT_EQ(p.size(), c.points) << c.name;
        EXPECT_EQ(p.front().x, m.xs);
        EXPECT_EQ(p.back().y, m.yg);
        // Points between the ends are cell centres, so their x is 5 modulo 10.
        for (size_t k = 1; k + 1 < p.size(); ++k)
            EXPECT_EQ(std::fmod(p[k].x, 10), 5) << c.name << ": cell centres between";
        // Every move goes to a neighbouring cell; a diagonal one has neither side blocked.
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            // With the grid at the origin and 10-pixel cells, a coordinate divided by 10 gives its
            // cell index.
            const int32_t i = int32_t(p[k].x / 10), j = int32_t(p[k].y / 10);
            const int32_t di = int32_t(p[k + 1].x / 10) - i, dj = int32_t(p[k + 1].y / 10) - j;
            EXPECT_TRUE(std::abs(di) <= 1 && std::abs(dj) <= 1 && (c.diag || di == 0 || dj == 0)) << c.name;
            if (di != 0 && dj != 0) {
                EXPECT_EQ(m.grid.Cell(i + di, j), 0) << c.name << " move " << k;
                EXPECT_EQ(m.grid.Cell(i, j + dj), 0) << c.name << " move " << k;
            }
        }
    }
    // Outside the grid on any side.
    RMap m({"S.G"});
    CPath path;
    // The grid spans x 0..30 and y 0..10, so x 30 and y 10 are already outside, as is NaN.
    for (auto [x, y] : std::vector<std::pair<double, double>>{{-1, 5}, {30, 5}, {5, -0.5}, {5, 10}, {NAN, 5}})
        EXPECT_FALSE(m.grid.FindPath(path, x, y, 25, 5, true)) << x << "," << y;
}

// Rectangles are given in pixels as two corners in either order; they mark or clear every cell
// they touch, cut to the grid.
TEST_F(PlanningTest, GridCellsUnderRectanglesAndInstances) {
    // Rows of the 4 x 2 grid of 10 x 10 cells at (100, 50) after one change, '#' blocked.
    auto rows = [](const CGrid& g) {
        std::string out;
        for (int32_t j = 0; j < g.i_vcells; ++j) {
            for (int32_t i = 0; i < g.i_hcells; ++i) out += g.Cell(i, j) < 0 ? '#' : '.';
            out += '/';
        }
        return out;
    };
    struct Case {
        const char* name;
        // x2 95 ends 5 pixels left of the grid at 100 and still marks column 0, while x2 90, a
        // full cell before it, marks nothing; y1 = y2 = 50 touches only row 0.
        int64_t x1, y1, x2, y2;
        const char* want;
    } cases[] = {
        {"inside one cell", 101, 51, 108, 58, "#.../..../"},
        {"across cells", 115, 55, 125, 65, ".##./.##./"},
        {"corners swapped", 125, 65, 115, 55, ".##./.##./"},
        {"ending less than a cell before the grid: column 0", 80, 50, 95, 50, "#.../..../"},
        {"ending a full cell before the grid: nothing", 80, 50, 90, 50, "..../..../"},
        {"past the far edge: cut", 135, 0, 1000000000000, 1000, "...#/...#/"},
        {"far out of range", INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX, "####/####/"},
    };
    for (const Case& c : cases) {
        CGrid g;
        ASSERT_TRUE(g.Create(100, 50, 4, 2, 10, 10));
        g.AddRectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(rows(g), c.want) << c.name;
        // Clearing the same rectangle with its corners swapped must empty every cell again.
        g.ClearRectangle(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(rows(g), "..../..../") << c.name;
    }
    // An instance's box, and with `prec` only the cells its mask meets: two opposite corner pixels.
    std::vector<std::string> corners(12, std::string(12, '.'));
    // Only the top-left and bottom-right pixels of the 12 x 12 art are set.
    corners.front().front() = corners.back().back() = '#';
    const int stroke = sprites.Add(ArtSprite({corners}, false));
    TestList list;
    TestInstance& diag = list.Add(kWall, 102, 52, stroke);  // box 102..113 x 52..63
    for (bool prec : {false, true}) {
        CGrid g;
        g.Create(100, 50, 4, 2, 10, 10);
        g.AddInstance(diag, prec);
        // The box covers cells (0,0) to (1,1); the mask's two pixels fall at (102, 52) in cell (0,
        // 0) and at (113, 63) in cell (1, 1).
        EXPECT_EQ(rows(g), prec ? "#.../.#../" : "##../##../") << prec;
    }
    // Cells out of range are ignored.
    CGrid g;
    g.Create(0, 0, 2, 2, 10, 10);
    // Indices below 0 or at the grid's size, INT64_MAX included, mark nothing.
    for (auto [i, j] : std::vector<std::pair<int64_t, int64_t>>{{-1, 0}, {2, 0}, {0, 2}, {INT64_MAX, 0}})
        g.AddCell(i, j);
    EXPECT_EQ(rows(g), "../../");
}

TEST_F(PlanningTest, GridTableRefusesBadSizesAndReusesSlots) {
    // Empties the grid table so that the ids asserted below start from slot 0.
    GridDestroyAll();
    // Negative counts, zero or negative cell sizes and 8192 x 4096 cells are refused; 0 x 0 cells
    // is accepted.
    struct Case {
        int64_t h, v, w, hgt;
        bool ok;
    } cases[] = {{3, 3, 10, 10, true},       {0, 0, 1, 1, true},    {-1, 3, 10, 10, false},
                 {3, 3, 0, 10, false},       {3, 3, 10, -4, false}, {1 << 13, 1 << 12, 1, 1, false},
                 {INT64_MAX, 2, 1, 1, false}};
    for (const Case& c : cases) {
        const int32_t id = GridCreate(0, 0, c.h, c.v, c.w, c.hgt);
        EXPECT_EQ(id >= 0, c.ok) << c.h << "x" << c.v << " cells of " << c.w << "x" << c.hgt;
        GridDestroy(id);
    }
    // Ids are slots counted from 0. After slot 0 is destroyed, GridGet gives null for it, and the
    // next create takes it again.
    const int32_t a = GridCreate(0, 0, 1, 1, 1, 1), b = GridCreate(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    GridDestroy(a);
    EXPECT_EQ(GridGet(a), nullptr);
    EXPECT_EQ(GridGet(-1), nullptr);
    EXPECT_EQ(GridCreate(0, 0, 1, 1, 1, 1), 0) << "the lowest empty slot";
    GridDestroyAll();
}
}  // namespace
