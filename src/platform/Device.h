// Device: the 3D device of the renderer, on OpenGL 3.3 core.
//
// It draws into its own back buffer (a framebuffer object of the desktop's
// size, rows kept from the top like the bitmaps) with the pixel rules of the
// renderer's formulas: pixel centres on integer coordinates, y down, depth
// 0..1, row-vector matrices. Present scales a rectangle of it into the window.
// The fixed-function stages the renderer switches (texture stage 0, blend
// factors, alpha test, fog, culling, shading, depth, vertex lighting) are one shader program
// with uniforms. Nothing here batches: callers batch and flush before they
// change state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Matrix.h"

namespace platform {

class Window;
class GLContext;

// The one textured vertex layout: 24 bytes, colour 0xAARRGGBB.
struct RTexVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(RTexVertex) == 24);

// The 3D vertex layout: 36 bytes, position, normal, colour 0xAARRGGBB, texture.
struct RModelVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(RModelVertex) == 36);

// One light of the vertex lighting, in world space.
struct RLight {
    enum EKind { Directional = 1, Point = 2 } kind = Directional;
    float r = 0, g = 0, b = 0;  // diffuse colour 0..1
    RVector3 position, direction;
    float range = 0, att0 = 1, att1 = 0;  // point lights: 1 / (att0 + att1 * d) within range
};
constexpr int kMaxLights = 8;

// Vertices kept on the GPU for repeated drawing (models).
struct RMeshBuffer {
    unsigned vao = 0, vbo = 0;
    int count = 0;
};

// Values are the renderer's primitive kinds.
enum class EPrimitive { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

struct RRenderState {
    int blend_src = 5;  // device blend-factor numbers 1..11
    int blend_dest = 6;
    bool alpha_blend = true;       // off: colours are written unblended
    bool linear = false;           // texture filter
    bool texture_blending = true;  // texture x vertex colour, else texture alone
    bool repeat = false;           // wrap, else clamp
    bool culling = false;          // cull counter-clockwise (as seen on screen)
    bool flat = false;             // flat shading, colour of the first vertex
    bool depth_test = false;
    bool alpha_test = false;  // drop texels whose alpha is 0
    bool fog = false;
    uint32_t fog_color = 0xFF000000;
    float fog_start = 0, fog_end = 1;
    bool depth_write = true;
    // Per-vertex lighting: the ambient colour (0x00RRGGBB) plus the enabled lights
    // times the vertex colour, the normal in world space.
    bool lighting = false;
    uint32_t ambient = 0;
};

using TextureHandle = unsigned;  // 0 = none

class Device {
  public:
    // Creates the context through the window and a width x height back buffer.
    static std::unique_ptr<Device> Create(Window& window, int width, int height, std::string& error);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    int BufferWidth() const { return m_width; }
    int BufferHeight() const { return m_height; }
    int MaxTextureSize() const { return m_max_texture; }

    // A w x h texture; `pixels` (0xAARRGGBB, rows from the top, `pw` x `ph`)
    // fill its top-left corner, the rest is transparent black. 0 on failure.
    TextureHandle CreateTexture(int w, int h, const uint32_t* pixels, int pw, int ph);
    void FreeTexture(TextureHandle tex);
    void SetTexture(TextureHandle tex);

    // Render targets: a w x h texture cleared to transparent black, and a depth
    // and stencil buffer of its own (0 on failure).
    TextureHandle CreateRenderTexture(int w, int h);
    unsigned CreateDepthBuffer(int w, int h);
    void FreeDepthBuffer(unsigned depth);
    // Drawing and clearing go to `color` with `depth`; color 0 is the back buffer.
    bool SetRenderTarget(TextureHandle color, unsigned depth);
    // Reads a rectangle of a texture (rows from the top) as ReadPixels does.
    bool ReadTexturePixels(TextureHandle tex, int x, int y, int w, int h, uint32_t* out);
    // Replaces a w x h rectangle of `dest` at (x, y) with the one of `src` at
    // (xs, ys): no blending; the caller clips both rectangles.
    bool CopyTextureRect(TextureHandle src, int xs, int ys, int w, int h, TextureHandle dest, int x, int y);

    void SetState(const RRenderState& state);
    void SetViewport(int x, int y, int w, int h);
    // Limits drawing and clearing to a rectangle of the back buffer (SetViewport resets it).
    void SetScissor(int x, int y, int w, int h);
    void SetTransforms(const RMatrix& world, const RMatrix& view, const RMatrix& projection);
    void SetWorld(const RMatrix& world);
    void SetView(const RMatrix& view);
    void SetProjection(const RMatrix& projection);
    const RMatrix& World() const { return m_world; }
    // Light `index` (0 .. kMaxLights - 1): its definition, and whether it shines.
    void SetLight(int index, const RLight& light);
    void EnableLight(int index, bool enable);

    // Clears the viewport.
    void Clear(bool color, uint32_t argb, bool depth, float z);
    void Draw(EPrimitive kind, const RTexVertex* v, int count);
    // `quads` quads of four vertices each (top-left, top-right, bottom-right, bottom-left).
    void DrawQuads(const RTexVertex* v, int quads);
    void DrawModel(EPrimitive kind, const RModelVertex* v, int count);
    // A buffer of `count` vertices (false when the device refuses), drawn as lists of `kind`.
    bool CreateMeshBuffer(const RModelVertex* v, int count, RMeshBuffer& out);
    void FreeMeshBuffer(RMeshBuffer& buffer);
    void DrawMeshBuffer(const RMeshBuffer& buffer, EPrimitive kind);
    // Distinct for every device made in the run: buffers of another device are not this one's.
    unsigned Serial() const { return m_serial; }

    // Reads a rectangle of the back buffer into `out` (w x h, 0xAARRGGBB, rows
    // from the top). False when the rectangle is not inside the buffer.
    bool ReadPixels(int x, int y, int w, int h, uint32_t* out);
    bool Present(int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, bool linear);
    void SetSwapInterval(int interval);
    // The colour Present gives the window outside the destination rectangle.
    void SetBandColor(uint32_t argb);
    // Waits until the GPU has finished every command (benchmarks, captures).
    void Finish();

    // For benchmarks that draw with their own GL code on the same context.
    unsigned BackBufferFramebuffer() const { return m_fbo; }

  private:
    Device() = default;
    bool Init(std::string& error);
    // Binds `tex` as the colour of the read framebuffer.
    void BindRead(TextureHandle tex);
    void ApplyState();
    void UploadMatrices();
    void Upload(const void* data, size_t bytes);
    void BindVertexArray(unsigned vao);
    void UploadLights();

    std::unique_ptr<GLContext> m_context;
    int m_width = 0, m_height = 0;
    int m_max_texture = 0;
    unsigned m_fbo = 0, m_color = 0, m_depth = 0;
    unsigned m_target_fbo = 0, m_read_fbo = 0;
    unsigned m_current_fbo = 0;  // where drawing goes: m_fbo or m_target_fbo
    unsigned m_vao = 0, m_vbo = 0, m_quad_ibo = 0, m_sampler = 0;
    unsigned m_model_vao = 0, m_model_vbo = 0;
    RLight m_lights[kMaxLights];
    bool m_light_on[kMaxLights] = {};
    bool m_lights_dirty = true;
    unsigned m_serial = 0;
    unsigned m_programs[2] = {0, 0};  // smooth, flat
    unsigned m_program = 0;
    TextureHandle m_texture = 0;
    RRenderState m_state;
    RMatrix m_world, m_view, m_projection;
    int m_vp_w = 1, m_vp_h = 1;
    bool m_matrices_dirty = true;
};

}  // namespace platform
