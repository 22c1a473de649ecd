// Platform_Input
//
// [SECTION] Virtual-key codes
// [SECTION] Event translation
// [SECTION] Joysticks and game controllers
// [SECTION] Num Lock
// [SECTION] The keyboard at this moment
#include "platform/Platform_Input.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/Platform_Input_SDL.h"

namespace platform {

//---- [SECTION] Virtual-key codes -------------------------------------------------

namespace {

// Keys that do not depend on the layout, by their position (scan code). The
// punctuation keys take the codes of their places on a US keyboard, and the
// letter positions stand in for layouts whose letters are not Latin.
std::array<uint8_t, SDL_NUM_SCANCODES> BuildScanTable() {
    // Zero-initialised, so any scan code not set below maps to 0, which callers treat as no key.
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    // SDL's letter scan codes run A to Z contiguously. Its digit codes run 1 to 9 and then 0,
    // which is why 0 is set on its own.
    for (int i = 0; i < 26; ++i) t[size_t(SDL_SCANCODE_A + i)] = uint8_t('A' + i);
    for (int i = 0; i < 9; ++i) t[size_t(SDL_SCANCODE_1 + i)] = uint8_t('1' + i);
    t[SDL_SCANCODE_0] = '0';
    // F1-F12 become 112-123 and F13-F24 become 124-135.
    for (int i = 0; i < 12; ++i) t[size_t(SDL_SCANCODE_F1 + i)] = uint8_t(112 + i);
    for (int i = 0; i < 12; ++i) t[size_t(SDL_SCANCODE_F13 + i)] = uint8_t(124 + i);
    // Left and right Shift, Ctrl and Alt share one code each; SideKey supplies the separate codes
    // on the direct-state path.
    const std::pair<SDL_Scancode, uint8_t> fixed[] = {
        {SDL_SCANCODE_BACKSPACE, 8},    {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_CLEAR, 12},       {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, 13},    {SDL_SCANCODE_LSHIFT, 16},
        {SDL_SCANCODE_RSHIFT, 16},      {SDL_SCANCODE_LCTRL, 17},
        {SDL_SCANCODE_RCTRL, 17},       {SDL_SCANCODE_LALT, 18},
        {SDL_SCANCODE_RALT, 18},        {SDL_SCANCODE_PAUSE, 19},
        {SDL_SCANCODE_CAPSLOCK, 20},    {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_SPACE, 32},       {SDL_SCANCODE_PAGEUP, 33},
        {SDL_SCANCODE_PAGEDOWN, 34},    {SDL_SCANCODE_END, 35},
        {SDL_SCANCODE_HOME, 36},        {SDL_SCANCODE_LEFT, 37},
        {SDL_SCANCODE_UP, 38},          {SDL_SCANCODE_RIGHT, 39},
        {SDL_SCANCODE_DOWN, 40},        {SDL_SCANCODE_SELECT, 41},
        {SDL_SCANCODE_EXECUTE, 43},     {SDL_SCANCODE_PRINTSCREEN, 44},
        {SDL_SCANCODE_INSERT, 45},      {SDL_SCANCODE_DELETE, 46},
        {SDL_SCANCODE_HELP, 47},        {SDL_SCANCODE_LGUI, 91},
        {SDL_SCANCODE_RGUI, 92},        {SDL_SCANCODE_APPLICATION, 93},
        {SDL_SCANCODE_SLEEP, 95},       {SDL_SCANCODE_KP_MULTIPLY, 106},
        {SDL_SCANCODE_KP_PLUS, 107},    {SDL_SCANCODE_KP_MINUS, 109},
        {SDL_SCANCODE_KP_DIVIDE, 111},  {SDL_SCANCODE_NUMLOCKCLEAR, 144},
        {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_MUTE, 173},
        {SDL_SCANCODE_VOLUMEDOWN, 174}, {SDL_SCANCODE_VOLUMEUP, 175},
        {SDL_SCANCODE_AUDIONEXT, 176},  {SDL_SCANCODE_AUDIOPREV, 177},
        {SDL_SCANCODE_AUDIOSTOP, 178},  {SDL_SCANCODE_AUDIOPLAY, 179},
        {SDL_SCANCODE_SEMICOLON, 186},  {SDL_SCANCODE_EQUALS, 187},
        {SDL_SCANCODE_COMMA, 188},      {SDL_SCANCODE_MINUS, 189},
        {SDL_SCANCODE_PERIOD, 190},     {SDL_SCANCODE_SLASH, 191},
        {SDL_SCANCODE_GRAVE, 192},      {SDL_SCANCODE_LEFTBRACKET, 219},
        {SDL_SCANCODE_BACKSLASH, 220},  {SDL_SCANCODE_RIGHTBRACKET, 221},
        {SDL_SCANCODE_APOSTROPHE, 222}, {SDL_SCANCODE_NONUSBACKSLASH, 226},
    };
    for (const auto& [sc, vk] : fixed) t[size_t(sc)] = vk;
    return t;
}

// The numeric keypad: digits and the decimal point with Num Lock on, the
// cursor keys they carry with it off.
int KeypadKey(SDL_Scancode sc, bool numLock) {
    // Both tables are indexed from KP_1 in SDL's keypad order: 1 to 9, then 0, then the decimal
    // point. Example: KP_5 gives 101 with Num Lock on and 12 with it off, the same code the scan
    // table gives CLEAR.
    static const uint8_t kOn[] = {97, 98, 99, 100, 101, 102, 103, 104, 105, 96, 110};
    static const uint8_t kOff[] = {35, 40, 34, 37, 12, 39, 36, 38, 33, 45, 46};
    // Relies on KP_1..KP_PERIOD being contiguous scan codes; anything outside returns -1.
    if (sc < SDL_SCANCODE_KP_1 || sc > SDL_SCANCODE_KP_PERIOD) return -1;
    const size_t i = size_t(sc - SDL_SCANCODE_KP_1);
    return numLock ? kOn[i] : kOff[i];
}

int VirtualKey(SDL_Keycode key, SDL_Scancode sc, bool numLock) {
    // Built once, on first use.
    static const auto kScan = BuildScanTable();
    // The keypad is checked first, so its Num Lock dependent codes win over anything the keycode
    // or scan table would give.
    if (int k = KeypadKey(sc, numLock); k >= 0) return k;
    // Letters and digits follow the layout: the key that types "A" is VK 65.
    if (key >= 'a' && key <= 'z') return int(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return int(key);
    // Scan codes outside the table give 0.
    return sc >= 0 && sc < SDL_NUM_SCANCODES ? kScan[size_t(sc)] : 0;
}

// The characters the window system types for keys that make no text event.
int ControlChar(int vk) {
    // SDL sends no text event for Backspace, Tab, Enter and Escape, so the key-down path sends
    // their code as the character.
    switch (vk) {
        case 8:
        case 9:
        case 13:
        case 27:
            return vk;
        default:
            return -1;
    }
}

// While this is null, Emit discards every event.
TInputSink g_sink = nullptr;

void Emit(EInputKind kind, int32_t value = 0) {
    if (g_sink) g_sink({kind, value});
}

void EmitText(const char* utf8) {
    // UTF-8 to UTF-16 code units; an invalid byte is dropped.
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        // The lead byte gives the number of continuation bytes: below 0x80 none, C0-DF one, E0-EF
        // two, F0 and above three. A stray continuation byte (80-BF) is marked 9 and skipped.
        uint32_t cp = *s, extra = cp < 0x80 ? 0 : cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 9;
        if (extra == 9) {
            ++s;
            continue;
        }
        // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        cp &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++s;
        bool ok = true;
        // On a bad continuation byte, s stays on it so it is re-read as a lead byte. The
        // terminating NUL also fails this test, so a sequence cut short at the end never reads
        // past the string.
        for (uint32_t k = 0; k < extra; ++k, ++s) {
            if ((*s & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*s & 0x3F);
        }
        if (!ok) continue;
        // Example: U+1F600 becomes 0xF600 after subtraction, giving the halves 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Emit(EInputKind::Char, int32_t(0xD800 + (cp >> 10)));
            Emit(EInputKind::Char, int32_t(0xDC00 + (cp & 0x3FF)));
        } else {
            Emit(EInputKind::Char, int32_t(cp));
        }
    }
}

// Engine numbering is 1 left, 2 right, 3 middle. Any other button gives 0, which the caller drops.
int Button(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 3;
        default:
            return 0;
    }
}

// Defined with the device list below; declared here because event translation opens and closes
// devices.
void OpenDevice(int index);
void CloseDevice(SDL_JoystickID id);
}  // namespace

// numLock chooses the keypad's codes. A name unknown to both SDL tables gives 0.
int Input_VirtualKeyFromName(const char* name, bool numLock) {
    // Both come from SDL's name tables: no window or keymap is needed.
    const SDL_Keycode key = SDL_GetKeyFromName(name);
    const SDL_Scancode sc = SDL_GetScancodeFromName(name);
    if (key == SDLK_UNKNOWN && sc == SDL_SCANCODE_UNKNOWN) return 0;
    return VirtualKey(key, sc, numLock);
}

//---- [SECTION] Event translation --------------------------------------------------

void Input_SetSink(TInputSink sink) {
    // Replaces any earlier sink; null turns event delivery off.
    g_sink = sink;
}
TInputSink Input_Sink() {
    return g_sink;
}

void Input_OnSDLEvent(const SDL_Event& e, Uint32 gameWindow) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int vk =
                VirtualKey(e.key.keysym.sym, e.key.keysym.scancode, (e.key.keysym.mod & KMOD_NUM) != 0);
            // Keys without a virtual-key code produce no event.
            if (vk <= 0) return;
            const bool down = e.type == SDL_KEYDOWN;
            Emit(down ? EInputKind::KeyDown : EInputKind::KeyUp, vk);
            // SDL repeats KEYDOWN while a key is held, so each repeat also types the control
            // character again.
            if (down && ControlChar(vk) >= 0) Emit(EInputKind::Char, ControlChar(vk));
            return;
        }
        case SDL_TEXTINPUT:
            EmitText(e.text.text);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (int b = Button(e.button.button))
                Emit(e.type == SDL_MOUSEBUTTONDOWN ? EInputKind::ButtonDown : EInputKind::ButtonUp, b);
            return;
        case SDL_MOUSEWHEEL: {
            // Only the sign is used: one SDL event gives at most one notch, e.g. y = 3 gives a
            // single WheelUp.
            const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            if (y > 0) Emit(EInputKind::WheelUp);
            if (y < 0) Emit(EInputKind::WheelDown);
            return;
        }
        case SDL_WINDOWEVENT:
            // Focus, close and other window events from any other window are ignored.
            if (e.window.windowID != gameWindow) return;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Emit(EInputKind::Focus, 1);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Emit(EInputKind::Focus, 0);
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) Emit(EInputKind::Close);
            return;
        case SDL_QUIT:
            Emit(EInputKind::Quit);
            return;
        case SDL_JOYDEVICEADDED:
            // For an added event, which is a device index; for a removed event, it is an instance
            // ID, which is what CloseDevice compares.
            OpenDevice(e.jdevice.which);
            return;
        case SDL_JOYDEVICEREMOVED:
            CloseDevice(e.jdevice.which);
            return;
        default:
            return;
    }
}

//---- [SECTION] Joysticks and game controllers ----------------------------------------

namespace {
struct RDevice {
    SDL_JoystickID id = -1;
    SDL_Joystick* joy = nullptr;
    SDL_GameController* pad = nullptr;  // set for devices with a known layout
};
// Position matters: Input_ReadJoystick picks devices by their index here.
std::vector<RDevice> g_devices;  // in the order they were plugged in
// OpenDevice does nothing until Input_Open has succeeded.
bool g_open = false;

void OpenDevice(int index) {
    if (!g_open) return;
    RDevice d;
    // For a pad the joystick is taken from the pad, so every entry has a joystick for its instance
    // ID.
    if (SDL_IsGameController(index)) {
        d.pad = SDL_GameControllerOpen(index);
        d.joy = d.pad ? SDL_GameControllerGetJoystick(d.pad) : nullptr;
    } else {
        d.joy = SDL_JoystickOpen(index);
    }
    if (!d.joy) return;
    d.id = SDL_JoystickInstanceID(d.joy);
    // A device already in the list keeps its first entry; the new handle is closed again.
    for (const RDevice& o : g_devices)
        if (o.id == d.id) {  // already open: drop the second reference
            if (d.pad)
                SDL_GameControllerClose(d.pad);
            else
                SDL_JoystickClose(d.joy);
            return;
        }
    g_devices.push_back(d);
}

// Closing a pad also releases its joystick, so the joystick is closed directly only when there is
// no pad.
void CloseOne(const RDevice& d) {
    if (d.pad)
        SDL_GameControllerClose(d.pad);
    else if (d.joy)
        SDL_JoystickClose(d.joy);
}

void CloseDevice(SDL_JoystickID id) {
    // Unknown IDs are ignored.
    auto it = std::find_if(g_devices.begin(), g_devices.end(), [=](const RDevice& d) { return d.id == id; });
    if (it == g_devices.end()) return;
    CloseOne(*it);
    g_devices.erase(it);
}

uint32_t Axis(int v) {
    // Shifts a signed axis into 0..65535: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
    return uint32_t(std::clamp(v + 32768, 0, 65535));
}

// Hundredths of a degree clockwise from up; 65535 means centred. Diagonals are tested first.
// Opposite presses without a neighbour fall through to a single direction, e.g. up + down gives 0.
uint32_t HatDegrees(bool up, bool right, bool down, bool left) {
    if (up && right) return 4500;
    if (right && down) return 13500;
    if (down && left) return 22500;
    if (left && up) return 31500;
    if (up) return 0;
    if (right) return 9000;
    if (down) return 18000;
    if (left) return 27000;
    return 65535;
}

std::string ShortName(const char* name) {
    // At most 32 characters, cut between UTF-8 sequences.
    std::string s = name ? name : "";
    // Counts only lead bytes, so the cut at the 33rd character never splits a sequence. A null
    // name gives an empty string.
    int chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (++chars > 32) return s.substr(0, i);
    }
    return s;
}

// A controller with a known layout reads as the classic interface shows such
// pads: left stick x/y, both triggers on z, right stick on r (vertical) and u
// (horizontal), the d-pad as the hat, ten buttons.
void ReadPad(SDL_GameController* p, RJoystickReading& r) {
    auto axis = [p](SDL_GameControllerAxis a) { return int(SDL_GameControllerGetAxis(p, a)); };
    r.name = ShortName(SDL_GameControllerName(p));
    r.axes = 5;
    r.buttons = 10;
    r.hasPov = true;
    r.pos[0] = Axis(axis(SDL_CONTROLLER_AXIS_LEFTX));
    r.pos[1] = Axis(axis(SDL_CONTROLLER_AXIS_LEFTY));
    // Each trigger runs 0..32767. Left alone fully pressed gives 65534, right alone gives 0, and
    // both or neither give 32767.
    r.pos[2] = uint32_t(std::clamp(
        32767 + (axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), 0, 65535));
    r.pos[3] = Axis(axis(SDL_CONTROLLER_AXIS_RIGHTY));
    r.pos[4] = Axis(axis(SDL_CONTROLLER_AXIS_RIGHTX));
    static const SDL_GameControllerButton kButtons[] = {SDL_CONTROLLER_BUTTON_A,
                                                        SDL_CONTROLLER_BUTTON_B,
                                                        SDL_CONTROLLER_BUTTON_X,
                                                        SDL_CONTROLLER_BUTTON_Y,
                                                        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                        SDL_CONTROLLER_BUTTON_BACK,
                                                        SDL_CONTROLLER_BUTTON_START,
                                                        SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                        SDL_CONTROLLER_BUTTON_RIGHTSTICK};
    // Bit b is the b-th button of kButtons: A is bit 0 and the right stick is bit 9.
    for (size_t b = 0; b < std::size(kButtons); ++b)
        if (SDL_GameControllerGetButton(p, kButtons[b])) r.buttonMask |= 1u << b;
    r.pov = HatDegrees(SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_UP),
                       SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                       SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                       SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
}

void ReadJoystick(SDL_Joystick* j, RJoystickReading& r) {
    r.name = ShortName(SDL_JoystickName(j));
    // At most 6 axes and 32 buttons are read, so 1u << b stays inside 32 bits.
    r.axes = std::clamp(SDL_JoystickNumAxes(j), 0, 6);
    r.buttons = std::clamp(SDL_JoystickNumButtons(j), 0, 32);
    r.hasPov = SDL_JoystickNumHats(j) > 0;
    for (int a = 0; a < r.axes; ++a) r.pos[a] = Axis(SDL_JoystickGetAxis(j, a));
    for (int b = 0; b < r.buttons; ++b)
        if (SDL_JoystickGetButton(j, b)) r.buttonMask |= 1u << b;
    if (r.hasPov) {
        // Only the first hat is read.
        const Uint8 h = SDL_JoystickGetHat(j, 0);
        r.pov = HatDegrees(h & SDL_HAT_UP, h & SDL_HAT_RIGHT, h & SDL_HAT_DOWN, h & SDL_HAT_LEFT);
    }
}
}  // namespace

void Input_Open() {
    // Calling it again while open does nothing.
    if (g_open) return;
    // The close button asks the game; only a signal or the session ends us.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Lets joysticks report while the game window does not have focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Stays false when the subsystem fails to start, so devices are never opened.
    g_open = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
}

void Input_Close() {
    if (!g_open) return;
    // Closes every device before shutting the subsystem down, and empties the list so a later
    // Input_Open starts fresh.
    for (const RDevice& d : g_devices) CloseOne(d);
    g_devices.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    g_open = false;
}

RJoystickReading Input_ReadJoystick(int which) {
    RJoystickReading r;
    // Only which == 2 selects the second device; any other value reads the first. With too few
    // devices the reading keeps its defaults and present stays false.
    const size_t i = which == 2 ? 1 : 0;
    if (i >= g_devices.size()) return r;
    r.present = true;
    if (g_devices[i].pad)
        ReadPad(g_devices[i].pad, r);
    else
        ReadJoystick(g_devices[i].joy, r);
    return r;
}

//---- [SECTION] Num Lock ---------------------------------------------------------------

bool Input_NumLock() {
    return (SDL_GetModState() & KMOD_NUM) != 0;
}

void Input_SetNumLock(bool on) {
    const SDL_Keymod m = SDL_GetModState();
    // Changes only the modifier state SDL reports, which Input_NumLock and therefore
    // Input_ReadDirect then see.
    SDL_SetModState(on ? SDL_Keymod(m | KMOD_NUM) : SDL_Keymod(m & ~KMOD_NUM));
}

//---- [SECTION] The keyboard at this moment ----------------------------------------------

namespace {
// The left and right codes of the modifier keys (0 for any other key).
int SideKey(SDL_Scancode sc) {
    // 160-165 are the left and right Shift, Ctrl and Alt. The direct state sets these alongside
    // the shared codes 16, 17 and 18.
    switch (sc) {
        case SDL_SCANCODE_LSHIFT:
            return 160;
        case SDL_SCANCODE_RSHIFT:
            return 161;
        case SDL_SCANCODE_LCTRL:
            return 162;
        case SDL_SCANCODE_RCTRL:
            return 163;
        case SDL_SCANCODE_LALT:
            return 164;
        case SDL_SCANCODE_RALT:
            return 165;
        default:
            return 0;
    }
}
}  // namespace

void Input_DirectFromScancodes(const uint8_t* state, int count, uint32_t buttons, bool numLock,
                               std::array<bool, 256>& down) {
    // Cleared first, so every key not found held reads as up.
    down.fill(false);
    // Reads no further than count or SDL's scan-code range, whichever is smaller.
    for (int sc = 0; sc < std::min(count, int(SDL_NUM_SCANCODES)); ++sc) {
        if (!state[sc]) continue;
        const auto code = SDL_Scancode(sc);
        // The keycode comes from the current layout, so letters follow the layout just as they do
        // in key events.
        const int vk = VirtualKey(SDL_GetKeyFromScancode(code), code, numLock);
        if (vk > 0 && vk < 256) down[size_t(vk)] = true;
        if (const int side = SideKey(code)) down[size_t(side)] = true;
    }
    // The mouse buttons fill codes 1 (left), 2 (right) and 4 (middle) of the same array.
    down[1] = (buttons & SDL_BUTTON_LMASK) != 0;
    down[2] = (buttons & SDL_BUTTON_RMASK) != 0;
    down[4] = (buttons & SDL_BUTTON_MMASK) != 0;
}

bool Input_ReadDirect(std::array<bool, 256>& down) {
    // Without the video subsystem there is no keyboard state; it returns false and leaves down as
    // it was.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // Takes the window system's pending events in (they stay queued for the
    // event pump), which brings SDL's key and button state up to date.
    SDL_PumpEvents();
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    Input_DirectFromScancodes(state, count, SDL_GetMouseState(nullptr, nullptr), Input_NumLock(), down);
    return true;
}

}  // namespace platform
