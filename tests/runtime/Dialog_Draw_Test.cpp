// The dialogs drawn on a headless device: probes of the pixels where the box, its buttons and its text
// must be (font rasters differ between systems, so no whole-image references).
#include <gtest/gtest.h>

#include "Dialog_TestSupport.h"
#include "core/BM32_Bitmap.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Main.h"
#include "platform/Device.h"
#include "platform/Platform_Gui.h"
#include "platform/Window.h"
#include "runtime/Dialog_Error.h"
#include "runtime/Dialog_Info.h"
#include "runtime/Dialog_Message.h"

namespace {
constexpr int kW = 640, kH = 480;

// One device for the whole suite: the toolkit keeps its font texture on the first device it draws on.
class DialogDraw : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_window = platform::Window::CreateHeadless({kW, kH, 32, 60});
        s_ready = GR_D3D_Init(*s_window, kW, kH, 0);
    }
    static void TearDownTestSuite() {
        Dialog_ReleaseDevice();
        GR_D3D_Free();
        s_window.reset();
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << GR_D3D_Last_Error(); }
    // A few frames of the form (its layout settles), the last one drawn over black. An empty frame is
    // drawn first, so that the font texture exists when the form's frames are built.
    std::unique_ptr<TBitmap32> Draw(CDialogForm& form) {
        platform::Gui& gui = Dialog_Gui();
        gui.BeginFrame(kW, kH, 1.0f / 60);
        gui.EndFrame();
        gui.Render(*GR_Device());
        for (int i = 0; i < 3; ++i) {
            gui.BeginFrame(kW, kH, 1.0f / 60);
            form.Frame();
            gui.EndFrame();
        }
        platform::Device& device = *GR_Device();
        device.Clear(true, 0xFF000000, false, 0);
        gui.Render(device);
        return GR_D3D_Capture(0, 0, kW, kH);
    }
    static int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
    // Pixels of a rectangle that pass a test.
    template <class F>
    static int Count(const TBitmap32& shot, int x1, int y1, int x2, int y2, F test) {
        int n = 0;
        for (int y = std::max(y1, 0); y < std::min(y2, kH); ++y)
            for (int x = std::max(x1, 0); x < std::min(x2, kW); ++x) n += test(shot.GetPixel(x, y)) ? 1 : 0;
        return n;
    }
    static inline std::unique_ptr<platform::Window> s_window;
    static inline bool s_ready = false;
};

bool Bluish(uint32_t p) {
    return int(p & 255) > int((p >> 16) & 255) + 30;
}
bool White(uint32_t p) {
    return (p & 0xFFFFFF) == 0xFFFFFF ||
           (((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200);
}

TEST_F(DialogDraw, MessageBoxShowsItsTextAndButtonsOverTheFrame) {
    MessageSettings() = RMessageSettings{};
    CMessageForm form;
    form.Prepare("Hello there", {"Yes", "", "No"}, false, "");
    auto shot = Draw(form);
    ASSERT_NE(shot, nullptr);
    float x = 0, y = 0;
    ASSERT_TRUE(Dialog_ButtonCentre("Yes##1", x, y));
    EXPECT_TRUE(Bluish(shot->GetPixel(int(x) - 30, int(y))))
        << std::hex << shot->GetPixel(int(x) - 30, int(y));
    ASSERT_TRUE(Dialog_ButtonCentre("No##3", x, y));
    EXPECT_TRUE(Bluish(shot->GetPixel(int(x) + 30, int(y))));
    // Centred box of 348 pixels: white text in its top rows, dark box around it, black outside.
    const int left = (kW - 348) / 2;
    EXPECT_GT(Count(*shot, left, 0, left + 348, int(y) - 15, White), 20);
    EXPECT_EQ(Count(*shot, 0, 0, left - 2, kH, [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 0);
    const uint32_t box = shot->GetPixel(left + 4, int(y) - 20);
    EXPECT_TRUE(Channel(box, 16) > 5 && Channel(box, 16) < 60) << std::hex << box;
}

TEST_F(DialogDraw, ErrorFormShowsAbortAndHidesIgnoreForFatalErrors) {
    for (bool ignore : {true, false}) {
        CErrorForm form;
        form.Prepare("ERROR in action number 1", ignore);
        auto shot = Draw(form);
        ASSERT_NE(shot, nullptr);
        float x = 0, y = 0;
        ASSERT_TRUE(Dialog_ButtonCentre("Abort", x, y));
        EXPECT_TRUE(Bluish(shot->GetPixel(int(x) - 30, int(y))));
        EXPECT_EQ(Dialog_ButtonCentre("Ignore", x, y), ignore);
        EXPECT_GT(Count(*shot, 0, 0, kW, kH, White), 20);  // the memo's text
    }
}

TEST_F(DialogDraw, GameInformationDrawsItsRunsInTheirColours) {
    RGameInfo& info = GameData().gameInfo;
    const RGameInfo saved = info;
    info.color = 0xFFFFFF;
    info.left = 0;
    info.top = 0;
    info.width = kW;
    info.height = kH;
    info.border = false;  // no caption bar: the text starts at the window's padding
    const std::string rtf =
        "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\fs48\\cf1\\b RED RED\\par"
        "\\cf2\\b0\\i blue blue\\par}";
    info.text.assign(rtf.begin(), rtf.end());
    CInfoForm form;
    form.Prepare();
    auto shot = Draw(form);
    ASSERT_NE(shot, nullptr);
    auto red = [](uint32_t p) { return Channel(p, 16) > 180 && Channel(p, 8) < 90 && Channel(p, 0) < 90; };
    auto blue = [](uint32_t p) { return Channel(p, 0) > 180 && Channel(p, 16) < 90 && Channel(p, 8) < 90; };
    // 24-point lines: the red one (capitals, nothing below the baseline) above the blue one.
    const int split = int(form.Layout().Pieces().back().lineTop) + 10;
    EXPECT_GT(Count(*shot, 0, 0, kW, split, red), 100);
    EXPECT_EQ(Count(*shot, 0, split, kW, kH, red), 0);
    EXPECT_GT(Count(*shot, 0, split, kW, kH, blue), 100);
    EXPECT_GT(Count(*shot, 0, 0, kW, kH, [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }), kW * kH / 2);
    info = saved;
}
}  // namespace
