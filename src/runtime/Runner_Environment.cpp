#include "runtime/Runner_Environment.h"

#include <cstdio>
#include <filesystem>

namespace {
std::string g_tempFolder;
bool g_secure = false;
std::function<void(const std::string&)> g_nonFatal;
}  // namespace

const std::string& TempFolder() {
    if (g_tempFolder.empty()) {
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        g_tempFolder = ((ec ? std::filesystem::path("/tmp") : base) / "zandor").string();
    }
    return g_tempFolder;
}

void SetTempFolder(const std::string& path) { g_tempFolder = path; }
bool SecureMode() { return g_secure; }
void SetSecureMode(bool on) { g_secure = on; }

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
