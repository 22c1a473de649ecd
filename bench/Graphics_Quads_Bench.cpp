// 10,000 rotated, tinted 16 x 16 sprites per frame, headless.
//
// Ours: GR_Texture_Draw per sprite (corner maths, batching, one flush per
// frame). Baseline: the same quads from a minimal OpenGL program, one
// instanced draw with the per-sprite data in a buffer, on the same context
// and back buffer. Both wait for the GPU each frame. Prints the time per frame
// of each and their ratio (goal: <= 2).
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Bench_Frame.h"
#include "core/BM32_Bitmap.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"
#include "platform/Window.h"

namespace {

constexpr int kSprites = 10000;
constexpr int kFrames = 60;
constexpr int kW = 640, kH = 480;

struct RSprite {
    float x, y, rot, scale;
    uint32_t colour;  // 0xFFBBGGRR: the script colour, opaque for the baseline
};

std::vector<RSprite> MakeSprites() {
    std::vector<RSprite> s(kSprites);
    uint32_t seed = 1;
    auto rnd = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (RSprite& p : s)
        p = {float(rnd() % kW), float(rnd() % kH), float(rnd() % 628) / 100.f, 1.0f,
             0xFF000000u | (rnd() & 0xFFFFFF)};
    return s;
}

const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 a_sprite;  // x, y, rot, scale
layout(location = 2) in vec4 a_colour;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    vec2 d = (a_corner * 16.0 - 8.0) * a_sprite.w;
    float c = cos(a_sprite.z), s = sin(a_sprite.z);
    vec2 p = a_sprite.xy + vec2(d.x * c + d.y * s, -d.x * s + d.y * c);
    gl_Position = vec4(p.x / u_screen.x * 2.0 - 1.0, p.y / u_screen.y * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_corner;
    v_colour = a_colour;
})";
const char* kFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_tex;
out vec4 o;
void main() { o = texture(u_tex, v_uv) * v_colour; })";

unsigned Program() {
    auto compile = [](GLenum kind, const char* src) {
        unsigned s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    unsigned p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, kVs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, kFs));
    glLinkProgram(p);
    return p;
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
    const std::vector<RSprite> sprites = MakeSprites();
    platform::Device* dev = GR_Device();

    auto ours_frame = [&] {
        draw_clear(0);
        for (const RSprite& s : sprites)
            GR_Texture_Draw(tex, int32_t(s.colour), 8, 8, s.x, s.y, s.scale, s.scale, s.rot, 1);
        GR_D3D_End_Frame();
        dev->Finish();
    };

    // Baseline on the same context and back buffer; it restores the vertex
    // array and program the device relies on.
    GLint device_vao = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &device_vao);
    const unsigned prog = Program();
    unsigned vao = 0, corners = 0, inst = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    const float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    glGenBuffers(1, &corners);
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &inst);
    glBindBuffer(GL_ARRAY_BUFFER, inst);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(RSprite), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RSprite), (void*)offsetof(RSprite, colour));
    glVertexAttribDivisor(2, 1);
    glUseProgram(prog);
    glUniform2f(glGetUniformLocation(prog, "u_screen"), float(kW), float(kH));
    glBindTexture(GL_TEXTURE_2D, GR_Texture_Get(tex)->tex);
    glBindFramebuffer(GL_FRAMEBUFFER, dev->BackBufferFramebuffer());
    glViewport(0, 0, kW, kH);
    glBindVertexArray(unsigned(device_vao));
    auto base_frame = [&] {
        glBindVertexArray(vao);
        glUseProgram(prog);
        glBindTexture(GL_TEXTURE_2D, GR_Texture_Get(tex)->tex);
        glBindBuffer(GL_ARRAY_BUFFER, inst);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The sprite data goes up every frame, as a game's moving sprites would.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sprites.size() * sizeof(RSprite)), sprites.data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, kSprites);
        glFinish();
        glBindVertexArray(unsigned(device_vao));
    };

    // Alternate the two so that a busy moment of the machine hits both alike.
    ours_frame();
    base_frame();
    double ours = 1e30, base = 1e30;
    for (int round = 0; round < 4; ++round) {
        ours = std::min(ours, MsPerFrame(kFrames, ours_frame));
        base = std::min(base, MsPerFrame(kFrames, base_frame));
    }

    std::printf("graphics_quads: %d sprites/frame, ours %.3f ms, baseline %.3f ms, ratio %.2f (goal <= 2)\n",
                kSprites, ours, base, ours / base);
    GR_D3D_Free();
    return 0;
}
