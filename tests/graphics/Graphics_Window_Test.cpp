// The window as the renderer drives it: the frame style the window settings
// ask for, and how a finished frame is scaled into the window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Window.h"
#include "platform/Window.h"

namespace {

// A headless window whose context notes, for every presented frame, whether
// it was scaled with smoothing.
class PresentLog : public platform::GLContext {
  public:
    PresentLog(std::unique_ptr<platform::GLContext> inner, std::vector<bool>& smoothed)
        : m_inner(std::move(inner)), m_smoothed(smoothed) {}
    bool Present(unsigned fbo, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh,
                 bool linear) override {
        m_smoothed.push_back(linear);
        return m_inner->Present(fbo, sx, sy, sw, sh, dx, dy, dw, dh, linear);
    }
    void SetSwapInterval(int interval) override { m_inner->SetSwapInterval(interval); }

  private:
    std::unique_ptr<platform::GLContext> m_inner;
    std::vector<bool>& m_smoothed;
};

class LoggingWindow : public platform::Window {
  public:
    std::vector<bool> smoothed;

    std::unique_ptr<platform::GLContext> CreateContext(std::string& error) override {
        auto inner = m_inner->CreateContext(error);
        return inner ? std::make_unique<PresentLog>(std::move(inner), smoothed) : nullptr;
    }
    platform::RDisplayMode DesktopMode() const override { return m_inner->DesktopMode(); }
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
    std::unique_ptr<platform::Window> m_inner = platform::Window::CreateHeadless({256, 256, 32, 60});
};

// Pixel art stays sharp: a frame is smoothed only when it is scaled and
// interpolation is on.
TEST(GraphicsWindowTest, ScaledFramesAreSmoothedOnlyWithInterpolation) {
    LoggingWindow window;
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
        GR_D3D_Set_Region_Rect_Source([size] { return RRegionRect{0, 0, size, size}; });
        window.smoothed.clear();
        EXPECT_TRUE(GR_D3D_End_Frame());
        EXPECT_EQ(window.smoothed, std::vector<bool>{c.smoothed})
            << "interpolation " << c.interpolation << ", shown at " << size;
    }
    GR_Set_Interpolation(false);
    GR_D3D_Set_Region_Rect_Source(nullptr);
    GR_D3D_Free();
}

// Every window setting reaches the frame: border, sizeable and its buttons;
// full screen has no frame at all.
TEST(GraphicsWindowTest, FrameFollowsBorderSizeableAndIcons) {
    auto window = platform::Window::CreateHeadless({1024, 768, 32, 60});
    RWindowSettings settings;
    settings.sizeable = true;
    Window_Attach(window.get(), settings);
    using Style = platform::RBorderStyle;
    EXPECT_EQ(window->Border(), (Style{true, true, true}));
    window_set_showicons(false);
    EXPECT_EQ(window->Border(), (Style{true, true, false}));
    window_set_sizeable(false);
    EXPECT_EQ(window->Border(), (Style{true, false, false}));
    window_set_showicons(true);
    window_set_showborder(false);
    EXPECT_EQ(window->Border(), (Style{false, false, true}));
    window_set_fullscreen(true);
    EXPECT_EQ(window->Border(), (Style{false, false, false}));
    window_set_fullscreen(false);
    window_set_showborder(true);
    EXPECT_EQ(window->Border(), (Style{true, false, true}));
    Window_Attach(nullptr, {});
}

}  // namespace
