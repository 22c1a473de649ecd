// Function_Code
//
// [SECTION] Running code given as text
// [SECTION] Process functions
// [SECTION] Registration
#include "bind/Function_Code.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "bind/Function_Register.h"
#include "bind/Function_Support.h"
#include "graphics/Graphics_Window.h"
#include "library/Function_Filename.h"
#include "platform/Clock.h"
#include "platform/Platform_Process.h"
#include "runtime/Run_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"

//-----------------------------------------------------------------------------
// [SECTION] Running code given as text
//-----------------------------------------------------------------------------
namespace {
// The argument slots of a piece of executed text: a frame of its own holding the
// given values (the rest real 0), made current for the lifetime of this object.
// The argument count and the running script's name stay the caller's.
class RTextArguments {
  public:
    RTextArguments(const RValue* args, int argc) : m_frame(AcquireArgumentFrame()) {
        argc = std::clamp(argc, 0, MAX_ARGUMENTS);
        for (int i = 0; i < MAX_ARGUMENTS; ++i) {
            if (i < argc)
                m_frame[i] = args[i];
            else
                m_frame[i].Reset();
        }
        m_saved = std::exchange(g_ArgumentSlots, m_frame);
    }
    ~RTextArguments() {
        g_ArgumentSlots = m_saved;
        ReleaseArgumentFrame();
    }
    RTextArguments(const RTextArguments&) = delete;
    RTextArguments& operator=(const RTextArguments&) = delete;

  private:
    RValue* m_frame;
    RValue* m_saved = nullptr;
};

// The file's lines (ended by CR LF, LF or CR), each followed by a carriage return.
bool ReadCodeFile(const std::string& name, std::string& text) {
    std::string path = MapGamePath(name);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.clear();
    text.reserve(raw.size() + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            text.push_back('\r');
        } else {
            text.push_back(c);
        }
    }
    if (!raw.empty() && raw.back() != '\n' && raw.back() != '\r') text.push_back('\r');
    return true;
}
}  // namespace

void ExecuteText(const std::string& text, const char* heading, CInstance* self, CInstance* other,
                 const RValue* args, int argc, RValue& result) {
    RTextArguments slots(args, argc);
    CCode code(text, false);
    ClearCodeError();
    if (!code.Compile()) {
        std::string message = std::string(heading) + "\r" + CodeErrorText();
        ClearCodeError();
        RuntimeError(message, false);
        return;
    }
    ExecuteCodeReport(self, other, &code, result);
}

//-----------------------------------------------------------------------------
// [SECTION] Process functions
//-----------------------------------------------------------------------------
namespace {
void (*g_debugMessage)(const std::string&) = nullptr;
void (*g_sleep)(int64_t) = SleepPumping;

// The routine's address in the running program identifies a built-in; scripts and
// extension functions have none, so only the built-in table is searched.
double FunctionAddress(std::string_view name) {
    for (int32_t id = 0; id < FunctionCount(); ++id) {
        const RFunction& f = FunctionRow(id);
        if (f.f_name == name) return static_cast<double>(reinterpret_cast<uintptr_t>(f.f_routine));
    }
    return -1;
}
}  // namespace

void SetDebugMessageRoutine(void (*routine)(const std::string&)) {
    g_debugMessage = routine;
}
void SetSleepRoutine(void (*routine)(int64_t)) {
    g_sleep = routine ? routine : SleepPumping;
}
void SleepMicroseconds(int64_t us) {
    g_sleep(us);
}

//-----------------------------------------------------------------------------
// [SECTION] Registration
//-----------------------------------------------------------------------------
void RegisterCodeFunctions() {
    AddFunctions({
        {"get_function_address",
         [](RValue& r, RInst, RInst, int, RArgs a) { r.SetReal(FunctionAddress(ArgText(a, 0))); }, 1},
        {"execute_string",
         [](RValue& r, RInst self, RInst other, int argc, RArgs a) {
             if (argc > 0)
                 ExecuteText(std::string(ArgText(a, 0)), "COMPILATION ERROR in string to be executed", self,
                             other, a + 1, argc - 1, r);
         },
         ARGS_ANY},
        {"execute_file",
         [](RValue& r, RInst self, RInst other, int argc, RArgs a) {
             if (argc < 1) return;
             std::string text;
             if (!ReadCodeFile(std::string(ArgText(a, 0)), text)) {
                 RuntimeError("Trying to execute non-existing file.", false);
                 return;
             }
             ExecuteText(text, "COMPILATION ERROR in file to be executed", self, other, a + 1, argc - 1, r);
         },
         ARGS_ANY},
        {"show_debug_message",
         [](RValue&, RInst, RInst, int, RArgs a) {
             if (g_debugMessage) g_debugMessage(ValueToText(a[0]));
         },
         1},
        // A priority the user may not take (raising it) stays as it was, silently.
        {"set_program_priority",
         [](RValue&, RInst, RInst, int, RArgs a) { Platform_SetPriority(ArgInt(a, 0)); }, 1},
        {"set_application_title",
         [](RValue&, RInst, RInst, int, RArgs a) {
             if (a[0].IsString()) Application_Set_Title(a[0].Text());
         },
         1},
        {"sleep", [](RValue&, RInst, RInst, int, RArgs a) { SleepMicroseconds(RoundClamp(a[0].val * 1000)); },
         1},
    });
}
