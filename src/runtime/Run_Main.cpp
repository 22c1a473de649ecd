// Run_Main
//
// [SECTION] State and hooks
// [SECTION] Clock
// [SECTION] Input dispatch: keyboard, joystick, mouse
// [SECTION] Boundary and animation
// [SECTION] The game step
// [SECTION] Game start, end and the loop
// [SECTION] Script functions
#include "runtime/Run_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Function_Random.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Window.h"
#include "library/Support_Data_Structures.h"
#include "platform/Clock.h"
#include "runtime/Dialog_Info.h"
#include "runtime/Event_Run.h"
#include "runtime/Game_Save.h"
#include "runtime/Multiplayer_Main.h"
#include "runtime/Room_Draw.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Draw.h"
#include "runtime/Run_Input.h"
#include "runtime/Run_Stage.h"
#include "runtime/Sound_Main.h"
#include "runtime/TimeLine_Run.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Extension_Main.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"
#include "world/Motion_Grid.h"
#include "world/Object_Lists.h"

//-----------------------------------------------------------------------------
// [SECTION] State and hooks
//-----------------------------------------------------------------------------
int32_t g_RoomChangeCode = ROOM_CHANGE_NONE;

RRunState& RunState() {
    static RRunState s;
    return s;
}
RGameState& GameState() {
    static RGameState s;
    return s;
}

// The no-more-lives event fires only when lives drop from above 0 to below 1. So 1 to 0 fires,
// while 0 to -1 and the starting -1 to 0 do not.
void SetGameLives(int32_t lives) {
    const int32_t old = GameState().lives;
    GameState().lives = lives;
    if (old > 0 && lives < 1) PerformEventAll(EV_OTHER, EV_NO_MORE_LIVES);
}

void SetGameHealth(double health) {
    const double old = GameState().health;
    GameState().health = health;
    // Because the test is !(health > 0), a NaN health also counts as none left; the old value must
    // have been positive.
    if (old > 0 && !(health > 0)) PerformEventAll(EV_OTHER, EV_NO_MORE_HEALTH);
}
RWorldHooks& WorldHooks() {
    static RWorldHooks h;
    return h;
}
RDrawHooks& DrawHooks() {
    static RDrawHooks h;
    return h;
}
// Both do nothing when no draw hooks are installed, as in a run without a renderer.
void RunDrawRoom() {
    if (DrawHooks().drawRoom) DrawHooks().drawRoom();
}
void RunShowFrame() {
    if (DrawHooks().showFrame) DrawHooks().showFrame();
}

RInputState& InputState() {
    static RInputState s;
    return s;
}
RInputHooks& InputHooks() {
    static RInputHooks h;
    return h;
}
void RInputState::ClearStepFlags() {
    keyPressed.fill(false);
    keyReleased.fill(false);
    mousePressed.fill(false);
    mouseReleased.fill(false);
    wheelUp = wheelDown = false;
}
// ClearStepFlags runs first; the mouse position and windowActive are left unchanged.
void RInputState::ClearAll() {
    ClearStepFlags();
    keyDown.fill(false);
    mouseDown.fill(false);
    currentKey = lastKey = 0;
    lastChar = 0;
    typed.clear();
    currentButton = lastButton = 0;
}

static void PumpMessages() {
    if (WorldHooks().pumpMessages) WorldHooks().pumpMessages();
}

//-----------------------------------------------------------------------------
// [SECTION] Clock
//-----------------------------------------------------------------------------
static int64_t g_clockStart = 0;

int64_t Now() {
    // Microseconds since the last StartClock; Loop restarts the clock each time it is entered.
    return platform::ClockMicroseconds() - g_clockStart;
}

static void StartClock() {
    g_clockStart = platform::ClockMicroseconds();
}

// Sleeps all but about the last millisecond, then polls the clock.
void Wait(int64_t us) {
    if (us <= 0) return;
    const int64_t start = Now(), deadline = start + us;
    // Example: us = 16667 sleeps (16667 - 1000) / 1000 * 1000 = 15000 µs and polls the rest; below
    // 2000 µs it only polls. The t >= start test ends the polling if the clock goes backwards.
    if (us >= 2000) platform::ClockSleep((us - 1000) / 1000 * 1000);
    for (int64_t t = Now(); t < deadline && t >= start; t = Now()) PumpMessages();
}

void SleepPumping(int64_t us) {
    constexpr int64_t kSlice = 10000;  // the window never waits longer than this for an answer
    const int64_t start = Now();
    // The deadline saturates at INT64_MAX rather than overflowing for a huge us. Messages are
    // pumped after every slice of sleep.
    const int64_t deadline = us > INT64_MAX - start ? INT64_MAX : start + us;
    for (int64_t t = start; t < deadline && t >= start; t = Now()) {
        platform::ClockSleep(std::min(deadline - t, kSlice));
        PumpMessages();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Input dispatch
//-----------------------------------------------------------------------------
namespace {

void Dispatch(int type, int number) {
    // Every instance listed for that event runs it as both self and other.
    ForListed(type, number, [=](CInstance* i) { PerformEvent(i, i, type, number); });
}

bool Covers(CInstance* inst, double x, double y) {
    // When the precise hook is installed it decides alone. Otherwise an instance without a shape
    // never covers a point, and the box test includes the box's edges.
    if (WorldHooks().pointInInstance) return WorldHooks().pointInInstance(inst, x, y);
    if (!inst->HasShape()) return false;
    const TRect& b = inst->i_bbox;
    return x >= b.Left && x <= b.Right && y >= b.Top && y <= b.Bottom;
}

void DispatchCovering(int number, double x, double y) {
    ForListed(EV_MOUSE, number, [=](CInstance* i) {
        if (Covers(i, x, y)) PerformEvent(i, i, EV_MOUSE, number);
    });
}

void KeyStage(int type, const std::array<bool, RInputState::kKeys>& a,
              const std::array<bool, RInputState::kKeys>* b) {
    bool any = false;
    // Codes start at 8, because numbers 0 and 1 are the no-key and any-key events sent after the
    // loop. A room change stops the per-key loop, but the any-key or no-key event is still sent.
    for (int code = 8; code < RInputState::kKeys && !RoomChangePending(); ++code) {
        // In the held stage, b is the pressed array, so a key pressed and released within one step
        // still counts as held.
        if (!a[size_t(code)] && !(b && (*b)[size_t(code)])) continue;
        any = true;
        Dispatch(type, code);
    }
    Dispatch(type, any ? 1 : 0);
}

void KeyboardEvents() {
    const RInputState& in = InputState();
    // Held keys are handled, then pressed keys, then released keys; each later stage is skipped
    // once a room change is pending.
    KeyStage(EV_KEYBOARD, in.keyDown, &in.keyPressed);
    if (!RoomChangePending()) KeyStage(EV_KEYPRESS, in.keyPressed, nullptr);
    if (!RoomChangePending()) KeyStage(EV_KEYRELEASE, in.keyReleased, nullptr);
}

void JoystickEvents() {
    if (!InputHooks().joystick) return;
    for (int j = 1; j <= 2 && !RoomChangePending(); ++j) {
        int32_t x = 0, y = 0;
        uint32_t buttons = 0;
        if (!InputHooks().joystick(j, x, y, buttons)) continue;
        // Joystick 1 uses events 16 .. 27, joystick 2 events 31 .. 42. An axis fires below 20000
        // or above 44000 and not in the band between. base + 4 is never sent, and buttons 1 .. 8
        // map to base + 5 .. base + 12.
        const int base = j == 1 ? 16 : 31;
        if (x < 20000) Dispatch(EV_MOUSE, base);
        if (x > 44000) Dispatch(EV_MOUSE, base + 1);
        if (y < 20000) Dispatch(EV_MOUSE, base + 2);
        if (y > 44000) Dispatch(EV_MOUSE, base + 3);
        for (int b = 0; b < 8; ++b)
            if (buttons & (1u << b)) Dispatch(EV_MOUSE, base + 5 + b);
    }
}

// The previous step's mouse position for the enter and leave tests; it starts at (0, 0).
double g_prevMouseX = 0, g_prevMouseY = 0;

void MouseEvents() {
    const RInputState& in = InputState();
    const double mx = in.mouseX, my = in.mouseY, px = g_prevMouseX, py = g_prevMouseY;
    g_prevMouseX = mx;
    g_prevMouseY = my;
    bool any = false;
    // Held or pressed buttons fire covering events 0 .. 2 and global events 50 .. 52; if none is
    // down, covering event 3 fires. Example: a left click this step fires 0 and 50 here, then 4,
    // 12 and 53 below.
    for (int b = 1; b <= 3 && !RoomChangePending(); ++b) {
        if (!in.mouseDown[size_t(b)] && !in.mousePressed[size_t(b)]) continue;
        any = true;
        DispatchCovering(b - 1, mx, my);
        Dispatch(EV_MOUSE, 49 + b);
    }
    if (!any) DispatchCovering(3, mx, my);
    for (int b = 1; b <= 3 && !RoomChangePending(); ++b) {
        if (!in.mousePressed[size_t(b)]) continue;
        DispatchCovering(b + 3, mx, my);
        // Events 12 and 13 are sent once per button, so two buttons pressed in one step fire event
        // 12 twice.
        Dispatch(EV_MOUSE, 12);
        Dispatch(EV_MOUSE, 52 + b);
    }
    for (int b = 1; b <= 3 && !RoomChangePending(); ++b) {
        if (!in.mouseReleased[size_t(b)]) continue;
        DispatchCovering(b + 6, mx, my);
        Dispatch(EV_MOUSE, 13);
        Dispatch(EV_MOUSE, 55 + b);
    }
    // Enter (10) and leave (11) compare this step's position with the last one. They run even when
    // a room change is pending.
    ForListed(EV_MOUSE, 10, [=](CInstance* i) {
        if (Covers(i, mx, my) && !Covers(i, px, py)) PerformEvent(i, i, EV_MOUSE, 10);
    });
    ForListed(EV_MOUSE, 11, [=](CInstance* i) {
        if (Covers(i, px, py) && !Covers(i, mx, my)) PerformEvent(i, i, EV_MOUSE, 11);
    });
    if (in.wheelUp) Dispatch(EV_MOUSE, 60);
    if (in.wheelDown) Dispatch(EV_MOUSE, 61);
}

//-----------------------------------------------------------------------------
// [SECTION] Boundary and animation
//-----------------------------------------------------------------------------
struct RArea {
    double left, top, right, bottom;
};

bool Outside(const CInstance* i, const RArea& a) {
    // Without a shape only the position counts. With a shape, the bounding box must lie wholly
    // beyond one edge.
    if (!i->HasShape()) return i->i_x < a.left || i->i_x > a.right || i->i_y < a.top || i->i_y > a.bottom;
    const TRect& b = i->i_bbox;
    return b.Right < a.left || b.Left > a.right || b.Bottom < a.top || b.Top > a.bottom;
}

bool Crossing(const CInstance* i, const RArea& a) {
    if (!i->HasShape()) return Outside(i, a);
    const TRect& b = i->i_bbox;
    // True when the box reaches past any edge, which includes lying wholly outside.
    return b.Left < a.left || b.Right > a.right || b.Top < a.top || b.Bottom > a.bottom;
}

void BoundaryTests(const RArea& area, int outsideNumber, int boundaryNumber) {
    ForListed(EV_OTHER, outsideNumber, [&](CInstance* i) {
        if (Outside(i, area)) PerformEvent(i, i, EV_OTHER, outsideNumber);
    });
    ForListed(EV_OTHER, boundaryNumber, [&](CInstance* i) {
        if (Crossing(i, area)) PerformEvent(i, i, EV_OTHER, boundaryNumber);
    });
}

void BoundaryEvents(const CLiveRoom& room) {
    // The room area spans (0, 0) to its width and height. Each view v is tested only when views
    // are on and v is visible, using event numbers offset by v.
    BoundaryTests({0, 0, double(room.r_width), double(room.r_height)}, EV_OUTSIDE, EV_BOUNDARY);
    if (!room.r_enableviews) return;
    for (int v = 0; v < CRoom::kViews && !RoomChangePending(); ++v) {
        const CView& view = room.r_view[size_t(v)];
        if (!view.visible) continue;
        BoundaryTests({double(view.xview), double(view.yview), double(view.xview + view.wview),
                       double(view.yview + view.hview)},
                      EV_OUTSIDE_VIEW0 + v, EV_BOUNDARY_VIEW0 + v);
    }
}

void Animate(CInstanceList& list) {
    for (int k = 0; k < list.Count(); ++k) {
        CInstance* i = list.At(k);
        i->i_imageindex += i->i_imagespeed;
        const int frames = i->ImageNumber();
        // The index wraps at most once per step and only forward. With 4 frames, 3.6 + 0.5 = 4.1
        // floors to 4, so the index becomes 0.1 and animation end fires. A negative speed or a
        // frame count of 0 never wraps here.
        if (frames > 0 && std::floor(i->i_imageindex) >= frames) {
            i->i_imageindex -= frames;
            PerformEvent(i, i, EV_OTHER, EV_ANIMATION_END);
        }
    }
}

void MoveInstances(CInstanceList& list) {
    const auto pathStep = WorldHooks().pathStep;  // installed before the game starts
    for (int k = 0; k < list.Count(); ++k) {
        CInstance* i = list.At(k);
        i->Adapt_Speed();
        // Speed is adapted before the path step. A path step returning true fires end of path
        // before MoveBySpeed applies the motion.
        if (pathStep && i->i_pathindex >= 0 && pathStep(*i)) PerformEvent(i, i, EV_OTHER, EV_END_OF_PATH);
        i->MoveBySpeed();
    }
}

//-----------------------------------------------------------------------------
// [SECTION] The game step
//-----------------------------------------------------------------------------
// The function keys: only the first that matches, and only as the last key.
void FunctionKeys() {
    RInputState& in = InputState();
    const RGameSettings& s = GameData().settings;
    const int key = in.lastKey;
    // Virtual-key codes: 112 F1, 27 Escape, 115 F4, 116 F5, 117 F6, 120 F9. Clearing lastKey
    // consumes the key.
    if (s.opt_keyF1 && key == 112) {
        in.lastKey = 0;
        show_info();
    } else if (s.opt_keyEsc && key == 27) {
        in.lastKey = 0;
        g_RoomChangeCode = ROOM_CHANGE_END;
    } else if (s.opt_keyF4 && key == 115) {
        in.lastKey = 0;
        Window_Toggle_Fullscreen();
    } else if (s.opt_keyF5F6 && key == 116) {
        in.lastKey = 0;
        GameSave(FunctionKeySaveName());
    } else if (s.opt_keyF5F6 && key == 117) {
        in.lastKey = 0;
        GameLoadNow(FunctionKeySaveName());  // at once, input kept
    } else if (s.opt_keyF9 && key == 120) {
        in.lastKey = 0;
        Screenshot_Save();
    }
}
}  // namespace

bool InstanceCoversPoint(CInstance* inst, double x, double y) {
    return Covers(inst, x, y);
}

void Step() {
    RInputState& in = InputState();
    // Input is polled first, even when there is no room or the game is frozen.
    if (InputHooks().poll) InputHooks().poll(in);
    // Sessions are kept alive even while the game is frozen.
    MultiplayerStep();
    if (!CurrentRoom()) return;
    // A frozen game returns before the function keys run and without clearing the step flags.
    if (GameData().settings.opt_freezeonfocus && !in.windowActive) return;
    FunctionKeys();  // F6 may replace every room: the room is looked up after it
    CLiveRoom* room = CurrentRoom();
    if (!room) return;
    CInstanceList& list = room->r_inst;
    // When unfocused but not frozen, all input is cleared on every step.
    if (!in.windowActive) in.ClearAll();
    // Previous positions are saved before any event can move an instance.
    for (int k = 0; k < list.Count(); ++k) {
        CInstance* i = list.At(k);
        i->i_xprevious = i->i_x;
        i->i_yprevious = i->i_y;
        i->i_pathpositionprevious = i->i_pathposition;
    }
    // Each stage stops the step as soon as a room change is pending.
    TriggerStage(EV_STEP_BEGIN);
    if (RoomChangePending()) return;
    TimeLineStage();
    if (RoomChangePending()) return;
    AlarmStage();
    if (RoomChangePending()) return;
    KeyboardEvents();
    if (RoomChangePending()) return;
    JoystickEvents();
    if (RoomChangePending()) return;
    MouseEvents();
    if (RoomChangePending()) return;
    TriggerStage(EV_STEP_NORMAL);
    if (RoomChangePending()) return;
    MoveInstances(list);
    // Boundary tests follow motion directly, with no room-change check between them.
    BoundaryEvents(*room);
    if (RoomChangePending()) return;
    if (WorldHooks().collisionStage) WorldHooks().collisionStage();
    if (RoomChangePending()) return;
    TriggerStage(EV_STEP_END);
    if (RoomChangePending()) return;
    if (WorldHooks().particleStep) WorldHooks().particleStep();
    // Instances marked during the step stay in the list until here, after the end-step and
    // particle stages.
    list.RemoveMarked();
    // The room is drawn before the background scrolls and before animation, so the frame shows
    // this step's positions with the previous image index.
    if (RunState().automaticDraw) RunDrawRoom();
    room->ScrollBackground();
    Animate(list);
    ++RunState().stepCounter;
    ++Room_Caption().cursor_frame;
    // The early returns above skip this, the animation and both counters.
    in.ClearStepFlags();
}

//-----------------------------------------------------------------------------
// [SECTION] Game start, end and the loop
//-----------------------------------------------------------------------------
namespace {
void RunLibraryInitCode() {
    for (const std::string& text : GameData().libInitCode) {
        // Empty texts are skipped. The first compile error is reported as fatal and stops the
        // remaining texts; each text that compiles runs with a temporary instance as self and
        // other.
        if (text.empty()) continue;
        CCode code(text, false);
        if (!code.Compile()) {
            std::string msg = CodeErrorText();
            ClearCodeError();
            ReportError("COMPILATION ERROR in library initialization code\r" + msg, true);
            return;
        }
        CInstance temp(0, 0, 0, 0);
        RValue result;
        ExecuteCodeReport(&temp, &temp, &code, result);
    }
}

void OnFatalError(int code) {
    // PlayGame installs this as ErrorHooks().endGame, so a fatal error becomes a pending code that
    // HandleRoomChange acts on.
    g_RoomChangeCode = code;
}
}  // namespace

bool StartGame() {
    BuildEventLists();
    InitGlobals();
    RGameState& g = GameState();
    g.score = 0;
    // Lives start at -1, so the first SetGameLives to 0 fires no event.
    g.lives = -1;
    Room_Caption().cursor_sprite = -1;
    Room_Caption().cursor_frame = 0;
    RunState().stepCounter = 0;
    g_TransitionKind = 0;
    Randomize();  // seeded from the clock
    RunLibraryInitCode();
    // Fails on a library compile error, on a failed package start, or when there is no first room;
    // no room is entered then.
    if (ErrorTerminating()) return false;
    if (!InitPackages()) return false;
    Window_Game_Start_Cursor(GameData().settings.opt_showcursor);
    ResetLiveRooms();
    // A game without a playable first room would only spin: it ends at once.
    if (GameData().roomOrder.empty() || !GameData().rooms.Exists(GameData().roomOrder.front())) {
        std::fprintf(stderr, "zandor-run: the game has no first room to play\n");
        return false;
    }
    GotoRoom(GameData().roomOrder.front(), true);
    return true;
}

void EndGame() {
    LeaveRoom(true);
    FreeLiveRooms();
    FinalPackages();
    DS_ClearAll();     // a restart starts without data structures
    GridDestroyAll();  // nor planning grids
    Window_Game_Start_Cursor(true);
}

namespace {
std::string g_loadFile;  // game_load's file, loaded after the step
}  // namespace

void HandleRoomChange() {
    RRunState& run = RunState();
    const int32_t code = g_RoomChangeCode;
    // Consumes the pending code. The codes listed are special, and any other value is a room
    // index.
    switch (code) {
        case ROOM_CHANGE_NONE:
            return;
        case ROOM_CHANGE_END:
            run.running = false;
            return;
        case ROOM_CHANGE_FATAL:
            run.running = false;
            run.endedByFatal = true;
            return;
        case ROOM_CHANGE_RESTART:
            EndGame();
            g_RoomChangeCode = ROOM_CHANGE_NONE;
            // If the new start fails, the recursive call acts on whatever code it left behind:
            // fatal stops the run, and none just returns.
            if (!StartGame()) HandleRoomChange();
            return;
        case ROOM_CHANGE_LOAD:
            g_RoomChangeCode = ROOM_CHANGE_NONE;
            // Input is cleared before loading so that nothing held now carries into the loaded
            // game.
            InputState().ClearAll();
            GameLoadNow(g_loadFile);
            return;
        default:
            LeaveRoom(false);
            GotoRoom(code, false);
            return;
    }
}

namespace {
void Loop() {
    RRunState& run = RunState();
    // A change already pending, such as end, fatal or a room, is handled before the first step.
    HandleRoomChange();
    StartClock();
    int64_t t = Now(), mark = t;
    int32_t frames = 0;
    int64_t iterations = 0;
    run.fps = 0;
    PumpMessages();
    while (run.running && !run.paused) {
        Step();
        MultiplayerFlush();  // what the step sent leaves now, not with the next step
        // The frame is shown only after a step that set no room change.
        if (g_RoomChangeCode == ROOM_CHANGE_NONE && run.automaticDraw) RunShowFrame();
        if (WorldHooks().afterStep) WorldHooks().afterStep();
        int64_t now = Now();
        // If the clock went backwards, the step's start moves back with it.
        if (now < t) t = now;
        CLiveRoom* room = CurrentRoom();
        // A room speed of 0 or less is forced to 1, which keeps the division below from seeing
        // zero.
        if (room && room->r_speed <= 0) room->r_speed = 1;
        const int64_t speed = room ? room->r_speed : 30;
        Snd_Step(int(speed));  // headless: this step's sound
        // t is when this step was due, and the wait is the rest of its share of a second. Example:
        // speed 30 gives 33333 µs; a step that took 10000 µs waits 23333. The wait is clamped to 0
        // .. 1 second, and unthrottled runs never wait.
        int64_t wait = run.throttled ? std::clamp<int64_t>(1000000 / speed - (now - t), 0, 1000000) : 0;
        Wait(wait);
        t = now + wait;
        if (t < mark) mark = t;
        // fps receives the frame count each time t crosses into a new whole second.
        if (t / 1000000 > mark / 1000000) {
            run.fps = frames;
            frames = 0;
            mark = t;
        }
        ++frames;
        // --max-steps counts loop iterations: a step cut short by a room change counts too.
        if (run.maxSteps >= 0 && ++iterations >= run.maxSteps && g_RoomChangeCode != ROOM_CHANGE_FATAL)
            g_RoomChangeCode = ROOM_CHANGE_END;
        HandleRoomChange();
        PumpMessages();
    }
}
}  // namespace

void DebugStep() {
    RRunState& run = RunState();
    PumpMessages();
    Step();
    if (g_RoomChangeCode == ROOM_CHANGE_NONE && run.automaticDraw) RunShowFrame();
    // End and fatal only clear running here; every other code goes through HandleRoomChange.
    if (g_RoomChangeCode == ROOM_CHANGE_END || g_RoomChangeCode == ROOM_CHANGE_FATAL)
        run.running = false;
    else
        HandleRoomChange();
    PumpMessages();
}

bool PlayGame() {
    RRunState& run = RunState();
    ErrorHooks().endGame = OnFatalError;
    // The start runs only when the game is not running, so a paused game resumes without
    // restarting.
    if (!run.running) {
        run.running = true;
        run.endedByFatal = false;
        // Instance and tile ids continue from the last ids stored in the game data.
        Instances::LastInstanceId() = GameData().lastInstanceId;
        LastTileId() = GameData().lastTileId;
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        if (!StartGame()) {
            // A failed start counts as fatal only when an error is terminating or the fatal code
            // is set. Otherwise the end code makes Loop stop at its first HandleRoomChange.
            run.endedByFatal = ErrorTerminating() || g_RoomChangeCode == ROOM_CHANGE_FATAL;
            if (!run.endedByFatal) g_RoomChangeCode = ROOM_CHANGE_END;
        }
    }
    run.running = true;
    run.paused = false;
    // A step limit of 0 ends the game before its first step, unless it is already ending fatally.
    if (run.maxSteps == 0 && g_RoomChangeCode != ROOM_CHANGE_FATAL) g_RoomChangeCode = ROOM_CHANGE_END;
    Loop();
    // EndGame runs only when the loop cleared running; a pause returns with the rooms kept.
    if (!run.running) EndGame();
    return !run.endedByFatal;
}

//-----------------------------------------------------------------------------
// [SECTION] Game control
//-----------------------------------------------------------------------------
void GameEnd() {
    // Only sets the code; HandleRoomChange acts on it after the step.
    g_RoomChangeCode = ROOM_CHANGE_END;
}
void GameRestart() {
    g_RoomChangeCode = ROOM_CHANGE_RESTART;
}
void GameLoad(const std::string& file) {
    // The file is kept until HandleRoomChange loads it after the step, with input cleared.
    g_loadFile = file;
    g_RoomChangeCode = ROOM_CHANGE_LOAD;
}
