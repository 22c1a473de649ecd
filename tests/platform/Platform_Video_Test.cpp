/*
 * Tests the video decoder on files made at run time by WriteTestVideo. One test reads every frame
 * of a four-frame clip in two passes, with Rewind between them, and checks each frame's size, time
 * and colour. The other gives it a missing file, a file of junk bytes, a clip cut in half and a
 * clip wider than kMaxVideoSide. The second test uses one decoder object for all its opens, so
 * each Open has to leave it as if new.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Platform_Video_TestSupport.h"
#include "platform/Platform_Video.h"

namespace {
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// True when each of the three colour bytes differs by at most 12 and the alpha byte is 255. The
// slack absorbs lossy MPEG-4 coding and the conversion between RGB and YUV.
bool Near(uint32_t argb, uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((argb >> shift) & 255) - int((rgb >> shift) & 255)) > 12) return false;
    return (argb >> 24) == 255;
}

TEST(VideoDecoder, FramesInOrderWithTheirTimesThenRewind) {
    const std::string path = TempPath("zandor_video_test.avi");
    std::string error;
    ASSERT_TRUE(WriteTestVideo(path, 48, 32, 4, error)) << error;
    platform::VideoDecoder video;
    ASSERT_TRUE(video.Open(path)) << video.Error();
    EXPECT_EQ(video.Width(), 48);
    EXPECT_EQ(video.Height(), 32);
    std::vector<uint32_t> pixels;
    double seconds = -1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(video.NextFrame(pixels, seconds)) << video.Error();
            ASSERT_EQ(pixels.size(), 48u * 32u);
            // Frames are written at 25 a second, so frame i carries i * 0.04 seconds: 0, 0.04,
            // 0.08 and 0.12.
            EXPECT_NEAR(seconds, i * 0.04, 1e-6);
            EXPECT_TRUE(Near(pixels[0], TestVideoColor(i)) && Near(pixels.back(), TestVideoColor(i)))
                << std::hex << pixels[0] << " frame " << i;
        }
        // After the last frame NextFrame returns false with an empty error, so reaching the end is
        // not an error. Rewind must then start again at frame 0, time 0.
        EXPECT_FALSE(video.NextFrame(pixels, seconds));
        EXPECT_EQ(video.Error(), "");
        ASSERT_TRUE(video.Rewind()) << video.Error();
    }
    std::filesystem::remove(path);
}

TEST(VideoDecoder, RefusesMissingCorruptAndOversizedFiles) {
    platform::VideoDecoder video;
    EXPECT_FALSE(video.Open(TempPath("zandor_no_such_video.avi")));
    EXPECT_NE(video.Error().find("Cannot open the video"), std::string::npos) << video.Error();

    const std::string junk = TempPath("zandor_junk_video.avi");
    std::ofstream(junk, std::ios::binary) << std::string(4096, '\x5A');
    EXPECT_FALSE(video.Open(junk));
    EXPECT_FALSE(video.Error().empty());

    // A real video cut in the middle: whatever is decoded, it ends without harm.
    const std::string cut = TempPath("zandor_cut_video.avi");
    std::string error;
    ASSERT_TRUE(WriteTestVideo(cut, 48, 32, 8, error)) << error;
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    std::vector<uint32_t> pixels;
    double seconds = 0;
    // A cut file may fail to open. If it opens, every frame it yields still has the full size, and
    // the cap of 100 keeps the loop finite.
    if (video.Open(cut)) {
        for (int i = 0; i < 100 && video.NextFrame(pixels, seconds); ++i) EXPECT_EQ(pixels.size(), 48u * 32u);
    }

    const std::string wide = TempPath("zandor_wide_video.avi");
    ASSERT_TRUE(WriteTestVideo(wide, platform::kMaxVideoSide + 16, 16, 1, error)) << error;
    EXPECT_FALSE(video.Open(wide));
    EXPECT_NE(video.Error().find("larger than"), std::string::npos) << video.Error();
    // After a refused Open no earlier stream is left to read from.
    EXPECT_FALSE(video.NextFrame(pixels, seconds));
    for (const std::string& p : {junk, cut, wide}) std::filesystem::remove(p);
}
}  // namespace
