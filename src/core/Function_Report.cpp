/*
 * Keeps one replaceable error routine; FileError hands each message to it, or prints the message
 * and a newline to standard error when none is set.
 */
#include "core/Function_Report.h"

#include <cstdio>

namespace {
TFileErrorRoutine g_errorRoutine;
}

void SetFileErrorRoutine(TFileErrorRoutine routine) {
    g_errorRoutine = std::move(routine);
}

void FileError(const std::string& message) {
    if (g_errorRoutine) {
        g_errorRoutine(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}
