// Window: the game window, its events and the OpenGL context behind it.
//
// Two implementations: an SDL2 window for players, and a headless one for
// --headless and the tests, which has no window at all and renders through an
// EGL surfaceless context (Mesa, no display server). The renderer never asks
// which one it has.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // The colour of the window area outside the copied rectangle (0xAARRGGBB).
    void SetBandColor(uint32_t argb) { m_band = argb; }

  protected:
    uint32_t m_band = 0xFF000000;
};

// A rectangle in desktop coordinates.
struct RWindowRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// How the window's frame looks: a border at all, one the player can drag to
// resize, and the buttons on it (the menu and minimise, with maximise too when
// sizeable; without them the title bar has none).
struct RBorderStyle {
    bool border = true, sizeable = false, icons = true;
    bool operator==(const RBorderStyle&) const = default;
};

struct RDisplayMode {
    int width = 0;
    int height = 0;
    int bits = 32;
    int frequency = 60;
    bool operator==(const RDisplayMode&) const = default;
};

class Window {
  public:
    virtual ~Window() = default;
    // A hidden SDL2 window of the given client size, or null with `error` set.
    static std::unique_ptr<Window> CreateSDL(const std::string& title, int width, int height,
                                             std::string& error);
    // No window; rendering goes to an offscreen context. `desktop` is the
    // display the game is told it runs on.
    static std::unique_ptr<Window> CreateHeadless(RDisplayMode desktop = {1920, 1080, 32, 60});

    // The OpenGL context for this window, or null with `error` set.
    virtual std::unique_ptr<GLContext> CreateContext(std::string& error) = 0;

    // The screen's mode as the game sees it: the one it switched to, else the desktop's.
    virtual RDisplayMode DesktopMode() const = 0;
    // The modes the screen offers (bits per pixel 16 or 32). The headless
    // window offers its desktop mode only.
    virtual std::vector<RDisplayMode> DisplayModes() const = 0;
    // Switches to one of the offered modes; the screen takes it while the
    // window is in full screen (an exclusive full screen then), and the
    // desktop's mode comes back when it leaves. False for a mode not offered.
    virtual bool SetDisplayMode(const RDisplayMode& mode) = 0;
    virtual void ClientSize(int& w, int& h) const = 0;
    virtual void SetCaption(const std::string& text) = 0;
    // The window system's id of the window (an X11 window id, a Wayland
    // surface address); 0 without a window.
    virtual uint64_t SystemHandle() const { return 0; }
    // The name the desktop shows for the application (the caption stays the
    // window's own title).
    virtual void SetApplicationTitle(const std::string& /*text*/) {}
    // Handles pending window-system events; false once the user closed the window.
    virtual bool PumpEvents() = 0;

    // The mouse in desktop coordinates.
    virtual void GetMouseGlobal(int& x, int& y) = 0;
    virtual void SetMouseGlobal(int x, int y) = 0;

    virtual std::string GetClipboard() = 0;
    virtual void SetClipboard(const std::string& text) = 0;

    //---- Window management (the headless window only remembers the state) ----
    // The client area in desktop coordinates.
    virtual RWindowRect GetClientRect() const = 0;
    virtual void SetClientRect(const RWindowRect& r) = 0;
    // The buttons are a request to the window manager (X11); Wayland
    // compositors draw their own.
    virtual void SetBorder(const RBorderStyle& style) = 0;
    virtual RBorderStyle Border() const = 0;
    virtual void SetFullscreen(bool on) = 0;
    virtual void SetVisible(bool on) = 0;
    virtual bool Visible() const = 0;
    virtual void SetStayOnTop(bool on) = 0;
    virtual void SetMinimumClientSize(int w, int h) = 0;
    // A cursor constant of the script language (0 default, -1 none, -2 ... -22).
    virtual void SetCursor(int cursor) = 0;
    // Called from PumpEvents: the window needs painting / its client area changed.
    void SetHandlers(std::function<void()> paint, std::function<void()> resized) {
        m_on_paint = std::move(paint);
        m_on_resized = std::move(resized);
    }

  protected:
    std::function<void()> m_on_paint, m_on_resized;
};

}  // namespace platform
