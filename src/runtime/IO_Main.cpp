// IO_Main
//
// [SECTION] State
// [SECTION] Applying events
// [SECTION] Sync points and the session
// [SECTION] Keyboard functions
// [SECTION] Mouse functions
// [SECTION] Clearing and waiting
// [SECTION] Joystick functions
#include "runtime/IO_Main.h"

#include <array>
#include <iterator>
#include <memory>

#include "core/Function_Random.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Window.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "runtime/Event_Run.h"
#include "runtime/Graphics_Init.h"
#include "runtime/IO_Record.h"
#include "runtime/Run_Input.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "world/Object_Lists.h"

//---- [SECTION] State ----------------------------------------------------------------

namespace {
constexpr int kKeys = RInputState::kKeys;

// What the window system knows beside the game's state: the keys and buttons
// as they physically are (keyboard_check_direct), Num Lock, the mouse in
// region coordinates and the joysticks, as of the last sync point.
struct RIODevices {
    std::array<int32_t, kKeys> keyMap{};
    std::array<bool, kKeys> rawKey{};
    std::array<bool, 4> rawButton{};
    bool numLock = false;
    int32_t regionX = 0, regionY = 0;
    platform::RJoystickReading joy[2];
};

struct RIOSessionState {
    RIOSession session;
    RIODevices dev;
    std::vector<RIOEvent> live;      // device events waiting for the next sync point
    std::vector<RIOEvent> injected;  // keyboard_key_press and the like, likewise
    bool quit = false;               // a replay was asked to stop
    int64_t step = 0;
    int32_t sync = 0;
    std::unique_ptr<CInputReplay> replay;
    std::unique_ptr<CInputRecorder> recorder;
};

RIOSessionState& S() {
    static RIOSessionState s;
    return s;
}

void IdentityMap() {
    for (int k = 0; k < kKeys; ++k) S().dev.keyMap[size_t(k)] = k;
}

bool InKeys(int32_t k) {
    return k >= 0 && k < kKeys;
}
bool InButtons(int32_t b) {
    return b >= 1 && b <= 3;
}

//---- [SECTION] Applying events ---------------------------------------------------------

void KeyDown(int32_t v) {
    S().dev.rawKey[size_t(v)] = true;
    const int32_t k = S().dev.keyMap[size_t(v)];
    if (!InKeys(k)) return;
    RInputState& in = InputState();
    in.lastKey = in.currentKey = k;
    // A key that repeats while held sets pressed only once.
    if (!in.keyDown[size_t(k)]) in.keyPressed[size_t(k)] = true;
    in.keyDown[size_t(k)] = true;
}

void KeyUp(int32_t v) {
    S().dev.rawKey[size_t(v)] = false;
    const int32_t k = S().dev.keyMap[size_t(v)];
    if (!InKeys(k)) return;
    RInputState& in = InputState();
    if (k == in.currentKey) in.currentKey = 0;
    in.keyDown[size_t(k)] = false;
    in.keyReleased[size_t(k)] = true;
}

void Typed(char16_t ch) {
    RInputState& in = InputState();
    in.lastChar = ch;
    if (in.typed.size() > 1024) in.typed.erase(0, in.typed.size() - 512);
    if (ch == 8) {
        if (!in.typed.empty()) in.typed.pop_back();
    } else if (ch > 31) {
        in.typed.push_back(ch);
    }
}

void Button(int32_t b, bool down) {
    RInputState& in = InputState();
    S().dev.rawButton[size_t(b)] = down;
    if (down) {
        in.lastButton = in.currentButton = b;
        in.mousePressed[size_t(b)] = true;
    } else {
        in.currentButton = 0;
        in.mouseReleased[size_t(b)] = true;
    }
    in.mouseDown[size_t(b)] = down;
}

// The close button: the window never closes by itself.
void CloseRequest() {
    RInputState& in = InputState();
    if (GameData().settings.opt_closeasesc) {
        in.keyDown[27] = true;
        in.currentKey = in.lastKey = 27;
    } else {
        PerformEventAll(EV_OTHER, 30);  // ev_close_button
    }
}
}  // namespace

void IO_Apply(const RIOEvent& e) {
    RInputState& in = InputState();
    switch (e.kind) {
        case EIOEvent::KeyDown:
            if (InKeys(e.a)) KeyDown(e.a);
            return;
        case EIOEvent::KeyUp:
            if (InKeys(e.a)) KeyUp(e.a);
            return;
        case EIOEvent::Char:
            Typed(char16_t(e.a));
            return;
        case EIOEvent::ButtonDown:
        case EIOEvent::ButtonUp:
            if (InButtons(e.a)) Button(e.a, e.kind == EIOEvent::ButtonDown);
            return;
        case EIOEvent::WheelUp:
            in.wheelUp = true;
            return;
        case EIOEvent::WheelDown:
            in.wheelDown = true;
            return;
        case EIOEvent::Mouse:
            S().dev.regionX = e.a;
            S().dev.regionY = e.b;
            return;
        case EIOEvent::Focus:
            in.windowActive = e.a != 0;
            return;
        case EIOEvent::Close:
            CloseRequest();
            return;
        case EIOEvent::Quit:
            if (g_RoomChangeCode != ROOM_CHANGE_FATAL) g_RoomChangeCode = ROOM_CHANGE_END;
            return;
        case EIOEvent::NumLock:
            S().dev.numLock = e.a != 0;
            return;
        case EIOEvent::Joystick:
            if (e.a == 1 || e.a == 2) S().dev.joy[e.a - 1] = e.joy;
            return;
    }
}

//---- [SECTION] Sync points and the session --------------------------------------------

namespace {
bool Replaying() {
    return S().session.mode == EIOMode::Replay;
}

}  // namespace

void IO_DeviceEvent(const platform::RInputEvent& d) {
    using platform::EInputKind;
    if (Replaying()) {
        // The recording owns the input; closing the window stops watching it.
        if (d.kind == EInputKind::Close || d.kind == EInputKind::Quit) S().quit = true;
        return;
    }
    static constexpr EIOEvent kKinds[] = {
        EIOEvent::KeyDown, EIOEvent::KeyUp,     EIOEvent::Char,  EIOEvent::ButtonDown, EIOEvent::ButtonUp,
        EIOEvent::WheelUp, EIOEvent::WheelDown, EIOEvent::Focus, EIOEvent::Close,      EIOEvent::Quit};
    static_assert(std::size(kKinds) == size_t(EInputKind::Quit) + 1, "one event kind per device kind");
    RIOEvent e;
    e.kind = kKinds[size_t(d.kind)];
    e.a = d.value;
    S().live.push_back(e);
}

namespace {
void PumpWindow() {
    if (platform::Window* w = Graphics_Game_Window()) w->PumpEvents();
}

// The states the devices hold rather than report: the mouse position, Num
// Lock and the joysticks, compared with what the game last received.
void SampleDevices(std::vector<RIOEvent>& out) {
    RIODevices& dev = S().dev;
    int x = 0, y = 0;
    Window_Mouse_Region(x, y);
    if (x != dev.regionX || y != dev.regionY) out.push_back({EIOEvent::Mouse, x, y, {}});
    if (!S().session.devices) return;
    const bool num = platform::Input_NumLock();
    if (num != dev.numLock) out.push_back({EIOEvent::NumLock, num ? 1 : 0, 0, {}});
    for (int j = 1; j <= 2; ++j) {
        RIOEvent e{EIOEvent::Joystick, j, 0, platform::Input_ReadJoystick(j)};
        if (!(e.joy == dev.joy[j - 1])) out.push_back(e);
    }
}

uint32_t SeedHook(uint32_t clockSeed) {
    RIOSessionState& s = S();
    if (s.replay) {
        uint32_t seed = clockSeed;
        s.replay->NextSeed(seed);
        return seed;
    }
    if (s.recorder) s.recorder->Seed(clockSeed);
    return clockSeed;
}

bool JoystickHook(int id, int32_t& x, int32_t& y, uint32_t& buttons) {
    const platform::RJoystickReading& j = S().dev.joy[id == 2 ? 1 : 0];
    if (!j.present) return false;
    x = int32_t(j.pos[0]);
    y = int32_t(j.pos[1]);
    buttons = j.buttonMask;
    return true;
}
}  // namespace

bool IO_Open(const RIOSession& session, std::string& error) {
    RIOSessionState& s = S();
    s.session = session;
    s.replay.reset();
    s.recorder.reset();
    if (session.mode == EIOMode::Replay) {
        auto r = std::make_unique<CInputReplay>();
        if (!r->LoadFromFile(session.file, error)) return false;
        s.replay = std::move(r);
    } else if (session.mode == EIOMode::Record) {
        auto r = std::make_unique<CInputRecorder>();
        if (!r->Open(session.file, error)) return false;
        s.recorder = std::move(r);
    }
    return true;
}

void IO_Start() {
    RIOSessionState& s = S();
    s.dev = RIODevices();
    IdentityMap();
    s.live.clear();
    s.injected.clear();
    s.quit = false;
    s.step = 0;
    s.sync = 0;
    InputState() = RInputState();
    if (s.session.devices) {
        platform::Input_Open();
        platform::Input_SetSink(IO_DeviceEvent);
    }
    InputHooks().poll = IO_Poll;
    InputHooks().joystick = JoystickHook;
    // A recorded or replayed session reads the state of its sync points, so
    // that a replay sees what the recording saw.
    if (s.session.devices && !s.replay && !s.recorder) InputHooks().direct = platform::Input_ReadDirect;
    WorldHooks().pumpMessages = PumpWindow;
    SetRandomizeHook(SeedHook);
}

void IO_Stop() {
    RIOSessionState& s = S();
    platform::Input_SetSink(nullptr);
    if (s.session.devices) platform::Input_Close();
    if (s.recorder) s.recorder->Close();
    s.recorder.reset();
    s.replay.reset();
    InputHooks() = RInputHooks();
    WorldHooks().pumpMessages = nullptr;
    SetRandomizeHook(nullptr);
}

void IO_Sync() {
    RIOSessionState& s = S();
    PumpWindow();
    std::vector<RIOEvent> got;
    if (s.replay) {
        s.replay->TakeUpTo(s.step, s.sync, got);
        if (s.quit) got.push_back({EIOEvent::Quit, 0, 0, {}});
        s.quit = false;
    } else {
        got.swap(s.live);
        SampleDevices(got);
        if (s.recorder) s.recorder->Batch(s.step, s.sync, got);
    }
    // What the game injected itself happens again on a replay: never recorded.
    std::vector<RIOEvent> own;
    own.swap(s.injected);
    for (const RIOEvent& e : own) IO_Apply(e);
    for (const RIOEvent& e : got) IO_Apply(e);
    ++s.sync;
}

void IO_Poll(RInputState& state) {
    ++S().step;
    S().sync = 0;
    IO_Sync();
    int x = 0, y = 0;
    Region_Point_Room(S().dev.regionX, S().dev.regionY, x, y);
    state.mouseX = x;
    state.mouseY = y;
}

void IO_Mouse_Room(double& x, double& y) {
    int rx = 0, ry = 0;
    Region_Point_Room(S().dev.regionX, S().dev.regionY, rx, ry);
    x = rx;
    y = ry;
}

//---- [SECTION] Keyboard functions -------------------------------------------------------

namespace {
// vk_nokey: no entry set; vk_anykey: some entry set; other codes their entry.
bool CheckKeys(const std::array<bool, kKeys>& a, int32_t key) {
    if (key == 0 || key == 1) {
        bool any = false;
        for (bool b : a) any = any || b;
        return key == 0 ? !any : any;
    }
    return InKeys(key) && a[size_t(key)];
}

void Inject(EIOEvent kind, int32_t key) {
    if (InKeys(key)) S().injected.push_back({kind, key, 0, {}});
}
}  // namespace

bool keyboard_check(int32_t key) {
    return CheckKeys(InputState().keyDown, key);
}
bool keyboard_check_pressed(int32_t key) {
    return CheckKeys(InputState().keyPressed, key);
}
bool keyboard_check_released(int32_t key) {
    return CheckKeys(InputState().keyReleased, key);
}

// The physical state: the mouse buttons answer as their system codes 1, 2, 4.
// Read at the call where the platform can, so that a loop waiting on a key ends.
bool keyboard_check_direct(int32_t key) {
    std::array<bool, kKeys> now{};
    if (InputHooks().direct && InputHooks().direct(now)) return InKeys(key) && now[size_t(key)];
    const RIODevices& d = S().dev;
    switch (key) {
        case 1:
            return d.rawButton[1];
        case 2:
            return d.rawButton[2];
        case 4:
            return d.rawButton[3];
        default:
            return InKeys(key) && d.rawKey[size_t(key)];
    }
}

bool keyboard_get_numlock() {
    return S().dev.numLock;
}

void keyboard_set_numlock(bool on) {
    RIODevices& d = S().dev;
    if (d.numLock == on) return;
    Inject(EIOEvent::KeyDown, 144);
    Inject(EIOEvent::KeyUp, 144);
    d.numLock = on;
    if (S().session.devices && !Replaying()) platform::Input_SetNumLock(on);
}

void keyboard_key_press(int32_t key) {
    Inject(EIOEvent::KeyDown, key);
}
void keyboard_key_release(int32_t key) {
    Inject(EIOEvent::KeyUp, key);
}

void keyboard_set_map(int32_t key1, int32_t key2) {
    if (InKeys(key1)) S().dev.keyMap[size_t(key1)] = key2;
}
int32_t keyboard_get_map(int32_t key) {
    return InKeys(key) ? S().dev.keyMap[size_t(key)] : key;
}
void keyboard_unset_map() {
    IdentityMap();
}

//---- [SECTION] Mouse functions ------------------------------------------------------------

namespace {
// mb_any: any of the three; mb_none: none of them; 1 .. 3 that button.
bool CheckButtons(const std::array<bool, 4>& a, int32_t b) {
    const bool any = a[1] || a[2] || a[3];
    if (b == -1) return any;
    if (b == 0) return !any;
    return InButtons(b) && a[size_t(b)];
}
}  // namespace

bool mouse_check_button(int32_t b) {
    return CheckButtons(InputState().mouseDown, b);
}
bool mouse_check_button_pressed(int32_t b) {
    return CheckButtons(InputState().mousePressed, b);
}
bool mouse_check_button_released(int32_t b) {
    return CheckButtons(InputState().mouseReleased, b);
}
bool mouse_wheel_up() {
    return InputState().wheelUp;
}
bool mouse_wheel_down() {
    return InputState().wheelDown;
}

//---- [SECTION] Clearing and waiting -------------------------------------------------------

void keyboard_clear(int32_t key) {
    IO_Sync();
    if (!InKeys(key)) return;
    RInputState& in = InputState();
    in.keyDown[size_t(key)] = in.keyPressed[size_t(key)] = in.keyReleased[size_t(key)] = false;
}

void mouse_clear(int32_t b) {
    IO_Sync();
    if (!InButtons(b)) return;
    RInputState& in = InputState();
    in.mouseDown[size_t(b)] = in.mousePressed[size_t(b)] = in.mouseReleased[size_t(b)] = false;
}

void io_clear() {
    IO_Sync();
    InputState().ClearAll();
}

void io_handle() {
    IO_Sync();
}

namespace {
// Waits, processing messages, until `field` of the state is set again. Input
// can only come from a window with devices or from the rest of a replayed
// step; without either the wait ends at once instead of hanging. An ending
// game ends it too.
void WaitFor(int32_t RInputState::*field) {
    RIOSessionState& s = S();
    InputState().*field = 0;
    for (;;) {
        if (s.replay) {
            // Rounds in which nothing was recorded change nothing: skip to the next.
            const int64_t next = s.replay->NextSyncInStep(s.step);
            if (next < 0 && !s.quit) return;
            if (next > s.sync) s.sync = int32_t(next);
        }
        IO_Sync();
        if (InputState().*field != 0) return;
        if (g_RoomChangeCode == ROOM_CHANGE_END || g_RoomChangeCode == ROOM_CHANGE_FATAL) return;
        if (!s.replay && !s.session.devices) return;
        if (!s.replay) platform::ClockSleep(50000);
    }
}
}  // namespace

void keyboard_wait() {
    WaitFor(&RInputState::lastKey);
}
void mouse_wait() {
    WaitFor(&RInputState::lastButton);
}

//---- [SECTION] Joystick functions ----------------------------------------------------------

namespace {
// 2 is the second joystick, anything else the first.
const platform::RJoystickReading& Joy(int32_t id) {
    return S().dev.joy[id == 2 ? 1 : 0];
}
double AxisPos(int32_t id, int axis) {
    const platform::RJoystickReading& j = Joy(id);
    return j.present ? j.pos[axis] / 32767.0 - 1 : 0;
}
}  // namespace

bool joystick_exists(int32_t id) {
    return Joy(id).present;
}

int32_t joystick_direction(int32_t id) {
    const platform::RJoystickReading& j = Joy(id);
    if (!j.present) return 101;
    const uint32_t x = j.pos[0], y = j.pos[1];
    const int row = y < 20000 ? 6 : y > 44000 ? 0 : 3;
    const int col = x < 20000 ? 1 : x > 44000 ? 3 : 2;
    return row + col + 96;
}

std::string joystick_name(int32_t id) {
    return Joy(id).present ? Joy(id).name : std::string();
}
int32_t joystick_axes(int32_t id) {
    return Joy(id).present ? Joy(id).axes : 0;
}
int32_t joystick_buttons(int32_t id) {
    return Joy(id).present ? Joy(id).buttons : 0;
}
bool joystick_has_pov(int32_t id) {
    return Joy(id).present && Joy(id).hasPov;
}
bool joystick_check_button(int32_t id, int32_t numb) {
    const platform::RJoystickReading& j = Joy(id);
    return j.present && numb >= 1 && numb <= 32 && (j.buttonMask >> (numb - 1)) & 1u;
}
double joystick_xpos(int32_t id) {
    return AxisPos(id, 0);
}
double joystick_ypos(int32_t id) {
    return AxisPos(id, 1);
}
double joystick_zpos(int32_t id) {
    return AxisPos(id, 2);
}
double joystick_rpos(int32_t id) {
    return AxisPos(id, 3);
}
double joystick_upos(int32_t id) {
    return AxisPos(id, 4);
}
double joystick_vpos(int32_t id) {
    return AxisPos(id, 5);
}
double joystick_pov(int32_t id) {
    const platform::RJoystickReading& j = Joy(id);
    if (!j.present) return -1;
    const double deg = j.pov / 100.0;
    return deg > 360 ? -1 : deg;
}
