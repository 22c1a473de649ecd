// Event_Names: events named in words (see the header).
#include "data/Event_Names.h"

#include <array>
#include <cctype>
#include <span>

namespace {

// One entry of a word table, looked up by name when reading a word and by value when writing one.
struct RNamedNumber {
    const char* name;
    int value;
};

// The position in this array is the event type number, so SplitEventWord and EventTypeWord depend
// on this order.
constexpr std::array<const char*, 12> kTypeWords = {"create",    "destroy",  "alarm",      "step",
                                                    "collision", "keyboard", "mouse",      "other",
                                                    "draw",      "keypress", "keyrelease", "trigger"};
// These values are positions in kTypeWords: for example kAlarm 2 is "alarm" and kKeyPress 9 is
// "keypress".
enum {
    kAlarm = 2,
    kStep = 3,
    kCollision = 4,
    kKeyboard = 5,
    kMouse = 6,
    kOther = 7,
    kKeyPress = 9,
    kKeyRelease = 10
};

// Step 0 is written as the bare "step" by EventWord, so "normal" is only read, never written.
constexpr RNamedNumber kSteps[] = {{"normal", 0}, {"begin", 1}, {"end", 2}};
// The key, mouse and other-event names of the script constants, without "ev_".
constexpr RNamedNumber kKeys[] = {
    {"vk_nokey", 0},        {"vk_anykey", 1},    {"vk_enter", 13},     {"vk_return", 13},
    {"vk_shift", 16},       {"vk_control", 17},  {"vk_alt", 18},       {"vk_escape", 27},
    {"vk_space", 32},       {"vk_backspace", 8}, {"vk_tab", 9},        {"vk_pause", 19},
    {"vk_printscreen", 44}, {"vk_left", 37},     {"vk_right", 39},     {"vk_up", 38},
    {"vk_down", 40},        {"vk_home", 36},     {"vk_end", 35},       {"vk_delete", 46},
    {"vk_insert", 45},      {"vk_pageup", 33},   {"vk_pagedown", 34},  {"vk_f1", 112},
    {"vk_f2", 113},         {"vk_f3", 114},      {"vk_f4", 115},       {"vk_f5", 116},
    {"vk_f6", 117},         {"vk_f7", 118},      {"vk_f8", 119},       {"vk_f9", 120},
    {"vk_f10", 121},        {"vk_f11", 122},     {"vk_f12", 123},      {"vk_numpad0", 96},
    {"vk_numpad1", 97},     {"vk_numpad2", 98},  {"vk_numpad3", 99},   {"vk_numpad4", 100},
    {"vk_numpad5", 101},    {"vk_numpad6", 102}, {"vk_numpad7", 103},  {"vk_numpad8", 104},
    {"vk_numpad9", 105},    {"vk_divide", 111},  {"vk_multiply", 106}, {"vk_subtract", 109},
    {"vk_add", 107},        {"vk_decimal", 110}, {"vk_lshift", 160},   {"vk_lcontrol", 162},
    {"vk_lalt", 164},       {"vk_rshift", 161},  {"vk_rcontrol", 163}, {"vk_ralt", 165},
};
constexpr RNamedNumber kMouseWords[] = {
    {"left_button", 0},
    {"right_button", 1},
    {"middle_button", 2},
    {"no_button", 3},
    {"left_press", 4},
    {"right_press", 5},
    {"middle_press", 6},
    {"left_release", 7},
    {"right_release", 8},
    {"middle_release", 9},
    {"mouse_enter", 10},
    {"mouse_leave", 11},
    {"global_press", 12},
    {"global_release", 13},
    {"joystick1_left", 16},
    {"joystick1_right", 17},
    {"joystick1_up", 18},
    {"joystick1_down", 19},
    {"joystick1_button1", 21},
    {"joystick1_button2", 22},
    {"joystick1_button3", 23},
    {"joystick1_button4", 24},
    {"joystick1_button5", 25},
    {"joystick1_button6", 26},
    {"joystick1_button7", 27},
    {"joystick1_button8", 28},
    {"joystick2_left", 31},
    {"joystick2_right", 32},
    {"joystick2_up", 33},
    {"joystick2_down", 34},
    {"joystick2_button1", 36},
    {"joystick2_button2", 37},
    {"joystick2_button3", 38},
    {"joystick2_button4", 39},
    {"joystick2_button5", 40},
    {"joystick2_button6", 41},
    {"joystick2_button7", 42},
    {"joystick2_button8", 43},
    {"global_left_button", 50},
    {"global_right_button", 51},
    {"global_middle_button", 52},
    {"global_left_press", 53},
    {"global_right_press", 54},
    {"global_middle_press", 55},
    {"global_left_release", 56},
    {"global_right_release", 57},
    {"global_middle_release", 58},
    {"mouse_wheel_up", 60},
    {"mouse_wheel_down", 61},
};
constexpr RNamedNumber kOtherWords[] = {
    {"outside", 0},  {"boundary", 1},      {"game_start", 2},    {"game_end", 3},    {"room_start", 4},
    {"room_end", 5}, {"no_more_lives", 6}, {"animation_end", 7}, {"end_of_path", 8}, {"no_more_health", 9},
    {"user0", 10},   {"user1", 11},        {"user2", 12},        {"user3", 13},      {"user4", 14},
    {"user5", 15},   {"user6", 16},        {"user7", 17},        {"user8", 18},      {"user9", 19},
    {"user10", 20},  {"user11", 21},       {"user12", 22},       {"user13", 23},     {"user14", 24},
    {"user15", 25},  {"close_button", 30},
};

// Types without words (alarm, collision, create and others) get an empty span, so name lookups
// find nothing and only digits work.
std::span<const RNamedNumber> WordsOf(int type) {
    switch (type) {
        case kStep:
            return kSteps;
        case kKeyboard:
        case kKeyPress:
        case kKeyRelease:
            return kKeys;
        case kMouse:
            return kMouseWords;
        case kOther:
            return kOtherWords;
        default:
            return {};
    }
}

bool IsKeyType(int type) {
    return type == kKeyboard || type == kKeyPress || type == kKeyRelease;
}

}  // namespace

// A type word matches when it is the whole word, or is followed by "_" and at least one more
// character; "step_" and "stepend" both leave type -1.
REventWord SplitEventWord(std::string_view word) {
    REventWord out;
    size_t best = 0;
    for (size_t t = 0; t < kTypeWords.size(); ++t) {
        std::string_view w = kTypeWords[t];
        // Skips type words that are not a prefix of the word, or that are no longer than the best
        // match so far.
        if (word.substr(0, w.size()) != w || w.size() <= best) continue;
        if (word.size() == w.size() || (word.size() > w.size() + 1 && word[w.size()] == '_')) {
            out.type = int(t);
            best = w.size();
        }
    }
    // The rest starts after the "_": "other_room_start" gives type 7 and rest "room_start"; a bare
    // "create" leaves rest empty.
    if (out.type >= 0 && word.size() > best) out.rest = std::string(word.substr(best + 1));
    return out;
}

// Out-of-range types give "", which EventWord then builds on.
const char* EventTypeWord(int type) {
    return type >= 0 && type < int(kTypeWords.size()) ? kTypeWords[size_t(type)] : "";
}

// Named keys come first and compare case-sensitively; a single letter or digit is then its
// uppercase character code, so "a" and "A" give the same code.
int KeyCodeOfName(std::string_view name) {
    for (const RNamedNumber& k : kKeys)
        if (name == k.name) return k.value;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    return -1;
}

int EventNumberOfWord(int type, std::string_view rest) {
    if (rest.empty()) return 0;
    // Checked before the digit parse, so for key types a single digit is that character's code,
    // not the number it spells.
    if (IsKeyType(type) && rest.size() == 1) return KeyCodeOfName(rest);  // "keypress_7" is the key 7
    // At most six digits are parsed as decimal, keeping the result within int range; "10" gives
    // 10, while a seven-digit string falls through to the word lookup.
    if (rest.size() <= 6 && rest.find_first_not_of("0123456789") == std::string_view::npos) {
        int n = 0;
        for (char c : rest) n = n * 10 + (c - '0');
        return n;
    }
    // Key types take only key names, never the mouse or other words.
    if (IsKeyType(type)) return KeyCodeOfName(rest);
    for (const RNamedNumber& w : WordsOf(type))
        if (rest == w.name) return w.value;
    return -1;
}

// Tried in order: the other object's name for collisions, a letter or digit for key types, the
// type's word table, then digits; for example type 5 with number 37 gives "keyboard_vk_left".
std::string EventWord(int type, int number, const std::string& otherName) {
    std::string word = EventTypeWord(type);
    if (type == kCollision) return word + "_" + otherName;
    // Writes the uppercase letter, which KeyCodeOfName reads back to the same code.
    if (IsKeyType(type) && ((number >= 'A' && number <= 'Z') || (number >= '0' && number <= '9')))
        return word + "_" + char(number);
    for (const RNamedNumber& w : WordsOf(type))
        if (w.value == number) return number == 0 && type == kStep ? word : word + "_" + w.name;
    // Number 0 is the bare type word ("create" for 0), which EventNumberOfWord reads back as 0;
    // alarms always carry digits, so alarm 0 is "alarm_0".
    return number == 0 && type != kAlarm ? word : word + "_" + std::to_string(number);
}
