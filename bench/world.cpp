// The running world at scale: a room of 1,000 and one of 10,000 instances, each
// with a step event doing a little motion and a variable update, played
// headless and unthrottled. Prints steps per second and the cost of one
// instance-step; the cost at 10,000 must stay within 1.2x of the cost at 1,000
// (no work that grows faster than the instance count).
#include <chrono>
#include <cstdio>
#include <memory>

#include "runtime/DataNew_Main.h"
#include "runtime/Event_Run.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Main.h"
#include "runtime/TimeLine_Run.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Function_Register.h"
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

// Builds the game: one object, one room with `count` instances.
void BuildGame(int count) {
    FreeLiveRooms();
    GameData() = RGameData();
    auto obj = std::make_unique<CObject>();
    obj->CreateEvent(0, 0)->e_actions.push_back(CodeAction("n = 0; speed = 1; direction = id mod 360"));
    obj->CreateEvent(3, 0)->e_actions.push_back(
        CodeAction("n += 1; if x > room_width x = 0; if x < 0 x = room_width; y = ystart + n mod 50"));
    GameData().objects.Append(std::move(obj), "mover");
    auto room = std::make_unique<CRoom>();
    for (int i = 0; i < count; ++i) {
        RRoomInstance ri;
        ri.i_objectindex = 0;
        ri.i_id = 100001 + i;
        ri.x = (i * 37) % 640;
        ri.y = (i * 91) % 480;
        room->r_instance.push_back(ri);
    }
    GameData().rooms.Append(std::move(room), "room");
    GameData().roomOrder = {0};
    GameData().lastInstanceId = 100000 + count;
    if (!CompileObjects()) std::exit(1);
}

// Seconds for `steps` steps (after one warm-up game), best of three.
double Play(int count, int steps) {
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        BuildGame(count);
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
}  // namespace

int main() {
    RegisterBuiltinVariables();
    RegisterAllFunctions();
    RegisterBuiltinConstants();
    struct Case {
        int count, steps;
        double perInstanceStep = 0;
    } cases[] = {{1000, 2000}, {10000, 200}};
    for (Case& c : cases) {
        // The game start (creating the room) is timed apart and taken out.
        double start = Play(c.count, 0);
        double total = Play(c.count, c.steps) - start;
        c.perInstanceStep = total / (double(c.steps) * c.count);
        std::printf("%6d instances: %8.1f steps/s, %6.1f ns per instance-step\n", c.count, c.steps / total,
                    c.perInstanceStep * 1e9);
    }
    double ratio = cases[1].perInstanceStep / cases[0].perInstanceStep;
    std::printf("cost per instance-step, 10,000 / 1,000: %.2f (limit 1.20)\n", ratio);
    return ratio <= 1.2 ? 0 : 1;
}
