// Debug_Main: what the debug window shows and does while a game runs in debug mode.
//
// - Messages: show_debug_message appends a line, also written to standard error; the list keeps the
//   latest kMaxDebugMessages lines.
// - Watches: expressions evaluated after every step with a temporary instance as self and other; a value
//   is shown as Debug_ValueText gives it, an expression that does not compile as "COMPILE ERROR".
// - Information texts: the global variables, the variables of one instance (by id or object name), the
//   instance list; each a line per variable as Debug_VariableLine gives it.
// - Game control over the running and paused flags: run (resume), pause, single step, restart, stop.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct RValue;

constexpr size_t kMaxDebugMessages = 10000;
constexpr size_t kMaxWatches = 1000;
constexpr size_t kMaxLocalWindows = 100;

void Debug_AddMessage(const std::string& text);
const std::deque<std::string>& Debug_Messages();
void Debug_ClearMessages();

// A string as it is; a real as an integer when within 1e-12 of one, else with 2, 4, 6 or 8 decimals when
// that many hold it within 1e-12, else with 10.
std::string Debug_ValueText(const RValue& value);
// name + ":" padded to 20 characters, the value text without NUL characters, CR LF.
std::string Debug_VariableLine(const std::string& name, const RValue& value);
std::string Debug_GlobalText();
// The instance whose id is the answer (an integer) or whose object has that name.
std::string Debug_LocalText(const std::string& answer);
std::string Debug_InstancesText();

// The watch list: expressions and the values of the last evaluation.
struct RWatch {
    std::string expression;
    std::string value;
};
std::vector<RWatch>& Debug_Watches();
// Empty expressions are not added; the list holds at most kMaxWatches.
void Debug_AddWatch(const std::string& expression);
void Debug_ChangeWatch(size_t index, const std::string& expression);
void Debug_DeleteWatch(size_t index);
void Debug_EvaluateWatches();
bool Debug_LoadWatches(const std::string& fname);
bool Debug_SaveWatches(const std::string& fname);

// Compiles and runs code with a temporary instance; false when it does not compile.
bool Debug_Execute(const std::string& code);
// An integer answer becomes the room speed; false (nothing changed) for any other.
bool Debug_SetSpeed(const std::string& answer);
// The id of the last instance under the mouse, or -1.
int32_t Debug_MouseId();

// Which controls are enabled now.
struct RDebugControls {
    bool run = false, pause = false, step = false, restart = false, stop = false;
};
RDebugControls Debug_Controls();
// One step of a paused game: messages, the step, the frame, the room change (the end only clears the
// running flag).
void Debug_Step();
// After each step of a running game in debug mode: the watches; Ctrl+Alt+P pauses.
void Debug_AfterStep();
