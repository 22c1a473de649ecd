#include "runtime/Runner_Progress.h"

#include <cstdio>
#include <cstdlib>

namespace {
ProgressHandler g_progress;
MessageHandler g_message;

// Tracing follows the same switch as the trace log of start-up.
bool TraceOn() { return std::getenv("PBLOG_TRACE") != nullptr; }
}  // namespace

void Progress(int percent, const std::string& text) {
    if (g_progress) {
        g_progress(percent, text);
    } else if (TraceOn()) {
        std::fprintf(stderr, "[%3d%%] %s\n", percent, text.c_str());
    }
}

void ShowMessage(const std::string& text) {
    if (g_message) {
        g_message(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void SetProgressHandler(ProgressHandler handler) { g_progress = std::move(handler); }
void SetMessageHandler(MessageHandler handler) { g_message = std::move(handler); }
