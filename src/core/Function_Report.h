// Function_Report: where the file, INI, registry and program routines send
// their script-visible errors.
//
// The routines of this area never see script values; they report misuse with
// the system's own texts through one routine, which the script binding points
// at the run-time error routine (non-fatal). Until then texts go to standard
// error, so nothing is lost in tools and tests.
#pragma once

#include <functional>
#include <string>

using TFileErrorRoutine = std::function<void(const std::string& message)>;

// Replaces the routine; an empty one restores the default (standard error).
void SetFileErrorRoutine(TFileErrorRoutine routine);
void FileError(const std::string& message);
