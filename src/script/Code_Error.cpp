// Code_Error
//
// [SECTION] State
// [SECTION] CodeError: first error of a compile or execution, with line and caret
// [SECTION] RuntimeError / ReportError / the error window
#include "script/Code_Error.h"

#include <cstdio>

#include "core/Code_Settings.h"
#include "script/Code_Main.h"

//-----------------------------------------------------------------------------
// [SECTION] State
//-----------------------------------------------------------------------------
namespace {
struct RErrorState {
    std::string codeText;
    RCodeErrorPlace place;
    std::string last;
    bool occurred = false;
    bool rewriteLog = true;
    bool terminating = false;
    RErrorContext context;
    RErrorHooks hooks;
};

RErrorState& State() {
    static RErrorState s;
    return s;
}
}  // namespace

bool g_codeErrorFlag = false;

RErrorContext& ErrorContext() {
    return State().context;
}
RErrorHooks& ErrorHooks() {
    return State().hooks;
}
const std::string& CodeErrorText() {
    return State().codeText;
}
const RCodeErrorPlace& CodeErrorPlace() {
    return State().place;
}
void SetCodeErrorText(std::string text) {
    State().codeText = std::move(text);
    g_codeErrorFlag = true;
}
void ReplaceCodeErrorText(std::string text) {
    State().codeText = std::move(text);
}
const std::string& ErrorLast() {
    return State().last;
}
void SetErrorLast(std::string text) {
    State().last = std::move(text);
}
bool ErrorOccurred() {
    return State().occurred;
}
void SetErrorOccurred(bool on) {
    State().occurred = on;
}
bool ErrorTerminating() {
    return State().terminating;
}
void ResetErrorReporting() {
    RErrorState& s = State();
    g_codeErrorFlag = false;
    s.codeText.clear();
    s.last.clear();
    s.occurred = false;
    s.rewriteLog = true;
    s.terminating = false;
}

//-----------------------------------------------------------------------------
// [SECTION] CodeError
//-----------------------------------------------------------------------------
// Positions count UTF-16 characters of the source, as the lexer does.
void CodeError(const CCode* code, int32_t position, std::string_view message) {
    RErrorState& s = State();
    if (g_codeErrorFlag) return;
    g_codeErrorFlag = true;
    std::u16string text = code ? Utf8ToUtf16(code->GetText()) : std::u16string();
    int32_t len = static_cast<int32_t>(text.size());
    int32_t pos = position < 1 ? 1 : position;
    if (pos > len) pos = len;

    // Line and column of the character at `pos`. A CR, or an LF not after a CR,
    // starts a line; an LF after a CR counts as a column of the new line.
    int32_t line = 1, col = 0;
    size_t lineStart = 0;  // index after the previous CR
    for (int32_t i = 0; i < pos; ++i) {
        char16_t c = text[i];
        if (c == u'\r' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r'))) {
            ++line;
            col = 0;
            lineStart = i + 1;
        } else {
            ++col;
        }
    }
    // The shown line runs from the previous line start to the next one; an LF
    // after a CR stays at its start and is dropped when the text is shown.
    // Texts written with bare LFs (hand-made or from other editors) show the
    // one line too, not everything from the last CR.
    size_t lineEnd = lineStart;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' &&
           !(text[lineEnd] == u'\n' && (lineEnd == 0 || text[lineEnd - 1] != u'\r')))
        ++lineEnd;
    std::string lineText = Utf16ToUtf8(std::u16string_view(text).substr(lineStart, lineEnd - lineStart));

    std::string out;
    if (!code || code->i_kind == CODE_PROGRAM) {
        out = "Error in code at line " + std::to_string(line) + ":\r   " + lineText + "\r" +
              std::string(static_cast<size_t>(col) + 1, ' ') + "^\rat position " + std::to_string(col) + ": ";
    } else {
        out = "Error in expression:" + (code ? code->GetText() : std::string()) + "\r position " +
              std::to_string(col) + ": ";
    }
    out += message;
    s.codeText = std::move(out);
    s.place = {line, col, std::string(message)};
}

//-----------------------------------------------------------------------------
// [SECTION] RuntimeError / ReportError / the error window
//-----------------------------------------------------------------------------
void RuntimeError(std::string_view message, bool fatal) {
    if (State().hooks.fillContext) State().hooks.fillContext(State().context);
    const RErrorContext& c = State().context;
    std::string text = fatal ? "FATAL " : "";
    text += "ERROR in\r\naction number " + std::to_string(c.actionIndex + 1) + "\r\n";
    if (c.timeline)
        text +=
            "at time step " + std::to_string(c.moment) + "\r\nof time line " + c.timelineName + ":\r\n\r\n";
    else
        text += "of " + c.eventName + "\r\nfor object " + c.objectName + ":\r\n\r\n";
    text += message;
    ReportError(text, fatal);
}

bool ShowErrorForm(const std::string& text, bool allowIgnore) {
    if (State().hooks.showErrorForm) return State().hooks.showErrorForm(text, allowIgnore);
    // No dialog: print what the memo would show and take the default button.
    std::string shown = "\n" + std::string(43, '_') + "\n";
    for (char ch : text) {
        if (ch == '\r')
            shown += '\n';
        else if (ch != '\n')
            shown += ch;
    }
    std::fprintf(stderr, "%s\n", shown.c_str());
    return true;  // Abort is the default button
}

void ReportError(std::string_view textView, bool fatal) {
    RErrorState& s = State();
    std::string text(textView);
    if (s.hooks.trace) s.hooks.trace(text);
    if (s.terminating) return;
    const RScriptSettings& opt = ScriptSettings();
    if (opt.abortOnError) fatal = true;
    if (opt.displayErrors) {
        bool abort = ShowErrorForm(text, !fatal);
        if (!fatal && abort) fatal = true;
    }
    if (s.hooks.clearInput) s.hooks.clearInput();
    if (opt.logErrors) {
        if (std::FILE* f = std::fopen("game_errors.log", s.rewriteLog ? "wb" : "ab")) {
            std::fputs(text.c_str(), f);
            std::fputs("\r\n\r\n\r\n", f);
            std::fclose(f);
        }
        s.rewriteLog = false;
    }
    s.last = text;
    s.occurred = true;
    if (fatal) {
        s.terminating = true;
        if (s.hooks.endGame) s.hooks.endGame(ROOM_CHANGE_FATAL);
    }
}
