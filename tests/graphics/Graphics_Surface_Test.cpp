// Surfaces on the headless device: drawing into them and back, the table,
// the drawing target, pixel reads and copies.
#include "graphics/Graphics_Surface.h"
#include "Graphics_Fixture.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Texture.h"

namespace {

using SurfaceTest = HeadlessDevice;
constexpr uint32_t kScreen = 0xFF202040u;  // the fixture's clear colour

// A 16 x 12 surface: dark blue, the test texture at (2, 2), a red bar along
// the bottom row. Drawn back plain, scaled and turned, stretched and in part.
TEST_F(SurfaceTest, DrawsIntoASurfaceAndBackOntoTheScreen) {
    const int tex = MakeTestTexture();
    const int s = Surface_Create(16, 12);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(Surface_Set_Target(s));
    draw_clear(0x800000);
    GR_Texture_Draw_Simple(tex, 2, 2);
    draw_set_color(0x0000FF);
    draw_rectangle(0, 11, 15, 11, false);
    ASSERT_TRUE(Surface_Reset_Target());
    // The screen was untouched while the surface was the target.
    EXPECT_EQ(Shot()->GetPixel(2, 2), kScreen);
    draw_surface(s, 1, 1);
    draw_surface_ext(s, 40, 4, 1.5, 2, 0, 0xFFFFFF, 1);
    draw_surface_ext(s, 20, 50, 1, 1, 90, 0x00FF00, 1);
    draw_surface_stretched(s, 4, 30, 32, 6);
    draw_surface_part(s, 2, 2, 8, 8, 50, 40);
    draw_surface_stretched(s, 0, 0, 0, 10);  // nothing
    draw_surface_stretched(s, 0, 0, 10, -1);
    const auto shot = Shot();
    EXPECT_EQ(shot->GetPixel(1, 1), 0xFF000080u);
    EXPECT_EQ(shot->GetPixel(3, 3), 0xFFFFFFFFu);  // the texture's white texel
    EXPECT_EQ(shot->GetPixel(1, 12), 0xFFFF0000u);
    EXPECT_EQ(shot->GetPixel(0, 0), kScreen);
    ExpectGolden("surface_draw");
}

TEST_F(SurfaceTest, EverythingDrawsIntoTheTargetWithItsOwnOrigin) {
    const int s = Surface_Create(8, 8);
    ASSERT_TRUE(Surface_Set_Target(s));
    draw_clear_alpha(0x00FF00, 0.5);
    draw_set_color(0xFFFFFF);
    draw_point(7, 7);
    Surface_Reset_Target();
    EXPECT_EQ(Surface_Get_Pixel(s, 0, 0), 0x00FF00);
    EXPECT_EQ(Surface_Get_Pixel(s, 7, 7), 0xFFFFFF);
    // The capture keeps the surface's alpha as it is.
    EXPECT_NEAR(double(Surface_Capture(s, 0, 0, 1, 1)->GetPixel(0, 0) >> 24), 127.5, 1);
    EXPECT_EQ(Shot()->GetPixel(7, 7), kScreen);
}

TEST_F(SurfaceTest, TableReusesRowsAndRefusesWhatTheDeviceCannotHold) {
    const int a = Surface_Create(10, 20), b = Surface_Create(4, 4);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(surface_get_width(a), 10);
    EXPECT_EQ(surface_get_height(a), 20);
    EXPECT_TRUE(GR_Texture_Exists(surface_get_texture(a)));
    Surface_Free(a);
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_EQ(surface_get_width(a), -1);
    EXPECT_EQ(surface_get_texture(a), -1);
    EXPECT_EQ(Surface_Create(3, 3), a);
    Surface_Free(99);  // ignored
    for (auto [w, h] : {std::pair{1 << 20, 4}, {4, 1 << 30}, {0, 4}, {4, -1}}) {
        EXPECT_EQ(Surface_Create(w, h), -1) << w << " x " << h;
    }
    EXPECT_FALSE(Surface_Exists(2));
    EXPECT_EQ(Surface_Create(2, 2), 2);
    // A device reset frees every surface.
    ASSERT_TRUE(GR_D3D_Reset());
    for (int id : {0, 1, 2}) EXPECT_FALSE(Surface_Exists(id));
}

TEST_F(SurfaceTest, TargetSwitchesBackToTheScreenNotToAnEarlierSurface) {
    const int a = Surface_Create(8, 8), b = Surface_Create(8, 8);
    EXPECT_FALSE(Surface_Reset_Target());
    EXPECT_FALSE(Surface_Set_Target(7));
    ASSERT_TRUE(Surface_Set_Target(a));
    EXPECT_TRUE(Surface_Set_Target(a));
    ASSERT_TRUE(Surface_Set_Target(b));
    EXPECT_TRUE(Surface_Reset_Target());
    EXPECT_EQ(Surface_Current_Target(), -1);
    // Freeing the target sends the rest of the drawing to the screen.
    ASSERT_TRUE(Surface_Set_Target(a));
    Surface_Free(a);
    EXPECT_EQ(Surface_Current_Target(), -1);
    draw_clear(0x0000FF);
    EXPECT_EQ(Shot()->GetPixel(40, 40), 0xFFFF0000u);
}

// (x, y) is filled with colour x + 16 y so every read shows where it came from.
void FillNumbered(int s, int w, int h) {
    Surface_Set_Target(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) draw_point_color(x, y, x + 16 * y);
    Surface_Reset_Target();
}

TEST_F(SurfaceTest, GetPixelClampsNegativeCoordinatesAndIsZeroPastTheEdge) {
    const int s = Surface_Create(6, 5);
    FillNumbered(s, 6, 5);
    EXPECT_EQ(Surface_Get_Pixel(s, 4, 3), 4 + 48);
    EXPECT_EQ(Surface_Get_Pixel(s, -3, 2), 32);
    EXPECT_EQ(Surface_Get_Pixel(s, 6, 0), 0);
    EXPECT_EQ(Surface_Get_Pixel(s, 0, 5), 0);
    EXPECT_EQ(Surface_Get_Pixel(9, 0, 0), 0);
    EXPECT_EQ(Surface_Capture(s, 4, 3, 10, 10)->Width(), 2);
}

TEST_F(SurfaceTest, CopyPartClipsBothRectanglesAndReplacesPixels) {
    const int src = Surface_Create(6, 6), dest = Surface_Create(8, 8);
    FillNumbered(src, 6, 6);
    Surface_Set_Target(dest);
    draw_clear_alpha(0xFFFFFF, 1);
    Surface_Reset_Target();
    // Source (-2, 1) 20 x 3 is cut to (0, 1) 6 x 3 with the point moved to
    // (-8, -10); the destination's clip then leaves nothing.
    Surface_Copy_Part(dest, -10, -10, src, -2, 1, 20, 3);
    EXPECT_EQ(Surface_Get_Pixel(dest, 0, 0), 0xFFFFFF);
    // Destination (-1, -1): source (2, 2) 3 x 3 lands at (0, 0) from (3, 3).
    Surface_Copy_Part(dest, -1, -1, src, 2, 2, 3, 3);
    EXPECT_EQ(Surface_Get_Pixel(dest, 0, 0), 3 + 48);
    EXPECT_EQ(Surface_Get_Pixel(dest, 1, 1), 4 + 64);
    EXPECT_EQ(Surface_Get_Pixel(dest, 2, 2), 0xFFFFFF);
    // Source (-2, 0) 4 x 2 into (5, 6): only the source's columns 0..1 arrive, at (7, 6).
    Surface_Copy_Part(dest, 5, 6, src, -2, 0, 4, 2);
    EXPECT_EQ(Surface_Get_Pixel(dest, 6, 6), 0xFFFFFF);
    EXPECT_EQ(Surface_Get_Pixel(dest, 7, 7), 16);
    // Within one surface the copy reads the picture as it was.
    Surface_Copy_Part(src, 1, 0, src, 0, 0, 5, 1);
    EXPECT_EQ(Surface_Get_Pixel(src, 1, 0), 0);
    EXPECT_EQ(Surface_Get_Pixel(src, 5, 0), 4);
}

}  // namespace
