// Runner_Environment: facts about the running process that the loader needs
// beyond start-up's temporary folder (Runner_Main.h): the secure-mode
// preference and the report of non-fatal, script-visible failures.
#pragma once

#include <functional>
#include <string>

// Secure mode forbids exporting files outside the working and temporary
// folders and using extension packages.
bool SecureMode();
void SetSecureMode(bool on);

// A non-fatal error of the running game (the run-time error routine once it
// exists). The default prints the text to standard error.
void ReportNonFatalError(const std::string& text);
void SetNonFatalErrorHandler(std::function<void(const std::string&)> handler);
