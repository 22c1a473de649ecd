// Window: the game window, its events and the OpenGL context behind it.
//
// Two implementations: an SDL2 window for players, and a headless one for
// --headless and the tests, which has no window at all and renders through an
// EGL surfaceless context (Mesa, no display server). The renderer never asks
// which one it has.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// An OpenGL 3.3 core context. The device draws into its own framebuffer
// object and hands finished frames to Present, which scales a rectangle of
// that framebuffer into the window (headless: nothing to show).
class GLContext {
  public:
    virtual ~GLContext() = default;
    // Copies src (x, y, w, h; rows from the top) of the read framebuffer to the
    // destination rectangle of the window and swaps; false when that failed.
    virtual bool Present(unsigned read_fbo, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                         bool linear) = 0;
    // 0 = no vertical-blank wait, 1 = wait. Headless ignores it.
    virtual void SetSwapInterval(int interval) = 0;
};

struct RDisplayMode {
    int width = 0;
    int height = 0;
    int bits = 32;
    int frequency = 60;
};

class Window {
  public:
    virtual ~Window() = default;
    // A visible SDL2 window of the given client size, or null with `error` set.
    static std::unique_ptr<Window> CreateSDL(const std::string& title, int width, int height,
                                             std::string& error);
    // No window; rendering goes to an offscreen context. `desktop` is the
    // display the game is told it runs on.
    static std::unique_ptr<Window> CreateHeadless(RDisplayMode desktop = {1920, 1080, 32, 60});

    // The OpenGL context for this window, or null with `error` set.
    virtual std::unique_ptr<GLContext> CreateContext(std::string& error) = 0;

    virtual RDisplayMode DesktopMode() const = 0;
    virtual void ClientSize(int& w, int& h) const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // Handles pending window-system events; false once the user closed the window.
    virtual bool PumpEvents() = 0;

    // The mouse in desktop coordinates.
    virtual void GetMouseGlobal(int& x, int& y) = 0;
    virtual void SetMouseGlobal(int x, int y) = 0;

    virtual std::string GetClipboard() = 0;
    virtual void SetClipboard(const std::string& text) = 0;
};

}  // namespace platform
