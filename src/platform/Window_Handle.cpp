// Window_Handle: the window system's id of an SDL window, and the requests
// SDL has no call for.
//
// Our header first: the window-system headers that follow define macros.
#include "platform/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

namespace platform {

uint64_t SdlSystemHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info)) {
#if defined(SDL_VIDEO_DRIVER_X11)
        if (info.subsystem == SDL_SYSWM_X11) return uint64_t(info.info.x11.window);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
        if (info.subsystem == SDL_SYSWM_WAYLAND)
            return uint64_t(reinterpret_cast<uintptr_t>(info.info.wl.surface));
#endif
    }
    return SDL_GetWindowID(window);  // another window system: SDL's own id
}

// The frame's buttons through the Motif hints, which X11 window managers
// read; SDL sets the same property for the border alone, so this comes after.
void SdlSetBorderButtons(SDL_Window* window, const RBorderStyle& style) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!style.border || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The Motif hint fields: which parts are given, the functions allowed, the decorations shown.
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kResize = 2, kMove = 4, kMinimise = 8, kMaximise = 16, kClose = 32;
    constexpr unsigned long kBorder = 2, kResizeHandle = 4, kTitle = 8, kMenu = 16, kMinButton = 32,
                            kMaxButton = 64;
    unsigned long functions = kMove | kClose, decorations = kBorder | kTitle;
    if (style.sizeable) {
        functions |= kResize;
        decorations |= kResizeHandle;
    }
    if (style.icons) {
        functions |= kMinimise | (style.sizeable ? kMaximise : 0ul);
        decorations |= kMenu | kMinButton | (style.sizeable ? kMaxButton : 0ul);
    }
    unsigned long hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
    Display* display = info.info.x11.display;
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
#else
    (void)window;
    (void)style;
#endif
}

}  // namespace platform
