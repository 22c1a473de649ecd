/*
 * Sends progress reports to the installed handler; without one, only the text goes to the trace
 * and the percent is dropped.
 */
#include "runtime/Runner_Progress.h"

#include "runtime/Runner_Main.h"

namespace {
ProgressHandler g_progress;
}  // namespace

void Progress(int percent, const std::string& text) {
    if (g_progress) {
        g_progress(percent, text);
    } else {
        Trace(text);  // writes only while tracing is on
    }
}

void SetProgressHandler(ProgressHandler handler) {
    g_progress = std::move(handler);
}
