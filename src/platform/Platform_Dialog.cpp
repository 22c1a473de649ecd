/*
 * Message boxes for start-up and loading failures: each message is first written to standard
 * error, and a window follows only when the process-wide headless flag is off and a display
 * variable is set and non-empty.
 */
#include "platform/Platform_Dialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

static bool g_headless = false;

void Platform_SetHeadless(bool headless) {
    g_headless = headless;
}
bool Platform_IsHeadless() {
    return g_headless;
}

static bool DisplayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts the same as an unset one.
    return (x && *x) || (w && *w);
}

void Platform_ShowMessage(const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (g_headless || !DisplayPresent()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}
