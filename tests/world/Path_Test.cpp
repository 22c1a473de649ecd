// Path geometry (polylines, lengths, positions, edits, transforms) and
// instances following a path with each end action.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/DataNew_Main.h"
#include "world/Instance_Class.h"
#include "world/Motion_Vector.h"
#include "world/Path_Main.h"

namespace {
CPath MakePath(std::vector<RWayPoint> pts, int kind, bool closed, int precision = 4) {
    CPath p;
    p.i_kind = kind;
    p.i_closed = closed;
    p.i_precision = precision;
    p.i_points = std::move(pts);
    PathRebuild(p);
    return p;
}

void ExpectPoint(const RWayPoint& got, double x, double y, double speed, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
    EXPECT_NEAR(got.speed, speed, 1e-9) << what;
}

const std::vector<RWayPoint> kCorner = {{0, 0, 100}, {30, 0, 200}, {30, 40, 100}};

// Equal to the bit (a zero's sign and a not-a-number included).
void ExpectBits(double got, double want, const std::string& what) {
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << what << ": " << got << " vs " << want;
}

TEST(PathGeometry, PositionsOnStraightPaths) {
    const CPath open = MakePath(kCorner, 0, false);
    const CPath closed = MakePath(kCorner, 0, true);
    EXPECT_EQ(open.i_intcount, 3);
    EXPECT_DOUBLE_EQ(open.i_length, 70);
    // The closing segment counts, and the last point repeats the first.
    EXPECT_EQ(closed.i_intcount, 4);
    EXPECT_DOUBLE_EQ(closed.i_length, 120);
    ExpectPoint(PathPosition(closed, 1), 0, 0, 100, "closed end");
    struct Case {
        const CPath* path;
        double t, x, y, speed;
    } cases[] = {
        {&open, 0, 0, 0, 100},        {&open, -3, 0, 0, 100},      {&open, 3.0 / 7, 30, 0, 200},
        {&open, 0.5, 30, 5, 187.5},   {&open, 1, 30, 40, 100},     {&open, 7, 30, 40, 100},
        {&open, 1.5 / 7, 15, 0, 150}, {&closed, 0.5, 30, 30, 125}, {&closed, 0.75, 18, 24, 100},
    };
    for (const Case& c : cases) {
        ExpectPoint(PathPosition(*c.path, c.t), c.x, c.y, c.speed, ("t=" + std::to_string(c.t)).c_str());
    }
}

TEST(PathGeometry, SmoothPaths) {
    // Two waypoints: the straight segment between them.
    const CPath two = MakePath({{0, 0, 100}, {10, 0, 50}}, 1, false);
    EXPECT_EQ(two.i_intcount, 2);
    ExpectPoint(PathPosition(two, 0.5), 5, 0, 75, "two-point smooth");
    // Precision 0: an open path keeps its ends, a closed one has no points.
    EXPECT_EQ(MakePath(kCorner, 1, false, 0).i_intcount, 2);
    const CPath none = MakePath(kCorner, 1, true, 0);
    EXPECT_EQ(none.i_intcount, 0);
    EXPECT_EQ(none.i_length, 0);
    ExpectPoint(PathPosition(none, 0.5), 0, 0, 100, "no points");
    // Precision 1 on a closed square: one point per corner, pulled in by the corner.
    const std::vector<RWayPoint> square = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}};
    const CPath coarse = MakePath(square, 1, true, 1);
    ASSERT_EQ(coarse.i_intcount, 5);
    EXPECT_DOUBLE_EQ(coarse.i_intpoints[0].x, 87.5);
    EXPECT_DOUBLE_EQ(coarse.i_intpoints[0].y, 12.5);
    EXPECT_DOUBLE_EQ(coarse.i_intpoints[4].x, 87.5);
    // Finer precision: a closed curve inside the square, longer than the inscribed diamond.
    const CPath fine = MakePath(square, 1, true, 8);
    EXPECT_GT(fine.i_intcount, 20);
    EXPECT_GT(fine.i_length, 4 * std::sqrt(5000.0));
    EXPECT_LT(fine.i_length, 400);
    for (const RIntPoint& q : fine.i_intpoints) {
        EXPECT_TRUE(q.x >= 0 && q.x <= 100 && q.y >= 0 && q.y <= 100);
    }
    ExpectPoint(PathPosition(fine, 0), fine.i_intpoints[0].x, fine.i_intpoints[0].y, 100, "smooth start");
    ExpectPoint(PathPosition(fine, 1), fine.i_intpoints[0].x, fine.i_intpoints[0].y, 100, "smooth end");
}

TEST(PathGeometry, ZeroLengthAndSinglePoint) {
    ExpectPoint(PathPosition(MakePath({{5, 6, 70}, {5, 6, 90}}, 0, false), 0.5), 5, 6, 70, "zero length");
    ExpectPoint(PathPosition(MakePath({{5, 6, 70}}, 0, false), 0.5), 5, 6, 70, "one point");
}

TEST(PathGeometry, EditsStayInRangeAndRebuild) {
    CPath p = MakePath({{0, 0, 100}, {10, 0, 100}}, 0, false);
    EXPECT_EQ(PathAddPoint(p, 10, 10, 100), 2);
    EXPECT_DOUBLE_EQ(p.i_length, 20);
    PathInsertPoint(p, 4, 99, 99, 100);  // past the end: ignored
    PathChangePoint(p, 3, 99, 99, 100);
    PathDeletePoint(p, -1);
    EXPECT_EQ(p.i_count, 3);
    PathInsertPoint(p, 3, 0, 10, 100);
    PathSetClosed(p, true);
    EXPECT_DOUBLE_EQ(p.i_length, 40);
    PathDeletePoint(p, 0);
    EXPECT_EQ(p.i_count, 3);
    EXPECT_DOUBLE_EQ(p.i_length, 10 + 10 + std::sqrt(200.0));
    PathSetKind(p, 5);
    EXPECT_EQ(p.i_kind, 0);
    PathSetPrecision(p, 20);
    EXPECT_EQ(p.i_precision, 8);
    PathClearPoints(p);
    EXPECT_EQ(p.i_intcount, 0);
    EXPECT_EQ(p.i_length, 0);
}

TEST(PathGeometry, Transforms) {
    const std::vector<RWayPoint> base = {{0, 0, 100}, {20, 0, 50}, {20, 10, 100}};
    struct Case {
        const char* name;
        void (*apply)(CPath&);
        std::vector<RWayPoint> expected;
    } cases[] = {
        {"reverse", [](CPath& p) { PathReverse(p); }, {{20, 10, 100}, {20, 0, 50}, {0, 0, 100}}},
        {"mirror", [](CPath& p) { PathMirror(p); }, {{20, 0, 100}, {0, 0, 50}, {0, 10, 100}}},
        {"flip", [](CPath& p) { PathFlip(p); }, {{0, 10, 100}, {20, 10, 50}, {20, 0, 100}}},
        {"rotate 90", [](CPath& p) { PathRotate(p, 90); }, {{5, 15, 100}, {5, -5, 50}, {15, -5, 100}}},
        {"scale", [](CPath& p) { PathScale(p, 2, 0.5); }, {{-10, 2.5, 100}, {30, 2.5, 50}, {30, 7.5, 100}}},
        {"shift", [](CPath& p) { PathShift(p, 3, -4); }, {{3, -4, 100}, {23, -4, 50}, {23, 6, 100}}},
        {"append itself",
         [](CPath& p) { PathAppend(p, p); },
         {{0, 0, 100}, {20, 0, 50}, {20, 10, 100}, {0, 0, 100}, {20, 0, 50}, {20, 10, 100}}},
        {"append nothing", [](CPath& p) { PathAppend(p, CPath()); }, base},
    };
    for (const Case& c : cases) {
        CPath p = MakePath(base, 0, false);
        c.apply(p);
        ASSERT_EQ(p.i_points.size(), c.expected.size()) << c.name;
        EXPECT_EQ(p.i_count, int32_t(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            ExpectPoint(p.i_points[i], c.expected[i].x, c.expected[i].y, c.expected[i].speed, c.name);
        }
        EXPECT_EQ(p.i_intcount, int32_t(c.expected.size())) << c.name << ": polyline rebuilt";
    }
}

// A path read (so its segment table exists), then changed by each edit, reads
// exactly as a path built afresh from its new points: no position, speed or pace
// comes from the table of before.
TEST(PathGeometry, AChangedPathIsNeverReadThroughAnOldTable) {
    const std::vector<RWayPoint> common = {{0, 0, 70}, {300, 20, 70}, {250, 200, 70}, {10, 150, 70}};
    struct Case {
        const char* name;
        void (*apply)(CPath&);
    } cases[] = {
        {"change a point", [](CPath& p) { PathChangePoint(p, 1, 500, -40, 70); }},
        {"change a speed", [](CPath& p) { PathChangePoint(p, 2, 250, 200, 10); }},
        {"add a point", [](CPath& p) { PathAddPoint(p, -90, 60, 70); }},
        {"insert a point", [](CPath& p) { PathInsertPoint(p, 0, 40, 40, 300); }},
        {"delete a point", [](CPath& p) { PathDeletePoint(p, 2); }},
        {"down to one point",
         [](CPath& p) {
             PathSetPoints(p, 0, false, {{7, 8, 70}});
         }},
        {"clear", [](CPath& p) { PathClearPoints(p); }},
        {"kind", [](CPath& p) { PathSetKind(p, 1 - p.i_kind); }},
        {"closed", [](CPath& p) { PathSetClosed(p, !p.i_closed); }},
        {"precision", [](CPath& p) { PathSetPrecision(p, 1); }},
        {"reverse", [](CPath& p) { PathReverse(p); }},
        {"rotate", [](CPath& p) { PathRotate(p, 33); }},
        {"shift", [](CPath& p) { PathShift(p, 5, -3); }},
        {"append", [](CPath& p) { PathAppend(p, p); }},
        {"assign", [](CPath& p) { PathAssign(p, MakePath(kCorner, 1, false)); }},
    };
    const double ts[] = {0, 0.05, 0.3, 0.5, 0.77, 0.95, 1};
    for (int kind : {0, 1}) {
        for (const Case& c : cases) {
            CPath p = MakePath(common, kind, kind == 1);
            int32_t segment = 0;
            for (double t : ts) PathSpeed(p, t, segment), PathPosition(p, t, segment);
            c.apply(p);
            const CPath fresh = MakePath(p.i_points, p.i_kind, p.i_closed, p.i_precision);
            const std::string name = std::string(c.name) + (kind ? " (smooth)" : " (straight)");
            for (double t : ts) {
                const RWayPoint got = PathPosition(p, t, segment), want = PathPosition(fresh, t);
                const std::string what = name + " t=" + std::to_string(t);
                ExpectBits(got.x, want.x, what);
                ExpectBits(got.y, want.y, what);
                ExpectBits(got.speed, want.speed, what);
                int32_t unused = 0;
                ExpectBits(PathSpeed(p, t, segment), PathSpeed(fresh, t, unused), what + " speed");
            }
            EXPECT_EQ(p.i_commonpace, fresh.i_commonpace) << name;
        }
    }
}

// A kept segment hint and a common speed factor never change an answer: bit for
// bit what a fresh search gives, stepping either way, jumping, at and past the
// ends, and with hints left from a longer path or out of any range.
TEST(PathGeometry, ShortcutsGiveTheSearchedAnswers) {
    std::vector<double> ts;
    for (double t = -0.1; t < 1.1; t += 0.013) ts.push_back(t);
    for (double t = 1.05; t > -0.05; t -= 0.007) ts.push_back(t);
    for (double t : {0.9, 0.1, 0.55, 0.999, 0.001, 1.0, 0.0, 0.5, std::numeric_limits<double>::quiet_NaN()})
        ts.push_back(t);
    const std::vector<RWayPoint> common = {{0, 0, 70}, {300, 20, 70}, {250, 200, 70}, {10, 150, 70}};
    struct Case {
        const char* name;
        CPath path;
    } cases[] = {
        {"smooth closed, mixed speeds", MakePath(kCorner, 1, true)},
        {"smooth closed, one speed", MakePath(common, 1, true, 8)},
        {"straight open, one speed", MakePath(common, 0, false)},
        {"two points", MakePath({{5, 5, 100}, {9, 5, 100}}, 0, false)},
    };
    int32_t segment = 0;  // carried from case to case: each path starts from the last one's hint
    for (const Case& c : cases) {
        for (int sweep = 0; sweep < 3; ++sweep) {
            if (sweep > 0) segment = sweep == 1 ? -7 : 1 << 30;
            for (double t : ts) {
                const RWayPoint fresh = PathPosition(c.path, t), kept = PathPosition(c.path, t, segment);
                const std::string what = std::string(c.name) + " t=" + std::to_string(t);
                ExpectBits(kept.x, fresh.x, what);
                ExpectBits(kept.y, fresh.y, what);
                ExpectBits(kept.speed, fresh.speed, what);
                int32_t unused = 0;
                ExpectBits(PathSpeed(c.path, t, unused), fresh.speed, what + " speed");
            }
        }
    }
    EXPECT_EQ(cases[1].path.i_commonspeed, 70);
    EXPECT_EQ(cases[0].path.i_commonspeed, 0);
}

// The polyline read point by point, as plainly as it can be: the point at
// distance d interpolated between the polyline points around it. Positions
// and steps are held to it within 1e-12 of the path's size per position and
// 1e-9 over a thousand steps, whatever shortcuts the path unit takes.
RWayPoint PlainPosition(const CPath& p, double t) {
    const std::vector<RIntPoint>& q = p.i_intpoints;
    const RWayPoint first{q[0].x, q[0].y, q[0].speed}, last{q.back().x, q.back().y, q.back().speed};
    if (!(t > 0)) return first;
    if (t >= 1) return last;
    const double d = t * p.i_length;
    size_t i = 1;
    while (i + 1 < q.size() && !(d < q[i].l)) ++i;
    const RIntPoint &a = q[i - 1], &b = q[i];
    const double f = b.l > a.l ? (d - a.l) / (b.l - a.l) : 0;
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
}

TEST(PathGeometry, PositionsAndStepsFollowThePlainInterpolation) {
    const std::vector<RWayPoint> mixed = {{0, 0, 100}, {300, 20, 40}, {250, 200, 170}, {10, 150, 100}};
    // Far from the origin, with a repeated waypoint (a segment of no length).
    const std::vector<RWayPoint> far = {
        {1e6, -2e6, 100}, {1e6 + 300, -2e6, 100}, {1e6 + 300, -2e6, 100}, {1e6 + 300, -2e6 + 80, 100}};
    struct Case {
        const char* name;
        CPath path;
    } cases[] = {
        {"smooth closed, mixed speeds", MakePath(mixed, 1, true, 8)},
        {"straight open, far out", MakePath(far, 0, false)},
        {"straight closed, mixed speeds", MakePath(mixed, 0, true)},
        // first + (last - first) is not last here: 100.3 + (0.3 - 100.3) is 0.29999999999999716.
        {"straight open, fractional", MakePath({{100.3, 200.7, 100}, {0.3, 0.7, 100}}, 0, false)},
    };
    for (const Case& c : cases) {
        const double size = 1e6 + c.path.i_length;  // the coordinates' magnitude bounds the rounding
        for (double t = -0.01; t < 1.02; t += 0.0007) {
            const RWayPoint got = PathPosition(c.path, t), want = PlainPosition(c.path, t);
            EXPECT_NEAR(got.x, want.x, 1e-12 * size) << c.name << " t=" << t;
            EXPECT_NEAR(got.y, want.y, 1e-12 * size) << c.name << " t=" << t;
            EXPECT_NEAR(got.speed, want.speed, 1e-12 * 170) << c.name << " t=" << t;
        }
        // The ends are the points themselves, bit for bit.
        const RIntPoint &first = c.path.i_intpoints.front(), &last = c.path.i_intpoints.back();
        EXPECT_EQ(PathPosition(c.path, 0).x, first.x) << c.name;
        EXPECT_EQ(PathPosition(c.path, 1).x, last.x) << c.name;
        EXPECT_EQ(PathPosition(c.path, 1).y, last.y) << c.name;
        // A thousand steps round and round (end action restart), scaled, against the plain
        // advance of speed times factor / (100 * scale) / length a step.
        GameData().paths.Clear();
        const int32_t index = GameData().paths.Add(std::make_unique<CPath>(c.path), "p");
        CInstance inst(100001, -1, 7, 9);
        AssignPath(inst, index, true, 6.5, 1.5, 0, 1);
        double pos = 0;
        const RWayPoint start = PlainPosition(c.path, 0);
        for (int step = 1; step <= 1000; ++step) {
            pos += 6.5 * (PlainPosition(c.path, pos).speed / (100 * 1.5)) / c.path.i_length;
            if (pos >= 1) pos -= 1;
            AdaptPath(inst);
            const RWayPoint at = PlainPosition(c.path, pos);
            ASSERT_NEAR(inst.i_pathposition, pos, 1e-9) << c.name << " step " << step;
            ASSERT_NEAR(inst.i_x, 7 + (at.x - start.x) * 1.5, 1e-9 * size) << c.name << " step " << step;
            ASSERT_NEAR(inst.i_y, 9 + (at.y - start.y) * 1.5, 1e-9 * size) << c.name << " step " << step;
        }
        GameData().paths.Clear();
    }
}

//---- Turning to a stop ----------------------------------------------------------------
// The motion fields as the instance's setters leave them when every result is
// worked out at once.
struct RMotion {
    double direction = 0, speed = 0, hspeed = 0, vspeed = 0;
    void Speed(double s) {
        if (s == speed) return;
        speed = s;
        ComponentsFromSpeed(direction, speed, hspeed, vspeed);
    }
    void HSpeed(double h) {
        if (h == hspeed) return;
        hspeed = h;
        SpeedFromComponents(hspeed, vspeed, direction, speed);
    }
    void Heading(double h, double v, double s) {
        const bool turned = h != hspeed || v != vspeed;
        if (h != hspeed) hspeed = h;  // each component only when it changes: a zero keeps its sign
        if (v != vspeed) vspeed = v;
        if (turned) SpeedFromComponents(hspeed, vspeed, direction, speed);
        Speed(s);
    }
};

void ExpectMotion(const CInstance& inst, const RMotion& want, const std::string& what) {
    ExpectBits(inst.Direction(), want.direction, what + " direction");
    ExpectBits(inst.i_speed, want.speed, what + " speed");
    ExpectBits(inst.HSpeed(), want.hspeed, what + " hspeed");
    ExpectBits(inst.VSpeed(), want.vspeed, what + " vspeed");
}

// A turn to a stop (each path step) is finished only when read; whatever reads
// or changes the motion first, a move and a copy all see the finished turn.
TEST(PathTurn, APendingTurnReadsAsTheFinishedOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct Heading {
        double h, v;
    } headings[] = {{3, 4},      {-0.5, 0}, {0, 2},           {-3, -1e-300},     {4, 0},   {1e300, -1e300},
                    {-1, 1e-17}, {1e-5, 0}, {0.00099, 0.001}, {0.0009, -0.0009}, {nan, 1}, {0, -0.0}};
    struct Then {
        const char* name;
        double h, v, speed;  // a SetHeading after the turn; NaN speed: a setter instead
        void (*set)(CInstance&, RMotion&);
    } thens[] = {
        {"read", nan, 0, nan, [](CInstance&, RMotion&) {}},
        {"turn again", -2, 1, 0, nullptr},
        {"same turn", 3, 4, 0, nullptr},
        {"turn and go", 1, 1, 5, nullptr},
        {"stop at minus zero", 2, 2, -0.0, nullptr},
        {"speed", nan, 0, nan,
         [](CInstance& i, RMotion& m) {
             i.SetSpeed(3);
             m.Speed(3);
         }},
        {"hspeed", nan, 0, nan,
         [](CInstance& i, RMotion& m) {
             i.SetHSpeed(0.25);
             m.HSpeed(0.25);
         }},
        {"direction", nan, 0, nan,
         [](CInstance& i, RMotion& m) {
             i.SetDirection(400);
             m.direction = 40;
             ComponentsFromSpeed(m.direction, m.speed, m.hspeed, m.vspeed);
         }},
    };
    for (const Heading& h : headings) {
        for (const Then& t : thens) {
            const std::string what =
                std::string(t.name) + " after (" + std::to_string(h.h) + ", " + std::to_string(h.v) + ")";
            CInstance inst(100001, -1, 10, 20);
            RMotion want;
            inst.SetHeading(7, 0, 7);  // moving first, so that every turn below changes the components
            want.Heading(7, 0, 7);
            inst.SetHeading(h.h, h.v, 0);
            want.Heading(h.h, h.v, 0);
            if (t.set) {
                t.set(inst, want);
            } else {
                inst.SetHeading(t.h, t.v, t.speed);
                want.Heading(t.h, t.v, t.speed);
            }
            CInstance moved(100002, -1, 0, 0), copy(100003, -1, 0, 0);
            moved.Assign(inst);
            copy.Assign(inst);
            moved.MoveBySpeed();  // before anything is read
            ExpectBits(moved.i_x, 10 + want.hspeed, what + " x");
            ExpectBits(moved.i_y, 20 + want.vspeed, what + " y");
            ExpectMotion(inst, want, what);
            ExpectMotion(copy, want, what + " (copy)");
        }
    }
}

//---- Following ----------------------------------------------------------------------
struct PathFollow : ::testing::Test {
    int32_t line = -1;
    void SetUp() override {
        GameData().paths.Clear();
        line = PathAdd();
        CPath& p = *PathGet(line);
        PathSetClosed(p, false);
        PathAddPoint(p, 0, 0, 100);
        PathAddPoint(p, 40, 0, 100);
    }
    void TearDown() override { GameData().paths.Clear(); }
};

TEST_F(PathFollow, EachEndActionOverSteps) {
    struct Case {
        const char* name;
        int32_t endaction;
        double speed;
        std::vector<double> xs;  // x after each step
        int endStep;             // the step reporting the end (1-based)
    } cases[] = {
        {"stop", 0, 10, {110, 120, 130, 140, 140}, 4},
        {"restart", 1, 10, {110, 120, 130, 100, 110}, 4},
        {"continue", 2, 10, {110, 120, 130, 140, 150, 160}, 4},
        {"reverse", 3, 10, {110, 120, 130, 140, 130, 120}, 4},
        {"unknown action stops", 9, 10, {110, 120, 130, 140, 140}, 4},
        {"backwards reverse", 3, -10, {90, 80, 70, 60, 70}, 4},
        {"backwards restart", 1, -10, {90, 80, 70, 100, 90}, 4},
        {"backwards continue", 2, -10, {90, 80, 70, 60, 50}, 4},
    };
    for (const Case& c : cases) {
        CInstance inst(100001, -1, 100, 100);
        AssignPath(inst, line, true, c.speed, 1, 0, c.endaction);
        ASSERT_EQ(inst.i_pathindex, line) << c.name;
        for (size_t s = 0; s < c.xs.size(); ++s) {
            const bool end = AdaptPath(inst);
            EXPECT_EQ(end, int(s) + 1 == c.endStep) << c.name << " step " << s + 1;
            EXPECT_NEAR(inst.i_x, c.xs[s], 1e-9) << c.name << " step " << s + 1;
            EXPECT_NEAR(inst.i_y, 100, 1e-9) << c.name;
        }
    }
}

// An instance keeps stepping on its path while the path changes under it: each
// step lands where a step on a path built afresh from the new points lands.
TEST_F(PathFollow, StepsFollowAChangedPath) {
    struct Case {
        const char* name;
        void (*apply)(CPath&);
    } cases[] = {
        {"moved end", [](CPath& p) { PathChangePoint(p, 1, 40, 30, 100); }},
        {"slower end (speeds now differ)", [](CPath& p) { PathChangePoint(p, 1, 40, 0, 20); }},
        {"one speed again",
         [](CPath& p) {
             PathSetPoints(p, 0, false, {{0, 0, 50}, {80, 0, 50}});
         }},
        {"smooth and longer",
         [](CPath& p) {
             PathSetPoints(p, 1, false, {{0, 0, 100}, {60, 60, 100}, {0, 90, 100}});
         }},
    };
    for (const Case& c : cases) {
        CPath& p = *PathGet(line);
        PathSetPoints(p, 0, false, {{0, 0, 100}, {40, 0, 100}});
        CInstance inst(100001, -1, 100, 100);
        AssignPath(inst, line, true, 3, 1, 0, 1);
        for (int s = 0; s < 4; ++s) AdaptPath(inst);
        c.apply(p);
        // The same step on a new path holding the same points.
        const int32_t copy = PathAdd();
        PathSetPoints(*PathGet(copy), p.i_kind, p.i_closed, p.i_points);
        CInstance twin(100002, -1, 0, 0);
        twin.Assign(inst);
        twin.i_pathindex = copy;
        for (int s = 0; s < 6; ++s) {
            AdaptPath(inst);
            AdaptPath(twin);
            const std::string what = std::string(c.name) + " step " + std::to_string(s + 1);
            ExpectBits(inst.i_x, twin.i_x, what);
            ExpectBits(inst.i_y, twin.i_y, what);
            ExpectBits(inst.i_pathposition, twin.i_pathposition, what);
        }
        PathDelete(copy);
    }
}

TEST_F(PathFollow, StartPlacementAndStopping) {
    CInstance inst(100001, -1, 100, 100);
    // Absolute with a negative speed: on the last point, moving back along the path.
    AssignPath(inst, line, false, -10, 1, 0, 0);
    EXPECT_EQ(inst.i_x, 40);
    EXPECT_EQ(inst.i_pathposition, 1);
    AdaptPath(inst);
    EXPECT_NEAR(inst.i_x, 30, 1e-9);
    // The speed is left at 0 and the direction points along the move.
    EXPECT_EQ(inst.i_speed, 0);
    EXPECT_EQ(inst.HSpeed(), 0);
    EXPECT_EQ(inst.VSpeed(), 0);
    EXPECT_NEAR(inst.Direction(), 180, 1e-9);
    for (int s = 0; s < 3; ++s) AdaptPath(inst);
    // Stop always ends at position 1, whichever way the instance went.
    EXPECT_EQ(inst.i_pathindex, -1);
    EXPECT_EQ(inst.i_pathposition, 1);
    EXPECT_NEAR(inst.i_x, 40, 1e-9);
    EXPECT_FALSE(AdaptPath(inst));

    // Missing, empty and negatively scaled paths are not followed.
    const int32_t empty = PathAdd();
    for (int32_t path : {empty, 99, -5}) {
        AssignPath(inst, path, true, 4, 1, 0, 0);
        EXPECT_LT(inst.i_pathindex, 0) << path;
    }
    AssignPath(inst, line, true, 4, -1, 0, 0);
    EXPECT_EQ(inst.i_pathindex, -1);
}

TEST_F(PathFollow, ReverseCarriesTheOvershoot) {
    CInstance inst(100001, -1, 0, 0);
    AssignPath(inst, line, true, 1.2, 1, 0, 3);
    inst.i_pathposition = 1;
    EXPECT_TRUE(AdaptPath(inst));
    EXPECT_NEAR(inst.i_pathposition, 0.97, 1e-12);
    EXPECT_EQ(inst.i_pathspeed, -1.2);
}

TEST_F(PathFollow, OrientationScaleAndSpeedFactors) {
    CInstance inst(100001, -1, 50, 50);
    // Turned by 90 degrees and doubled: the path runs up the screen.
    AssignPath(inst, line, true, 20, 2, 90, 0);
    AdaptPath(inst);  // 20 pixels at scale 2 is 10 along the path, shown as 20
    EXPECT_NEAR(inst.i_x, 50, 1e-9);
    EXPECT_NEAR(inst.i_y, 30, 1e-9);
    EXPECT_NEAR(inst.Direction(), 90, 1e-9);
    // A waypoint speed of 50 halves the pace there.
    PathChangePoint(*PathGet(line), 0, 0, 0, 50);
    PathChangePoint(*PathGet(line), 1, 40, 0, 50);
    AssignPath(inst, line, false, 10, 1, 0, 0);
    AdaptPath(inst);
    EXPECT_NEAR(inst.i_x, 5, 1e-9);
}

// The segment hint kept per instance never changes a step: an instance keeping
// it moves bit for bit as one that forgets it before every step, through each end action, a smooth closed
// path's wrap-around, a position set from outside, speed and scale changes,
// and its path edited, deleted and made again while it follows it.
TEST_F(PathFollow, KeptShortcutsNeverChangeAStep) {
    const int32_t loop = PathAdd();
    struct Event {
        int step;
        bool ofPath;  // done once to the shared path, else to each instance
        void (*apply)(CInstance&, int32_t path);
    } const events[] = {
        {40, false, [](CInstance& i, int32_t) { i.SetPathPosition(0.93); }},
        {60, false, [](CInstance& i, int32_t) { i.i_pathspeed = -i.i_pathspeed * 1.5; }},
        {80, false, [](CInstance& i, int32_t) { i.i_pathscale = 0.5; }},
        {100, true, [](CInstance&, int32_t p) { PathDeletePoint(*PathGet(p), 1); }},
        {120, true, [](CInstance&, int32_t p) { PathSetKind(*PathGet(p), 0); }},
        {140, true, [](CInstance&, int32_t p) { PathDelete(p); }},
        {150, true, [](CInstance&, int32_t p) { PathAssignIndex(p, 0); }},
    };
    const std::vector<RWayPoint> mixed = {{0, 0, 100}, {200, 10, 60}, {220, 150, 100}, {30, 120, 140}};
    std::vector<RWayPoint> common = mixed;
    for (RWayPoint& w : common) w.speed = 80;
    for (int32_t endaction = 0; endaction <= 3; ++endaction) {
        for (double speed : {9.0, -13.0, -3.0, 11.0}) {
            // Speed factors varying along the path, and one common factor.
            PathSetPoints(*PathGet(loop), 1, true, speed < 0 ? mixed : common);
            CInstance kept(100001, -1, 50, 50);
            AssignPath(kept, loop, true, speed, 1, 30, endaction);
            CInstance fresh(100002, -1, 0, 0);
            fresh.Assign(kept);
            for (int step = 1; step <= 200; ++step) {
                for (const Event& e : events) {
                    if (e.step != step) continue;
                    e.apply(kept, loop);
                    if (!e.ofPath) e.apply(fresh, loop);
                }
                fresh.i_pathsegment = 0;
                const bool endKept = AdaptPath(kept), endFresh = AdaptPath(fresh);
                const std::string what = "end action " + std::to_string(endaction) + " speed " +
                                         std::to_string(speed) + " step " + std::to_string(step);
                ASSERT_EQ(endKept, endFresh) << what;
                ASSERT_EQ(kept.i_pathindex, fresh.i_pathindex) << what;
                ExpectBits(kept.i_pathposition, fresh.i_pathposition, what + " position");
                ExpectBits(kept.i_x, fresh.i_x, what + " x");
                ExpectBits(kept.i_y, fresh.i_y, what + " y");
                ExpectBits(kept.Direction(), fresh.Direction(), what + " direction");
                if (HasFailure()) return;
            }
        }
    }
}

TEST_F(PathFollow, TableEdits) {
    const int32_t copy = PathDuplicate(line);
    ASSERT_GT(copy, line);
    EXPECT_EQ(GameData().paths.Name(copy), "__newpath" + std::to_string(copy));
    EXPECT_DOUBLE_EQ(PathGet(copy)->i_length, 40);
    EXPECT_EQ(PathDuplicate(77), -1);
    EXPECT_TRUE(PathDelete(copy));
    EXPECT_FALSE(PathDelete(copy));
    // Assigning into an emptied slot makes its path again; outside the table fails.
    EXPECT_TRUE(PathAssignIndex(copy, line));
    EXPECT_DOUBLE_EQ(PathGet(copy)->i_length, 40);
    EXPECT_FALSE(PathAssignIndex(copy + 1, line));
    EXPECT_FALSE(PathAssignIndex(line, 77));
}
}  // namespace
