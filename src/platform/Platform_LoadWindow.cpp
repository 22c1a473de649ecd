/*
 * Implements the loading window as an SDL window drawn through its window surface, with no
 * renderer and no OpenGL. Create starts SDL's video subsystem and makes the hidden, borderless
 * window. Each Show copies the caller's picture onto the surface, presents it and pumps pending
 * events. The destructor destroys the window and quits the video subsystem, which balances the one
 * start made in Create.
 */
#include "platform/Platform_LoadWindow.h"

#include <SDL.h>

namespace platform {

namespace {
class SdlLoadWindow : public LoadWindow {
  public:
    SdlLoadWindow(SDL_Window* w, int width, int height) : m_window(w), m_w(width), m_h(height) {}
    ~SdlLoadWindow() override {
        // Destroying a window drops the thread's current OpenGL context on
        // X11; the game window's context must stay current.
        SDL_Window* gl_window = SDL_GL_GetCurrentWindow();
        SDL_GLContext gl_context = SDL_GL_GetCurrentContext();
        SDL_DestroyWindow(m_window);
        if (gl_window && gl_context) SDL_GL_MakeCurrent(gl_window, gl_context);
        // Balances the SDL_InitSubSystem made in Create for this window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void Show(const uint32_t* pixels) override {
        SDL_ShowWindow(m_window);
        SDL_Surface* target = SDL_GetWindowSurface(m_window);
        // Wraps the caller's pixels without copying them; the pitch is 4 bytes per pixel times the
        // width.
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), m_w, m_h, 32,
                                                              m_w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (target && src) {
            // With blending off, the blit copies pixels as they are, alpha included, instead of
            // mixing them with the surface.
            SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(src, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(m_window);
        }
        if (src) SDL_FreeSurface(src);
        SDL_PumpEvents();
    }

  private:
    SDL_Window* m_window;
    int m_w, m_h;
};
}  // namespace

std::unique_ptr<LoadWindow> LoadWindow::Create(int w, int h, double opacity, std::string& error) {
    if (w <= 0 || h <= 0) {
        error = "empty loading picture";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Window* win = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (!win) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Full opacity is the default, so the call is made only to make the window translucent.
    if (opacity < 1) SDL_SetWindowOpacity(win, float(opacity));
    return std::make_unique<SdlLoadWindow>(win, w, h);
}

}  // namespace platform
