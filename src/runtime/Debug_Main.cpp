// Debug_Main
//
// [SECTION] Messages
// [SECTION] Values and variable lines
// [SECTION] Information texts
// [SECTION] Watches
// [SECTION] Code, speed and the game's control
#include "runtime/Debug_Main.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/Code_Value.h"
#include "data/DataNew_Main.h"
#include "runtime/IO_Main.h"
#include "runtime/Room_Main.h"
#include "runtime/Run_Input.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Variable_Main.h"
#include "world/Instance_Class.h"

//-----------------------------------------------------------------------------
// [SECTION] Messages
//-----------------------------------------------------------------------------
namespace {
// Created on first use and shared by the three message functions; the newest line is at the back.
std::deque<std::string>& Messages() {
    static std::deque<std::string> messages;
    return messages;
}
}  // namespace

void Debug_AddMessage(const std::string& text) {
    // Every message also goes to standard error and is flushed at once, so it appears even if the
    // game stops right after.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::deque<std::string>& list = Messages();
    // At the cap the oldest line is dropped first, so the list never grows past kMaxDebugMessages.
    if (list.size() >= kMaxDebugMessages) list.pop_front();
    list.push_back(text);
}

const std::deque<std::string>& Debug_Messages() {
    return Messages();
}

void Debug_ClearMessages() {
    Messages().clear();
}

//-----------------------------------------------------------------------------
// [SECTION] Values and variable lines
//-----------------------------------------------------------------------------
namespace {
bool NearInteger(double v) {
    // The 1e-12 tolerance absorbs floating error, so 2.9999999999999996 counts as the integer 3.
    return std::fabs(v - std::round(v)) < 1e-12;
}

std::string Fixed(double v, int decimals) {
    // The buffer is large because %f writes every integer digit of a huge value.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}
}  // namespace

std::string Debug_ValueText(const RValue& value) {
    if (value.IsString()) return value.Text();
    const double v = value.val;
    // Infinities and NaN skip the rounding tests, which cannot hold for them, and print as
    // snprintf writes them.
    if (!std::isfinite(v)) return Fixed(v, 0);
    // Rounding -0.0, or a value just below zero, gives -0; replacing it with 0.0 prints "0" rather
    // than "-0".
    if (NearInteger(v)) return Fixed(std::round(v) == 0 ? 0.0 : std::round(v), 0);
    // Tries 2, 4, 6 and 8 decimals in turn. For example, 2.5 gives 250 at two decimals and prints
    // "2.50". 0.125 fails at two (12.5) but passes at four and prints "0.1250". 1/3 passes none
    // and prints "0.3333333333".
    for (int decimals = 2; decimals <= 8; decimals += 2)
        if (NearInteger(v * std::pow(10.0, decimals))) return Fixed(v, decimals);
    return Fixed(v, 10);
}

std::string Debug_VariableLine(const std::string& name, const RValue& value) {
    std::string line = name + ":";
    // Names shorter than 19 characters are padded so values start at column 20; "x:" gets 18
    // spaces. Longer names are kept whole and push the value to the right.
    if (line.size() < 20) line.resize(20, ' ');
    // NUL characters in a string value are dropped so the line stays a single C string when shown.
    for (char c : Debug_ValueText(value))
        if (c != '\0') line += c;
    return line + "\r\n";
}

namespace {
const std::string kSeparator = std::string(32, '_') + "\r\n";

// The value of an expression for self; false when it does not compile.
bool Evaluate(const std::string& text, CInstance* self, RValue& value) {
    // The expression is compiled and run with self as both self and other. The code error is
    // cleared before and after, so a failing watch leaves no error behind for the game's own code.
    CCode code(text, true);
    ClearCodeError();
    const bool compiled = code.Compile();
    if (compiled) ExecuteCodeValue(self, self, &code, value);
    ClearCodeError();
    return compiled;
}

// A compile failure leaves value as a default RValue, and the line is still written with that
// value.
std::string Lines(std::initializer_list<const char*> names, CInstance* self) {
    std::string out;
    for (const char* name : names) {
        RValue value;
        Evaluate(name, self, value);
        out += Debug_VariableLine(name, value);
    }
    return out;
}

std::string UserLines(const CVariableList& vars) {
    std::string out;
    // User variables follow the built-in ones, one line each, with each name looked up from the
    // variable's index.
    for (const RVariable& v : vars.v_vars) out += Debug_VariableLine(VariableNameOf(v.ind), v.simplevalue);
    return out;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Information texts
//-----------------------------------------------------------------------------
std::string Debug_GlobalText() {
    // A temporary instance serves as self, so the built-in names go through the same evaluation as
    // the watches do.
    CInstance temp(0, 0, 0, 0);
    return Lines({"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key",
                  "keyboard_lastkey", "keyboard_lastchar", "keyboard_string"},
                 &temp) +
           kSeparator +
           Lines({"score", "lives", "health", "room", "room_width", "room_height", "room_speed",
                  "room_persistent", "cursor_sprite"},
                 &temp) +
           kSeparator +
           Lines({"working_directory", "temp_directory", "program_directory", "secure_mode", "error_occurred",
                  "error_last"},
                 &temp) +
           kSeparator + UserLines(GlobalVars());
}

std::string Debug_LocalText(const std::string& answer) {
    int64_t id = 0;
    // The answer is read as an id only when the whole non-empty text is an integer. Text such as
    // "12a" or " 12" is looked up as an object name instead.
    const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), id);
    const bool byId = ec == std::errc() && end == answer.data() + answer.size() && !answer.empty();
    CInstance* found = nullptr;
    // Marked instances are skipped, and the loop stops at the first match in list order.
    for (int i = 0; i < Instances::Count() && !found; ++i) {
        CInstance* inst = Instances::At(i);
        if (inst->i_marked) continue;
        if (byId ? inst->i_id == id : GameData().objects.Name(inst->i_objectindex) == answer) found = inst;
    }
    if (!found) return "NO SUCH INSTANCE EXISTS";
    return Lines({"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity",
                  "gravity_direction"},
                 found) +
           kSeparator +
           Lines({"id", "object_index", "sprite_index", "image_index", "image_single", "image_speed",
                  "image_xscale", "image_yscale", "mask_index", "solid", "visible", "persistent", "depth"},
                 found) +
           kSeparator + Lines({"path_index", "path_position", "path_orientation", "path_scale"}, found) +
           kSeparator + UserLines(found->i_vars);
}

std::string Debug_InstancesText() {
    std::string out = "   Id     Object Name    Sprite Name\r\n" + std::string(36, '_') + "\r\n";
    for (int i = 0; i < Instances::Count(); ++i) {
        const CInstance* inst = Instances::At(i);
        if (inst->i_marked) continue;
        char line[256];
        // Names are cut to 64 characters and right-aligned in 14-character columns.
        std::snprintf(line, sizeof line, "%6d %14s %14s\r\n", inst->i_id,
                      GameData().objects.Name(inst->i_objectindex).substr(0, 64).c_str(),
                      GameData().sprites.Name(inst->i_spriteindex).substr(0, 64).c_str());
        out += line;
    }
    return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Watches
//-----------------------------------------------------------------------------
std::vector<RWatch>& Debug_Watches() {
    static std::vector<RWatch> watches;
    return watches;
}

void Debug_AddWatch(const std::string& expression) {
    // Empty expressions, and any addition once the list holds kMaxWatches, are ignored without
    // notice.
    if (expression.empty() || Debug_Watches().size() >= kMaxWatches) return;
    Debug_Watches().push_back({expression, ""});
}

void Debug_ChangeWatch(size_t index, const std::string& expression) {
    // An index at or past the end adds the expression as a new watch. An empty expression leaves
    // the existing watch as it is. A changed watch's value stays empty until the next evaluation.
    if (index >= Debug_Watches().size()) return Debug_AddWatch(expression);
    if (!expression.empty()) Debug_Watches()[index] = {expression, ""};
}

void Debug_DeleteWatch(size_t index) {
    // An index out of range is ignored.
    if (index < Debug_Watches().size())
        Debug_Watches().erase(Debug_Watches().begin() + std::ptrdiff_t(index));
}

void Debug_EvaluateWatches() {
    // One temporary instance serves every watch in this evaluation.
    CInstance temp(0, 0, 0, 0);
    for (RWatch& w : Debug_Watches()) {
        RValue value;
        w.value = Evaluate(w.expression, &temp, value) ? Debug_ValueText(value) : "COMPILE ERROR";
    }
}

// Lines are appended to the current list rather than replacing it, until the list is full. A
// trailing CR is removed so files written by Debug_SaveWatches read back. Each line is cut to 4096
// characters, and empty lines are skipped by Debug_AddWatch.
bool Debug_LoadWatches(const std::string& fname) {
    std::ifstream in(fname);
    if (!in) return false;
    std::string line;
    while (Debug_Watches().size() < kMaxWatches && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Debug_AddWatch(line.substr(0, 4096));
    }
    return true;
}

bool Debug_SaveWatches(const std::string& fname) {
    // Binary mode keeps each line ending exactly CR LF on every platform.
    std::ofstream out(fname, std::ios::binary);
    for (const RWatch& w : Debug_Watches()) out << w.expression << "\r\n";
    return bool(out);
}

//-----------------------------------------------------------------------------
// [SECTION] Code, speed and the game's control
//-----------------------------------------------------------------------------
bool Debug_Execute(const std::string& text) {
    // The result value is discarded; true only says that the code compiled.
    CCode code(text, false);
    ClearCodeError();
    if (!code.Compile()) {
        ClearCodeError();
        return false;
    }
    CInstance temp(0, 0, 0, 0);
    RValue result;
    ExecuteCodeReport(&temp, &temp, &code, result);
    return true;
}

bool Debug_SetSpeed(const std::string& answer) {
    int speed = 0;
    const auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), speed);
    CLiveRoom* room = CurrentRoom();
    // The whole non-empty answer must be an integer and a room must exist; "30 " with a trailing
    // space is refused.
    if (answer.empty() || ec != std::errc() || end != answer.data() + answer.size() || !room) return false;
    room->r_speed = speed;
    return true;
}

int32_t Debug_MouseId() {
    double x = 0, y = 0;
    IO_Mouse_Room(x, y);
    int32_t id = -1;
    for (int i = 0; i < Instances::Count(); ++i) {
        CInstance* inst = Instances::At(i);
        // Every instance is tested, so when several cover the point the last one in list order
        // gives the id.
        if (!inst->i_marked && InstanceCoversPoint(inst, x, y)) id = inst->i_id;
    }
    return id;
}

RDebugControls Debug_Controls() {
    const RRunState& run = RunState();
    RDebugControls c;
    // Run and Step are enabled only while the game runs paused, and Pause only while it runs
    // unpaused. Restart and Stop are enabled whenever it runs.
    c.run = c.step = run.running && run.paused;
    c.pause = run.running && !run.paused;
    c.restart = c.stop = run.running;
    return c;
}

void Debug_Step() {
    // Does nothing unless the game is both running and paused.
    if (!Debug_Controls().step) return;
    DebugStep();
    Debug_EvaluateWatches();
}

void Debug_AfterStep() {
    Debug_EvaluateWatches();
    const RInputState& in = InputState();
    // If all three keys are held in the same step, the paused flag is set; Debug_WhilePaused
    // clears it again.
    if (in.keyDown[17] && in.keyDown[18] && in.keyDown['P']) RunState().paused = true;
}
