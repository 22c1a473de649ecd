/*
 * Tests the runtime input layer. It checks how platform key names map to virtual-key codes, how
 * applied events set the keyboard, mouse, text and joystick state that the script functions read,
 * and how input recordings behave. The Input fixture opens IO with default options and no window,
 * so only events passed to Step reach InputState; calling ClearStepFlags stands for the end of a
 * step. The recording tests format and parse single events and check load errors with file:line
 * messages. They also record a scripted session and replay it twice, comparing snapshots taken at
 * each step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Function_Random.h"
#include "platform/Platform_Input.h"
#include "runtime/IO_Main.h"
#include "runtime/IO_Record.h"
#include "runtime/Run_Input.h"
#include "runtime/Run_Main.h"

namespace {
namespace fs = std::filesystem;
using platform::EInputKind;

// Builds an event with two integer arguments and a default joystick payload.
RIOEvent Ev(EIOEvent kind, int32_t a = 0, int32_t b = 0) {
    return {kind, a, b, {}};
}

// A session without a window: only what the test feeds in.
class Input : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(IO_Open({}, error)) << error;
        IO_Start();
        // The room change code is reset both here and in TearDown, so the Quit in one test does
        // not carry into others.
        g_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    void TearDown() override {
        IO_Stop();
        g_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    // One step's worth: the poll takes the events, the step's end clears.
    static void Step(const std::vector<RIOEvent>& events) {
        // Events are applied directly, bypassing IO_Poll. Flags are not cleared here, so tests
        // call ClearStepFlags where a step should end.
        for (const RIOEvent& e : events) IO_Apply(e);
    }
};

TEST(InputVirtualKeys, PlatformKeysMapToTheSystemCodes) {
    struct Case {
        const char* name;
        bool numLock;
        int vk;
    } cases[] = {
        {"A", true, 65},
        {"Z", true, 90},
        {"0", true, 48},
        {"9", true, 57},
        {"F1", true, 112},
        {"F12", true, 123},
        {"F13", true, 124},
        {"F24", true, 135},
        {"Return", true, 13},
        {"Escape", true, 27},
        {"Backspace", true, 8},
        {"Tab", true, 9},
        {"Space", true, 32},
        {"Left", true, 37},
        {"Up", true, 38},
        {"Right", true, 39},
        {"Down", true, 40},
        {"Home", true, 36},
        {"End", true, 35},
        {"PageUp", true, 33},
        {"PageDown", true, 34},
        {"Insert", true, 45},
        {"Delete", true, 46},
        {"Left Shift", true, 16},
        {"Right Shift", true, 16},
        {"Left Ctrl", true, 17},
        {"Right Ctrl", true, 17},
        {"Left Alt", true, 18},
        {"Right Alt", true, 18},
        {"Pause", true, 19},
        {"CapsLock", true, 20},
        {"PrintScreen", true, 44},
        {"Numlock", true, 144},
        {"ScrollLock", true, 145},
        {"Left GUI", true, 91},
        {";", true, 186},
        {"=", true, 187},
        {",", true, 188},
        {"-", true, 189},
        {".", true, 190},
        {"/", true, 191},
        {"`", true, 192},
        {"[", true, 219},
        {"\\", true, 220},
        {"]", true, 221},
        {"'", true, 222},
        {"Keypad 0", true, 96},
        {"Keypad 5", true, 101},
        {"Keypad 9", true, 105},
        {"Keypad .", true, 110},
        {"Keypad *", true, 106},
        {"Keypad +", true, 107},
        {"Keypad -", true, 109},
        {"Keypad /", true, 111},
        {"Keypad Enter", true, 13},
        // Without Num Lock the keypad keys are the cursor keys they carry.
        {"Keypad 7", false, 36},
        {"Keypad 8", false, 38},
        {"Keypad 9", false, 33},
        {"Keypad 4", false, 37},
        {"Keypad 5", false, 12},
        {"Keypad 6", false, 39},
        {"Keypad 1", false, 35},
        {"Keypad 2", false, 40},
        {"Keypad 3", false, 34},
        {"Keypad 0", false, 45},
        {"Keypad .", false, 46},
        {"Keypad /", false, 111},
        {"no such key", true, 0},
    };
    // Unknown names give 0. Only the keypad keys depend on the Num Lock flag.
    for (const Case& c : cases)
        EXPECT_EQ(platform::Input_VirtualKeyFromName(c.name, c.numLock), c.vk)
            << c.name << (c.numLock ? "" : " (Num Lock off)");
}

TEST_F(Input, KeysArePressedOnceAndReleasedForOneStep) {
    RInputState& in = InputState();
    // Held with auto-repeat: pressed once, held on.
    Step({Ev(EIOEvent::KeyDown, 65), Ev(EIOEvent::KeyDown, 65)});
    EXPECT_TRUE(keyboard_check(65) && keyboard_check_pressed(65) && !keyboard_check_released(65));
    EXPECT_EQ(in.currentKey, 65);
    // Ends the step: the pressed flags clear and the held state stays.
    in.ClearStepFlags();
    Step({Ev(EIOEvent::KeyDown, 65)});
    EXPECT_TRUE(keyboard_check(65));
    EXPECT_FALSE(keyboard_check_pressed(65));
    EXPECT_TRUE(keyboard_check(1));   // vk_anykey
    EXPECT_FALSE(keyboard_check(0));  // vk_nokey
    // A second key, then the first goes up: the current key stays the second.
    Step({Ev(EIOEvent::KeyDown, 66), Ev(EIOEvent::KeyUp, 65)});
    EXPECT_EQ(in.currentKey, 66);
    EXPECT_EQ(in.lastKey, 66);
    EXPECT_TRUE(keyboard_check_released(65));
    Step({Ev(EIOEvent::KeyUp, 66)});
    // With no key held, currentKey drops to 0 while lastKey keeps the latest press.
    EXPECT_EQ(in.currentKey, 0);
    EXPECT_EQ(in.lastKey, 66);
    in.ClearStepFlags();
    // With nothing held and nothing released this step, code 0 reads as both held and released,
    // and code 1 as not pressed.
    EXPECT_TRUE(keyboard_check(0) && keyboard_check_released(0));
    EXPECT_FALSE(keyboard_check_pressed(1));

    // Down and up between two steps: pressed and released at once, not held.
    Step({Ev(EIOEvent::KeyDown, 32), Ev(EIOEvent::KeyUp, 32)});
    // Both flags come from the same step, and the up leaves the key not held.
    EXPECT_TRUE(keyboard_check_pressed(32) && keyboard_check_released(32));
    EXPECT_FALSE(keyboard_check(32));

    // Codes outside the table read as 0; io_clear leaves no key.
    EXPECT_FALSE(keyboard_check(256) || keyboard_check(-3) || keyboard_check_pressed(999));
    Step({Ev(EIOEvent::KeyDown, 70)});
    // io_clear drops the held and step state along with lastKey. keyboard_check_direct still
    // reports the key, as checked below.
    io_clear();
    EXPECT_TRUE(keyboard_check(0));
    EXPECT_EQ(in.lastKey, 0);
    EXPECT_TRUE(keyboard_check_direct(70));  // the physical key is still down
}

TEST_F(Input, TheKeyMapTranslatesSystemKeys) {
    keyboard_set_map(65, 37);  // A acts as vk_left
    EXPECT_EQ(keyboard_get_map(65), 37);
    // Codes outside the map read back unchanged.
    EXPECT_EQ(keyboard_get_map(300), 300);
    Step({Ev(EIOEvent::KeyDown, 65)});
    EXPECT_TRUE(keyboard_check(37));
    EXPECT_FALSE(keyboard_check(65));
    // lastKey records the mapped code, not the system code.
    EXPECT_EQ(InputState().lastKey, 37);
    EXPECT_TRUE(keyboard_check_direct(65));  // direct asks the system: no map
    EXPECT_FALSE(keyboard_check_direct(37));
    Step({Ev(EIOEvent::KeyUp, 65)});
    EXPECT_TRUE(keyboard_check_released(37));
    // A map to a code outside 0 .. 255 makes the key do nothing.
    keyboard_set_map(66, 1000);
    keyboard_set_map(-1, 5);  // ignored
    Step({Ev(EIOEvent::KeyDown, 66)});
    // lastKey stays 37 because the key mapped to 1000 produced no press.
    EXPECT_EQ(InputState().lastKey, 37);
    // Unsetting restores every key to itself, including the key mapped out of range.
    keyboard_unset_map();
    EXPECT_EQ(keyboard_get_map(65), 65);
    EXPECT_EQ(keyboard_get_map(66), 66);
}

TEST_F(Input, TypedTextKeepsItsLimitAndBackspace) {
    RInputState& in = InputState();
    Step({Ev(EIOEvent::Char, 8)});  // backspace on an empty string
    EXPECT_EQ(in.typed, u"");
    // lastChar records the backspace even though nothing was deleted.
    EXPECT_EQ(in.lastChar, 8);
    // One character per step; the typed string must never grow past 1025.
    for (int i = 0; i < 1100; ++i) {
        Step({Ev(EIOEvent::Char, 'a' + i % 26)});
        ASSERT_LE(in.typed.size(), 1025u);
    }
    // 1100 - 1025 + 512 = 587: the string was cut back to 512 characters once, and the last 75
    // characters were appended after the cut.
    EXPECT_EQ(in.typed.size(), 1100 - 1025 + 512u);
    EXPECT_EQ(in.typed.back(), char16_t('a' + 1099 % 26));
    // 13 adds no text but is still a character event. Each 8 removes one character, leaving 585,
    // and lastChar ends as 8.
    Step({Ev(EIOEvent::Char, 13), Ev(EIOEvent::Char, 8), Ev(EIOEvent::Char, 8)});
    EXPECT_EQ(in.typed.size(), 1100 - 1025 + 510u);  // enter is not text, two characters went
    EXPECT_EQ(in.lastChar, 8);
    // A character outside ASCII is stored as a single UTF-16 unit.
    Step({Ev(EIOEvent::Char, 0x263A)});
    EXPECT_EQ(in.typed.back(), u'\u263A');
}

TEST_F(Input, MouseButtonsAndWheel) {
    RInputState& in = InputState();
    // Both buttons go down in one step; the later one becomes current and last.
    Step({Ev(EIOEvent::ButtonDown, 1), Ev(EIOEvent::ButtonDown, 2)});
    // -1 reads true when any button is held; 0 reads false while one is held.
    EXPECT_TRUE(mouse_check_button(-1) && mouse_check_button(1) && mouse_check_button_pressed(2));
    EXPECT_FALSE(mouse_check_button(0) || mouse_check_button(3) || mouse_check_button(4));
    EXPECT_EQ(in.currentButton, 2);
    EXPECT_EQ(in.lastButton, 2);
    in.ClearStepFlags();
    // Any button going up clears the current button, even with another held.
    Step({Ev(EIOEvent::ButtonUp, 1)});
    EXPECT_EQ(in.currentButton, 0);
    EXPECT_EQ(in.lastButton, 2);
    EXPECT_TRUE(mouse_check_button_released(1) && mouse_check_button(2));
    EXPECT_TRUE(keyboard_check_direct(2));  // the right button's system code
    EXPECT_FALSE(keyboard_check_direct(1));
    // Clearing button 2 leaves nothing held, so code 0 reads true.
    mouse_clear(2);
    EXPECT_TRUE(mouse_check_button(0));
    Step({Ev(EIOEvent::WheelDown)});
    // Wheel flags last only until the step ends.
    EXPECT_TRUE(mouse_wheel_down());
    EXPECT_FALSE(mouse_wheel_up());
    in.ClearStepFlags();
    EXPECT_FALSE(mouse_wheel_down());
}

TEST_F(Input, WaitsEndAtOnceWithoutDevices) {
    RInputState& in = InputState();
    // Earlier values that the waits must reset to 0. The waits return at once because there is no
    // device.
    in.lastKey = 40;
    in.lastButton = 1;
    keyboard_wait();
    mouse_wait();
    EXPECT_EQ(in.lastKey, 0);
    EXPECT_EQ(in.lastButton, 0);
}

TEST_F(Input, InjectedKeysArriveAtTheNextSyncPoint) {
    // Injected presses are queued until a sync point (io_handle) rather than applied at once.
    keyboard_key_press(72);
    EXPECT_FALSE(keyboard_check(72));
    io_handle();
    EXPECT_TRUE(keyboard_check_pressed(72));
    keyboard_key_release(72);
    keyboard_key_press(999);  // out of range: nothing
    io_handle();
    EXPECT_TRUE(keyboard_check_released(72));
    EXPECT_FALSE(keyboard_get_numlock());
    // Setting Num Lock arrives as a press and release of 144 at the next sync point.
    keyboard_set_numlock(true);
    EXPECT_TRUE(keyboard_get_numlock());
    io_handle();
    EXPECT_TRUE(keyboard_check_pressed(144) && keyboard_check_released(144));
}

TEST_F(Input, CloseButtonActsAsEscOrQuitEndsTheGame) {
    Step({Ev(EIOEvent::Close)});  // the default settings treat it as Esc
    EXPECT_TRUE(keyboard_check(27));
    EXPECT_EQ(InputState().lastKey, 27);
    // Close acting as Esc leaves the room change alone; only Quit sets ROOM_CHANGE_END.
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);
    Step({Ev(EIOEvent::Quit)});
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_END);
}

TEST_F(Input, Joysticks) {
    // Missing: the failure values.
    EXPECT_FALSE(joystick_exists(1));
    EXPECT_EQ(joystick_direction(1), 101);
    EXPECT_EQ(joystick_pov(2), -1);
    EXPECT_EQ(joystick_xpos(1), 0);
    EXPECT_EQ(joystick_name(1), "");
    EXPECT_FALSE(joystick_check_button(1, 1));

    RIOEvent e = Ev(EIOEvent::Joystick, 2);
    e.joy.present = true;
    e.joy.name = "Pad";
    e.joy.axes = 4;
    e.joy.buttons = 12;
    e.joy.hasPov = true;
    // Bits 0 and 31 are set, so buttons 1 and 32 are down and the rest are up.
    e.joy.buttonMask = 0x80000001u;
    // POV is given in hundredths of a degree, so 9000 reads as 90.
    e.joy.pov = 9000;
    // The third axis feeds zpos, which reads 65534 / 32767 - 1, just under 1.
    e.joy.pos[2] = 65534;
    Step({e});
    EXPECT_FALSE(joystick_exists(1));  // any id but 2 is the first
    EXPECT_TRUE(joystick_exists(2));
    EXPECT_EQ(joystick_name(2), "Pad");
    EXPECT_EQ(joystick_axes(2), 4);
    EXPECT_EQ(joystick_buttons(2), 12);
    EXPECT_TRUE(joystick_has_pov(2));
    EXPECT_TRUE(joystick_check_button(2, 1) && joystick_check_button(2, 32));
    EXPECT_FALSE(joystick_check_button(2, 2) || joystick_check_button(2, 33) || joystick_check_button(2, 0));
    EXPECT_EQ(joystick_pov(2), 90);
    EXPECT_DOUBLE_EQ(joystick_zpos(2), 65534 / 32767.0 - 1);
    EXPECT_DOUBLE_EQ(joystick_xpos(2), 0);
    struct Dir {
        uint32_t x, y;
        int32_t dir;
    } dirs[] = {{0, 0, 103},         {32767, 0, 104},     {65535, 0, 105}, {0, 32767, 100},
                {20000, 44000, 101}, {65535, 32767, 102}, {0, 65535, 97},  {32767, 44001, 98},
                {44001, 65535, 99},  {19999, 19999, 103}};
    // Each pair is checked against its direction code. 19999 and 44001 fall outside the middle
    // band, while 20000 and 44000 fall inside it.
    for (const Dir& d : dirs) {
        e.joy.pos[0] = d.x;
        e.joy.pos[1] = d.y;
        Step({e});
        EXPECT_EQ(joystick_direction(2), d.dir) << d.x << "," << d.y;
    }
    // A POV of 65535 reads as -1, the same as having no POV.
    e.joy.pov = 65535;
    Step({e});
    EXPECT_EQ(joystick_pov(2), -1);
}

//---- Recordings ------------------------------------------------------------------------

TEST(InputRecording, EveryEventKindSurvivesItsLine) {
    // One event of each kind, with edge values such as key 255, char 65535 and a negative mouse
    // coordinate.
    std::vector<RIOEvent> events = {
        Ev(EIOEvent::KeyDown, 0),    Ev(EIOEvent::KeyUp, 255),     Ev(EIOEvent::Char, 65535),
        Ev(EIOEvent::ButtonDown, 3), Ev(EIOEvent::ButtonUp, 1),    Ev(EIOEvent::WheelUp),
        Ev(EIOEvent::WheelDown),     Ev(EIOEvent::Mouse, -5, 700), Ev(EIOEvent::Focus, 0),
        Ev(EIOEvent::Close),         Ev(EIOEvent::Quit),           Ev(EIOEvent::NumLock, 1),
        Ev(EIOEvent::Joystick, 1)};
    RIOEvent joy = Ev(EIOEvent::Joystick, 2);
    joy.joy.present = true;
    // Inner and trailing double spaces, and then an empty name, check that the line format keeps a
    // name exactly.
    joy.joy.name = "Two  Words ";
    joy.joy.axes = 6;
    joy.joy.buttons = 32;
    joy.joy.pos[5] = 1;
    joy.joy.buttonMask = 0xFFFFFFFFu;
    events.push_back(joy);
    joy.joy.name = "";
    events.push_back(joy);
    for (const RIOEvent& e : events) {
        const std::string line = IO_FormatEvent(e);
        RIOEvent back;
        std::string why;
        ASSERT_TRUE(IO_ParseEvent(line, back, why)) << line << ": " << why;
        // Formatting and then parsing must give back an equal event.
        EXPECT_TRUE(back == e) << line;
    }
}

TEST(InputRecording, BadFilesNameTheLineAndTheReason) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "f:1: not an input recording (the file is empty)"},
        {"# only a comment\n", "f:1: not an input recording (the file is empty)"},
        {"zandor-input 2\n", "f:1: not an input recording (the first line must be \"zandor-input 1\")"},
        {"zandor-input 1\ndown 65\n", "f:2: an event before the first 'step' line"},
        {"zandor-input 1\nsync 1\n", "f:2: 'sync' before the first 'step' line"},
        {"zandor-input 1\nstep 1\ndown 256\n", "f:3: 256 is outside 0 .. 255"},
        {"zandor-input 1\nstep 1\npress 0\n", "f:3: 0 is outside 1 .. 3"},
        {"zandor-input 1\nstep 1\n\n# c\ndown\n", "f:5: 'down' needs 1 number"},
        {"zandor-input 1\nstep 1\nmouse 1\n", "f:3: 'mouse' needs 2 numbers"},
        {"zandor-input 1\nstep 1\nmouse 1 2 3\n", "f:3: too many values"},
        {"zandor-input 1\nstep 1\nup 6x\n", "f:3: '6x' is not a whole number"},
        {"zandor-input 1\nstep 99999999999999999999\n", "f:2: '99999999999999999999' is not a whole number"},
        {"zandor-input 1\nstep -1\n", "f:2: -1 is outside 0 .. 4611686018427387903"},
        {"zandor-input 1\nstep 2\nstep 2\n", "f:3: step 2 does not come after step 2"},
        {"zandor-input 1\nstep 2\nsync 3\nsync 3\n", "f:4: sync 3 does not come after sync 3"},
        {"zandor-input 1\nstep 2\nsync 0\n", "f:3: 0 is outside 1 .. 2147483647"},
        {"zandor-input 1\nstep 1\njump 3\n", "f:3: unknown word 'jump'"},
        {"zandor-input 1\nstep 1\nwheel left\n", "f:3: 'wheel' needs 'up' or 'down'"},
        {"zandor-input 1\nstep 1\njoy 3 none\n", "f:3: 3 is outside 1 .. 2"},
        {"zandor-input 1\nstep 1\njoy 1 none x\n", "f:3: too many values"},
        {"zandor-input 1\nstep 1\njoy 1 2 3\n",
         "f:3: a joystick line needs 11 numbers and a name (or 'none')"},
        {"zandor-input 1\nstep 1\njoy 1 7 0 0 0 0 0 0 0 0 0 0\n", "f:3: 7 is outside 0 .. 6"},
        {"zandor-input 1\nseed 4294967296\n", "f:2: 4294967296 is outside 0 .. 4294967295"},
        {"zandor-input 1\nstep 1\n" + std::string(5000, 'x') + "\n",
         "f:3: line too long (more than 4096 bytes)"},
    };
    // Each text must fail with exactly this message, which names the source "f" and a 1-based
    // line. Blank and comment lines still count toward the line number.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        CInputReplay replay;
        std::string error;
        EXPECT_FALSE(replay.Load(in, "f", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    CInputReplay replay;
    std::string error;
    // A file that cannot be opened is reported by its path, with no line number.
    EXPECT_FALSE(replay.LoadFromFile("/nonexistent/input.txt", error));
    EXPECT_EQ(error, "/nonexistent/input.txt: cannot open the input recording");
}

TEST(InputRecording, AcceptsCommentsTabsCarriageReturnsAndNoLastNewline) {
    // CRLF endings, a leading comment, tabs and a missing final newline are all accepted.
    std::istringstream in(
        "# made by hand\r\nzandor-input 1\r\nseed 7\r\nstep 0\r\n\tdown\t65 \r\nstep 3\nsync 2\nup 65");
    CInputReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(in, "f", error)) << error;
    std::vector<RIOEvent> got;
    // Asking up to step 2 gives only step 0's down. Step 3's up comes after sync 2 and stays
    // queued.
    replay.TakeUpTo(2, 99, got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0] == Ev(EIOEvent::KeyDown, 65));
    EXPECT_EQ(replay.NextSyncInStep(3), 2);
    // Nothing comes before sync 1 in step 3. got is appended to, not cleared, so it still holds
    // one event.
    replay.TakeUpTo(3, 1, got);
    EXPECT_EQ(got.size(), 1u);
    // Reaching sync 2 releases the up, so got now holds both events.
    replay.TakeUpTo(3, 2, got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1] == Ev(EIOEvent::KeyUp, 65));
    // -1 once step 3 has no sync point left.
    EXPECT_EQ(replay.NextSyncInStep(3), -1);
    uint32_t seed = 0;
    // Seeds are handed out once each, in order; the second call finds none.
    EXPECT_TRUE(replay.NextSeed(seed));
    EXPECT_EQ(seed, 7u);
    EXPECT_FALSE(replay.NextSeed(seed));
}

// Everything a step can read of the input, as text (to compare and show).
std::string Snapshot() {
    const RInputState& in = InputState();
    std::ostringstream s;
    for (int k = 0; k < RInputState::kKeys; ++k)
        if (in.keyDown[size_t(k)] || in.keyPressed[size_t(k)] || in.keyReleased[size_t(k)] ||
            keyboard_check_direct(k))
            s << "k" << k << ":" << in.keyDown[size_t(k)] << in.keyPressed[size_t(k)]
              << in.keyReleased[size_t(k)] << keyboard_check_direct(k) << " ";
    for (int b = 1; b <= 3; ++b)
        s << "b" << b << ":" << in.mouseDown[size_t(b)] << in.mousePressed[size_t(b)]
          << in.mouseReleased[size_t(b)] << " ";
    s << "cur " << in.currentKey << " last " << in.lastKey << " char " << int(in.lastChar) << " typed "
      << in.typed.size() << " btn " << in.currentButton << "/" << in.lastButton << " wheel " << in.wheelUp
      << in.wheelDown << " active " << in.windowActive << " num " << keyboard_get_numlock() << " joy "
      << joystick_exists(1) << " mouse " << in.mouseX << "," << in.mouseY << " room " << g_RoomChangeCode;
    return s.str();
}

// One played session: device events before polls and before script sync
// points, injected keys, a wait, the clock seed. Returns what the game saw.
enum class EFeed { All, AllButClose, None };
// The same script runs with every device event, with all but Close, or with none. This checks that
// a replay ignores live events.
std::vector<std::string> PlaySession(EFeed feed) {
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    std::vector<std::string> seen;
    auto dev = [&](EInputKind k, int v = 0) {
        // Close is held back in the AllButClose mode because, during a replay, it ends the game,
        // as the test below shows.
        if (feed == EFeed::All || (feed == EFeed::AllButClose && k != EInputKind::Close))
            IO_DeviceEvent({k, v});
    };
    // The seed is part of what the game sees, so a replay must produce the same value or the first
    // line will differ.
    Randomize();
    seen.push_back("seed " + std::to_string(RandomGetSeed()));
    dev(EInputKind::KeyDown, 39);
    io_clear();  // a sync point before the first step: clears it again
    seen.push_back(Snapshot());
    for (int step = 1; step <= 8; ++step) {
        switch (step) {
            case 1:
                dev(EInputKind::KeyDown, 65);
                dev(EInputKind::Char, 'a');
                dev(EInputKind::ButtonDown, 1);
                break;
            case 2:
                dev(EInputKind::KeyDown, 65);  // auto-repeat
                dev(EInputKind::WheelUp);
                break;
            case 3:
                dev(EInputKind::KeyUp, 65);
                dev(EInputKind::ButtonUp, 1);
                dev(EInputKind::Focus, 0);
                break;
            case 5:
                dev(EInputKind::Focus, 1);
                dev(EInputKind::KeyDown, 13);
                dev(EInputKind::KeyUp, 13);
                break;
            default:
                break;
        }
        // Each poll takes the device events queued since the previous one.
        IO_Poll(InputState());
        seen.push_back(Snapshot());
        if (step == 4) {
            keyboard_key_press(90);  // the game's own key: not recorded
            dev(EInputKind::ButtonDown, 3);
            // io_handle is a sync point, so the injected Z and the right button press become
            // visible here.
            io_handle();
            seen.push_back(Snapshot());
            dev(EInputKind::ButtonUp, 3);
            // Button 3 is released and then cleared between polls, within step 4.
            mouse_clear(3);
            seen.push_back(Snapshot());
        }
        if (step == 6) {
            dev(EInputKind::KeyDown, 70);  // already there when the wait starts
            // The wait must end on a key that was already down, and leave a state the replay
            // reproduces.
            keyboard_wait();
            seen.push_back(Snapshot());
        }
        if (step == 7) {
            // Close, a backspace and a clear of 27 all land between polls, so the replay must
            // reproduce how they are ordered against the game's own clear.
            dev(EInputKind::Close);
            dev(EInputKind::Char, 8);
            keyboard_clear(27);
            seen.push_back(Snapshot());
        }
        // The end of the step, clearing the pressed and released flags as the runner would.
        InputState().ClearStepFlags();
    }
    Randomize();
    seen.push_back("seed " + std::to_string(RandomGetSeed()));
    return seen;
}

TEST(InputRecording, ARecordedSessionReplaysExactly) {
    // The process id keeps concurrent runs from sharing a file.
    const fs::path file = fs::temp_directory_path() / ("zandor_input_" + std::to_string(::getpid()) + ".txt");
    std::string error;
    ASSERT_TRUE(IO_Open({EIOMode::Record, false, file.string()}, error)) << error;
    IO_Start();
    const std::vector<std::string> recorded = PlaySession(EFeed::All);
    IO_Stop();

    ASSERT_TRUE(IO_Open({EIOMode::Replay, false, file.string()}, error)) << error;
    IO_Start();
    // Device events during a replay are ignored: feeding them changes nothing.
    const std::vector<std::string> replayed = PlaySession(EFeed::AllButClose);
    IO_Stop();
    ASSERT_TRUE(IO_Open({EIOMode::Replay, false, file.string()}, error)) << error;
    IO_Start();
    // A second replay fed no device events at all must still see the same thing.
    const std::vector<std::string> quiet = PlaySession(EFeed::None);
    // Closing the window while a replay runs ends the game.
    IO_DeviceEvent({EInputKind::Close, 0});
    io_handle();
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_END);
    IO_Stop();
    std::ifstream f(file);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(file);

    // The recorded text is printed if the comparison fails.
    EXPECT_EQ(recorded, replayed) << text;
    EXPECT_EQ(recorded, quiet) << text;
    // The game's own key press is not in the file; its seeds are.
    EXPECT_EQ(text.find("down 90"), std::string::npos) << text;
    EXPECT_NE(text.find("seed "), std::string::npos) << text;
    // Step 4's right button press is recorded after sync 1, which is the io_handle in that step.
    EXPECT_NE(text.find("step 4\nsync 1\npress 3\n"), std::string::npos) << text;
    // The close during the replay left ROOM_CHANGE_END set, so it is reset for later tests.
    g_RoomChangeCode = ROOM_CHANGE_NONE;
}

}  // namespace
