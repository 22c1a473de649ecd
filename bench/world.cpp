// The running world at scale, played headless and unthrottled through the
// real step:
// - movers: a room of 1,000 and one of 10,000 instances, each with a step event
//   doing a little motion and a variable update;
// - collisions: 1,000 and 10,000 moving instances of two objects with
//   collision events between them (and among one of them), precise ellipse
//   masks, in a room whose area grows with the count (same density), so the
//   collision stage with its broad phase runs every step.
// Prints steps per second and the cost of one instance-step; the cost at
// 10,000 must stay within 1.2x of the cost at 1,000 for the movers and within
// 1.5x for the collisions (no work that grows faster than the instance count).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "../tests/world/Collision_Fixture.h"

#include "bind/Function_Register.h"
#include "data/DataNew_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "runtime/TimeLine_Run.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Variable_Main.h"

namespace {
CAction CodeAction(const char* code) {
    CAction a;
    a.act_kind = 7;
    a.act_exetype = 2;
    a.act_argumentcount = 1;
    a.act_argstring[0] = code;
    return a;
}

enum class Scene { Movers, Collisions };

// The collision events of the last game played (its game end reports them).
double g_events = 0;
void F_BenchEvents(RValue&, CInstance*, CInstance*, int, const RValue* args) {
    g_events = args[0].val;
}

CObject* NewObject(const char* name) {
    GameData().objects.Append(std::make_unique<CObject>(), name);
    return GameData().objects.Get(GameData().objects.Count() - 1);
}

// Builds the game: the scene's objects and one room with `count` instances.
void BuildGame(Scene scene, int count) {
    FreeLiveRooms();
    GameData() = RGameData();
    auto room = std::make_unique<CRoom>();
    int kinds = 1;
    if (scene == Scene::Movers) {
        CObject* obj = NewObject("mover");
        obj->CreateEvent(0, 0)->e_actions.push_back(CodeAction("n = 0; speed = 1; direction = id mod 360"));
        obj->CreateEvent(3, 0)->e_actions.push_back(
            CodeAction("n += 1; if x > room_width x = 0; if x < 0 x = room_width; y = ystart + n mod 50"));
    } else {
        kinds = 2;
        GameData().sprites.Add(
            ArtSprite({std::vector<std::string>(16, std::string(16, '#'))}, false, 8, 8, 2), "ball");
        const int side = int(std::sqrt(double(count)) * 40);
        room->r_width = room->r_height = side;
        for (const char* name : {"red", "blue"}) {
            CObject* obj = NewObject(name);
            obj->o_spriteindex = 0;
            obj->CreateEvent(0, 0)->e_actions.push_back(
                CodeAction("speed = 2; direction = (id * 37) mod 360"));
            obj->CreateEvent(3, 2)->e_actions.push_back(CodeAction("move_wrap(true, true, 0)"));
        }
        // red meets blue (both get an event) and red meets red; every event counts.
        GameData().objects.Get(0)->CreateEvent(4, 1)->e_actions.push_back(CodeAction("global.hits += 1"));
        GameData().objects.Get(1)->CreateEvent(4, 0)->e_actions.push_back(CodeAction("global.hits += 1"));
        GameData().objects.Get(0)->CreateEvent(4, 0)->e_actions.push_back(CodeAction("global.hits += 1"));
        GameData().objects.Get(0)->CreateEvent(7, 3)->e_actions.push_back(
            CodeAction("if id == 100001 bench_events(global.hits)"));
        room->r_code = "global.hits = 0";
    }
    const int w = room->r_width, h = room->r_height;
    for (int i = 0; i < count; ++i) {
        RRoomInstance ri;
        ri.i_objectindex = i % kinds;
        ri.i_id = 100001 + i;
        ri.x = int32_t((int64_t(i) * 37) % w);
        ri.y = int32_t((int64_t(i) * 91) % h);
        room->r_instance.push_back(ri);
    }
    GameData().rooms.Append(std::move(room), "room");
    GameData().roomOrder = {0};
    GameData().lastInstanceId = 100000 + count;
    if (!CompileObjects()) std::exit(1);
}

// Seconds for `steps` steps (after one warm-up game), best of five.
double Play(Scene scene, int count, int steps) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        BuildGame(scene, count);
        RunState() = RRunState();
        RunState().throttled = false;
        RunState().maxSteps = steps;
        auto t0 = std::chrono::steady_clock::now();
        PlayGame();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

struct Case {
    int count, steps;
    double perInstanceStep = 0;
};

// Runs both sizes of a scene and gives the growth of the instance-step cost.
double Measure(const char* title, Scene scene, Case (&cases)[2]) {
    std::printf("%s\n", title);
    for (Case& c : cases) {
        // The game start (creating the room) is timed apart and taken out.
        double start = Play(scene, c.count, 0);
        double total = Play(scene, c.count, c.steps) - start;
        c.perInstanceStep = total / (double(c.steps) * c.count);
        std::printf("%6d instances: %8.1f steps/s, %6.1f ns per instance-step", c.count, c.steps / total,
                    c.perInstanceStep * 1e9);
        if (scene == Scene::Collisions) std::printf(", %.0f collision events per step", g_events / c.steps);
        std::printf("\n");
    }
    return cases[1].perInstanceStep / cases[0].perInstanceStep;
}
}  // namespace

int main() {
    RegisterBuiltinVariables();
    RegisterAllFunctions();
    RegisterBuiltinConstants();
    AddFunctions({{"bench_events", F_BenchEvents, 1}});
    Case movers[] = {{1000, 2000}, {10000, 200}};
    const double moverRatio = Measure("movers (step event only)", Scene::Movers, movers);
    std::printf("cost per instance-step, 10,000 / 1,000: %.2f (limit 1.20)\n", moverRatio);
    Case collisions[] = {{1000, 1000}, {10000, 100}};
    const double collisionRatio =
        Measure("collisions (two objects, collision events)", Scene::Collisions, collisions);
    std::printf("cost per instance-step, 10,000 / 1,000: %.2f (limit 1.50)\n", collisionRatio);
    return moverRatio <= 1.2 && collisionRatio <= 1.5 ? 0 : 1;
}
