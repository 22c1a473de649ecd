// Run_Main: the main loop, the game step in its fixed order, game start, end
// and restart, and the room change code that every stage and action list obeys.
#pragma once

#include <cstdint>
#include <string>

class CInstance;

// Room change codes.
enum : int32_t {
    ROOM_CHANGE_NONE = -1,
    ROOM_CHANGE_END = -100,
    ROOM_CHANGE_RESTART = -200,
    ROOM_CHANGE_LOAD = -300,
    // ROOM_CHANGE_FATAL (-400) is Code_Error's.
};

// -1 nothing pending; 0 or more a room to go to; -100, -200, -300, -400.
extern int32_t g_RoomChangeCode;
inline bool RoomChangePending() {
    return g_RoomChangeCode != ROOM_CHANGE_NONE;
}

struct RRunState {
    bool running = false;
    bool paused = false;
    int32_t fps = 0;
    int64_t stepCounter = 0;
    bool automaticDraw = true;
    bool throttled = true;  // false: no room-speed wait
    int64_t maxSteps = -1;  // >= 0: the game ends after that many steps
    bool endedByFatal = false;
};
RRunState& RunState();

// Game-wide values the built-in variables show.
struct RGameState {
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100;  // kept across restarts
};
RGameState& GameState();
// Setting lives or health: the fall from above 0 to 0 or less raises "No More Lives" or "No More Health"
// for every instance.
void SetGameLives(int32_t lives);
void SetGameHealth(double health);

// Hooks for the stages other subsystems provide; each is skipped while unset.
struct RWorldHooks {
    void (*collisionStage)() = nullptr;  // collision events
    // One step along the instance's path (called only for instances on one); true when it reached an end.
    bool (*pathStep)(CInstance& inst) = nullptr;
    void (*particleStep)() = nullptr;
    // Whether the instance's shape covers the room point (precise); unset:
    // its bounding box, when it has a shape.
    bool (*pointInInstance)(CInstance* inst, double x, double y) = nullptr;
    void (*pumpMessages)() = nullptr;  // window messages
    void (*afterStep)() = nullptr;     // debug mode: the debug window's refresh after each step
};
// Whether the instance covers the room point (the hook above, else its bounding box).
bool InstanceCoversPoint(CInstance* inst, double x, double y);
RWorldHooks& WorldHooks();

// Plays the game: starts it when not running, runs the loop, and ends it when
// the loop left. Returns false when the game ended by a fatal error.
bool PlayGame();
// Algorithm of one game step.
void Step();
// Game start (globals, library init code, first room) and end.
bool StartGame();
void EndGame();
// One step for the debugger while paused: messages, the step, its frame, the room change (where the
// end codes only clear the running flag), messages.
void DebugStep();
// Carries out a pending room change code (rooms, restart, load); the end codes
// clear the running flag.
void HandleRoomChange();

// The clock in microseconds, and the wait that keeps the room speed.
int64_t Now();
void Wait(int64_t us);
// sleep: waits in short slices, answering window messages between them.
void SleepPumping(int64_t us);

// game_end, game_restart, game_load: the request takes effect after the step.
void GameEnd();
void GameRestart();
void GameLoad(const std::string& file);
