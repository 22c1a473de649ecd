// The loading window through the whole start sequence: a packed game is played
// headless with a recorder standing in for the window, which must have shown
// every step of loading and preparation in order, each with its text on the bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/Runner_Main.h"
#include "core/BM32_Bitmap.h"
#include "data/DataNew_Main.h"
#include "platform/Platform_LoadWindow.h"
#include "runtime/Graphics_Init.h"

namespace fs = std::filesystem;

namespace {

using Frame = std::vector<uint32_t>;

class RecordingWindow : public platform::LoadWindow {
  public:
    RecordingWindow(int w, int h, std::vector<Frame>& frames)
        : m_size(size_t(w) * size_t(h)), m_frames(frames) {}
    void Show(const uint32_t* pixels) override { m_frames.emplace_back(pixels, pixels + m_size); }

  private:
    size_t m_size;
    std::vector<Frame>& m_frames;
};

Frame Pixels(const TBitmap32& b) {
    return Frame(b.Pixels(), b.Pixels() + size_t(b.Width()) * size_t(b.Height()));
}

TEST(LoadWindow, ShowsEveryStepInOrderWithItsText) {
    const fs::path work = fs::temp_directory_path() / ("zandor_loadwindow_" + std::to_string(getpid()));
    fs::create_directories(work);
    const fs::path game = work / "game.zgd";
    const std::string pack = std::string(ZANDOR_PACK_PATH) + " " + ZANDOR_SOURCE_DIR +
                             "/tests/games/actions -o " + game.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    fs::current_path(work);  // the game writes its output file here

    std::vector<Frame> frames;
    int windows = 0;
    Set_Load_Window_Factory([&](int w, int h, double, std::string&) {
        ++windows;
        return std::make_unique<RecordingWindow>(w, h, frames);
    });
    std::vector<std::string> args = {"zandor-run", "--headless", "--max-steps", "1", game.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(RunnerMain(int(argv.size()), argv.data()), kExitOk);
    Set_Load_Window_Factory(nullptr);

    // The form opens once the settings are read, showing "Loading"; then every
    // section and every preparation step, until "Ready" hides it.
    const std::pair<int, const char*> steps[] = {
        {0, "Loading"},
        {0, "Loading extension packages"},
        {5, "Loading triggers"},
        {6, "Loading constants"},
        {7, "Loading sounds"},
        {10, "Loading sprites"},
        {23, "Loading backgrounds"},
        {30, "Loading paths"},
        {32, "Loading scripts"},
        {34, "Loading fonts"},
        {36, "Loading time lines"},
        {38, "Loading objects"},
        {40, "Loading rooms"},
        {43, "Loading included files"},
        {45, "Loading help"},
        {47, "Loading library init code"},
        {49, "Loading room order"},
        {50, "Extracting included files"},
        {55, "Preparing extension packages"},
        {60, "Preparing constants"},
        {61, "Preparing triggers"},
        {62, "Compiling scripts"},
        {70, "Compiling time line actions"},
        {72, "Compiling object actions"},
        {80, "Preparing sounds"},
        {90, "Preparing graphics"},
        {100, "Ready"},
    };
    EXPECT_EQ(windows, 1);
    ASSERT_EQ(frames.size(), std::size(steps));
    const RGameSettings& st = GameData().settings;
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto [percent, text] = steps[i];
        EXPECT_EQ(frames[i], Pixels(*Load_Form_Picture(st, percent, text))) << text;
        EXPECT_NE(frames[i], Pixels(*Load_Form_Picture(st, percent))) << text << ": no text drawn";
    }
    HideLoadForm();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
}

}  // namespace
