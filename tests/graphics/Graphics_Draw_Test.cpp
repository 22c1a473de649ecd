// Drawing through the headless device: exact texel placement, the texture
// table, capture, and golden images of quads, blend modes and tiling.
#include <cmath>

#include "Graphics_Fixture.h"
#include "graphics/Graphics_Texture.h"

namespace {

using DrawTest = HeadlessDevice;

// The -0.5 corners and the device's pixel-centre rule together put texel
// (0, 0) exactly on pixel (x, y): an off-by-half would smear or shift it.
TEST_F(DrawTest, SimpleDrawPlacesTexelsOnPixels) {
    const int tex = MakeTestTexture();
    ASSERT_GE(tex, 0);
    GR_Texture_Draw_Simple(tex, 10, 20);
    auto shot = Shot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetPixel(10, 20), 0xFFFFFFFFu);
    EXPECT_EQ(shot->GetPixel(11, 20), 0xFFFF0000u);
    EXPECT_EQ(shot->GetPixel(17, 20), 0xFF0000FFu);
    EXPECT_EQ(shot->GetPixel(10, 27), 0xFF00FF00u);
    EXPECT_EQ(shot->GetPixel(17, 27), 0xFFFFFF00u);
    EXPECT_EQ(shot->GetPixel(9, 20), 0xFF202040u);  // background (clear colour 0x402020)
    EXPECT_EQ(shot->GetPixel(18, 27), 0xFF202040u);
    EXPECT_EQ(shot->GetPixel(10, 28), 0xFF202040u);
    EXPECT_EQ(GR_D3D_Get_Pixel(11, 20), 0x0000FF);  // script colour of red
}

TEST_F(DrawTest, TextureTableReusesFirstFreeRowAndGrowsByOne) {
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(MakeTestTexture());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ids[size_t(i)], i);
    GR_Texture_Free(3);
    EXPECT_FALSE(GR_Texture_Exists(3));
    EXPECT_EQ(MakeTestTexture(), 3);
    EXPECT_EQ(MakeTestTexture(), 10);
    EXPECT_EQ(GR_Texture_Count(), 11);
    EXPECT_FALSE(GR_Texture_Exists(-1));
    EXPECT_FALSE(GR_Texture_Exists(11));
    // A 100 x 50 image lives in a 128 x 64 texture; a missing id gives 1.
    TBitmap32 b(100, 50);
    const int big = GR_Texture_Create_From_Bitmap(&b);
    EXPECT_DOUBLE_EQ(texture_get_width(big), 0.78125);
    EXPECT_DOUBLE_EQ(texture_get_height(big), 50.0 / 64.0);
    EXPECT_DOUBLE_EQ(texture_get_width(999), 1.0);
    EXPECT_EQ(GR_Texture_Create_From_Bitmap(nullptr), -1);
    // Drawing a freed or missing id does nothing.
    GR_Texture_Free(3);
    GR_Texture_Draw(3, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1);
    GR_Texture_Draw_Simple(-1, 0, 0);
    EXPECT_EQ(Shot()->GetPixel(0, 0), 0xFF202040u);
}

TEST_F(DrawTest, CaptureClipsToTheRegion) {
    EXPECT_EQ(GR_D3D_Capture(60, 60, 10, 10)->Width(), 4);
    EXPECT_EQ(GR_D3D_Capture(-5, -5, 10, 10)->Width(), 10);
    EXPECT_EQ(GR_D3D_Capture(64, 0, 10, 10), nullptr);
    EXPECT_EQ(GR_D3D_Capture(0, 0, 0, 10), nullptr);
    EXPECT_EQ(GR_D3D_Get_Pixel(100, 100), 0);
}

TEST_F(DrawTest, QuadsWithOriginScaleRotationColourAlpha) {
    const int tex = MakeTestTexture();
    GR_Texture_Draw(tex, 0xFFFFFF, 0, 0, 2, 2, 1, 1, 0, 1);
    GR_Texture_Draw(tex, 0xFFFFFF, 4, 4, 40, 12, 2, 2, 0, 1);            // origin at the centre, doubled
    GR_Texture_Draw(tex, 0xFFFFFF, 4, 4, 16, 44, 2, 2, M_PI / 4, 1);     // rotated 45 degrees
    GR_Texture_Draw(tex, 0x0000FF, 0, 0, 36, 36, 3, 1, 0, 1);            // red tint, stretched
    GR_Texture_Draw(tex, 0xFFFFFF, 0, 0, 44, 48, 2, 2, 0, 0.5);          // half transparent
    GR_Texture_Draw_Part(tex, 0xFFFFFF, 4, 0, 4, 8, 2, 20, 1, 1, 0, 1);  // right half only
    GR_Texture_Draw_General(tex, 0xFFFFFF, 0x0000FF, 0, 0, 8, 8, 10, 20, 1, 1, 0, 0x00FF00, 0xFF0000, 1);
    GR_Texture_Draw_Pos(tex, 24, 2, 34, 4, 32, 10, 22, 8, 1);
    ExpectGolden("quads");
}

TEST_F(DrawTest, BlendModes) {
    const int tex = MakeTestTexture();
    for (int mode = 0; mode < 4; ++mode) {
        // A half-transparent grey base, then the same texture over it in each mode.
        draw_set_blend_mode(0);
        GR_Texture_Draw(tex, 0x808080, 0, 0, 4 + mode * 15, 4, 1.5, 3, 0, 1);
        draw_set_blend_mode(mode);
        GR_Texture_Draw(tex, 0xFFFFFF, 0, 0, 8 + mode * 15, 8, 1, 1, 0, 0.75);
    }
    draw_set_blend_mode_ext(9, 1);  // destination colour, zero: multiply
    GR_Texture_Draw(tex, 0xFFFFFF, 0, 0, 8, 40, 6, 2, 0, 1);
    draw_set_blend_mode(0);
    ExpectGolden("blend_modes");
}

// The screen keeps no alpha of its own: modes that read the destination
// alpha see 1 whatever was drawn or cleared before.
TEST_F(DrawTest, ScreenDestinationAlphaIsAlwaysOne) {
    const int tex = MakeTestTexture();  // texel (0, 0) is white
    struct Case {
        const char* name;
        double clearAlpha, firstAlpha;
        int src, dest;
        uint32_t want;
    };
    const Case cases[] = {
        {"dest alpha after a half-alpha draw", 1, 0.5, 7, 1, 0xFFFFFFFF},
        {"dest alpha after a clear to alpha 0", 0, 0, 7, 1, 0xFFFFFFFF},
        {"inverse dest alpha after a half-alpha draw", 1, 0.5, 8, 1, 0xFF000000},
    };
    for (const Case& c : cases) {
        draw_set_blend_mode(0);
        draw_clear_alpha(0x000000, c.clearAlpha);
        if (c.firstAlpha > 0) GR_Texture_Draw_Part(tex, 0xFFFFFF, 0, 0, 1, 1, 10, 10, 4, 4, 0, c.firstAlpha);
        draw_set_blend_mode_ext(c.src, c.dest);
        GR_Texture_Draw_Part(tex, 0xFFFFFF, 0, 0, 1, 1, 10, 10, 4, 4, 0, 1);
        draw_set_blend_mode(0);
        EXPECT_EQ(Shot()->GetPixel(11, 11), c.want) << c.name;
    }
}

TEST_F(DrawTest, Tiling) {
    const int tex = MakeTestTexture();
    GR_Texture_Draw_Tiled(tex, true, true, 0, 0, 3, 5, 1, 1, 0, 0, 64, 30, 0xFFFFFF, 1);
    GR_Texture_Draw_Tiled(tex, true, false, 2, 0, 100, 40, 1.5, 1.5, 0, 0, 64, 64, 0x00FFFF, 1);
    // A scale that rounds the tile to nothing draws nothing.
    GR_Texture_Draw_Tiled(tex, true, true, 0, 0, 0, 0, 0.01, 1, 0, 0, 64, 64, 0xFFFFFF, 1);
    ExpectGolden("tiling");
}

TEST_F(DrawTest, ScreenSaveWritesOpaquePngOrBmp) {
    GR_Texture_Draw_Simple(MakeTestTexture(), 0, 0);
    EXPECT_STREQ(screen_save(""), "Trying to save screen to empty image file name.");
    const std::string dir = testing::TempDir();
    EXPECT_EQ(screen_save_part(dir + "shot.PNG", 0, 0, 8, 8), nullptr);
    EXPECT_EQ(screen_save_part(dir + "shot.jpg", 0, 0, 8, 8), nullptr);
    TBitmap32 png, bmp;
    ASSERT_TRUE(png.LoadFromImageFile(dir + "shot.PNG"));
    ASSERT_TRUE(bmp.LoadFromImageFile(dir + "shot.jpg"));  // a BMP under a .jpg name
    EXPECT_EQ(png.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.GetPixel(7, 7), 0xFFFFFF00u);
    // Writing into a missing folder is ignored, not reported.
    EXPECT_EQ(screen_save(dir + "no/such/dir/x.png"), nullptr);
}

}  // namespace
