// Runner_Environment: facts about the running process that the loader needs
// and start-up owns: the runner's temporary subfolder, the secure-mode
// preference and the non-fatal error report of script-visible failures.
#pragma once

#include <functional>
#include <string>

// The runner's own temporary subfolder (a full path, no trailing separator).
// Until start-up sets it, a folder "zandor" below the system's temporary folder.
const std::string& TempFolder();
void SetTempFolder(const std::string& path);

// Secure mode forbids exporting files outside the working and temporary
// folders and using extension packages.
bool SecureMode();
void SetSecureMode(bool on);

// A non-fatal error of the running game (the run-time error routine once it
// exists). The default prints the text to standard error.
void ReportNonFatalError(const std::string& text);
void SetNonFatalErrorHandler(std::function<void(const std::string&)> handler);
