// Shapes and text against sprites, headless, each frame waiting for the GPU:
// - 10,000 primitives per frame (filled rectangles, filled triangles and one-pixel lines in turn, each in
//   its own colour) against 10,000 tinted 16 x 16 sprite quads through the sprite batch;
// - 1,000 draw_text calls of twenty characters per frame in the default font against as many sprite
//   quads as glyphs drawn (20,000).
// Prints the time per frame of each and the ratios (goal: <= 1.5 for both).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "Bench_Frame.h"
#include "core/BM32_Bitmap.h"
#include "core/Code_Value.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Primitive.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"
#include "platform/Window.h"
#include "runtime/Font_Main.h"

namespace {
constexpr int kShapes = 10000, kTexts = 1000, kChars = 20;
constexpr int kFrames = 60;
constexpr int kW = 640, kH = 480;

// The two frames alternated, so that a busy moment of the machine hits both alike.
template <typename A, typename B>
void Compare(A ours, B base, double& oursMs, double& baseMs) {
    ours();
    base();
    oursMs = baseMs = 1e30;
    for (int round = 0; round < 4; ++round) {
        oursMs = std::min(oursMs, MsPerFrame(kFrames, ours));
        baseMs = std::min(baseMs, MsPerFrame(kFrames, base));
    }
}

struct RSpot {
    double x, y;
    int32_t colour;
};

std::vector<RSpot> Spots(int n) {
    std::vector<RSpot> s(static_cast<size_t>(n));
    uint32_t seed = 1;
    auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (RSpot& p : s) p = {double(rnd() % kW), double(rnd() % kH), int32_t(rnd() & 0xFFFFFF)};
    return s;
}
}  // namespace

int main() {
    auto window = platform::Window::CreateHeadless();
    if (!GR_D3D_Init(*window, kW, kH, 0)) {
        std::fprintf(stderr, "%s\n", GR_D3D_Last_Error().c_str());
        return 1;
    }
    TBitmap32 img(16, 16);
    for (int i = 0; i < 256; ++i) img.Pixels()[i] = ((i / 16 + i) & 1) ? 0xFFFFFFFF : 0x80FF8040;
    const int tex = GR_Texture_Create_From_Bitmap(&img);
    platform::Device* dev = GR_Device();
    auto end_frame = [&] {
        GR_D3D_End_Frame();
        dev->Finish();
    };
    auto sprites = [&](const std::vector<RSpot>& spots) {
        draw_clear(0);
        for (const RSpot& s : spots) GR_Texture_Draw(tex, s.colour, 8, 8, s.x, s.y, 1, 1, 0, 1);
        end_frame();
    };

    const std::vector<RSpot> shapes = Spots(kShapes);
    auto shapes_frame = [&] {
        draw_clear(0);
        int k = 0;
        for (const RSpot& s : shapes) {
            draw_set_color(s.colour);
            switch (k++ % 3) {
                case 0:
                    draw_rectangle(s.x, s.y, s.x + 15, s.y + 15, false);
                    break;
                case 1:
                    draw_triangle(s.x, s.y, s.x + 16, s.y, s.x + 8, s.y + 16, false);
                    break;
                default:
                    draw_line(s.x, s.y, s.x + 16, s.y + 12);
            }
        }
        end_frame();
    };
    double shapesMs, shapeQuadsMs;
    Compare(
        shapes_frame, [&] { sprites(shapes); }, shapesMs, shapeQuadsMs);

    Font_Default();
    const std::vector<RSpot> texts = Spots(kTexts), glyphs = Spots(kTexts * kChars);
    const RValue line("Score 0123456789 ABC");  // twenty characters
    auto text_frame = [&] {
        draw_clear(0);
        for (const RSpot& s : texts) {
            draw_set_color(s.colour);
            draw_text(s.x, s.y, line);
        }
        end_frame();
    };
    double textMs, glyphQuadsMs;
    Compare(
        text_frame, [&] { sprites(glyphs); }, textMs, glyphQuadsMs);

    std::printf(
        "graphics_shapes: %d primitives/frame %.3f ms, %d sprite quads %.3f ms, ratio %.2f (goal <= 1.5)\n",
        kShapes, shapesMs, kShapes, shapeQuadsMs, shapesMs / shapeQuadsMs);
    std::printf(
        "graphics_text: %d draw_text x %d chars/frame %.3f ms, %d sprite quads %.3f ms, ratio %.2f "
        "(goal <= 1.5)\n",
        kTexts, kChars, textMs, kTexts * kChars, glyphQuadsMs, textMs / glyphQuadsMs);
    GR_D3D_Free();
    return 0;
}
