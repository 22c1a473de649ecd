// Image files (PNG writer and reader, GIF frames, JPEG), bitmap operations and
// the colour helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/BM32_Bitmap.h"
#include "core/Graphics_Color.h"
#include "core/Support_Stream.h"

namespace {

// Pixel words are ARGB with alpha in the top byte. The six chosen cover opaque, fully transparent,
// half and nearly transparent pixels, so the in-memory decode must return each word unchanged
// while the file load flattens alpha.
TEST(PngFiles, WriterRoundTripsThroughLibpngAndLoadFlattensTransparency) {
    TBitmap32 b(3, 2);
    const uint32_t px[] = {0xFF102030, 0x00FFFFFF, 0x80FF0000, 0xFF000000, 0xFFFFFFFF, 0x01020304};
    std::memcpy(b.Pixels(), px, sizeof px);
    const std::vector<uint8_t> png = b.ToPNG();
    ASSERT_GT(png.size(), 8u);
    // The last 12 bytes must be the closing IEND chunk as PNG defines it: a zero length, the type,
    // and the CRC of that type.
    EXPECT_EQ(std::vector<uint8_t>(png.end() - 12, png.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
    auto back = BM32_Decode_PNG(png.data(), png.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(0, std::memcmp(back->Pixels(), px, sizeof px));  // alpha 0 written as 0

    const std::string path = testing::TempDir() + "t.png";
    ASSERT_TRUE(b.SaveToImageFile(path));
    TBitmap32 loaded;
    ASSERT_TRUE(loaded.LoadFromImageFile(path));
    EXPECT_EQ(loaded.GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(loaded.GetPixel(1, 0), 0xFF010000u);  // transparent shows the fill 0x000001
    // A missing file and an unwritable path both give false instead of throwing.
    EXPECT_FALSE(loaded.LoadFromImageFile(testing::TempDir() + "missing.png"));
    EXPECT_FALSE(b.SaveToImageFile(testing::TempDir() + "no/such/dir/x.png"));
}

// A GIF of 2 x 1 with two frames: frame 1 draws index 1 at (0, 0) with no
// disposal; frame 2 draws index 2 at (1, 0) with index 0 transparent.
std::vector<uint8_t> TwoFrameGif(int first_disposal) {
    // Header: the signature, then width 2 and height 1 little-endian. Next comes packed byte 0xF1
    // (global table present, size field 1, so 2^(1+1) = 4 entries), then background 0 and aspect
    // 0. The table then holds black, red, green and blue.
    std::vector<uint8_t> g = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0xF1, 0, 0,
                              // global colour table: 4 entries
                              0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    auto frame = [&](int disposal, int transparent, int left, int index) {
        // Graphic control extension: the packed byte holds the disposal in bits 2-4 and the
        // transparency flag in bit 0, followed by zero delay, the transparent index and a
        // terminator. Then comes an image descriptor for one pixel at (left, 0) with no local
        // table.
        g.insert(g.end(), {0x21, 0xF9, 4, uint8_t((disposal << 2) | (transparent >= 0 ? 1 : 0)), 0, 0,
                           uint8_t(transparent < 0 ? 0 : transparent), 0});
        g.insert(g.end(), {0x2C, uint8_t(left), 0, 0, 0, 1, 0, 1, 0, 0});
        // LZW, minimum code size 2: clear (4), the index, end (5), packed in 3-bit codes.
        const uint32_t bits = 4u | (uint32_t(index) << 3) | (5u << 6);
        // Worked for index 1: 4 | 8 | 320 = 332 = 0x14C. The data is therefore min code size 2, a
        // 2-byte sub-block 0x4C 0x01, and the 0 terminator.
        g.insert(g.end(), {2, 2, uint8_t(bits), uint8_t(bits >> 8), 0});
    };
    // Frame 1 is opaque red at x = 0. Frame 2 paints green at x = 1, because only index 0 is
    // transparent. 0x3B ends the file.
    frame(first_disposal, -1, 0, 1);
    frame(0, 0, 1, 2);
    g.push_back(0x3B);
    return g;
}

TEST(GifFiles, FramesComposeOnTheFillWithDisposal) {
    std::vector<std::unique_ptr<TBitmap32>> frames;
    const uint32_t fill = 0xFF408000;
    auto gif = TwoFrameGif(1);  // keep frame 1 under frame 2
    ASSERT_TRUE(BM32_Decode_GIF(gif.data(), gif.size(), fill, frames));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->GetPixel(0, 0), 0xFFFF0000u);
    // Frame 1 covers only x = 0, so x = 1 of the first composed frame still shows the fill passed
    // in.
    EXPECT_EQ(frames[0]->GetPixel(1, 0), fill);
    // With disposal 1 the second frame is drawn on top of the first, so the red pixel survives.
    EXPECT_EQ(frames[1]->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(frames[1]->GetPixel(1, 0), 0xFF00FF00u);

    gif = TwoFrameGif(2);  // any other disposal refills the canvas
    ASSERT_TRUE(BM32_Decode_GIF(gif.data(), gif.size(), fill, frames));
    EXPECT_EQ(frames[1]->GetPixel(0, 0), fill);
}

// Every truncation and random corruption of each format: decoders may refuse
// but must neither crash nor read outside the buffer (ASan in the test build).
TEST(ImageFiles, DecodersSurviveCorruptFiles) {
    TBitmap32 b(5, 4);
    // Opaque pixels whose colours step by 0x0A0B0C, so the encoded bodies are not uniform.
    for (int i = 0; i < 20; ++i) b.Pixels()[i] = 0xFF000000u | uint32_t(i * 0x0A0B0C);
    const std::vector<std::vector<uint8_t>> seeds = {b.ToPNG(), b.ToBMP(), TwoFrameGif(1)};
    std::mt19937 rng(7);
    for (const auto& seed : seeds) {
        // Every prefix length from 0 to one byte short of the whole file, with results ignored:
        // only crashes and out-of-bounds reads count.
        for (size_t n = 0; n < seed.size(); ++n) BM32_Decode_Image(seed.data(), n);
        for (int round = 0; round < 500; ++round) {
            std::vector<uint8_t> f = seed;
            // Three random bytes are overwritten, but never the first 8, which hold the PNG
            // signature and the GIF header. The fixed seed 7 keeps failures repeatable.
            for (int k = 0; k < 3; ++k) f[8 + rng() % (f.size() - 8)] = uint8_t(rng());
            BM32_Decode_Image(f.data(), f.size());
        }
    }
    // A JPEG start with garbage after it, and a bare marker.
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',  0,
                            1,    1,    0,    0,    1, 0,  1,   0,   0,   0xFF, 0xD9};
    // A start marker, a JFIF header and an end marker with no frame between them yield no bitmap,
    // as do the start marker alone and a null buffer.
    EXPECT_EQ(BM32_Decode_JPEG(jpeg, sizeof jpeg), nullptr);
    EXPECT_EQ(BM32_Decode_JPEG(jpeg, 2), nullptr);
    EXPECT_EQ(BM32_Decode_Image(nullptr, 0), nullptr);
}

TEST(BitmapStream, StoredFormRoundTripsAndRejectsOtherVersions) {
    TBitmap32 b(2, 2);
    b.Fill(0x80112233);
    CStream s;
    b.SaveToStream(s);
    // Writing leaves the position at the end, so the stream is rewound before reading back.
    s.Seek(0);
    TBitmap32 back;
    ASSERT_TRUE(back.LoadFromStream(s));
    // Unlike the image-file load, the stored form keeps the 0x80 alpha.
    EXPECT_EQ(back.GetPixel(1, 1), 0x80112233u);
    CStream bad;
    // 801 is refused as the leading version word.
    bad.WriteInteger(801);
    bad.Seek(0);
    EXPECT_FALSE(back.LoadFromStream(bad));
    CStream shortened;
    // 800 passes the version check, but the stream ends after one more integer, and the load
    // reports false rather than letting the short read escape.
    shortened.WriteInteger(800);
    shortened.WriteInteger(4);
    shortened.Seek(0);
    EXPECT_FALSE(back.LoadFromStream(shortened));
}

TEST(BitmapOps, EdgeCases) {
    TBitmap32 one(1, 1);
    one.Fill(0xFF123456);
    BM32_Remove_Background(&one, 0);
    EXPECT_EQ(one.GetPixel(0, 0), 0x00123456u);

    TBitmap32 clear(10, 10);
    const RBox box = clear.BoundingBox(0);
    // Nothing found yields an inverted box, with left and top at the far edge and right and bottom
    // at 0, so left > right marks an empty result.
    EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}), (std::vector<int>{9, 9, 0, 0}));

    TBitmap32 s(2, 1);
    s.Pixels()[0] = 0xFF0000FF;
    s.Pixels()[1] = 0x00FFFFFF;
    s.Stretch(4, 2, 1);
    // Doubling 2 x 1 to 4 x 2 maps (1, 1) back onto the opaque source pixel 0.
    EXPECT_EQ(s.GetPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(s.GetPixel(2, 0), 0u);  // a transparent source contributes nothing

    TBitmap32 e(3, 3);
    e.Fill(0xFFFFFFFF);
    for (int x = 0; x < 3; ++x) e.Pixels()[x] &= 0x00FFFFFF;  // top row transparent
    BM32_Smooth_Edges(&e);
    // Only the top row is transparent, so the centre, which borders it, loses part of its alpha.
    EXPECT_EQ(e.GetPixel(1, 1) >> 24, 255u - 96u);

    TBitmap32 a(2, 2), white(1, 1);
    a.Fill(0x00ABCDEF);
    white.Fill(0xFFFFFFFF);
    // The 1 x 1 white source gives (0, 0) full alpha and leaves its RGB as it was.
    BM32_Alpha_From_Bitmap(&a, &white);
    EXPECT_EQ(a.GetPixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(a.GetPixel(1, 1), 0x00ABCDEFu);  // outside the smaller source

    auto g = BM32_Create_Gradient(100, 50, 0x000000, 0x0000FF, 0);
    EXPECT_EQ(g->GetPixel(0, 10), 0xFF000000u);
    // The last column is merged at 0.99 = 99 / 100, so it never reaches the end colour. The
    // colour's low byte lands in bits 16-23 of the pixel.
    EXPECT_EQ(g->GetPixel(99, 10), 0xFF000000u | (uint32_t(BM32_Merge_Color(0, 0xFF, 0.99)) << 16));

    TBitmap32 d(4, 4);
    // Destinations and source rectangles reaching past either bitmap are clipped, and a read
    // outside the bitmap returns 0.
    d.DrawPart(-1, 2, one, 0, 0, 5, 5);  // clipped, no writes outside
    d.DrawPart(3, 3, s, -2, -2, 100, 100);
    EXPECT_EQ(d.GetPixel(-1, 0), 0u);
}

struct ColorCase {
    const char* expr;
    double got, want;
};

TEST(Colors, ScriptHelpers) {
    // Colours are 0xBBGGRR words. make_color_rgb does not clamp, so 300 spills into green, and 1.5
    // and 2.5 both round to 2, giving 2 + 2 * 256.
    const ColorCase cases[] = {
        {"make_color_rgb(300,0,0)", make_color_rgb(300, 0, 0), 300},
        {"make_color_rgb(1.5,2.5,0)", make_color_rgb(1.5, 2.5, 0), 2 + 512},
        {"color_get_red(-1)", color_get_red(-1), -1},
        {"color_get_blue(0xFF0000)", color_get_blue(0xFF0000), 255},
        {"make_color_hsv(0,0,255)", make_color_hsv(0, 0, 255), 16777215},
        {"make_color_hsv(255,255,255)", make_color_hsv(255, 255, 255), 255},
        {"make_color_hsv(85,255,255)", make_color_hsv(85, 255, 255), 65280},
        {"color_get_hue(green)", color_get_hue(65280), 85},
        {"color_get_saturation(grey)", color_get_saturation(0x808080), 0},
        {"color_get_value(0x000080)", color_get_value(0x000080), 128},
        {"merge_color(0,255,0.5)", merge_color(0, 255, 0.5), 128},
        {"merge_color(0,0xFF00,0.25)", merge_color(0, 0xFF00, 0.25), 64 * 256},
    };
    for (const ColorCase& c : cases) EXPECT_EQ(c.got, c.want) << c.expr;
    // GR_Color_ARGB swaps red and blue into ARGB order and scales the alpha with clamping: 1 gives
    // 0xFF and -1 gives 0. GR_Color_From_ARGB reverses this and drops the alpha.
    EXPECT_EQ(GR_Color_ARGB(0x0000FF, 1), 0xFFFF0000u);
    EXPECT_EQ(GR_Color_ARGB(0x123456, -1), 0x00563412u);
    EXPECT_EQ(GR_Color_ARGB(0, 0.5), 0x80000000u);  // 127.5 rounds to even
    EXPECT_EQ(GR_Color_From_ARGB(0x80563412), 0x123456);
}

}  // namespace
