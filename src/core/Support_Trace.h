// Support_Trace: the start-up trace log and the runner's temporary folder.
//
// Tracing is switched on once at start (the environment or the command line) and
// writes one line per call to a log file next to the program. The temporary
// folder is made by start-up; everything that writes temporary files below it
// asks here for its path.
#pragma once

#include <string>
#include <vector>

// The trace switch: "PBLOG_TRACE" equal to "1", or "--PBTrace" as any argument but the last.
bool TraceSwitch(const char* envValue, const std::vector<std::string>& args);
void SetTrace(bool on, const std::string& logPath);
// Appends a line to the log while tracing is on.
void Trace(const std::string& text);

// The runner's own temporary subfolder ("" when start-up could not make one).
const std::string& TempFolder();
void SetTempFolder(std::string path);
