// Models: the text file form, a saved and loaded model drawn equal to the one
// built in code, colour following at draw time, and hostile model files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "Graphics_Fixture.h"
#include "core/Graphics_Color.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Recorder.h"
#include "graphics/Graphics_Texture.h"
#include "runtime/Model_Main.h"

namespace {

class ModelTest : public HeadlessDevice {
  protected:
    void SetUp() override {
        HeadlessDevice::SetUp();
        d3d_start();
        d3d_transform_set_identity();
        d3d_set_projection_ext(0, -100, 60, 0, 0, 0, 0, 0, 1, 60, 1, 1, 1000);
        m_dir = std::filesystem::temp_directory_path() / ("zandor_model_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_dir);
        d3d_end();
        HeadlessDevice::TearDown();
    }
    std::string File(const char* name) const { return (m_dir / name).string(); }
    std::filesystem::path m_dir;
};

// Every command kind once: shapes, a following and a coloured primitive.
int BuildModel() {
    const int m = d3d_model_create();
    d3d_model_floor(m, -40, -40, 0, 40, 40, 0, 2, 2);
    d3d_model_block(m, -10, -10, 0, 10, 10, 20, 1, 1);
    d3d_model_cylinder(m, 15, -25, 0, 30, -10, 25, 1, 1, true, 12);
    d3d_model_cone(m, -30, -25, 0, -15, -10, 30, 1, 1, false, 8);
    d3d_model_ellipsoid(m, 15, 10, 0, 35, 30, 20, 1, 1, 10);
    d3d_model_wall(m, -40, 40, 0, 40, 40, 30, 3, 1);
    d3d_model_primitive_begin(m, 4);
    d3d_model_vertex_color(m, -30, 10, 30, 0x00FFFF, 1);
    d3d_model_vertex_normal_texture_color(m, -10, 10, 30, 0, 0, -1, 1, 0, 0xFF00FF, 0.5);
    d3d_model_vertex_texture(m, -20, 30, 30, 0, 1);
    d3d_model_primitive_end(m);
    return m;
}

TEST_F(ModelTest, SavedAndLoadedModelDrawsAsBuilt) {
    const int tex = MakeTestTexture();
    const int built = BuildModel();
    draw_set_color(0xC0C0C0);
    d3d_model_draw(built, 0, 0, 0, tex);
    auto expected = Shot();

    ASSERT_TRUE(d3d_model_save(built, File("m.d3d")));
    const int loaded = d3d_model_create();
    ASSERT_TRUE(d3d_model_load(loaded, File("m.d3d")));
    EXPECT_EQ(Model_Get(loaded)->WriteToText(), Model_Get(built)->WriteToText());
    draw_clear(0x402020);
    d3d_model_draw(loaded, 0, 0, 0, tex);
    auto got = Shot();
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) differing += got->GetPixel(x, y) != expected->GetPixel(x, y);
    EXPECT_EQ(differing, 0);
    // Something was drawn: the model is not the background.
    EXPECT_NE(expected->GetPixel(kW / 2, kH / 2), 0xFF202040u);
    d3d_model_destroy(built);
    d3d_model_destroy(loaded);
    GR_Texture_Free(tex);
}

// The text form: version, count, then the kind and ten arguments in fixed
// point with four decimals, scientific from 1e10 on; CR LF line ends.
TEST_F(ModelTest, FileTextForm) {
    C3D_Model m;
    m.AddEntry(3, {0.5, -2, 1234567.123456, 4294967295.0, 1e12, -0.0, 0, 0, 0, 0});
    EXPECT_EQ(m.WriteToText(),
              "100\r\n1\r\n3 0.5000 -2.0000 1234567.1230 4294967295.0000 1.000000000E+12 0.0000 0.0000 "
              "0.0000 0.0000 0.0000\r\n");
}

// Whatever a file holds, the text written from it reads back and writes the same text: a negative
// value that rounds to nothing, and values whose ten digits round up past the largest number.
TEST_F(ModelTest, WrittenTextReadsBackTheSame) {
    const char* cases[] = {
        "-0.00003",
        "-5e-324",
        "1.7976931348623157e308",
        "-1.7976931348623157e308",
        "1.7976931345e308",
        "-0.0000",
        "0.00005",
        "9999999999.99999",
        "-inf",
        "nan",
    };
    for (const char* value : cases) {
        std::istringstream in(std::string("100\r\n1\r\n2 ") + value + " 0 0 0 0 0 0 0 0 0\r\n");
        C3D_Model m;
        ASSERT_TRUE(m.ReadFromText(in)) << value;
        const std::string once = m.WriteToText();
        std::istringstream again_in(once);
        C3D_Model again;
        EXPECT_TRUE(again.ReadFromText(again_in)) << value << " wrote " << once;
        EXPECT_EQ(again.WriteToText(), once) << value;
    }
}

// A model drawn in red then blue: following vertices turn blue, coloured ones
// keep their colour; a model of coloured vertices only is never recoloured.
TEST_F(ModelTest, FollowingVerticesTakeTheDrawingColour) {
    d3d_set_projection_ortho(0, 0, kW, kH, 0);
    const int m = d3d_model_create();
    // Left: a following triangle; right: a coloured one.
    d3d_model_primitive_begin(m, 4);
    d3d_model_vertex(m, 4, 4, 0);
    d3d_model_vertex(m, 28, 4, 0);
    d3d_model_vertex(m, 4, 28, 0);
    d3d_model_vertex_color(m, 36, 4, 0, 0x00FF00, 1);
    d3d_model_vertex_color(m, 60, 4, 0, 0x00FF00, 1);
    d3d_model_vertex_color(m, 36, 28, 0, 0x00FF00, 1);
    d3d_model_primitive_end(m);
    for (int32_t colour : {0x0000FF, 0xFF0000}) {
        draw_set_color(colour);
        draw_clear(0);
        d3d_model_draw(m, 0, 0, 0, -1);
        auto s = Shot();
        EXPECT_EQ(s->GetPixel(8, 8) & 0xFFFFFE, GR_Color_ARGB(colour, 1) & 0xFFFFFE) << colour;
        EXPECT_EQ(s->GetPixel(40, 8), 0xFF00FF01u) << colour;
    }
    d3d_model_destroy(m);
}

// Hostile files: the load fails and leaves the model empty, or reads what is
// there with the geometry bounded; nothing crashes or allocates by the count.
TEST_F(ModelTest, HostileFiles) {
    const struct {
        const char* what;
        const char* text;
        bool loads;
    } cases[] = {
        {"version 99", "99\r\n0\r\n", false},
        {"no count", "100\r\n", false},
        {"negative count", "100\r\n-1\r\n", false},
        {"count beyond the lines", "100\r\n1000000000000\r\n2 0 0 0 0 0 0 0 0 0 0\r\n", false},
        {"bad number", "100\r\n1\r\n2 0 0 zero 0 0 0 0 0 0 0\r\n", false},
        {"too few numbers", "100\r\n1\r\n2 0 0 0\r\n", false},
        {"huge steps", "100\r\n1\r\n13 0 0 0 10 10 10 1 1 1e300 0\r\n", true},
        {"unknown kind", "100\r\n1\r\n77 1 2 3 4 5 6 7 8 9 10\r\n", true},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        std::ofstream(File("bad.d3d"), std::ios::binary) << c.text;
        const int m = d3d_model_create();
        EXPECT_EQ(d3d_model_load(m, File("bad.d3d")), c.loads) << c.what;
        EXPECT_TRUE(c.loads || Model_Get(m)->Entries().empty()) << c.what;
        d3d_model_draw(m, 0, 0, 0, 12345);  // a missing texture draws untextured
        CGraphicsRecorder r;
        Model_Get(m)->Record(r, -1);
        EXPECT_LE(r.VertexCount(), size_t(64 * 129 * 6)) << c.what;  // 128 steps at most
        d3d_model_destroy(m);
    }
    EXPECT_FALSE(d3d_model_load(d3d_model_create(), File("missing.d3d")));
    EXPECT_FALSE(d3d_model_load(99999, File("bad.d3d")));
}

}  // namespace
