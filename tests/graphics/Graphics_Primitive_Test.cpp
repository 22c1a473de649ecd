// Shapes and the primitive builder through the headless device: exact pixel
// coverage where the rules fix it, golden images of the rest, and batching.
#include <cmath>

#include "Graphics_Fixture.h"
#include "graphics/Graphics_Batch.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Texture.h"

namespace {

using PrimitiveTest = HeadlessDevice;

constexpr uint32_t kBack = 0xFF202040;  // the fixture's clear colour 0x402020

// Whole coordinates name pixels: a rectangle 0 ... 10 covers 11 x 11 pixels,
// filled or outlined, whatever order its corners come in; 10.5 moves nothing.
TEST_F(PrimitiveTest, RectanglesCoverThePixelsTheyName) {
    draw_set_color(0x0000FF);
    draw_rectangle(10, 10, 0, 0, false);
    draw_set_color(0x00FF00);
    draw_rectangle(20, 0, 30, 10, true);
    draw_rectangle(40.5, 0.5, 50.5, 10.5, false);
    auto s = Shot();
    EXPECT_EQ(s->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(s->GetPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(s->GetPixel(11, 10), kBack);
    EXPECT_EQ(s->GetPixel(10, 11), kBack);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(s->GetPixel(20 + i, 0), 0xFF00FF00u) << i;
        EXPECT_EQ(s->GetPixel(20 + i, 10), 0xFF00FF00u) << i;
        EXPECT_EQ(s->GetPixel(20, i), 0xFF00FF00u) << i;
        EXPECT_EQ(s->GetPixel(30, i), 0xFF00FF00u) << i;
    }
    EXPECT_EQ(s->GetPixel(25, 5), kBack);
    EXPECT_EQ(s->GetPixel(31, 5), kBack);
    // 40.5 ... 50.5 covers the pixel centres 41 ... 50.
    EXPECT_EQ(s->GetPixel(40, 5), kBack);
    EXPECT_EQ(s->GetPixel(41, 1), 0xFF00FF00u);
    EXPECT_EQ(s->GetPixel(50, 10), 0xFF00FF00u);
    EXPECT_EQ(s->GetPixel(51, 10), kBack);
}

TEST_F(PrimitiveTest, LinesAndPointsHitTheirPixels) {
    draw_set_color(0xFFFFFF);
    draw_line(2, 5, 12, 5);
    draw_point(3, 8);
    draw_point_color(6, 8, 0x0000FF);
    draw_line_color(2, 20, 2, 30, 0x0000FF, 0x00FF00);
    auto s = Shot();
    for (int x = 2; x < 12; ++x) EXPECT_EQ(s->GetPixel(x, 5), 0xFFFFFFFFu) << x;
    EXPECT_EQ(s->GetPixel(2, 4), kBack);
    EXPECT_EQ(s->GetPixel(3, 8), 0xFFFFFFFFu);
    EXPECT_EQ(s->GetPixel(6, 8), 0xFFFF0000u);
    // The colours run along the line.
    EXPECT_GT(s->GetPixel(2, 21) & 0xFF0000, s->GetPixel(2, 28) & 0xFF0000);
    EXPECT_LT(s->GetPixel(2, 21) & 0xFF00, s->GetPixel(2, 28) & 0xFF00);
}

TEST_F(PrimitiveTest, CirclePrecisionIsAMultipleOfFourIn4To64) {
    EXPECT_EQ(GR_Circle_Precision(), 24);
    const int cases[][2] = {{3, 4}, {65, 64}, {30, 28}, {-5, 4}, {24, 24}, {1 << 30, 64}};
    for (const auto& c : cases) {
        draw_set_circle_precision(c[0]);
        EXPECT_EQ(GR_Circle_Precision(), c[1]) << c[0];
    }
    draw_set_circle_precision(24);
}

// amount 50 is exactly the middle colour; below 0 the bar is empty at its
// anchor, above 100 the whole box; an unknown direction grows from the left.
TEST_F(PrimitiveTest, HealthBarAmountsAndDirections) {
    draw_healthbar(0, 0, 20, 4, 50, 0, 0x0000FF, 0x00FF00, 0, false, false);
    draw_healthbar(0, 10, 20, 14, -5, 0xFFFFFF, 0x0000FF, 0x00FF00, 0, true, false);
    draw_healthbar(0, 20, 20, 24, 150, 0, 0x0000FF, 0x00FF00, 7, false, false);
    draw_healthbar(30, 0, 34, 40, 25, 0, 0x0000FF, 0x00FF00, 3, false, true);
    auto s = Shot();
    EXPECT_EQ(s->GetPixel(2, 2), 0xFF808000u);  // merge of red and green at 0.5
    EXPECT_EQ(s->GetPixel(12, 2), kBack);
    EXPECT_EQ(s->GetPixel(15, 12), 0xFFFFFFFFu);  // only the back
    EXPECT_EQ(s->GetPixel(20, 22), 0xFF00FF00u);
    // From the bottom: a quarter of 40 pixels, black border around it.
    EXPECT_EQ(s->GetPixel(32, 20), kBack);
    EXPECT_EQ(s->GetPixel(32, 35), 0xFFC04000u);
    EXPECT_EQ(s->GetPixel(30, 35), 0xFF000000u);
}

TEST_F(PrimitiveTest, ZeroLengthArrowAndWideLineDrawNothing) {
    draw_set_color(0xFFFFFF);
    draw_arrow(10, 10, 10, 10, 5);
    draw_line_width(20, 20, 20, 20, 8);
    auto s = Shot();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(s->GetPixel(x, y), kBack) << x << ", " << y;
}

// At most 1001 vertices are kept: vertex i is a point on pixel i of the rows.
TEST_F(PrimitiveTest, BuilderKeepsAtMost1001VerticesAndRedraws) {
    draw_set_color(0xFFFFFF);
    draw_primitive_begin(1);
    for (int i = 0; i < 1002; ++i) draw_vertex(i % 64, i / 64);
    draw_primitive_end();
    auto s = Shot();
    EXPECT_EQ(s->GetPixel(1000 % 64, 1000 / 64), 0xFFFFFFFFu);
    EXPECT_EQ(s->GetPixel(1001 % 64, 1001 / 64), kBack);
    // A line strip of one vertex draws nothing; a second end draws again.
    draw_set_blend_mode(1);
    draw_primitive_begin(3);
    draw_vertex_color(5, 40, 0x000040, 1);
    draw_primitive_end();
    EXPECT_EQ(Shot()->GetPixel(5, 40), kBack);
    draw_primitive_begin(1);
    draw_vertex_color(5, 40, 0x000040, 1);
    draw_primitive_end();
    draw_primitive_end();
    EXPECT_EQ(Shot()->GetPixel(5, 40), 0xFFA02040u);
    // An unknown kind draws nothing.
    draw_primitive_begin(9);
    draw_vertex(6, 40);
    draw_primitive_end();
    EXPECT_EQ(Shot()->GetPixel(6, 40), kBack);
    draw_set_blend_mode(0);
}

// Shapes of one render state are one draw call; a texture or state change
// sends the run.
TEST_F(PrimitiveTest, RunsOfUnchangedStateAreOneDrawCall) {
    GR_Batch_Flush();
    GR_Batch_Reset_Draw_Calls();
    draw_set_color(0xFFFFFF);
    for (int i = 0; i < 50; ++i) {
        draw_rectangle(i, 0, i + 3, 3, false);
        draw_circle(i, 20, 3, false);
        draw_triangle(i, 30, i + 4, 30, i, 34, false);
    }
    GR_Batch_Flush();
    EXPECT_EQ(GR_Batch_Draw_Calls(), 1);
    const int tex = MakeTestTexture();
    GR_Batch_Reset_Draw_Calls();
    draw_rectangle(0, 40, 5, 45, true);
    draw_line(0, 50, 10, 50);             // lines join the outline's run
    draw_rectangle(0, 40, 5, 45, false);  // triangles: a new run
    GR_Texture_Draw_Simple(tex, 10, 40);  // a textured quad: another
    draw_set_blend_mode(1);               // a state change sends the run
    draw_point(1, 60);
    draw_point(2, 60);
    GR_Batch_Flush();
    draw_set_blend_mode(0);
    EXPECT_EQ(GR_Batch_Draw_Calls(), 4);
}

// Games call the state setters around every draw: one that asks for what is
// already set keeps the run; one that changes something sends it.
TEST_F(PrimitiveTest, SettersThatChangeNothingKeepTheRun) {
    const RRenderSettings& s = GR_Settings();
    struct Case {
        const char* name;
        void (*set)(bool);
        bool now;
    };
    const Case cases[] = {
        {"interpolation", GR_Set_Interpolation, s.interpolation},
        {"blending", GR_Set_Texture_Blending, s.texture_blending},
        {"repeat", GR_Set_Repeat, s.repeat},
        {"culling", GR_Set_Culling, s.culling},
        {"lighting", GR_Set_Lighting, s.lighting},
        {"shading", GR_Set_Shading, s.shading},
        {"hidden", GR_Set_Hidden, s.hidden},
        {"3d", GR_Set_Mode_3D, s.mode_3d},
        {"alpha blend", GR_Set_Alpha_Blend, s.alpha_blend},
    };
    const int tex = MakeTestTexture();
    for (const Case& c : cases) {
        for (bool change : {false, true}) {
            GR_Batch_Flush();
            GR_Batch_Reset_Draw_Calls();
            GR_Texture_Draw_Simple(tex, 0, 0);
            c.set(change ? !c.now : c.now);
            GR_Set_Fog(s.fog_enabled, s.fog_color, s.fog_start, s.fog_end);
            draw_set_blend_mode_ext(s.blend_src, s.blend_dest);
            GR_Texture_Draw_Simple(tex, 8, 0);
            GR_Batch_Flush();
            c.set(c.now);
            EXPECT_EQ(GR_Batch_Draw_Calls(), change ? 2 : 1) << c.name << (change ? " changed" : " kept");
        }
    }
}

TEST_F(PrimitiveTest, ShapesGolden) {
    draw_set_color(0x00C0FF);
    draw_rectangle(2, 2, 14, 10, false);
    draw_rectangle(18, 2, 30, 10, true);
    draw_roundrect(34, 2, 50, 14, false);
    draw_roundrect(52, 2, 58, 14, true);  // 6 wide: the ends are half ellipses
    draw_set_color(0xFFFFFF);
    draw_circle(8, 22, 6, false);
    draw_circle(24, 22, 6, true);
    draw_set_circle_precision(4);
    draw_circle(40, 22, 6, false);
    draw_set_circle_precision(24);
    draw_ellipse(48, 16, 62, 28, true);
    draw_triangle(2, 32, 14, 34, 6, 44, false);
    draw_triangle(18, 32, 30, 34, 22, 44, true);
    draw_line_width(34, 34, 60, 42, 4);
    draw_arrow(2, 60, 26, 50, 8);
    draw_arrow(30, 60, 34, 56, 20);  // the head as long as the line
    draw_set_color(0xA0A0A0);
    draw_button(40, 48, 60, 62, true);
    ExpectGolden("primitive_shapes");
}

TEST_F(PrimitiveTest, VertexColoursGolden) {
    draw_rectangle_color(20, 20, 2, 2, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false);
    draw_rectangle_color(24, 2, 42, 20, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, true);
    draw_triangle_color(46, 2, 62, 2, 54, 20, 0x0000FF, 0x00FF00, 0xFF0000, false);
    draw_circle_color(12, 34, 10, 0xFFFFFF, 0x0000FF, false);
    draw_ellipse_color(26, 24, 46, 44, 0x00FFFF, 0xFF00FF, true);
    draw_roundrect_color(48, 24, 62, 44, 0xFFFFFF, 0x008000, false);
    draw_line_width_color(2, 52, 40, 60, 6, 0x0000FF, 0xFF0000);
    draw_set_alpha(0.5);
    draw_line_color(44, 50, 62, 62, 0xFFFFFF, 0x00FFFF);
    draw_healthbar(44, 48, 62, 54, 70, 0x404040, 0x0000FF, 0x00FF00, 1, true, true);
    draw_set_alpha(1);
    ExpectGolden("primitive_colors");
}

// Each kind of list, untextured and textured, and the shapes under each blend mode.
TEST_F(PrimitiveTest, ListKindsAndBlendModesGolden) {
    const int kinds = 6;
    for (int k = 1; k <= kinds; ++k) {
        const double x = 2 + (k - 1) % 3 * 20, y = 2 + (k - 1) / 3 * 14;
        draw_primitive_begin(k);
        const double px[] = {0, 14, 0, 14, 7, 2};
        const double py[] = {0, 0, 10, 10, 12, 6};
        const int32_t col[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x00FFFF, 0xFF00FF};
        for (int i = 0; i < 6; ++i) draw_vertex_color(x + px[i], y + py[i], col[i], 1);
        draw_primitive_end();
    }
    const int tex = MakeTestTexture();
    const double u = texture_get_width(tex), v = texture_get_height(tex);
    draw_set_color(0xFFFFFF);
    draw_primitive_begin_texture(5, tex);
    draw_vertex_texture(2, 32, 0, 0);
    draw_vertex_texture(18, 32, u, 0);
    draw_vertex_texture_color(2, 48, 0, v, 0x0000FF, 1);
    draw_vertex_texture_color(18, 48, u, v, 0x00FF00, 0.5);
    draw_primitive_end();
    for (int mode = 0; mode < 4; ++mode) {
        draw_set_blend_mode(0);
        draw_set_color(0x808080);
        draw_rectangle(22 + mode * 10, 32, 30 + mode * 10, 48, false);
        draw_set_blend_mode(mode);
        draw_set_color(0x40C0FF);
        draw_set_alpha(0.75);
        draw_circle(26 + mode * 10, 44, 5, false);
        draw_set_alpha(1);
    }
    draw_set_blend_mode(0);
    ExpectGolden("primitive_lists");
}

}  // namespace
