// IO_Main: the input state as the devices, the script functions and the game
// step see it, and the moments at which input reaches the game.
//
// Input reaches the state only at sync points: the start of every step (the
// step's poll) and the script calls that process window messages (io_handle,
// io_clear, keyboard_clear, mouse_clear and every round of keyboard_wait and
// mouse_wait). Between them the devices' events wait in a queue. A sync point
// is named by the step it belongs to (1 for the first step, 0 before it) and
// its number within that step (0 for the poll, then 1, 2, ...), so a recorded
// session replays exactly: the same events reach the same sync points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform_Input.h"

struct RInputState;

// One change of the input as the state receives it.
enum class EIOEvent : uint8_t {
    KeyDown,     // a: virtual key 0..255 (before the key map)
    KeyUp,       // a: virtual key
    Char,        // a: UTF-16 code unit
    ButtonDown,  // a: button 1..3
    ButtonUp,
    WheelUp,
    WheelDown,
    Mouse,     // a, b: position in region coordinates
    Focus,     // a: 1 active, 0 not
    Close,     // the window's close button
    Quit,      // end the game (a signal, the session)
    NumLock,   // a: the toggle
    Joystick,  // a: 1 or 2; joy: the reading
};

struct RIOEvent {
    EIOEvent kind = EIOEvent::KeyDown;
    int32_t a = 0, b = 0;
    platform::RJoystickReading joy;
    bool operator==(const RIOEvent&) const = default;
};

// Applies one event to the input state (the window callbacks of the system).
void IO_Apply(const RIOEvent& e);
// A device event from the window's event pump: queued for the next sync
// point (while replaying only a close or quit request counts).
void IO_DeviceEvent(const platform::RInputEvent& e);

enum class EIOMode { Live, Record, Replay };

struct RIOSession {
    EIOMode mode = EIOMode::Live;
    bool devices = false;  // a window with keyboard, mouse and joysticks
    std::string file;      // the recording to write or replay
};

// Opens the recording or reads the replay (a bad file gives false and
// "file:line: reason" in `error`); nothing is installed then.
bool IO_Open(const RIOSession& session, std::string& error);
// Installs the poll, joystick and message hooks and resets the state (key
// map identity, everything up). Call after the game window exists.
void IO_Start();
// Removes the hooks, closes the devices and finishes the recording.
void IO_Stop();

// A sync point: takes the queued (or replayed) input into the state.
void IO_Sync();
// The poll of a step: a new step, its first sync point, the sampled mouse.
void IO_Poll(RInputState& state);

// The mouse in room coordinates now (mouse_x, mouse_y).
void IO_Mouse_Room(double& x, double& y);

//---- Script functions ---------------------------------------------------------------
bool keyboard_check(int32_t key);
bool keyboard_check_pressed(int32_t key);
bool keyboard_check_released(int32_t key);
bool keyboard_check_direct(int32_t key);
bool keyboard_get_numlock();
void keyboard_set_numlock(bool on);
void keyboard_key_press(int32_t key);
void keyboard_key_release(int32_t key);
void keyboard_set_map(int32_t key1, int32_t key2);
int32_t keyboard_get_map(int32_t key);
void keyboard_unset_map();
bool mouse_check_button(int32_t b);
bool mouse_check_button_pressed(int32_t b);
bool mouse_check_button_released(int32_t b);
bool mouse_wheel_up();
bool mouse_wheel_down();
void keyboard_clear(int32_t key);
void mouse_clear(int32_t b);
void io_clear();
void io_handle();
void keyboard_wait();
void mouse_wait();
bool joystick_exists(int32_t id);
int32_t joystick_direction(int32_t id);
std::string joystick_name(int32_t id);
int32_t joystick_axes(int32_t id);
int32_t joystick_buttons(int32_t id);
bool joystick_has_pov(int32_t id);
bool joystick_check_button(int32_t id, int32_t numb);
double joystick_xpos(int32_t id);
double joystick_ypos(int32_t id);
double joystick_zpos(int32_t id);
double joystick_rpos(int32_t id);
double joystick_upos(int32_t id);
double joystick_vpos(int32_t id);
double joystick_pov(int32_t id);
