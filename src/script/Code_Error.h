// Code_Error: how errors of game code are recorded, composed and reported.
//
// - CodeError records the first compile or execution error of a unit (with line,
//   caret and position); later ones are ignored until the flag is cleared.
// - RuntimeError wraps a message with the current action's context.
// - ReportError shows the error window, logs, records `error_last` and ends the
//   game on fatal errors.
// Devices that do not exist yet (dialogs, input, the main loop, tracing) are
// reached through the hooks; each default does the sensible headless thing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CCode;

void CodeError(const CCode* code, int32_t position, std::string_view message);
// Whether an error is recorded; every script call clears it, so these are inline.
extern bool g_codeErrorFlag;
inline bool CodeErrorSet() {
    return g_codeErrorFlag;
}
inline void ClearCodeError() {
    g_codeErrorFlag = false;
}
// The composed text of the recorded error; callers prefix or replace it.
const std::string& CodeErrorText();
// Where the last error CodeError recorded lies in its code: line and column from 1
// (columns count characters), and the message alone.
struct RCodeErrorPlace {
    int32_t line = 0, column = 0;
    std::string message;
};
const RCodeErrorPlace& CodeErrorPlace();
void SetCodeErrorText(std::string text);  // also sets the flag
// Only the text: a failure that is recorded but never reported, and that must
// not keep the next real error from being recorded.
void ReplaceCodeErrorText(std::string text);

// The action being executed, set by the event and time line code.
struct RErrorContext {
    int actionIndex = 0;    // 0-based
    bool timeline = false;  // a time line moment rather than an event
    int moment = 0;
    std::string timelineName;
    std::string eventName;  // display name of the event
    std::string objectName;
};
RErrorContext& ErrorContext();

void RuntimeError(std::string_view message, bool fatal);
void ReportError(std::string_view text, bool fatal);
// The error window: true when the player aborts. Hidden Ignore for fatal errors.
bool ShowErrorForm(const std::string& text, bool allowIgnore);
// A plain message box (invalid constants and the like): start-up's, in Runner_Progress.h.

struct RErrorHooks {
    // The dialog; null prints the text to stderr and takes the default answer (Abort).
    bool (*showErrorForm)(const std::string& text, bool allowIgnore) = nullptr;
    void (*clearInput)() = nullptr;                    // io_clear
    void (*trace)(const std::string& text) = nullptr;  // the trace log, when on
    // A fatal error ends the game: the main loop sets the room change code and
    // asks the application to stop.
    void (*endGame)(int roomChangeCode) = nullptr;
    // Fills the context from the running event just before a message is composed
    // (so the event code need not build names for every event it runs).
    void (*fillContext)(RErrorContext& context) = nullptr;
};
RErrorHooks& ErrorHooks();

constexpr int ROOM_CHANGE_FATAL = -400;

// `error_last` / `error_occurred`.
const std::string& ErrorLast();
void SetErrorLast(std::string text);
bool ErrorOccurred();
void SetErrorOccurred(bool on);
bool ErrorTerminating();
// Back to the start-of-run state (terminating flag, log rewrite, last error).
void ResetErrorReporting();
