// The 3D mode through the headless device: depth, lighting, fog and culling by
// pixel probes, a lit textured scene against its golden image, the recorder's
// unrolling and colour following, and the transform stack's bounds.
#include <cmath>
#include <string>
#include <vector>

#include "Graphics_Fixture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Recorder.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"

namespace {

class D3DTest : public HeadlessDevice {
  protected:
    void SetUp() override {
        HeadlessDevice::SetUp();
        d3d_start();
        d3d_transform_set_identity();
        d3d_transform_stack_clear();
    }
    void TearDown() override {
        d3d_set_lighting(false);
        d3d_set_culling(false);
        d3d_set_fog(false, 0, 0, 1);
        d3d_light_define_ambient(0);
        d3d_end();
        HeadlessDevice::TearDown();
    }
    // A camera at the origin looking along +z with y down the screen, 90 degrees wide.
    static void FrontCamera() { d3d_set_projection_ext(0, 0, 0, 0, 0, 1, 0, -1, 0, 90, 1, 1, 1000); }
    // A square facing the camera at depth z, 2 * half wide, normal towards the camera.
    static void Square(double z, double half, int32_t col) {
        d3d_primitive_begin(6);
        const double c[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (const auto& p : c) d3d_vertex_normal_color(p[0], p[1], z, 0, 0, -1, col, 1);
        d3d_primitive_end();
    }
    // Bit 0 of a 3D vertex colour marks whether it follows the drawing colour: ignored here.
    uint32_t Centre() { return Shot()->GetPixel(kW / 2, kH / 2) & ~1u; }
};

// The nearer square hides the farther one whichever is drawn first; without
// hidden-surface removal the last drawn wins.
TEST_F(D3DTest, DepthDecidesWhatIsSeen) {
    FrontCamera();
    const struct {
        bool hidden, near_first;
        uint32_t seen;
    } cases[] = {{true, true, 0xFFFF0000}, {true, false, 0xFFFF0000}, {false, true, 0xFF0000FE}};
    for (const auto& c : cases) {
        d3d_set_hidden(c.hidden);
        draw_clear(0);
        if (c.near_first) Square(50, 10, 0x0000FF);
        Square(100, 30, 0xFF0000);
        if (!c.near_first) Square(50, 10, 0x0000FF);
        EXPECT_EQ(Centre(), c.seen) << c.hidden << c.near_first;
    }
}

// Fog runs linearly from its start to its end distance: black squares before,
// halfway through and behind the fog.
TEST_F(D3DTest, FogGrowsLinearlyBetweenStartAndEnd) {
    FrontCamera();
    d3d_set_fog(true, 0xFFFFFF, 100, 200);
    const struct {
        double z;
        int grey;
    } cases[] = {{50, 0}, {100, 0}, {150, 128}, {175, 191}, {250, 255}};
    for (const auto& c : cases) {
        draw_clear(0x0000FF);
        Square(c.z, c.z, 0);
        const uint32_t p = Centre();
        for (int shift : {0, 8, 16}) EXPECT_NEAR(int((p >> shift) & 255), c.grey, 2) << c.z;
    }
}

// Culling drops the triangles that are counter-clockwise on the screen.
TEST_F(D3DTest, CullingDropsCounterClockwiseTriangles) {
    d3d_set_projection_ortho(0, 0, kW, kH, 0);
    for (bool cull : {false, true}) {
        d3d_set_culling(cull);
        draw_clear(0);
        draw_set_color(0xFFFFFF);
        d3d_primitive_begin(4);
        // Clockwise on the screen (y down), then the same triangle turned round.
        d3d_vertex(4, 4, 0);
        d3d_vertex(28, 4, 0);
        d3d_vertex(4, 28, 0);
        d3d_vertex(36, 4, 0);
        d3d_vertex(36, 28, 0);
        d3d_vertex(60, 4, 0);
        d3d_primitive_end();
        auto s = Shot();
        EXPECT_EQ(s->GetPixel(8, 8), 0xFFFFFFFEu) << cull;
        EXPECT_EQ(s->GetPixel(44, 8), cull ? 0xFF000000u : 0xFFFFFFFEu) << cull;
    }
}

// Lit colour = ambient + vertex colour x light colour x cos(angle) x attenuation,
// per vertex. The point light is 25 in front of a square 10 wide: at its
// corners the angle's cosine is 25 / 26 and the attenuation 1 / (1 + 4 * 26 / 100).
TEST_F(D3DTest, LightsAndAmbientLightTheVertexColour) {
    FrontCamera();
    d3d_set_lighting(true);
    const struct {
        const char* what;
        int32_t ambient;
        int light;  // 0 none, 1 directional along +z, 2 along +x, 3 point 25 away with range 100
        uint32_t expected;
    } cases[] = {
        {"ambient alone", 0x404040, 0, 0xFF404040},
        {"head-on red light", 0, 1, 0xFFFF0000},
        {"light along the surface", 0x202020, 2, 0xFF202020},
        {"point light", 0, 3, 0xFF780000},
    };
    for (const auto& c : cases) {
        d3d_light_define_ambient(c.ambient);
        d3d_light_define_direction(0, c.light == 2 ? 1 : 0, 0, c.light == 2 ? 0 : 1, 0x0000FF);
        d3d_light_define_point(1, 0, 0, 25, 100, 0x0000FF);
        d3d_light_enable(0, c.light == 1 || c.light == 2);
        d3d_light_enable(1, c.light == 3);
        draw_clear(0);
        Square(50, 5, 0xFFFFFF);
        const uint32_t p = Centre();
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((p >> shift) & 255), int((c.expected >> shift) & 255), 2) << c.what;
    }
    d3d_light_enable(0, false);
    d3d_light_enable(1, false);
}

// A lit, textured, depth-sorted scene in perspective: a floor with its texture
// repeated, two blocks one behind the other and a closed cylinder.
TEST_F(D3DTest, LitTexturedScene) {
    const int tex = MakeTestTexture();
    draw_clear(0x402020);
    d3d_set_projection_ext(0, -120, 80, 0, 0, 0, 0, 0, 1, 60, 1, 1, 1000);
    d3d_set_lighting(true);
    d3d_light_define_ambient(0x404040);
    d3d_light_define_direction(0, 0.3, 0.5, -1, 0xFFFFFF);
    d3d_light_enable(0, true);
    draw_set_color(0xFFFFFF);
    d3d_draw_floor(-60, -60, 0, 60, 60, 0, tex, 4, 4);
    d3d_draw_block(-10, 10, 0, 10, 30, 40, tex, 1, 1);
    d3d_draw_block(-30, -30, 0, 0, -10, 20, -1, 1, 1);
    d3d_draw_cylinder(20, -30, 0, 40, -10, 30, tex, 2, 1, true, 16);
    d3d_light_enable(0, false);
    ExpectGolden("d3d_scene", 4);
    GR_Texture_Free(tex);
}

// Strips keep one winding when unrolled; fans turn round their first vertex.
TEST(D3DRecorder, StripsAndFansBecomeTriangleLists) {
    std::vector<platform::RModelVertex> v(5);
    for (int i = 0; i < 5; ++i) v[size_t(i)].x = float(i);
    const struct {
        int kind, n;
        std::vector<int> order;
    } cases[] = {
        {5, 5, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
        {6, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {5, 2, {}},
        {3, 3, {0, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        CGraphicsRecorder r;
        r.AddPrims(c.kind, c.n, v.data());
        const auto& got = c.kind == 3 ? r.Lines() : r.Triangles();
        ASSERT_EQ(got.size(), c.order.size()) << c.kind << " " << c.n;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(int(got[i].x), c.order[i]) << c.kind << " " << i;
    }
}

// Vertices recorded in the drawing colour follow a new colour; those with a
// colour of their own keep it; a recorder marked as having no following ones
// never changes.
TEST(D3DRecorder, ColourFollowing) {
    CGraphicsRecorder r;
    r.SetColour(0xFFFF0000);
    platform::RModelVertex v[3] = {};
    v[0].color = 0xFFFF0000 & ~1u;
    v[1].color = 0xFFFF0000 | 1u;
    v[2].color = 0xFF00FF01;
    r.AddPrims(1, 3, v);
    r.ChangeColour(0xFF0000FF);
    EXPECT_EQ(r.GetColour(), 0xFF0000FEu);
    EXPECT_EQ(r.Points()[0].color, 0xFF0000FEu);
    EXPECT_EQ(r.Points()[1].color, 0xFFFF0001u);
    EXPECT_EQ(r.Points()[2].color, 0xFF00FF01u);
    r.SetNoFollowing();
    r.ChangeColour(0xFF00FF00);
    EXPECT_EQ(r.GetColour(), 1u);
}

// Round shapes take 3 .. 128 steps, an ellipsoid (steps + 1) div 2 bands:
// counted as the triangle vertices they record.
TEST(D3DShapes, StepsAreClampedAndBandsHalved) {
    const struct {
        const char* what;
        int steps;
        size_t vertices;
    } cases[] = {
        {"cylinder", 200, 128 * 6},  {"cylinder", 1, 3 * 6},      {"cylinder", -5, 3 * 6},
        {"ellipsoid", 4, 2 * 4 * 6}, {"ellipsoid", 5, 3 * 5 * 6},
    };
    for (const auto& c : cases) {
        CGraphicsRecorder r;
        GR_D3D_Set_Recorder(&r);
        if (std::string(c.what) == "cylinder")
            d3d_draw_cylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, false, c.steps);
        else
            d3d_draw_ellipsoid(0, 0, 0, 10, 10, 10, -1, 1, 1, c.steps);
        GR_D3D_Set_Recorder(nullptr);
        EXPECT_EQ(r.Triangles().size(), c.vertices) << c.what << " " << c.steps;
    }
}

TEST_F(D3DTest, TransformStackHoldsAThousandAndOne) {
    EXPECT_TRUE(d3d_transform_stack_empty());
    for (bool refused : {d3d_transform_stack_pop(), d3d_transform_stack_top(), d3d_transform_stack_discard()})
        EXPECT_FALSE(refused);
    d3d_transform_set_translation(5, 0, 0);
    int pushed = 0;
    while (d3d_transform_stack_push() && pushed < 2000) ++pushed;
    EXPECT_EQ(pushed, kD3DStackSize);
    d3d_transform_set_identity();
    EXPECT_TRUE(d3d_transform_stack_top());
    EXPECT_FLOAT_EQ(GR_Device()->World().m[3][0], 5.0f);
    EXPECT_TRUE(d3d_transform_stack_discard());
    d3d_transform_stack_clear();
    EXPECT_TRUE(d3d_transform_stack_empty());
}

}  // namespace
