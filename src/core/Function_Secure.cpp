/*
 * Holds the secure-mode flag as a plain global and tests names for a slash, backslash or colon.
 */
#include "core/Function_Secure.h"

namespace {
bool g_secureMode = false;
}

bool FileSecureMode() {
    return g_secureMode;
}
void SetFileSecureMode(bool on) {
    g_secureMode = on;
}

bool NameHasPath(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}
