/*
 * Exposes the input state to scripts. The functions are registered as built-ins whose arguments
 * Bind converts for the keyboard, mouse and joystick routines, and the variables get getter and
 * setter callbacks. Each callback reads or writes the shared record returned by InputState(), or
 * the room mouse position from IO_Mouse_Room. Every callback returns true, including setters that
 * drop a value.
 */
#include "bind/Function_Input_Bind.h"

#include "bind/Function_Bind.h"
#include "core/Code_Value.h"
#include "runtime/IO_Main.h"
#include "runtime/Run_Input.h"
#include "script/Variable_Main.h"

namespace {
using I = CInstance;

// The comma operator stores the number and then yields true, so each getter can end with a single
// return of this call.
bool Real(RValue& v, double d) {
    return v.SetReal(d), true;
}

bool GetMouseX(I*, int32_t, RValue& v) {
    double x = 0, y = 0;
    // IO_Mouse_Room always fills both coordinates; mouse_x and mouse_y each call it and keep only
    // their own axis.
    IO_Mouse_Room(x, y);
    return Real(v, x);
}
bool GetMouseY(I*, int32_t, RValue& v) {
    double x = 0, y = 0;
    IO_Mouse_Room(x, y);
    return Real(v, y);
}

// The numbered items of the state, each written only inside its range (an
// out-of-range write is ignored without an error).
template <int32_t RInputState::*F, int32_t Lo, int32_t Hi>
bool GetItem(I*, int32_t, RValue& v) {
    // Lo and Hi do nothing here; they are template parameters so that the getter and setter of one
    // variable share a signature pattern. The int32_t field is read through the member pointer and
    // returned as a real.
    return Real(v, InputState().*F);
}
template <int32_t RInputState::*F, int32_t Lo, int32_t Hi>
bool SetItem(I*, int32_t, const RValue& v) {
    // The value is rounded first and range-checked as a 64-bit number, so huge inputs cannot wrap
    // into range. For mouse_button, 2.6 rounds to 3 and is stored, while 4 is dropped.
    const int64_t n = RoundInt64(v.val);
    if (n >= Lo && n <= Hi) InputState().*F = int32_t(n);
    return true;
}

bool GetLastChar(I*, int32_t, RValue& v) {
    // The single UTF-16 unit becomes a one-unit string so it can go through the same UTF-8
    // conversion as keyboard_string.
    v.SetString(Utf16ToUtf8(std::u16string(1, InputState().lastChar)));
    return true;
}
bool SetLastChar(I*, int32_t, const RValue& v) {
    // Only the first byte of the text is used, widened through unsigned char so bytes 128 to 255
    // become those code units instead of negative values; an empty string leaves lastChar as it
    // was.
    if (!v.Text().empty()) InputState().lastChar = char16_t(static_cast<unsigned char>(v.Text()[0]));
    return true;
}
bool GetTyped(I*, int32_t, RValue& v) {
    // The typed text is kept as UTF-16 and converted to UTF-8 on every read; the setter converts
    // back on every write.
    v.SetString(Utf16ToUtf8(InputState().typed));
    return true;
}
bool SetTyped(I*, int32_t, const RValue& v) {
    InputState().typed = Utf8ToUtf16(v.Text());
    return true;
}

// Binds a getter and setter pair as template arguments and passes true as the last flag, where the
// read-only mouse_x and mouse_y pass false.
template <auto G, auto S>
void Row(const char* name) {
    AddBuiltinVariable(name, G, S, true);
}
}  // namespace

// Each row gives the script name, the Bind-wrapped routine and the argument count handed to
// AddFunctions.
void RegisterInputFunctions() {
    AddFunctions({
        {"keyboard_check", Bind<keyboard_check>, 1},
        {"keyboard_check_pressed", Bind<keyboard_check_pressed>, 1},
        {"keyboard_check_released", Bind<keyboard_check_released>, 1},
        {"keyboard_check_direct", Bind<keyboard_check_direct>, 1},
        {"keyboard_get_numlock", Bind<keyboard_get_numlock>, 0},
        {"keyboard_set_numlock", Bind<keyboard_set_numlock>, 1},
        {"keyboard_key_press", Bind<keyboard_key_press>, 1},
        {"keyboard_key_release", Bind<keyboard_key_release>, 1},
        {"keyboard_set_map", Bind<keyboard_set_map>, 2},
        {"keyboard_get_map", Bind<keyboard_get_map>, 1},
        {"keyboard_unset_map", Bind<keyboard_unset_map>, 0},
        {"mouse_check_button", Bind<mouse_check_button>, 1},
        {"mouse_check_button_pressed", Bind<mouse_check_button_pressed>, 1},
        {"mouse_check_button_released", Bind<mouse_check_button_released>, 1},
        {"mouse_wheel_up", Bind<mouse_wheel_up>, 0},
        {"mouse_wheel_down", Bind<mouse_wheel_down>, 0},
        {"keyboard_clear", Bind<keyboard_clear>, 1},
        {"mouse_clear", Bind<mouse_clear>, 1},
        {"io_clear", Bind<io_clear>, 0},
        {"io_handle", Bind<io_handle>, 0},
        {"keyboard_wait", Bind<keyboard_wait>, 0},
        {"mouse_wait", Bind<mouse_wait>, 0},
        {"joystick_exists", Bind<joystick_exists>, 1},
        {"joystick_direction", Bind<joystick_direction>, 1},
        {"joystick_name", Bind<joystick_name>, 1},
        {"joystick_axes", Bind<joystick_axes>, 1},
        {"joystick_buttons", Bind<joystick_buttons>, 1},
        {"joystick_has_pov", Bind<joystick_has_pov>, 1},
        {"joystick_check_button", Bind<joystick_check_button>, 2},
        {"joystick_xpos", Bind<joystick_xpos>, 1},
        {"joystick_ypos", Bind<joystick_ypos>, 1},
        {"joystick_zpos", Bind<joystick_zpos>, 1},
        {"joystick_rpos", Bind<joystick_rpos>, 1},
        {"joystick_upos", Bind<joystick_upos>, 1},
        {"joystick_vpos", Bind<joystick_vpos>, 1},
        {"joystick_pov", Bind<joystick_pov>, 1},
    });
}

// mouse_x and mouse_y have no setter, so they are registered with nullptr.
void RegisterInputVariables() {
    AddBuiltinVariable("mouse_x", GetMouseX, nullptr, false);
    AddBuiltinVariable("mouse_y", GetMouseY, nullptr, false);
    // Mouse buttons accept 1 to 3 and the key variables accept 0 to 255; a value outside these
    // ranges is ignored by SetItem.
    Row<GetItem<&RInputState::currentButton, 1, 3>, SetItem<&RInputState::currentButton, 1, 3>>(
        "mouse_button");
    Row<GetItem<&RInputState::lastButton, 1, 3>, SetItem<&RInputState::lastButton, 1, 3>>("mouse_lastbutton");
    Row<GetItem<&RInputState::currentKey, 0, 255>, SetItem<&RInputState::currentKey, 0, 255>>("keyboard_key");
    Row<GetItem<&RInputState::lastKey, 0, 255>, SetItem<&RInputState::lastKey, 0, 255>>("keyboard_lastkey");
    Row<GetLastChar, SetLastChar>("keyboard_lastchar");
    Row<GetTyped, SetTyped>("keyboard_string");
}
