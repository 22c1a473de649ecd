// Function_Code: running code given as text (execute_string, execute_file) and
// the process functions registered with them.
//
// Two devices belong to other areas and are reached through routines they set:
// the debug window's message list (show_debug_message does nothing until it is
// set, as outside debug mode) and the main loop's timed wait, which keeps
// handling window messages (until it is set, `sleep` simply sleeps).
#pragma once

#include <cstdint>
#include <string>

class CInstance;
struct RValue;

void SetDebugMessageRoutine(void (*routine)(const std::string& text));
void SetSleepRoutine(void (*routine)(int64_t microseconds));
// The wait of `sleep` and `action_sleep`, through the routine above.
void SleepMicroseconds(int64_t microseconds);

// Compiles `text` as a program and runs it for self and other with `args` (at
// most 16) in the argument slots; the caller's slots are restored afterwards.
// A compile failure is reported as a run-time error headed by `heading`.
void ExecuteText(const std::string& text, const char* heading, CInstance* self, CInstance* other,
                 const RValue* args, int argc, RValue& result);
