// Platform_Input: keyboard, mouse, window focus and joysticks, as the engine
// sees them.
//
// The game window's event pump hands every device event to Input_OnSDLEvent
// (Platform_Input_SDL.h), which turns it into an RInputEvent in the engine's
// terms (system virtual-key codes, buttons 1 left / 2 right / 3 middle, UTF-16
// characters) and passes it to the sink the engine installed. Nothing here
// keeps game state; the engine's input unit decides what an event means.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

enum class EInputKind : uint8_t {
    KeyDown,     // value: virtual key 0..255
    KeyUp,       // value: virtual key 0..255
    Char,        // value: one UTF-16 code unit
    ButtonDown,  // value: 1 left, 2 right, 3 middle
    ButtonUp,
    WheelUp,
    WheelDown,
    Focus,  // value: 1 the window became active, 0 it lost the focus
    Close,  // the window's close button
    Quit,   // the session or a signal asks the program to stop
};

struct RInputEvent {
    EInputKind kind = EInputKind::KeyDown;
    int32_t value = 0;
};

using TInputSink = void (*)(const RInputEvent& e);
// Where translated events go (null: dropped).
void Input_SetSink(TInputSink sink);
TInputSink Input_Sink();

// Opens the joystick and game controller devices (not headless). Devices that
// come and go later are picked up by the event pump.
void Input_Open();
void Input_Close();

// One reading of joystick 1 or 2, in the units of the classic joystick
// interface: axes 0..65535 with 32767 at rest, the hat in hundredths of a
// degree clockwise from up (65535 centred), buttons as a bit mask.
struct RJoystickReading {
    bool present = false;
    std::string name;  // at most 32 characters
    int32_t axes = 0, buttons = 0;
    bool hasPov = false;
    uint32_t pos[6] = {32767, 32767, 32767, 32767, 32767, 32767};  // x, y, z, r, u, v
    uint32_t pov = 65535;
    uint32_t buttonMask = 0;
    bool operator==(const RJoystickReading&) const = default;
};
// Joystick `which` (1 or 2): the first and second device plugged in.
RJoystickReading Input_ReadJoystick(int which);

// The Num Lock toggle as the window system keeps it; setting changes only our
// view of it (no platform lets a program press the real key).
bool Input_NumLock();
void Input_SetNumLock(bool on);

// The keys and mouse buttons as they are at this moment, by virtual-key code:
// the modifier keys answer both as one code (16 shift, 17 control, 18 alt) and
// as their left and right codes (160 ... 165), the mouse buttons as 1 left,
// 2 right, 4 middle. The window system's pending events are taken in first.
// The window system reports keys to the focused window only: keys pressed
// while another program has the focus count from when ours gets it back.
// False without a window system (headless): nothing is known.
bool Input_ReadDirect(std::array<bool, 256>& down);
// The same from a key state by SDL scan code (held: non-zero) and a mask of
// SDL mouse buttons.
void Input_DirectFromScancodes(const uint8_t* state, int count, uint32_t buttons, bool numLock,
                               std::array<bool, 256>& down);

// The virtual-key code of a key named as the platform names keys ("A",
// "Keypad 7", "Left Shift" ...), with Num Lock on or off; 0 for no such key.
int Input_VirtualKeyFromName(const char* name, bool numLock);

}  // namespace platform
