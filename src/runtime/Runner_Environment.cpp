/*
 * Keeps the secure-mode flag and an optional non-fatal error handler in file-local state; reports
 * go to the handler when one is set, else to standard error.
 */
#include "runtime/Runner_Environment.h"

#include <cstdio>

namespace {
bool g_secure = false;
std::function<void(const std::string&)> g_nonFatal;
}  // namespace

bool SecureMode() {
    return g_secure;
}
void SetSecureMode(bool on) {
    g_secure = on;
}

void ReportNonFatalError(const std::string& text) {
    if (g_nonFatal) {
        g_nonFatal(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void SetNonFatalErrorHandler(std::function<void(const std::string&)> handler) {
    g_nonFatal = std::move(handler);
}
