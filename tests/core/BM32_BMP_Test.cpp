// Windows bitmap files: every layout the reader takes, and hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/BM32_Bitmap.h"

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// A bitmap file built field by field. `rows` are the stored rows in file order,
// padding included; `extra` goes between header and palette (masks).
struct BmpSpec {
    uint32_t header_size = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks_in_header;  // v3+ headers: red, green, blue, alpha
    std::vector<uint8_t> extra;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> pixels;
};

std::vector<uint8_t> Build(const BmpSpec& s) {
    std::vector<uint8_t> info;
    Put32(info, s.header_size);
    if (s.header_size == 12) {
        Put16(info, uint16_t(s.width));
        Put16(info, uint16_t(s.height));
        Put16(info, 1);
        Put16(info, s.bpp);
    } else {
        Put32(info, uint32_t(s.width));
        Put32(info, uint32_t(s.height));
        Put16(info, 1);
        Put16(info, s.bpp);
        Put32(info, s.compression);
        Put32(info, uint32_t(s.pixels.size()));
        Put32(info, 0);
        Put32(info, 0);
        Put32(info, 0);
        Put32(info, 0);
        for (uint32_t m : s.masks_in_header) Put32(info, m);
        info.resize(s.header_size, 0);
    }
    const uint32_t offset = uint32_t(14 + info.size() + s.extra.size() + s.palette.size());
    std::vector<uint8_t> f = {'B', 'M'};
    Put32(f, uint32_t(offset + s.pixels.size()));
    Put32(f, 0);
    Put32(f, offset);
    f.insert(f.end(), info.begin(), info.end());
    f.insert(f.end(), s.extra.begin(), s.extra.end());
    f.insert(f.end(), s.palette.begin(), s.palette.end());
    f.insert(f.end(), s.pixels.begin(), s.pixels.end());
    return f;
}

std::unique_ptr<TBitmap32> Decode(const std::vector<uint8_t>& f) {
    return TBitmap32::FromBMP(f.data(), f.size());
}

std::vector<uint32_t> PixelsOf(const TBitmap32& b) {
    return std::vector<uint32_t>(b.Pixels(), b.Pixels() + size_t(b.Width()) * b.Height());
}

// Four colours in B, G, R, reserved order.
const std::vector<uint8_t> kPalette = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

struct LayoutCase {
    const char* name;
    BmpSpec spec;
    int width, height;
    std::vector<uint32_t> expected;  // from the top row
};

class BmpLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(BmpLayout, DecodesToTopDownARGB) {
    const LayoutCase& c = GetParam();
    auto bmp = Decode(Build(c.spec));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Width(), c.width);
    EXPECT_EQ(bmp->Height(), c.height);
    EXPECT_EQ(PixelsOf(*bmp), c.expected);
}

BmpSpec Spec24BottomUp() {
    BmpSpec s;
    s.width = 2;
    s.height = 2;
    // bottom row first: blue, green (+2 padding); then top row: red, white
    s.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
    return s;
}

BmpSpec Spec(uint32_t header, int w, int h, uint16_t bpp, uint32_t comp, std::vector<uint8_t> palette,
             std::vector<uint8_t> pixels, std::vector<uint8_t> extra = {},
             std::vector<uint32_t> hmasks = {}) {
    BmpSpec s;
    s.header_size = header;
    s.width = w;
    s.height = h;
    s.bpp = bpp;
    s.compression = comp;
    s.palette = std::move(palette);
    s.pixels = std::move(pixels);
    s.extra = std::move(extra);
    s.masks_in_header = std::move(hmasks);
    return s;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> ws) {
    std::vector<uint8_t> v;
    for (uint32_t w : ws) Put32(v, w);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpLayout,
    testing::Values(
        LayoutCase{"bpp24_bottom_up", Spec24BottomUp(), 2, 2, {kRed, 0xFFFFFFFF, kBlue, kGreen}},
        // Top-down: the first stored row is the top.
        LayoutCase{
            "bpp24_top_down", Spec(40, 1, -2, 24, 0, {}, {0, 0, 255, 0, 0, 255, 0, 0}), 1, 2, {kRed, kGreen}},
        // 1 bit, 10 pixels wide: two bytes of bits then two of padding.
        LayoutCase{
            "bpp1_palette",
            Spec(40, 10, 1, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0b10100000, 0b01000000, 0, 0}),
            10,
            1,
            {0xFFFFFFFF, kBlack, 0xFFFFFFFF, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, 0xFFFFFFFF}},
        LayoutCase{
            "bpp4_palette", Spec(40, 3, 1, 4, 0, kPalette, {0x12, 0x30, 0, 0}), 3, 1, {kRed, kGreen, kBlue}},
        LayoutCase{"bpp8_palette", Spec(40, 2, 1, 8, 0, kPalette, {3, 1, 0, 0}), 2, 1, {kBlue, kRed}},
        // An index past a short palette reads as black instead of running off the table.
        LayoutCase{"bpp8_index_past_palette",
                   Spec(40, 2, 1, 8, 0, {0, 0, 255, 0}, {0, 200, 0, 0}),
                   2,
                   1,
                   {kRed, kBlack}},
        // Core header: 16-bit sizes, three-byte palette entries.
        LayoutCase{"core_header_bpp8",
                   Spec(12, 2, 1, 8, 0, {0, 0, 255, 0, 255, 0}, {1, 0, 0, 0}),
                   2,
                   1,
                   {kGreen, kRed}},
        // 16-bit BI_RGB is 5-5-5.
        LayoutCase{"bpp16_555", Spec(40, 2, 1, 16, 0, {}, {0x00, 0x7C, 0x1F, 0x00}), 2, 1, {kRed, kBlue}},
        // 16-bit 5-6-5 with the masks after a plain info header.
        LayoutCase{"bpp16_565_bitfields",
                   Spec(40, 2, 1, 16, 3, {}, {0xE0, 0x07, 0x00, 0xF8}, Words({0xF800, 0x07E0, 0x001F})),
                   2,
                   1,
                   {kGreen, kRed}},
        // 32-bit with an alpha mask in a v4 header: alpha kept, even 0 everywhere else.
        LayoutCase{"bpp32_bitfields_alpha",
                   Spec(108, 2, 1, 32, 3, {}, Words({0x80FF0000, 0x0000FF00}), {},
                        {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
                   2,
                   1,
                   {0x80FF0000, 0x0000FF00}},
        // 32-bit BI_RGB: a used fourth byte is alpha ...
        LayoutCase{"bpp32_alpha_used",
                   Spec(40, 2, 1, 32, 0, {}, Words({0x80112233, 0x00445566})),
                   2,
                   1,
                   {0x80112233, 0x00445566}},
        // ... and an all-zero one means opaque.
        LayoutCase{"bpp32_alpha_unused",
                   Spec(40, 2, 1, 32, 0, {}, Words({0x00112233, 0x00445566})),
                   2,
                   1,
                   {0xFF112233, 0xFF445566}},
        // RLE8: a run of 2, an absolute run of 3 (padded), end of line, end of bitmap;
        // the second row is never drawn and stays palette entry 0.
        LayoutCase{"rle8",
                   Spec(40, 5, 2, 8, 1, kPalette, {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 1}),
                   5,
                   2,
                   {kBlack, kBlack, kBlack, kBlack, kBlack, kRed, kRed, kGreen, kBlue, kRed}},
        // RLE4: a run of 3 alternating nibbles 1,2,1, end of line, a delta of 2 to the
        // right, a run of 1.
        LayoutCase{"rle4",
                   Spec(40, 3, 2, 4, 2, kPalette, {3, 0x12, 0, 0, 0, 2, 2, 0, 1, 0x30, 0, 1}),
                   3,
                   2,
                   {kBlack, kBlack, kBlue, kRed, kGreen, kRed}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(BmpWriter, RoundTripKeepsEveryAlphaIncludingFullyTransparent) {
    TBitmap32 src(3, 2);
    const uint32_t px[] = {0xFF102030, 0x80405060, 0x00708090, 0x00000000, 0x7FFFFFFF, 0x01020304};
    std::memcpy(src.Pixels(), px, sizeof px);
    auto back = Decode(src.ToBMP());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(*back), PixelsOf(src));

    TBitmap32 clear(2, 2);  // all 0x00000000: must not come back opaque
    back = Decode(clear.ToBMP());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(*back), PixelsOf(clear));
}

TEST(BmpWriter, WritesBottomUp32BitLayout) {
    TBitmap32 src(1, 2);
    src.Pixels()[0] = 0xAA000001;  // top
    src.Pixels()[1] = 0xBB000002;  // bottom
    const std::vector<uint8_t> f = src.ToBMP();
    ASSERT_GE(f.size(), 54u);
    uint32_t offset, height, first;
    std::memcpy(&offset, &f[10], 4);
    std::memcpy(&height, &f[22], 4);
    ASSERT_EQ(f.size(), offset + 8);
    std::memcpy(&first, &f[offset], 4);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(f[28], 32);
    EXPECT_EQ(first, 0xBB000002u);  // the bottom row comes first
}

TEST(BmpReader, RejectsMalformedHeaders) {
    auto with = [](auto change) {
        BmpSpec s = Spec24BottomUp();
        change(s);
        return Build(s);
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"not BM",
         [] {
             auto f = Build(Spec24BottomUp());
             f[0] = 'X';
             return f;
         }()},
        {"zero width", with([](BmpSpec& s) { s.width = 0; })},
        {"negative width", with([](BmpSpec& s) { s.width = -2; })},
        {"huge width", with([](BmpSpec& s) { s.width = 0x7FFFFFFF; })},
        {"height int-min", with([](BmpSpec& s) { s.height = INT32_MIN; })},
        {"bpp 7", with([](BmpSpec& s) { s.bpp = 7; })},
        {"bpp 0", with([](BmpSpec& s) { s.bpp = 0; })},
        {"unknown compression", with([](BmpSpec& s) { s.compression = 9; })},
        {"bitfields with 24 bits", with([](BmpSpec& s) { s.compression = 3; })},
        {"top-down RLE", Build(Spec(40, 2, -1, 8, 1, kPalette, {2, 1, 0, 1}))},
        {"header size past the file",
         [] {
             auto f = Build(Spec24BottomUp());
             f[15] = 0x10;
             return f;
         }()},
        {"header size 20", with([](BmpSpec& s) { s.header_size = 20; })},
        {"rows missing", with([](BmpSpec& s) { s.height = 50; })},
        {"pixel offset past the file",
         [] {
             auto f = Build(Spec24BottomUp());
             f[10] = 0xFF;
             f[11] = 0xFF;
             return f;
         }()},
        {"pixel offset wraps",
         [] {
             auto f = Build(Spec24BottomUp());
             std::memset(&f[10], 0xFF, 4);
             return f;
         }()},
        {"bitfield masks cut off",
         [] {
             auto f = Build(Spec(40, 1, 1, 16, 3, {}, {}, {}));
             return f;
         }()},
        {"RLE claims 65536 squared", Build(Spec(40, 65536, 65536, 8, 1, kPalette, {0, 1}))},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TBitmap32::FromBMP(file.data(), file.size()), nullptr);
    }
    EXPECT_EQ(TBitmap32::FromBMP(nullptr, 100), nullptr);
}

// Every truncation and thousands of random byte changes of valid files of each
// kind: the reader may accept or refuse, but must stay inside the buffer
// (AddressSanitizer in the test build) and return sane sizes.
TEST(BmpReader, SurvivesTruncatedAndCorruptedFiles) {
    const std::vector<std::vector<uint8_t>> seeds = {
        Build(Spec24BottomUp()),
        Build(Spec(40, 3, 1, 4, 0, kPalette, {0x12, 0x30, 0, 0})),
        Build(Spec(12, 2, 1, 8, 0, {0, 0, 255, 0, 255, 0}, {1, 0, 0, 0})),
        Build(Spec(40, 2, 1, 16, 3, {}, {0xE0, 0x07, 0x00, 0xF8}, Words({0xF800, 0x07E0, 0x001F}))),
        Build(Spec(40, 5, 2, 8, 1, kPalette, {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 1})),
        Build(Spec(40, 3, 2, 4, 2, kPalette, {3, 0x12, 0, 0, 0, 2, 2, 0, 1, 0x30, 0, 1})),
    };
    std::mt19937 rng(12345);
    for (const auto& seed : seeds) {
        for (size_t n = 0; n < seed.size(); ++n) {
            std::vector<uint8_t> cut(seed.begin(), seed.begin() + long(n));
            auto b = TBitmap32::FromBMP(cut.data(), cut.size());
            if (b) {
                EXPECT_GT(b->Width() * b->Height(), 0);
            }
        }
        for (int round = 0; round < 2000; ++round) {
            std::vector<uint8_t> f = seed;
            const int changes = 1 + int(rng() % 4);
            for (int i = 0; i < changes; ++i) f[rng() % f.size()] = uint8_t(rng());
            auto b = TBitmap32::FromBMP(f.data(), f.size());
            if (b) {
                EXPECT_GT(b->Width(), 0);
                EXPECT_GT(b->Height(), 0);
            }
        }
    }
}

}  // namespace
