// Motion planning and paths at scale:
// - grid routes: mp_grid_path's search on 50 x 50 and 400 x 400 grids whose walls make one long winding
//   corridor, so the search visits nearly every free cell; prints the cost per cell searched and its
//   growth from the small grid to the large one (a search linear in the cells keeps it near 1);
// - path following: 1,000 instances following a smooth closed path, played headless and unthrottled
//   through the real step, against 1,000 instances moving by speed alone in the same run (their rounds
//   taking turns); prints the cost of one instance-step of each and their ratio (goal 1.5 at most).
#include <chrono>
#include <cstdio>
#include <memory>

#include "bind/Function_Register.h"
#include "data/DataNew_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"
#include "world/Motion_Grid.h"
#include "world/Path_Main.h"

namespace {
double Seconds(auto&& f, int rounds) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

//---- Grid routes ------------------------------------------------------------------
// Walls on every other column, open at the bottom and the top in turn: one corridor through the grid.
struct RGridCase {
    int side;
    double perCell = 0;
};

void MeasureGrid(RGridCase& c) {
    CGrid g;
    g.Create(0, 0, c.side, c.side, 8, 8);
    int64_t free = int64_t(c.side) * c.side;
    for (int i = 1; i < c.side; i += 2) {
        const bool openBelow = (i / 2) % 2 == 0;
        for (int j = 0; j < c.side; ++j) {
            if ((openBelow && j == c.side - 1) || (!openBelow && j == 0)) continue;
            g.AddCell(i, j);
            --free;
        }
    }
    const int last = c.side - 1 - (c.side % 2 == 0 ? 1 : 0);  // the last free column
    const double gx = last * 8 + 4, gy = ((last / 2) % 2 == 0 ? 0 : c.side - 1) * 8 + 4;
    CPath path;
    bool found = false;
    const int repeats = c.side <= 50 ? 400 : 8;
    const double t = Seconds(
        [&] {
            for (int k = 0; k < repeats; ++k) found = g.FindPath(path, 4, 4, gx, gy, true);
        },
        5);
    c.perCell = t / repeats / double(free);
    std::printf("%4d x %-4d grid: route %s, %zu points, %8.3f ms per search, %6.2f ns per free cell\n",
                c.side, c.side, found ? "found" : "NOT FOUND", path.i_points.size(), t / repeats * 1e3,
                c.perCell * 1e9);
}

//---- Path following ---------------------------------------------------------------
CAction CodeAction(const char* code) {
    CAction a;
    a.act_kind = 7;
    a.act_exetype = 2;
    a.act_argumentcount = 1;
    a.act_argstring[0] = code;
    return a;
}

enum class Scene { Speed, Paths };

void BuildGame(Scene scene, int count) {
    FreeLiveRooms();
    GameData() = RGameData();
    auto path = std::make_unique<CPath>();
    for (auto [x, y] : {std::pair{100, 100}, {900, 150}, {950, 800}, {500, 900}, {80, 700}})
        PathAddPoint(*path, x, y, 100);
    PathSetKind(*path, 1);
    PathSetClosed(*path, true);
    GameData().paths.Append(std::move(path), "loop");
    GameData().objects.Append(std::make_unique<CObject>(), "walker");
    const char* create =
        scene == Scene::Paths ? "path_start(0, 4, 1, 0)" : "speed = 4; direction = id mod 360";
    GameData().objects.Get(0)->CreateEvent(0, 0)->e_actions.push_back(CodeAction(create));
    auto room = std::make_unique<CRoom>();
    for (int i = 0; i < count; ++i) {
        RRoomInstance ri;
        ri.i_objectindex = 0;
        ri.i_id = 100001 + i;
        ri.x = (i * 37) % room->r_width;
        ri.y = (i * 91) % room->r_height;
        room->r_instance.push_back(ri);
    }
    GameData().rooms.Append(std::move(room), "room");
    GameData().roomOrder = {0};
    GameData().lastInstanceId = 100000 + count;
    if (!CompileObjects()) std::exit(1);
}

// Seconds for one game of `steps` steps.
double Play(Scene scene, int count, int steps) {
    return Seconds(
        [&] {
            BuildGame(scene, count);
            RunState() = RRunState();
            RunState().throttled = false;
            RunState().maxSteps = steps;
            PlayGame();
        },
        1);
}

// Seconds per instance-step of each scene, the game start taken out. The two
// scenes' rounds take turns, so that a change in the machine's load falls on
// both alike; the best of five rounds counts for each.
struct RStepCosts {
    double speed, paths;
};
RStepCosts PerInstanceStep(int count, int steps) {
    double best[2][2] = {{1e30, 1e30}, {1e30, 1e30}};  // [scene][start only, with the steps]
    for (int round = 0; round < 5; ++round) {
        for (Scene scene : {Scene::Speed, Scene::Paths}) {
            for (int withSteps : {0, 1}) {
                double& b = best[int(scene)][withSteps];
                b = std::min(b, Play(scene, count, withSteps ? steps : 0));
            }
        }
    }
    auto perStep = [&](Scene scene) {
        return (best[int(scene)][1] - best[int(scene)][0]) / (double(steps) * count);
    };
    return {perStep(Scene::Speed), perStep(Scene::Paths)};
}
}  // namespace

int main() {
    std::printf("grid routes (diagonals allowed)\n");
    RGridCase small{50}, large{400};
    MeasureGrid(small);
    MeasureGrid(large);
    const double growth = large.perCell / small.perCell;
    std::printf("cost per cell searched, 400 x 400 / 50 x 50: %.2f\n", growth);

    RegisterBuiltinVariables();
    RegisterAllFunctions();
    RegisterBuiltinConstants();
    constexpr int kCount = 1000, kSteps = 2000;
    const auto [speed, paths] = PerInstanceStep(kCount, kSteps);
    const double ratio = paths / speed;
    std::printf("1,000 instances, %d steps: %.1f ns per instance-step by speed, %.1f ns on a path\n", kSteps,
                speed * 1e9, paths * 1e9);
    std::printf("path following / speed alone: %.2f (goal 1.50)\n", ratio);
    return ratio <= 1.5 ? 0 : 1;
}
