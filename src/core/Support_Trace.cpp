/*
 * Keeps the trace switch, the log path and the temporary folder in file-local globals. SetTrace
 * and SetTempFolder fill them at start-up, and Trace and TempFolder read them.
 */
#include "core/Support_Trace.h"

#include <fstream>

namespace {
bool g_trace = false;
std::string g_traceLog;
std::string g_tempFolder;
}  // namespace

bool TraceSwitch(const char* envValue, const std::vector<std::string>& args) {
    if (envValue && std::string(envValue) == "1") return true;
    // The bound i + 1 skips the last argument, so a trailing --PBTrace does not count.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--PBTrace") return true;
    return false;
}

void SetTrace(bool on, const std::string& logPath) {
    g_trace = on;
    g_traceLog = logPath;
}

// Opened, appended and closed for every line, so a crash loses nothing.
void Trace(const std::string& text) {
    if (!g_trace) return;
    std::ofstream f(g_traceLog, std::ios::app);
    f << text << '\n';
}

const std::string& TempFolder() {
    return g_tempFolder;
}

void SetTempFolder(std::string path) {
    g_tempFolder = std::move(path);
}
