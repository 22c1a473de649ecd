// A 20,000-triangle model with two lights (one directional, one point), drawn
// per frame, headless.
//
// Ours: d3d_model_draw of a model built with the d3d_model functions (recorded
// once into a device buffer, then one draw per frame with the renderer's
// shader). Baseline: a minimal OpenGL program that draws the same vertices from
// its own buffer with the same per-vertex lighting and texturing, on the same
// context and back buffer. Both wait for the GPU each frame. Prints the time
// per frame of each and their ratio (goal: <= 1.5).
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Bench_Frame.h"
#include "core/BM32_Bitmap.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Recorder.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Device.h"
#include "platform/Window.h"
#include "runtime/Model_Main.h"

namespace {

// 100 rows of 100 quads at six vertices each gives 600 vertices per row and 60,000 vertices
// (20,000 triangles) in all.
constexpr int kGrid = 100;  // 100 x 100 quads, two triangles each
// MsPerFrame turns 60 frames into 60 / 5 = 12 timed runs of five frames each.
constexpr int kFrames = 60;
constexpr int kW = 640, kH = 480;

// A rippled sheet facing the camera: triangle-list commands with normals and texture.
int MakeModel() {
    const int m = d3d_model_create();
    // x runs from -320 to 320 and y from -240 to 240 as i and j go from 0 to 100; z ripples within
    // ±10, and u and v both run from 0 to 10.
    auto vertex = [m](int i, int j) {
        const double x = i * 6.4 - 320, y = j * 4.8 - 240, z = 10 * std::sin(i * 0.3) * std::cos(j * 0.2);
        d3d_model_vertex_normal_texture(m, x, y, z, 0.3 * std::cos(i * 0.3), 0.2 * std::sin(j * 0.2), -1,
                                        i / 10.0, j / 10.0);
    };
    // One primitive per row: a primitive holds at most 32001 vertices.
    for (int j = 0; j < kGrid; ++j) {
        // Each row's 600 vertices go into a primitive of their own, so no primitive nears the
        // limit.
        d3d_model_primitive_begin(m, 4);
        for (int i = 0; i < kGrid; ++i) {
            // Two triangles per quad, (i, j) (i+1, j) (i+1, j+1) and (i, j) (i+1, j+1) (i, j+1),
            // sharing the diagonal between (i, j) and (i+1, j+1).
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i + 1, j + 1);
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
        }
        d3d_model_primitive_end(m);
    }
    return m;
}

// Per-vertex lighting for the baseline: ambient plus a clamped directional term, plus a point term
// only within u_range and divided by 1 + u_att1 * dist; the sum is clamped to 1 and keeps the
// vertex alpha.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_normal;
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec3 u_ambient;
uniform vec3 u_dir, u_dir_color, u_point, u_point_color;
uniform float u_range, u_att1;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 world = u_world * vec4(a_pos, 1.0);
    gl_Position = u_projection * (u_view * world);
    vec3 n = normalize(mat3(u_world) * a_normal);
    vec3 sum = u_ambient + a_color.rgb * u_dir_color * max(dot(n, -normalize(u_dir)), 0.0);
    vec3 d = u_point - world.xyz;
    float dist = length(d);
    if (dist <= u_range) sum += a_color.rgb * u_point_color * max(dot(n, d / dist), 0.0) / (1.0 + u_att1 * dist);
    v_color = vec4(min(sum, vec3(1.0)), a_color.a);
    v_uv = a_uv;
})";
// The lit vertex colour times the texture sample.
const char* kFs = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o;
void main() { o = v_color * texture(u_tex, v_uv); })";

// Compiles kVs and kFs and links them into one program, returning its name.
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
    // Without a device there is nothing to time, so the run ends with status 1.
    if (!GR_D3D_Init(*window, kW, kH, 0)) {
        std::fprintf(stderr, "%s\n", GR_D3D_Last_Error().c_str());
        return 1;
    }
    TBitmap32 img(16, 16);
    // A checkerboard: for i = 16 * row + col, (i / 16 + i) & 1 has the parity of row + col, so i =
    // 17 (row 1, col 1) gives 18, even, and the second colour.
    for (int i = 0; i < 256; ++i) img.Pixels()[i] = ((i / 16 + i) & 1) ? 0xFFFFFFFF : 0xFFFF8040;
    const int tex = GR_Texture_Create_From_Bitmap(&img);
    platform::Device* dev = GR_Device();

    d3d_start();
    d3d_set_projection_ext(0, 0, -400, 0, 0, 0, 0, -1, 0, 60, double(kW) / kH, 1, 2000);
    d3d_set_lighting(true);
    d3d_light_define_ambient(0x303030);
    d3d_light_define_direction(0, 0.2, 0.3, 1, 0xFFFFFF);
    d3d_light_define_point(1, 0, 0, -100, 600, 0x4080FF);
    d3d_light_enable(0, true);
    d3d_light_enable(1, true);
    draw_set_color(0xFFFFFF);
    const int model = MakeModel();

    auto ours_frame = [&] {
        draw_clear(0);
        d3d_model_draw(model, 0, 0, 0, tex);
        dev->Finish();
    };
    // One untimed frame first, so the one-time recording into a device buffer stays out of the
    // timings.
    ours_frame();

    // The baseline's copy of the vertices: the same recording the model made.
    CGraphicsRecorder rec;
    // verts refers into rec, which must outlive base_frame.
    Model_Get(model)->Record(rec, tex);
    const std::vector<platform::RModelVertex>& verts = rec.Triangles();
    // 60,000 vertices over 3 gives 20,000 triangles.
    std::printf("graphics_d3d: %zu triangles\n", verts.size() / 3);

    // The device's vertex array and program are saved here and put back after setup and after each
    // baseline frame, since both draw on one context.
    GLint device_vao = 0, device_program = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &device_vao);
    glGetIntegerv(GL_CURRENT_PROGRAM, &device_program);
    const unsigned prog = Program();
    unsigned vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(platform::RModelVertex)), verts.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(platform::RModelVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(platform::RModelVertex, x));
    glEnableVertexAttribArray(1);
    // GL_BGRA as the size reads the four colour bytes in B, G, R, A order and hands them to the
    // shader as RGBA; it needs GL_UNSIGNED_BYTE and normalisation.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          (void*)offsetof(platform::RModelVertex, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(platform::RModelVertex, u));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(platform::RModelVertex, nx));
    glUseProgram(prog);
    const platform::RMatrix world;
    const platform::RMatrix view = platform::RMatrix::LookAtLH({0, 0, -400}, {0, 0, 0}, {0, -1, 0});
    const platform::RMatrix proj =
        platform::RMatrix::PerspectiveFovLH(float(M_PI / 3), float(kW) / kH, 1, 2000);
    glUniformMatrix4fv(glGetUniformLocation(prog, "u_world"), 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(glGetUniformLocation(prog, "u_view"), 1, GL_FALSE, &view.m[0][0]);
    glUniformMatrix4fv(glGetUniformLocation(prog, "u_projection"), 1, GL_FALSE, &proj.m[0][0]);
    glUniform3f(glGetUniformLocation(prog, "u_ambient"), 0.19f, 0.19f, 0.19f);
    glUniform3f(glGetUniformLocation(prog, "u_dir"), 0.2f, 0.3f, 1);
    glUniform3f(glGetUniformLocation(prog, "u_dir_color"), 1, 1, 1);
    glUniform3f(glGetUniformLocation(prog, "u_point"), 0, 0, -100);
    glUniform3f(glGetUniformLocation(prog, "u_point_color"), 1, 0.5f, 0.25f);
    glUniform1f(glGetUniformLocation(prog, "u_range"), 600);
    glUniform1f(glGetUniformLocation(prog, "u_att1"), 4.0f / 600);
    // The device's state is back in place before ours_frame runs again.
    glBindVertexArray(unsigned(device_vao));
    glUseProgram(unsigned(device_program));
    auto base_frame = [&] {
        glBindVertexArray(vao);
        glUseProgram(prog);
        // Both draw into the device's back buffer, so the two frames fill the same target.
        glBindFramebuffer(GL_FRAMEBUFFER, dev->BackBufferFramebuffer());
        glBindTexture(GL_TEXTURE_2D, GR_Texture_Get(tex)->tex);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
        // Waits for the GPU, as dev->Finish does for ours.
        glFinish();
        glBindVertexArray(unsigned(device_vao));
        glUseProgram(unsigned(device_program));
    };
    base_frame();

    // Four alternating rounds, keeping the fastest of each side, so a busy moment of the machine
    // hits both alike.
    double ours = 1e30, base = 1e30;
    for (int round = 0; round < 4; ++round) {
        ours = std::min(ours, MsPerFrame(kFrames, ours_frame));
        base = std::min(base, MsPerFrame(kFrames, base_frame));
    }
    // The ratio is ours over baseline, so 1.5 means ours takes half as long again.
    std::printf(
        "graphics_d3d: %zu triangles/frame, 2 lights, ours %.3f ms, baseline %.3f ms, ratio %.2f "
        "(goal <= 1.5)\n",
        verts.size() / 3, ours, base, ours / base);
    GR_D3D_Free();
    return 0;
}
