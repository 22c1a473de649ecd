/*
 * Tests the splash screens: how SplashFit scales and centres, and CSplashForm shown from an image,
 * a rich-text file or a video made by WriteTestVideo. The tests cover the stop key, stop mouse,
 * close button, delay, window and scale settings. The fixture resets the splash settings and error
 * reporting before and after each test, because the setters change shared state and each bad file
 * is reported as an error. Missing or unreadable files are checked through ErrorLast rather than
 * through the forms.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Dialog_TestSupport.h"
#include "Platform_Video_TestSupport.h"
#include "core/BM32_Bitmap.h"
#include "platform/Clock.h"
#include "runtime/Dialog_Splash.h"
#include "script/Code_Error.h"

namespace {
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Saves a w x h bitmap as an image file in the temporary directory and returns its path. A failed
// save fails the test but does not stop it.
std::string WriteImage(const char* name, int w, int h) {
    const std::string path = TempPath(name);
    TBitmap32 bmp(w, h);
    EXPECT_TRUE(bmp.SaveToImageFile(path));
    return path;
}

TEST(SplashFit, ScalesAndCentresContent) {
    struct Case {
        int pw, ph, w, h;
        double scale;
        RSplashFit fit;
    } cases[] = {
        {640, 480, 1280, 960, -1, {0.5, 0, 0, 640, 480}},  // fit: the smaller ratio
        {640, 480, 100, 50, -1, {6.4, 0, 80, 640, 320}},
        {640, 480, 100, 50, 2, {2, 220, 190, 200, 100}},  // a set scale, also beyond the panel
        {100, 100, 400, 100, 1, {1, -150, 0, 400, 100}},
        {640, 480, 0, 50, -1, {1, 0, 0, 0, 0}},  // nothing to show
    };
    // With a scale of -1 the picture fits by the smaller ratio. For 100 x 50 in 640 x 480 that is
    // min(6.4, 9.6) = 6.4, giving 640 x 320 at y = (480 - 320) / 2 = 80. A set scale of 2 gives
    // 200 x 100 at (220, 190). A picture wider than its panel gets a negative x: (100 - 400) / 2 =
    // -150. A zero side gives scale 1 and an empty rectangle.
    for (const Case& c : cases) {
        const RSplashFit f = SplashFit(c.pw, c.ph, c.w, c.h, c.scale);
        EXPECT_DOUBLE_EQ(f.scale, c.fit.scale) << c.w << "x" << c.h;
        EXPECT_EQ(std::make_tuple(f.x, f.y, f.w, f.h), std::make_tuple(c.fit.x, c.fit.y, c.fit.w, c.fit.h))
            << c.w << "x" << c.h;
    }
}

class SplashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SplashSettings() = RSplashSettings{};
        ResetErrorReporting();
    }
    void TearDown() override {
        SplashSettings() = RSplashSettings{};
        ResetErrorReporting();
    }
};

TEST_F(SplashTest, EndsByTheKeyTheMouseTheCloseButtonOrTheDelayAsSet) {
    const std::string image = WriteImage("zandor_splash.png", 320, 240);
    struct Case {
        bool stopKey, stopMouse, closeButton;
        const char* action;  // "esc", "click" on the picture, "close" button
        bool ends;
    } cases[] = {
        {true, true, true, "esc", true},    {false, true, true, "esc", false},
        {true, true, true, "click", true},  {true, false, true, "click", false},
        {true, false, true, "close", true}, {true, true, false, "close", false},
    };
    // Each way of ending works only when its setting is on: Escape with the stop key, a click on
    // the picture with the stop mouse, and the X button with the close button.
    for (const Case& c : cases) {
        splash_set_stop_key(c.stopKey);
        splash_set_stop_mouse(c.stopMouse);
        splash_set_close_button(c.closeButton);
        CSplashForm form;
        // The 320 x 240 picture is drawn at scale 2, filling the 640 x 480 game window.
        ASSERT_TRUE(form.PrepareImage(image, 0));
        TFormDriver drive(form);
        EXPECT_FALSE(drive.Done());
        const std::string action = c.action;
        if (action == "esc") drive.Key(27);
        if (action == "click") drive.ClickAt(320, 240);
        if (action == "close") drive.Click("X");
        EXPECT_EQ(drive.Done(), c.ends) << c.action << " key " << c.stopKey << " mouse " << c.stopMouse;
        // Shown in the game window: the picture fits the 640 x 480 frame, centred.
        EXPECT_EQ(std::make_tuple(form.Panel().x, form.Panel().y, form.Panel().w, form.Panel().h),
                  std::make_tuple(0, 0, 640, 480));
    }

    // The stop key is off, so only the delay of 300 can end the timed form. Sleeping 320000 on the
    // clock passes that delay, and the next Step ends the form.
    splash_set_stop_key(false);
    CSplashForm timed;
    ASSERT_TRUE(timed.PrepareImage(image, 300));
    TFormDriver drive(timed);
    EXPECT_FALSE(drive.Done());
    platform::ClockSleep(320000);
    EXPECT_TRUE(drive.Step());
    std::filesystem::remove(image);
}

TEST_F(SplashTest, AWindowOfItsOwnAdaptsToThePictureAtItsPosition) {
    const std::string image = WriteImage("zandor_splash_small.png", 100, 50);
    // In a window of its own at (10, 20), with adapt on by default, the panel takes the size of
    // the scaled picture: 100 x 50 at scale 2 is 200 x 100.
    splash_set_main(false);
    splash_set_border(false);
    splash_set_scale(2);
    splash_set_position(10, 20);
    CSplashForm form;
    ASSERT_TRUE(form.PrepareImage(image, 0));
    TFormDriver drive(form);
    EXPECT_EQ(std::make_tuple(form.Panel().x, form.Panel().y, form.Panel().w, form.Panel().h),
              std::make_tuple(10, 20, 200, 100));
    splash_set_adapt(false);  // the size setting, the picture centred in it
    // Step applies the changed setting. The offsets 220 and 190 match centring 200 x 100 in 640 x
    // 480: (640 - 200) / 2 and (480 - 100) / 2.
    drive.Step();
    EXPECT_EQ(std::make_tuple(form.Panel().x, form.Panel().y, form.Panel().w, form.Panel().h),
              std::make_tuple(10 + 220, 20 + 190, 200, 100));
    show_image(image, true, 0);  // the older form: full screen, not in the game window, kept after
    EXPECT_TRUE(SplashSettings().fullscreen);
    EXPECT_FALSE(SplashSettings().main);
    std::filesystem::remove(image);
}

TEST_F(SplashTest, MissingOrBadFilesAreReportedNotShown) {
    const std::string junk = TempPath("zandor_splash_junk.avi");
    std::ofstream(junk, std::ios::binary) << std::string(1000, 'x');
    struct Case {
        void (*show)(const std::string&);
        std::string file;
        const char* error;
    } cases[] = {
        {[](const std::string& f) { splash_show_image(f, 0); }, TempPath("zandor_none.png"),
         "Image file not found."},
        {[](const std::string& f) { splash_show_image(f, 0); }, junk, "Image file not found."},
        {[](const std::string& f) { splash_show_text(f, 0); }, TempPath("zandor_none.rtf"),
         "Text file not found."},
        {[](const std::string& f) { splash_show_video(f, false); }, TempPath("zandor_none.avi"),
         "Video file not found (or name too long)."},
        {[](const std::string& f) { splash_show_video(f, false); }, junk + std::string(130, 'x'),
         "Video file not found (or name too long)."},
        {[](const std::string& f) { splash_show_video(f, false); }, junk, "Video file cannot be played."},
    };
    // Junk bytes under an image name are reported as not found, like a missing file. A video path
    // made 130 characters longer gets the same message as a missing video, and junk that exists as
    // a video is reported as unplayable.
    for (const Case& c : cases) {
        ResetErrorReporting();  // the default answer (Abort) ends reporting after the first error
        c.show(c.file);
        EXPECT_NE(ErrorLast().find(c.error), std::string::npos) << c.file << ": " << ErrorLast();
    }
    std::filesystem::remove(junk);
}

TEST_F(SplashTest, TextSplashShowsTheRichText) {
    const std::string path = TempPath("zandor_splash.rtf");
    std::ofstream(path, std::ios::binary)
        << "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\qc\\cf1 Title\\par}";
    CSplashForm form;
    ASSERT_TRUE(form.PrepareText(path, 0));
    // Only the text survives the colour table and the centring, and the form stays open until
    // Escape.
    EXPECT_EQ(form.PlainText(), "Title");
    TFormDriver drive(form);
    EXPECT_FALSE(drive.Done());
    drive.Key(27);
    EXPECT_TRUE(drive.Done());
    show_text(path, false, 0xFFFFFF, 0);  // headless: printed, back at once
    // show_text stores its colour in the shared splash settings.
    EXPECT_EQ(SplashSettings().color, 0xFFFFFF);
    std::filesystem::remove(path);
}

TEST_F(SplashTest, VideoPlaysItsFramesThenEndsOrLoops) {
    const std::string path = TempPath("zandor_splash_video.avi");
    std::string error;
    ASSERT_TRUE(WriteTestVideo(path, 32, 16, 3, error)) << error;
    for (bool loop : {false, true}) {
        CSplashForm form;
        ASSERT_TRUE(form.PrepareVideo(path, loop));
        TFormDriver drive(form);
        // Steps at about 10 ms, for at most 100 steps. Without loop the form ends after exactly 3
        // frames; with loop it keeps going past the first pass.
        for (int i = 0; i < 100 && !drive.Done(); ++i) {
            platform::ClockSleep(10000);
            drive.Step();
        }
        EXPECT_EQ(drive.Done(), !loop);
        if (loop)
            EXPECT_GT(form.FramesShown(), 3);  // a second pass at least
        else
            EXPECT_EQ(form.FramesShown(), 3);
        // 32 x 16 scales by min(20, 30) = 20, giving 640 x 320.
        EXPECT_EQ(form.Panel().w, 640);  // 32 x 16 fitted into 640 x 480
        EXPECT_EQ(form.Panel().h, 320);
    }
    // Neither pass reports an error.
    EXPECT_EQ(ErrorLast(), "");
    std::filesystem::remove(path);
}
}  // namespace
