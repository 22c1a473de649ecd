// Window: the SDL2 window and the headless (EGL surfaceless) stand-in.
//
// [SECTION] Shared framebuffer blit
// [SECTION] SDL2 window and context
// [SECTION] Headless window and EGL surfaceless context
#include "platform/Window.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Platform_Input_SDL.h"

namespace platform {

// Window_Handle.cpp: kept apart because the window-system headers define
// macros that clash with ordinary names.
uint64_t SdlSystemHandle(SDL_Window* window);
void SdlSetBorderButtons(SDL_Window* window, const RBorderStyle& style);

namespace {

//---- [SECTION] Shared framebuffer blit -----------------------------------

// The device's framebuffer keeps rows from the top; the window's default
// framebuffer counts rows from the bottom, so the blit flips.
void BlitToWindow(unsigned read_fbo, int win_h, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
                  int dh, bool linear, uint32_t band) {
    // The read target is the device's framebuffer, and the draw target is the window's default
    // framebuffer 0.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // glClear honours the scissor box, so the test is turned off to fill the whole window with the
    // band colour before the copy covers part of it.
    glDisable(GL_SCISSOR_TEST);
    // The band is 0xAARRGGBB with its alpha ignored: 0xFF336699 clears to 0.2, 0.4, 0.6.
    glClearColor(float((band >> 16) & 255) / 255.0f, float((band >> 8) & 255) / 255.0f,
                 float(band & 255) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The destination's y runs from win_h - dy down to win_h - dy - dh, so GL flips the rows. With
    // win_h 720, dy 40 and dh 640, it spans 680 down to 40.
    glBlitFramebuffer(sx, sy, sx + sw, sy + sh, dx, win_h - dy, dx + dw, win_h - dy - dh, GL_COLOR_BUFFER_BIT,
                      linear ? GL_LINEAR : GL_NEAREST);
    // Binds the device's framebuffer to both targets again, so its next drawing does not go to the
    // window.
    glBindFramebuffer(GL_FRAMEBUFFER, read_fbo);
}

//---- [SECTION] SDL2 window and context -----------------------------------

class SdlContext : public GLContext {
  public:
    SdlContext(SDL_Window* window, SDL_GLContext ctx) : m_window(window), m_ctx(ctx) {}
    ~SdlContext() override { SDL_GL_DeleteContext(m_ctx); }
    bool Present(unsigned read_fbo, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                 bool linear) override {
        // Other windows (the loading window) may have taken the thread's context.
        if (SDL_GL_GetCurrentContext() != m_ctx) SDL_GL_MakeCurrent(m_window, m_ctx);
        int w = 0, h = 0;
        // The drawable size is in pixels, which can differ from the window's size on a
        // high-density display. The flip needs that pixel height.
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        BlitToWindow(read_fbo, h, sx, sy, sw, sh, dx, dy, dw, dh, linear, m_band);
        SDL_GL_SwapWindow(m_window);
        // Reports the GL error flag pending after the blit and the swap, if any.
        return glGetError() == GL_NO_ERROR;
    }
    // Acts on the thread's current context, which is not necessarily this one after another window
    // has taken it.
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

  private:
    SDL_Window* m_window;
    SDL_GLContext m_ctx;
};

class SdlWindow : public Window {
  public:
    explicit SdlWindow(SDL_Window* w) : m_window(w) {}
    // Quitting the subsystem balances the SDL_InitSubSystem in CreateSDL. SDL counts these calls,
    // so other windows keep the video subsystem.
    ~SdlWindow() override {
        if (m_cursor) SDL_FreeCursor(m_cursor);
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::unique_ptr<GLContext> CreateContext(std::string& error) override {
        // Picks up the 3.3 core, double-buffered attributes that CreateSDL set before making the
        // window.
        SDL_GLContext ctx = SDL_GL_CreateContext(m_window);
        if (ctx == nullptr) {
            error = SDL_GetError();
            return nullptr;
        }
        return std::make_unique<SdlContext>(m_window, ctx);
    }
    RDisplayMode DesktopMode() const override {
        // A mode the game set wins over the desktop's. When SDL cannot read the display, the
        // result is a default mode of zero size.
        if (m_has_mode) return Ours(m_mode);
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(m_window), &m) != 0) return {};
        return Ours(m);
    }
    std::vector<RDisplayMode> DisplayModes() const override {
        std::vector<RDisplayMode> modes;
        // Lists only the modes of the display the window is on. Modes SDL fails to read are
        // skipped, and two SDL modes can map to equal entries through Ours.
        const int display = SDL_GetWindowDisplayIndex(m_window);
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
            SDL_DisplayMode m{};
            if (SDL_GetDisplayMode(display, i, &m) == 0) modes.push_back(Ours(m));
        }
        return modes;
    }
    bool SetDisplayMode(const RDisplayMode& mode) override {
        const int display = SDL_GetWindowDisplayIndex(m_window);
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
            SDL_DisplayMode m{};
            // The first SDL mode that Ours maps to the request is taken. SDL_SetWindowDisplayMode
            // only sets the mode used in exclusive full screen.
            if (SDL_GetDisplayMode(display, i, &m) != 0 || !(Ours(m) == mode)) continue;
            if (SDL_SetWindowDisplayMode(m_window, &m) != 0) return false;
            // Remembered so that DesktopMode reports it and SetFullscreen picks exclusive full
            // screen.
            m_mode = m;
            m_has_mode = true;
            if (m_fullscreen) SetFullscreen(true);  // the new mode takes effect
            return true;
        }
        return false;
    }
    void ClientSize(int& w, int& h) const override { SDL_GL_GetDrawableSize(m_window, &w, &h); }
    void SetCaption(const std::string& text) override { SDL_SetWindowTitle(m_window, text.c_str()); }
    uint64_t SystemHandle() const override { return SdlSystemHandle(m_window); }
    void SetApplicationTitle(const std::string& text) override {
        SDL_SetHint(SDL_HINT_APP_NAME, text.c_str());
    }
    bool PumpEvents() override {
        SDL_Event e;
        const Uint32 id = SDL_GetWindowID(m_window);
        while (SDL_PollEvent(&e)) {
            // Every event goes to input first, whichever window it belongs to.
            Input_OnSDLEvent(e, id);
            // A quit is latched: m_open never becomes true again, so later calls keep returning
            // false.
            if (e.type == SDL_QUIT) m_open = false;
            // Window events of other windows, such as the loading window, are not handled here.
            if (e.type != SDL_WINDOWEVENT || e.window.windowID != id) continue;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED && m_on_paint) m_on_paint();
            if ((e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) &&
                m_on_resized)
                m_on_resized();
        }
        return m_open;
    }
    RWindowRect GetClientRect() const override {
        RWindowRect r;
        // Position and size are in screen coordinates, which on a high-density display can differ
        // from the pixel size that ClientSize gives.
        SDL_GetWindowPosition(m_window, &r.x, &r.y);
        SDL_GetWindowSize(m_window, &r.w, &r.h);
        return r;
    }
    void SetClientRect(const RWindowRect& r) override {
        // Sizes below 1 become 1. The size is set before the move.
        SDL_SetWindowSize(m_window, std::max(r.w, 1), std::max(r.h, 1));
        SDL_SetWindowPosition(m_window, r.x, r.y);
    }
    void SetBorder(const RBorderStyle& style) override {
        m_border = style;
        SDL_SetWindowBordered(m_window, style.border ? SDL_TRUE : SDL_FALSE);
        // A window without a border is never resizable, whatever sizeable says.
        SDL_SetWindowResizable(m_window, style.border && style.sizeable ? SDL_TRUE : SDL_FALSE);
        SdlSetBorderButtons(m_window, style);
    }
    RBorderStyle Border() const override { return m_border; }
    // With a mode of the game's own the full screen is exclusive, in that mode.
    void SetFullscreen(bool on) override {
        // Remembered so SetDisplayMode can apply a new mode at once while in full screen. Passing
        // false returns the window to windowed mode.
        m_fullscreen = on;
        const Uint32 kind = m_has_mode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(m_window, on ? kind : 0);
    }
    void SetVisible(bool on) override {
        if (on) {
            SDL_ShowWindow(m_window);
        } else {
            SDL_HideWindow(m_window);
        }
    }
    bool Visible() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    void SetStayOnTop(bool on) override { SDL_SetWindowAlwaysOnTop(m_window, on ? SDL_TRUE : SDL_FALSE); }
    void SetMinimumClientSize(int w, int h) override {
        SDL_SetWindowMinimumSize(m_window, std::max(w, 1), std::max(h, 1));
    }
    void SetCursor(int cursor) override {
        if (cursor == -1) {
            // Only hides the cursor; the owned cursor object is kept.
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_SystemCursor id = SystemCursor(cursor);
        // Only one created cursor is owned at a time, and the old one is freed first. If creation
        // fails, no cursor of ours is set, but the cursor is still shown.
        if (m_cursor) SDL_FreeCursor(m_cursor);
        m_cursor = SDL_CreateSystemCursor(id);
        if (m_cursor) SDL_SetCursor(m_cursor);
        SDL_ShowCursor(SDL_ENABLE);
    }
    void GetMouseGlobal(int& x, int& y) override { SDL_GetGlobalMouseState(&x, &y); }
    void SetMouseGlobal(int x, int y) override { SDL_WarpMouseGlobal(x, y); }
    std::string GetClipboard() override {
        // SDL returns an allocated copy that must be released with SDL_free. A null result becomes
        // an empty string.
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        SDL_free(t);
        return s;
    }
    void SetClipboard(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

  private:
    static RDisplayMode Ours(const SDL_DisplayMode& m) {
        // Example: a 1920x1080 SDL mode with a 24-bit format and refresh rate 0 becomes {1920,
        // 1080, 32, 60}.
        const int bits = int(SDL_BITSPERPIXEL(m.format));
        return {m.w, m.h, bits == 24 ? 32 : bits, m.refresh_rate > 0 ? m.refresh_rate : 60};
    }

    // The nearest of the platform's cursors to each cursor constant.
    static SDL_SystemCursor SystemCursor(int cursor) {
        // Constants not listed here, namely 0, -2, -5, -10, -12, -16 and -20, fall back to the
        // arrow.
        switch (cursor) {
            case -3:
                return SDL_SYSTEM_CURSOR_CROSSHAIR;
            case -4:
                return SDL_SYSTEM_CURSOR_IBEAM;
            case -6:
                return SDL_SYSTEM_CURSOR_SIZENESW;
            case -7:
            case -15:
                return SDL_SYSTEM_CURSOR_SIZENS;
            case -8:
                return SDL_SYSTEM_CURSOR_SIZENWSE;
            case -9:
            case -14:
                return SDL_SYSTEM_CURSOR_SIZEWE;
            case -11:
            case -17:
                return SDL_SYSTEM_CURSOR_WAIT;
            case -13:
            case -18:
                return SDL_SYSTEM_CURSOR_NO;
            case -19:
                return SDL_SYSTEM_CURSOR_WAITARROW;
            case -21:
                return SDL_SYSTEM_CURSOR_HAND;
            case -22:
                return SDL_SYSTEM_CURSOR_SIZEALL;
            default:
                return SDL_SYSTEM_CURSOR_ARROW;
        }
    }

    SDL_Window* m_window;
    SDL_Cursor* m_cursor = nullptr;
    bool m_open = true;
    bool m_fullscreen = false;
    bool m_has_mode = false;  // the game chose a display mode
    // Meaningful only while m_has_mode is set.
    SDL_DisplayMode m_mode{};
    RBorderStyle m_border;
};

//---- [SECTION] Headless window and EGL surfaceless context ---------------

class EglContext : public GLContext {
  public:
    EglContext(EGLDisplay d, EGLContext c) : m_display(d), m_ctx(c) {}
    ~EglContext() override {
        // Releases the context from the thread first, so it is not left current once it is
        // destroyed.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_display, m_ctx);
        // The display stays initialised: Mesa unloads its driver on the last
        // terminate, and a driver loaded again for the next device costs time.
    }
    // Nothing to show; finishing the frame keeps timing comparable with a window.
    bool Present(unsigned, int, int, int, int, int, int, int, int, bool) override {
        glFlush();
        return true;
    }
    void SetSwapInterval(int) override {}

  private:
    EGLDisplay m_display;
    EGLContext m_ctx;
};

std::unique_ptr<GLContext> CreateSurfacelessContext(std::string& error) {
    // Without a GPU Mesa must fall back to its software rasteriser; asking for
    // it here keeps the choice out of every command line that runs us.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // Passing EGL_NO_DISPLAY asks for client extensions, which are available before any display is
    // opened.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform";
        return nullptr;
    }
    EGLDisplay display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = "cannot open the EGL surfaceless display";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        // Each failure after eglInitialize terminates the display again, so a failed call leaves
        // no display open.
        eglTerminate(display);
        error = "EGL has no desktop OpenGL";
        return nullptr;
    }
    const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // When no config matches, count stays 0 and the context is created without one
    // (EGL_NO_CONFIG_KHR).
    eglChooseConfig(display, config_attribs, &config, 1, &count);
    const EGLint ctx_attribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                  3,
                                  EGL_CONTEXT_MINOR_VERSION,
                                  3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                  EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                  EGL_NONE};
    EGLContext ctx =
        eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctx_attribs);
    if (ctx == EGL_NO_CONTEXT) {
        eglTerminate(display);
        error = "cannot create an OpenGL 3.3 core context";
        return nullptr;
    }
    // With no surface for drawing or reading, all rendering must go to framebuffer objects.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(display, ctx);
        eglTerminate(display);
        error = "cannot make the surfaceless context current";
        return nullptr;
    }
    // The context is returned current on this thread, so the GL calls that follow go to it.
    return std::make_unique<EglContext>(display, ctx);
}

class HeadlessWindow : public Window {
  public:
    explicit HeadlessWindow(RDisplayMode desktop)
        : m_desktop(desktop), m_client{0, 0, desktop.width, desktop.height} {}
    std::unique_ptr<GLContext> CreateContext(std::string& error) override {
        return CreateSurfacelessContext(error);
    }
    RDisplayMode DesktopMode() const override { return m_desktop; }
    std::vector<RDisplayMode> DisplayModes() const override { return {m_desktop}; }
    // Only the single offered mode is accepted, and accepting it changes nothing.
    bool SetDisplayMode(const RDisplayMode& mode) override { return mode == m_desktop; }
    void ClientSize(int& w, int& h) const override {
        w = m_client.w;
        h = m_client.h;
    }
    void SetCaption(const std::string&) override {}
    // Never reports a close; nothing can request one.
    bool PumpEvents() override { return true; }
    void GetMouseGlobal(int& x, int& y) override {
        x = m_mouse_x;
        y = m_mouse_y;
    }
    void SetMouseGlobal(int x, int y) override {
        m_mouse_x = x;
        m_mouse_y = y;
    }
    std::string GetClipboard() override { return m_clipboard; }
    void SetClipboard(const std::string& text) override { m_clipboard = text; }
    RWindowRect GetClientRect() const override { return m_client; }
    void SetClientRect(const RWindowRect& r) override {
        // The minimum applies only here. SetMinimumClientSize does not resize the current rect,
        // and with the initial minimum of 0 a zero size passes.
        m_client = r;
        m_client.w = std::max(m_client.w, m_min_w);
        m_client.h = std::max(m_client.h, m_min_h);
        // Unlike the SDL window, this window runs the resize handler at once rather than from
        // PumpEvents.
        if (m_on_resized) m_on_resized();
    }
    void SetBorder(const RBorderStyle& style) override { m_border = style; }
    RBorderStyle Border() const override { return m_border; }
    void SetFullscreen(bool on) override {
        // Turning full screen on sizes the client area to the desktop; turning it off leaves the
        // rect as it is.
        if (on) SetClientRect({0, 0, m_desktop.width, m_desktop.height});
    }
    void SetVisible(bool on) override { m_visible = on; }
    bool Visible() const override { return m_visible; }
    void SetStayOnTop(bool) override {}
    void SetMinimumClientSize(int w, int h) override {
        m_min_w = w;
        m_min_h = h;
    }
    void SetCursor(int) override {}

  private:
    RDisplayMode m_desktop;
    RWindowRect m_client;
    RBorderStyle m_border;
    int m_min_w = 0, m_min_h = 0;
    bool m_visible = false;
    std::string m_clipboard;
    int m_mouse_x = 0, m_mouse_y = 0;
};

}  // namespace

std::unique_ptr<Window> Window::CreateSDL(const std::string& title, int width, int height,
                                          std::string& error) {
    // Each successful init is balanced by the SdlWindow destructor, or by the quit below when
    // window creation fails.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // These attributes apply to contexts created later, so they are set before the window and its
    // CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window starts hidden until SetVisible shows it.
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (w == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlWindow>(w);
}

std::unique_ptr<Window> Window::CreateHeadless(RDisplayMode desktop) {
    // No GL work happens until CreateContext is called.
    return std::make_unique<HeadlessWindow>(desktop);
}

}  // namespace platform
