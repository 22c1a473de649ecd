// The window as the renderer drives it: the frame style the window settings
// ask for, and how a finished frame is scaled into the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Surface.h"
#include "graphics/Graphics_Window.h"
#include "platform/Window.h"

namespace {

// A headless window whose context notes, for every presented frame, whether
// it was scaled with smoothing, and whose screen offers `modes` beside its own.
class PresentLog : public platform::GLContext {
  public:
    // Takes ownership of the real context but only borrows `smoothed`, so the vector must outlive
    // this object; LoggingWindow keeps both in step by passing its own member.
    PresentLog(std::unique_ptr<platform::GLContext> inner, std::vector<bool>& smoothed)
        : m_inner(std::move(inner)), m_smoothed(smoothed) {}
    // Notes the filter choice before forwarding, so a present that fails below still leaves one
    // entry per call; the result of the wrapped context is passed back unchanged.
    bool Present(unsigned fbo, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                 bool linear) override {
        m_smoothed.push_back(linear);
        return m_inner->Present(fbo, sx, sy, sw, sh, dx, dy, dw, dh, linear);
    }
    // Only presentation is observed; the swap interval goes straight through so the renderer's
    // vsync setting behaves as on the plain headless context.
    void SetSwapInterval(int interval) override { m_inner->SetSwapInterval(interval); }

  private:
    std::unique_ptr<platform::GLContext> m_inner;
    std::vector<bool>& m_smoothed;
};

// Wraps a headless window: every call is forwarded except context creation, which inserts the
// present log, and the display-mode calls, which work from the test's own `modes` list and the
// last accepted mode.
class LoggingWindow : public platform::Window {
  public:
    std::vector<bool> smoothed;
    std::vector<platform::RDisplayMode> modes;
    std::optional<platform::RDisplayMode> chosen;

    // On failure the wrapped window fills `error` and returns null; null is passed on instead of a
    // logger around nothing, so GR_D3D_Init can report the message.
    std::unique_ptr<platform::GLContext> CreateContext(std::string& error) override {
        auto inner = m_inner->CreateContext(error);
        return inner ? std::make_unique<PresentLog>(std::move(inner), smoothed) : nullptr;
    }
    // Before any mode is accepted this is the headless window's own 256 x 256, 32 bit, 60 Hz mode;
    // afterwards it is whatever SetDisplayMode last stored.
    platform::RDisplayMode DesktopMode() const override { return chosen ? *chosen : m_inner->DesktopMode(); }
    // The window's current mode is not in this list, so a request for the current mode can only
    // succeed if the renderer accepts it without calling SetDisplayMode.
    std::vector<platform::RDisplayMode> DisplayModes() const override { return modes; }
    // Refuses any mode not listed exactly, field by field; on refusal `chosen` keeps its earlier
    // value, which the display test checks after every failed request.
    bool SetDisplayMode(const platform::RDisplayMode& mode) override {
        if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return false;
        chosen = mode;
        return true;
    }
    void ClientSize(int& w, int& h) const override { m_inner->ClientSize(w, h); }
    void SetCaption(const std::string& text) override { m_inner->SetCaption(text); }
    bool PumpEvents() override { return m_inner->PumpEvents(); }
    void GetMouseGlobal(int& x, int& y) override { m_inner->GetMouseGlobal(x, y); }
    void SetMouseGlobal(int x, int y) override { m_inner->SetMouseGlobal(x, y); }
    std::string GetClipboard() override { return m_inner->GetClipboard(); }
    void SetClipboard(const std::string& text) override { m_inner->SetClipboard(text); }
    platform::RWindowRect GetClientRect() const override { return m_inner->GetClientRect(); }
    void SetClientRect(const platform::RWindowRect& r) override { m_inner->SetClientRect(r); }
    void SetBorder(const platform::RBorderStyle& style) override { m_inner->SetBorder(style); }
    platform::RBorderStyle Border() const override { return m_inner->Border(); }
    void SetFullscreen(bool on) override { m_inner->SetFullscreen(on); }
    void SetVisible(bool on) override { m_inner->SetVisible(on); }
    bool Visible() const override { return m_inner->Visible(); }
    void SetStayOnTop(bool on) override { m_inner->SetStayOnTop(on); }
    void SetMinimumClientSize(int w, int h) override { m_inner->SetMinimumClientSize(w, h); }
    void SetCursor(int cursor) override { m_inner->SetCursor(cursor); }

  private:
    // Initialised in the member declaration, so every LoggingWindow starts with the same 256 x 256
    // screen.
    std::unique_ptr<platform::Window> m_inner = platform::Window::CreateHeadless({256, 256, 32, 60});
};

// Pixel art stays sharp: a frame is smoothed only when it is scaled and
// interpolation is on.
TEST(GraphicsWindowTest, ScaledFramesAreSmoothedOnlyWithInterpolation) {
    LoggingWindow window;
    // The frame is 64 x 64, so a shown size of 128 scales it by 2 and a shown size of 64 leaves it
    // at 1 : 1.
    ASSERT_TRUE(GR_D3D_Init(window, 64, 64, 0)) << GR_D3D_Last_Error();
    struct Case {
        bool interpolation;
        int shownSize;
        bool smoothed;
    };
    const Case cases[] = {{false, 128, false}, {true, 128, true}, {true, 64, false}, {false, 64, false}};
    for (const Case& c : cases) {
        GR_Set_Interpolation(c.interpolation);
        const int size = c.shownSize;
        // The region source decides the destination rectangle of the present; with 128 the
        // 64-pixel frame is drawn twice as large.
        GR_D3D_Set_Region_Rect_Source([size] { return RRegionRect{0, 0, size, size}; });
        // Cleared per case so the expectation below proves one End_Frame made exactly one present
        // with the expected filter.
        window.smoothed.clear();
        EXPECT_TRUE(GR_D3D_End_Frame());
        EXPECT_EQ(window.smoothed, std::vector<bool>{c.smoothed})
            << "interpolation " << c.interpolation << ", shown at " << size;
    }
    // Interpolation, the region source and the device are global state that outlives the test, so
    // they are put back for the tests that follow.
    GR_Set_Interpolation(false);
    GR_D3D_Set_Region_Rect_Source(nullptr);
    GR_D3D_Free();
}

// A display request takes the current mode's fields for arguments of 0 and
// succeeds for the current mode and the offered ones only.
TEST(GraphicsWindowTest, DisplayRequestsTakeOfferedModesOnly) {
    LoggingWindow window;  // its own mode: 256 x 256, 32 bits, 60 Hz
    window.modes = {{800, 600, 32, 60}, {800, 600, 16, 60}, {1024, 768, 32, 75}};
    ASSERT_TRUE(GR_D3D_Init(window, 64, 64, 0)) << GR_D3D_Last_Error();
    struct Case {
        const char* name;
        int (*request)();
        int result;
        platform::RDisplayMode after;
    };
    // The cases run in order and each starts from the mode the previous one left, e.g. the depth
    // request keeps the 800 x 600 and 60 Hz chosen just before; display_test_all takes width,
    // height, frequency, depth, and its zeros take the current 16 bits and 60 Hz, giving a mode
    // that is not offered.
    const Case cases[] = {
        {"the current size", [] { return display_set_size(256, 256); }, 1, {256, 256, 32, 60}},
        {"a size not offered", [] { return display_set_size(640, 480); }, 0, {256, 256, 32, 60}},
        {"an offered size", [] { return display_set_size(800, 600); }, 1, {800, 600, 32, 60}},
        {"its other depth", [] { return display_set_colordepth(16); }, 1, {800, 600, 16, 60}},
        {"a frequency not offered", [] { return display_set_frequency(75); }, 0, {800, 600, 16, 60}},
        {"testing changes nothing",
         [] { return display_test_all(1024, 768, 75, 32); },
         1,
         {800, 600, 16, 60}},
        {"testing a mode not offered",
         [] { return display_test_all(1024, 768, 0, 0); },
         0,
         {800, 600, 16, 60}},
        {"all fields", [] { return display_set_all(1024, 768, 75, 32); }, 1, {1024, 768, 32, 75}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.request(), c.result) << c.name;
        EXPECT_EQ(window.DesktopMode(), c.after) << c.name;
    }
    // The getters report the accepted mode, here the last one set through display_set_all.
    EXPECT_EQ(display_get_width(), 1024);
    EXPECT_EQ(display_get_frequency(), 75);
    GR_D3D_Free();
}

// display_reset resets the device after the next presentation (which frees
// the surfaces), once.
TEST(GraphicsWindowTest, DisplayResetComesAfterTheNextFrame) {
    LoggingWindow window;
    ASSERT_TRUE(GR_D3D_Init(window, 64, 64, 0)) << GR_D3D_Last_Error();
    int surface = Surface_Create(8, 8);
    // Only a request: the surface must survive until the frame is presented.
    display_reset(0);
    EXPECT_TRUE(Surface_Exists(surface));
    EXPECT_TRUE(GR_D3D_End_Frame());
    EXPECT_FALSE(Surface_Exists(surface));
    // The request is dropped after one reset, so the surface created next survives the following
    // frame.
    EXPECT_FALSE(GR_D3D_Reset_Requested());
    surface = Surface_Create(8, 8);
    EXPECT_TRUE(GR_D3D_End_Frame());
    EXPECT_TRUE(Surface_Exists(surface));
    GR_D3D_Free();
}

// Every window setting reaches the frame: border, sizeable and its buttons;
// full screen has no frame at all.
TEST(GraphicsWindowTest, FrameFollowsBorderSizeableAndIcons) {
    auto window = platform::Window::CreateHeadless({1024, 768, 32, 60});
    RWindowSettings settings;
    settings.sizeable = true;
    // Only sizeable is changed from the defaults; the style fields are border, sizeable and icons,
    // all three set here.
    Window_Attach(window.get(), settings);
    using Style = platform::RBorderStyle;
    EXPECT_EQ(window->Border(), (Style{true, true, true}));
    window_set_showicons(false);
    EXPECT_EQ(window->Border(), (Style{true, true, false}));
    window_set_sizeable(false);
    EXPECT_EQ(window->Border(), (Style{true, false, false}));
    window_set_showicons(true);
    window_set_showborder(false);
    // Icons come back on while the frame has no border; sizeable stays off from before.
    EXPECT_EQ(window->Border(), (Style{false, false, true}));
    window_set_fullscreen(true);
    // Full screen clears all three fields regardless of the stored settings.
    EXPECT_EQ(window->Border(), (Style{false, false, false}));
    window_set_fullscreen(false);
    window_set_showborder(true);
    // Leaving full screen restores the stored settings: border and icons on, sizeable still off.
    EXPECT_EQ(window->Border(), (Style{true, false, true}));
    // Detaches the window so the global settings do not keep a pointer to a window destroyed at
    // the end of the test.
    Window_Attach(nullptr, {});
}

}  // namespace
