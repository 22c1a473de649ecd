// Window_Handle: the window system's id of an SDL window.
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

}  // namespace platform
