// Function_Program: programs, parameters and the environment.
//
// [SECTION] Arguments
// [SECTION] Programs
// [SECTION] Parameters and environment
#include "library/Function_Program.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/Function_Report.h"
#include "core/Function_Secure.h"
#include "library/Function_Filename.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Process.h"

// -----------------------------------------------------------------------------
// [SECTION] Arguments

std::vector<std::string> SplitArguments(std::string_view arg) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < arg.size()) {
        while (i < arg.size() && (arg[i] == ' ' || arg[i] == '\t')) ++i;
        if (i >= arg.size()) break;
        std::string cur;
        bool quoted = false;
        while (i < arg.size() && (quoted || (arg[i] != ' ' && arg[i] != '\t'))) {
            if (arg[i] == '\\') {
                size_t n = 0;
                while (i < arg.size() && arg[i] == '\\') ++n, ++i;
                if (i < arg.size() && arg[i] == '"') {
                    // 2n backslashes and a quote: n backslashes, the quote is syntax;
                    // 2n+1: n backslashes and a literal quote.
                    cur.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        cur += '"';
                        ++i;
                    }
                } else {
                    cur.append(n, '\\');
                }
            } else if (arg[i] == '"') {
                if (quoted && i + 1 < arg.size() && arg[i + 1] == '"') {
                    cur += '"';  // "" inside quotes is one literal quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                cur += arg[i++];
            }
        }
        out.push_back(std::move(cur));
    }
    return out;
}

// -----------------------------------------------------------------------------
// [SECTION] Programs

namespace {

std::function<bool()> g_waitHook;

// The file to start: a name with a folder as it stands; a bare name in the
// current folder first (as the game's system looks there first), then on PATH.
std::string ProgramFile(std::string_view prog) {
    std::string path = MapGamePath(prog);
    if (path.find('/') == std::string::npos && Platform_IsExecutable(path)) return "./" + path;
    return path;
}

bool LooksLikeAddress(std::string_view s) {
    return s.find("://") != std::string_view::npos || s.substr(0, 7) == "mailto:";
}

bool SecureRefuses(std::string_view prog) {
    if (!FileSecureMode()) return false;
    FileError("In Secure mode you cannot execute program " + std::string(prog));
    return true;
}

int Start(std::string_view prog, std::vector<std::string> argv) {
    Platform_ReapProcesses();
    int pid = Platform_StartProcess(argv);
    if (pid < 0) FileError("Cannot execute " + std::string(prog));
    return pid;
}

}  // namespace

void SetProgramWaitHook(std::function<bool()> hook) {
    g_waitHook = std::move(hook);
}

void ExecuteProgram(std::string_view prog, std::string_view arg, bool wait) {
    if (SecureRefuses(prog)) return;
    std::vector<std::string> argv{ProgramFile(prog)};
    for (auto& a : SplitArguments(arg)) argv.push_back(std::move(a));
    int pid = Start(prog, std::move(argv));
    if (pid < 0 || !wait) return;
    while (Platform_ProcessRunning(pid)) {
        if (g_waitHook && !g_waitHook()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void ExecuteShell(std::string_view prog, std::string_view arg) {
    if (SecureRefuses(prog)) return;
    std::string file = LooksLikeAddress(prog) ? std::string(prog) : MapGamePath(prog);
    if (!LooksLikeAddress(prog) && Platform_IsExecutable(file)) {
        ExecuteProgram(prog, arg, false);
        return;
    }
    // The opener takes one name; one starting with "-" must not read as an option.
    if (!file.empty() && file[0] == '-') file = "./" + file;
    Start(prog, {"xdg-open", file});
}

// -----------------------------------------------------------------------------
// [SECTION] Parameters and environment

namespace {
std::string g_program;
std::vector<std::string> g_parameters;
}  // namespace

void SetGameParameters(std::string program, std::vector<std::string> args) {
    g_program = std::move(program);
    g_parameters = std::move(args);
}

int ParameterCount() {
    return int(g_parameters.size());
}

std::string ParameterString(int n) {
    if (n == 0) return g_program;
    if (n < 0 || n > ParameterCount()) return {};
    return g_parameters[size_t(n - 1)];
}

std::string EnvironmentGetVariable(std::string_view name) {
    if (name.empty() || name.find('=') != std::string_view::npos) return {};
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}
