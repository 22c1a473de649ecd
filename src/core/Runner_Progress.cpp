/*
 * Keeps one progress handler and one message handler in globals. Progress and ShowMessage call the
 * installed handler, or fall back to tracing or standard error when none is installed.
 */
#include "core/Runner_Progress.h"

#include <cstdio>

#include "core/Support_Trace.h"

namespace {
ProgressHandler g_progress;
MessageHandler g_message;
}  // namespace

void Progress(int percent, const std::string& text) {
    if (g_progress) {
        g_progress(percent, text);
    } else {
        Trace(text);  // writes only while tracing is on
    }
}

void ShowMessage(const std::string& text) {
    if (g_message) {
        g_message(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

void SetProgressHandler(ProgressHandler handler) {
    g_progress = std::move(handler);
}

void SetMessageHandler(MessageHandler handler) {
    g_message = std::move(handler);
}
