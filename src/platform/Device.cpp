// Device: OpenGL 3.3 core implementation.
//
// [SECTION] Shaders
// [SECTION] Creation
// [SECTION] Textures
// [SECTION] Render targets
// [SECTION] State
// [SECTION] Drawing
// [SECTION] Read-back and presentation
#include "platform/Device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "platform/Window.h"

namespace platform {

namespace {

//---- [SECTION] Shaders -----------------------------------------------------

// The vertex stage maps the renderer's conventions onto OpenGL: y is flipped
// (the back buffer keeps rows from the top), depth 0..1 becomes -1..1, and
// everything moves half a pixel so that integer coordinates are pixel centres.
const char* kVertexShader = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_normal;
uniform mat4 u_world;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform vec2 u_half_pixel;
uniform bool u_lighting;
uniform vec3 u_ambient;
uniform int u_light_count;    // the enabled lights come first
uniform int u_light_kind[8];  // 1 directional, 2 point
uniform vec3 u_light_color[8];
uniform vec3 u_light_vec[8];  // direction of travel, or position
uniform vec3 u_light_att[8];  // range, constant, linear
SHADE out vec4 v_color;
out vec2 v_uv;
out float v_eye_z;
vec3 Lit(vec3 pos, vec3 normal, vec3 diffuse) {
    float len = length(normal);
    vec3 n = len > 0.0 ? normal / len : vec3(0.0);
    vec3 sum = u_ambient;
    for (int i = 0; i < u_light_count; ++i) {
        vec3 l;
        float att = 1.0;
        if (u_light_kind[i] == 1) {
            float dl = length(u_light_vec[i]);
            if (dl == 0.0) continue;
            l = -u_light_vec[i] / dl;
        } else {
            vec3 d = u_light_vec[i] - pos;
            float dist = length(d);
            if (dist > u_light_att[i].x) continue;
            l = dist > 0.0 ? d / dist : vec3(0.0);
            float a = u_light_att[i].y + u_light_att[i].z * dist;
            att = a > 0.0 ? 1.0 / a : 1.0;
        }
        sum += diffuse * u_light_color[i] * max(dot(n, l), 0.0) * att;
    }
    return min(sum, vec3(1.0));
}
void main() {
    vec4 world = u_world * vec4(a_pos, 1.0);
    vec4 eye = u_view * world;
    vec4 p = u_projection * eye;
    p.y = -p.y;
    p.z = 2.0 * p.z - p.w;
    p.xy += u_half_pixel * p.w;
    gl_Position = p;
    v_color = a_color;
    if (u_lighting) v_color.rgb = Lit(world.xyz, mat3(u_world) * a_normal, a_color.rgb);
    v_uv = a_uv;
    v_eye_z = eye.z;
}
)";

// Texture stage 0: mode 0 no texture (vertex colour), 1 modulate, 2 texture alone.
const char* kFragmentShader = R"(
SHADE in vec4 v_color;
in vec2 v_uv;
in float v_eye_z;
uniform sampler2D u_texture;
uniform int u_mode;
uniform bool u_alpha_test;
uniform bool u_fog;
uniform vec3 u_fog_color;
uniform vec2 u_fog_range;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (u_mode == 1) c *= texture(u_texture, v_uv);
    else if (u_mode == 2) c = texture(u_texture, v_uv);
    if (u_alpha_test && c.a < 0.5 / 255.0) discard;
    if (u_fog) {
        float span = u_fog_range.y - u_fog_range.x;
        float f = span != 0.0 ? clamp((u_fog_range.y - v_eye_z) / span, 0.0, 1.0) : (v_eye_z < u_fog_range.y ? 1.0 : 0.0);
        c.rgb = mix(u_fog_color, c.rgb, f);
    }
    o_color = c;
}
)";

// Uniform locations for one linked program. There are two programs built from the same sources,
// which may place uniforms differently, so each keeps its own set. A location is -1 when the
// linker drops an unused uniform, and OpenGL silently ignores glUniform calls at -1.
struct RUniforms {
    int world, view, projection, half_pixel, texture, mode, alpha_test, fog, fog_color, fog_range;
    int lighting, ambient, light_count, light_kind, light_color, light_vec, light_att;
};
// Index 0 holds the smooth program's locations and index 1 the flat one's, the same indexing as
// m_programs and the `s.flat ? 1 : 0` choices below. LinkProgram fills both during Init, and
// because the array is global, every Device reads the same entries.
RUniforms g_uniforms[2];

unsigned CompileShader(GLenum kind, const char* body, bool flat) {
    // The SHADE define qualifies v_color in both stages. With "flat", each primitive takes the
    // colour of the vertex chosen by glProvokingVertex in Init, which is the first one. With an
    // empty define, colours are interpolated.
    const char* parts[] = {"#version 330 core\n", flat ? "#define SHADE flat\n" : "#define SHADE\n", body};
    const unsigned s = glCreateShader(kind);
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // A failed compile returns 0 without reading the info log, so the only diagnosis is the
    // generic message in Init.
    if (!ok) {
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned LinkProgram(bool flat, RUniforms& u) {
    const unsigned vs = CompileShader(GL_VERTEX_SHADER, kVertexShader, flat);
    const unsigned fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, flat);
    // If either stage fails to compile, no program is made and `u` is left untouched. Init then
    // reports the failure because the name is 0.
    if (vs == 0 || fs == 0) return 0;
    const unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // The shaders stay alive while attached to the program, so deleting them here only releases
    // the names once the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    // Locations are looked up only once the link has succeeded, because a failed program has no
    // uniforms to query.
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    u = {at("u_world"),     at("u_view"),       at("u_projection"),  at("u_half_pixel"), at("u_texture"),
         at("u_mode"),      at("u_alpha_test"), at("u_fog"),         at("u_fog_color"),  at("u_fog_range"),
         at("u_lighting"),  at("u_ambient"),    at("u_light_count"), at("u_light_kind"), at("u_light_color"),
         at("u_light_vec"), at("u_light_att")};
    return p;
}

// Device blend-factor numbers 1..11 to OpenGL. An unknown number keeps the
// default of its slot, as the device ignores an invalid state.
GLenum BlendFactor(int f, bool dest) {
    switch (f) {
        case 1:
            return GL_ZERO;
        case 2:
            return GL_ONE;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_SRC_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_ALPHA;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_DST_COLOR;
        case 10:
            return GL_ONE_MINUS_DST_COLOR;
        // OpenGL 3.3 takes saturation only as a source factor.
        case 11:
            return dest ? GL_ONE : GL_SRC_ALPHA_SATURATE;
        default:
            // Unknown numbers, 0 included, fall back to standard alpha blending. For example,
            // blend_src 0 with blend_dest 0 gives (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
            return dest ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    }
}

constexpr int kQuadsPerCall = 16384;  // the static index buffer's size

// A vertex array reading RModelVertex records from `vbo`.
unsigned ModelVertexArray(unsigned vbo) {
    // The new vertex array and `vbo` are both left bound when this returns, so callers rebind
    // m_vao afterwards. The array gets no element buffer, so model draws only use glDrawArrays.
    unsigned vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(RModelVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RModelVertex, x));
    glEnableVertexAttribArray(1);
    // Passing GL_BGRA as the size swizzles the packed 0xAARRGGBB colour into (r, g, b, a), as for
    // RTexVertex in Init.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          (void*)offsetof(RModelVertex, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RModelVertex, u));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(RModelVertex, nx));
    return vao;
}

GLenum PrimitiveMode(EPrimitive kind) {
    static const GLenum kModes[] = {GL_POINTS,    GL_LINES,          GL_LINE_STRIP,
                                    GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
    // EPrimitive 1..6 map to slots 0..5. Every caller checks ValidKind first because the table has
    // no entry for 0 or for anything above 6.
    return kModes[int(kind) - 1];
}

bool ValidKind(EPrimitive kind) {
    return int(kind) >= 1 && int(kind) <= 6;
}

}  // namespace

//---- [SECTION] Creation ----------------------------------------------------

std::unique_ptr<Device> Device::Create(Window& window, int width, int height, std::string& error) {
    std::unique_ptr<Device> d(new Device());
    // The context is made current before any GL call. If it fails, m_context stays null, and the
    // destructor then skips every GL delete.
    d->m_context = window.CreateContext(error);
    if (!d->m_context) return nullptr;
    // A process-wide counter, so each device gets a distinct serial starting at 1.
    static unsigned serial = 0;
    d->m_serial = ++serial;
    // A zero or negative size becomes 1, because GL storage needs a positive size. For example, a
    // 0x480 request gives a 1x480 back buffer.
    d->m_width = std::max(1, width);
    d->m_height = std::max(1, height);
    // Once the context exists, an Init failure still lets the destructor delete whatever Init had
    // created. Names never generated are still 0, and OpenGL ignores deleting them.
    if (!d->Init(error)) return nullptr;
    return d;
}

bool Device::Init(std::string& error) {
    // libepoxy reports the version times ten, so 33 means 3.3. The shaders need "#version 330
    // core".
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available";
        return false;
    }
    // Every texture, render texture and depth buffer request is checked against this limit before
    // allocation.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_max_texture);
    m_programs[0] = LinkProgram(false, g_uniforms[0]);
    m_programs[1] = LinkProgram(true, g_uniforms[1]);
    if (m_programs[0] == 0 || m_programs[1] == 0) {
        error = "cannot build the device shaders";
        return false;
    }
    // The back buffer has no alpha of its own (X8R8G8B8 to games): blending
    // reads its destination alpha as 1 whatever was drawn or cleared before.
    glGenTextures(1, &m_color);
    glBindTexture(GL_TEXTURE_2D, m_color);
    // GL_RGB8 storage has no alpha channel to write, which gives the alpha behaviour the comment
    // above relies on.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, m_width, m_height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, m_width, m_height);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot create the back buffer";
        return false;
    }
    // m_current_fbo is the framebuffer that every temporary rebind (texture clears, reads, copies,
    // Present) restores afterwards. It is m_fbo until SetRenderTarget picks a texture.
    m_current_fbo = m_fbo;
    // m_target_fbo is reused for every render-texture target. m_read_fbo briefly holds a texture
    // as its colour attachment to clear, read or copy it.
    glGenFramebuffers(1, &m_target_fbo);
    glGenFramebuffers(1, &m_read_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);

    // m_vao describes the streamed RTexVertex data in m_vbo. It is the vertex array every other
    // path rebinds when it is done.
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RTexVertex), (void*)offsetof(RTexVertex, x));
    // GL_BGRA as the size reads the 0xAARRGGBB word straight into (r, g, b, a).
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RTexVertex),
                          (void*)offsetof(RTexVertex, color));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RTexVertex), (void*)offsetof(RTexVertex, u));
    // No normal: lighting sees (0, 0, 0) and gives the ambient colour alone.
    glVertexAttrib3f(3, 0, 0, 0);

    // Quad q uses vertices 4q..4q+3 as two triangles. For example, q = 2 gives 8, 9, 10 and 8, 10,
    // 11. 16384 quads make 98304 indices, or 384 KiB.
    std::vector<uint32_t> indices(size_t(kQuadsPerCall) * 6);
    for (uint32_t q = 0; q < uint32_t(kQuadsPerCall); ++q) {
        const uint32_t b = q * 4;
        const uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(tri, tri + 6, indices.begin() + q * 6);
    }
    glGenBuffers(1, &m_quad_ibo);
    // m_vao is still bound here, so the element buffer becomes part of its state. DrawQuads
    // depends on this. The model vertex arrays created later never get an index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_quad_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m_model_vbo);
    m_model_vao = ModelVertexArray(m_model_vbo);
    BindVertexArray(m_vao);

    // One sampler object on unit 0 overrides the filtering and wrap parameters of whatever texture
    // is bound. Only ApplyState sets it, from m_state.linear and m_state.repeat.
    glGenSamplers(1, &m_sampler);
    glBindSampler(0, m_sampler);
    glActiveTexture(GL_TEXTURE0);
    // The flat program takes each primitive's colour from its first vertex.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // An alignment of 4 matches 32-bit pixels, so uploaded and read rows are always w * 4 bytes
    // with no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glEnable(GL_BLEND);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    // LEQUAL lets a fragment at the same depth as the stored one pass, so geometry drawn again at
    // the same depth stays visible.
    glDepthFunc(GL_LEQUAL);
    // The sampler uniform is program state and unit 0 is the only unit used, so each program is
    // set once here and never again.
    for (int i = 0; i < 2; ++i) {
        glUseProgram(m_programs[i]);
        glUniform1i(g_uniforms[i].texture, 0);
    }
    // The viewport call also turns on the scissor, which the texture-clearing and presentation
    // code expects to stay enabled.
    SetViewport(0, 0, m_width, m_height);
    ApplyState();
    // Pending error flags are drained so that later glGetError checks only see errors from their
    // own calls.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

Device::~Device() {
    // A null context means Create failed before Init, and no GL object exists.
    if (!m_context) return;
    for (unsigned p : m_programs) glDeleteProgram(p);
    glDeleteSamplers(1, &m_sampler);
    glDeleteBuffers(1, &m_vbo);
    glDeleteBuffers(1, &m_model_vbo);
    glDeleteVertexArrays(1, &m_model_vao);
    glDeleteBuffers(1, &m_quad_ibo);
    glDeleteVertexArrays(1, &m_vao);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteFramebuffers(1, &m_target_fbo);
    glDeleteFramebuffers(1, &m_read_fbo);
    glDeleteRenderbuffers(1, &m_depth);
    glDeleteTextures(1, &m_color);
}

//---- [SECTION] Textures ----------------------------------------------------

TextureHandle Device::CreateTexture(int w, int h, const uint32_t* pixels, int pw, int ph) {
    // The pixel image is pw x ph, placed at the origin of a w x h texture. For example, a 200x150
    // image in a 256x256 texture leaves the rest transparent black. A pw or ph of 0 or less, or no
    // pixels, gives an all-zero texture.
    if (w <= 0 || h <= 0 || w > m_max_texture || h > m_max_texture || pw > w || ph > h) return 0;
    // Old error flags are cleared so that the check below only sees errors from this allocation.
    while (glGetError() != GL_NO_ERROR) {
    }
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Allocate cleared storage: the part outside the image must be transparent black.
    const std::vector<uint32_t> zero(size_t(w) * size_t(h), 0);
    // The zero buffer is w * h * 4 bytes held briefly in memory; 16 MiB for 2048x2048.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, zero.data());
    if (pixels != nullptr && pw > 0 && ph > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pw, ph, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    // With a maximum level of 0, the single level counts as the whole mip chain, so the texture is
    // complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The texture that SetTexture chose is rebound, so creating a texture never changes what draws
    // use.
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Any error, such as GL_OUT_OF_MEMORY, deletes the texture and returns 0, the handle every
    // caller treats as "no texture".
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    return tex;
}

void Device::FreeTexture(TextureHandle tex) {
    if (tex == 0) return;
    // Unbinding first means m_texture never names a deleted texture. The shader mode falls to 0,
    // which draws vertex colour.
    if (m_texture == tex) SetTexture(0);
    glDeleteTextures(1, &tex);
}

void Device::SetTexture(TextureHandle tex) {
    m_texture = tex;
    glBindTexture(GL_TEXTURE_2D, tex);
    // For example, a texture with texture_blending set gives mode 1, so vertex colour is
    // multiplied by the texel. Handle 0 gives mode 0 whatever the blending flag.
    const int mode = tex == 0 ? 0 : (m_state.texture_blending ? 1 : 2);
    // The mode is only set in the active program. ApplyState calls SetTexture after every program
    // switch, so the other program catches up when chosen.
    glUseProgram(m_program);
    glUniform1i(g_uniforms[m_state.flat ? 1 : 0].mode, mode);
}

//---- [SECTION] Render targets ----------------------------------------------

TextureHandle Device::CreateRenderTexture(int w, int h) {
    if (w <= 0 || h <= 0 || w > m_max_texture || h > m_max_texture) return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // The storage is left undefined here and cleared below through m_read_fbo.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Cleared through a framebuffer: no copy of the size in memory.
    glBindFramebuffer(GL_FRAMEBUFFER, m_read_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // The scissor would limit glClear to the current scissor rectangle, so it is turned off
        // for a full clear and then back on as the rest of Device expects.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
    }
    // The texture is detached so that m_read_fbo holds no attachment between uses.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_current_fbo);
    // An incomplete framebuffer, for example with a format the driver cannot render to, or any GL
    // error, deletes the texture and returns 0.
    if (!complete || glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        return 0;
    }
    return tex;
}

unsigned Device::CreateDepthBuffer(int w, int h) {
    if (w <= 0 || h <= 0 || w > m_max_texture || h > m_max_texture) return 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    unsigned rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    // It first asks for 24-bit depth with 8-bit stencil. Only if that raises an error does it fall
    // back to 16-bit depth with no stencil. SetRenderTarget tells the two apart by their stencil
    // size.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    if (glGetError() != GL_NO_ERROR) glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &rb);
        return 0;
    }
    return rb;
}

void Device::FreeDepthBuffer(unsigned depth) {
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
}

bool Device::SetRenderTarget(TextureHandle color, unsigned depth) {
    // Handle 0 returns to the back buffer with its own depth-stencil, and `depth` is ignored. The
    // viewport is not changed by any path here.
    if (color == 0) {
        m_current_fbo = m_fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        return true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_target_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // The combined depth-stencil point is cleared first. Otherwise a 16-bit depth buffer attached
    // only at GL_DEPTH_ATTACHMENT would leave the previous target's buffer attached at the stencil
    // point.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    GLint bits = 0;
    if (depth != 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // DEPTH24_STENCIL8 reports 8 stencil bits and DEPTH_COMPONENT16 reports 0. A depth of 0
        // leaves bits at 0, so the call below attaches nothing at the depth point.
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &bits);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, bits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth);
    // An incomplete target rebinds whatever was current and returns false without changing
    // m_current_fbo.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_current_fbo);
        return false;
    }
    m_current_fbo = m_target_fbo;
    return true;
}

void Device::BindRead(TextureHandle tex) {
    // The texture is bound as the read framebuffer only. Callers detach it and then bind
    // m_current_fbo to GL_FRAMEBUFFER, which resets both the read and draw bindings.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_read_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
}

bool Device::ReadTexturePixels(TextureHandle tex, int x, int y, int w, int h, uint32_t* out) {
    // Only the lower bounds are checked here. A rectangle past the texture's edge is left to GL
    // and shows up as an error in the result.
    if (tex == 0 || x < 0 || y < 0 || w <= 0 || h <= 0) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    BindRead(tex);
    const bool ok = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // `out` must hold w * h words, filled row by row from row y of the texture upward.
    if (ok) glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_current_fbo);
    return ok && glGetError() == GL_NO_ERROR;
}

bool Device::CopyTextureRect(TextureHandle src, int xs, int ys, int w, int h, TextureHandle dest, int x,
                             int y) {
    if (src == 0 || dest == 0 || w <= 0 || h <= 0) return false;
    // For example, a 64x32 copy within one texture goes through a 2048-word buffer, which is read
    // first and then uploaded at (x, y).
    if (src == dest) {
        // A texture cannot be read while it is written: go through memory.
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        if (!ReadTexturePixels(src, xs, ys, w, h, px.data())) return false;
        glBindTexture(GL_TEXTURE_2D, dest);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, m_texture);
        return glGetError() == GL_NO_ERROR;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    BindRead(src);
    glBindTexture(GL_TEXTURE_2D, dest);
    // This copies from the read framebuffer's colour attachment, which is `src` after BindRead,
    // into `dest` at (x, y).
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, xs, ys, w, h);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_current_fbo);
    return glGetError() == GL_NO_ERROR;
}

//---- [SECTION] State -------------------------------------------------------

void Device::SetState(const RRenderState& state) {
    // Every field is re-applied, even ones that did not change.
    m_state = state;
    ApplyState();
}

void Device::ApplyState() {
    const RRenderState& s = m_state;
    // The blend factors are set even when blending is off, so switching alpha_blend on later needs
    // nothing else.
    glBlendFunc(BlendFactor(s.blend_src, false), BlendFactor(s.blend_dest, true));
    if (s.alpha_blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    const GLint filter = s.linear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = s.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, wrap);
    if (s.culling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (s.depth_test)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(s.depth_write ? GL_TRUE : GL_FALSE);
    const int which = s.flat ? 1 : 0;
    // Program 1 uses flat colour. Switching program leaves the new program's matrix and light
    // uniforms at whatever was last uploaded to it, which is why both are marked dirty below.
    m_program = m_programs[which];
    glUseProgram(m_program);
    const RUniforms& u = g_uniforms[which];
    glUniform1i(u.alpha_test, s.alpha_test);
    glUniform1i(u.fog, s.fog);
    // Only the low 24 bits are used. For example, 0xFF8040 gives (1.0, 0.502, 0.251); an alpha
    // byte is ignored.
    glUniform3f(u.fog_color, float((s.fog_color >> 16) & 255) / 255.0f,
                float((s.fog_color >> 8) & 255) / 255.0f, float(s.fog_color & 255) / 255.0f);
    glUniform2f(u.fog_range, s.fog_start, s.fog_end);
    glUniform1i(u.lighting, s.lighting);
    glUniform3f(u.ambient, float((s.ambient >> 16) & 255) / 255.0f, float((s.ambient >> 8) & 255) / 255.0f,
                float(s.ambient & 255) / 255.0f);
    m_matrices_dirty = true;
    m_lights_dirty = true;
    // The texture mode depends on texture_blending and must be set in the program now active.
    SetTexture(m_texture);
}

void Device::SetViewport(int x, int y, int w, int h) {
    // GL gets the raw size, but the stored size is clamped to 1 so that the half-pixel uniform
    // never divides by zero.
    m_vp_w = std::max(1, w);
    m_vp_h = std::max(1, h);
    glViewport(x, y, w, h);
    // The scissor keeps Clear inside the viewport, as the renderer expects.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    m_matrices_dirty = true;
}

// A negative width or height becomes 0. This makes an empty scissor, so both Clear and draws touch
// nothing until SetViewport or SetScissor resets it.
void Device::SetScissor(int x, int y, int w, int h) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, std::max(0, w), std::max(0, h));
}

void Device::SetTransforms(const RMatrix& world, const RMatrix& view, const RMatrix& projection) {
    m_world = world;
    m_view = view;
    m_projection = projection;
    // These setters only mark the matrices dirty. The upload happens in UploadMatrices at the next
    // draw.
    m_matrices_dirty = true;
}

void Device::SetWorld(const RMatrix& world) {
    m_world = world;
    m_matrices_dirty = true;
}

void Device::SetView(const RMatrix& view) {
    m_view = view;
    m_matrices_dirty = true;
}

void Device::SetProjection(const RMatrix& projection) {
    m_projection = projection;
    m_matrices_dirty = true;
}

void Device::SetLight(int index, const RLight& light) {
    // An index outside 0..kMaxLights-1 is ignored without an error.
    if (index < 0 || index >= kMaxLights) return;
    m_lights[index] = light;
    m_lights_dirty = true;
}

void Device::EnableLight(int index, bool enable) {
    if (index < 0 || index >= kMaxLights) return;
    m_light_on[index] = enable;
    m_lights_dirty = true;
}

void Device::UploadLights() {
    // With lighting off, the dirty flag stays set, so lights changed meanwhile still go up on the
    // first draw after lighting is switched on.
    if (!m_state.lighting || !m_lights_dirty) return;
    const RUniforms& u = g_uniforms[m_state.flat ? 1 : 0];
    // Only the enabled lights go up, packed: the shader loops over them alone.
    int kind[kMaxLights] = {}, n = 0;
    float color[kMaxLights][3] = {}, vec[kMaxLights][3] = {}, att[kMaxLights][3] = {};
    // For example, with lights 0 and 3 enabled, they fill slots 0 and 1 and light_count is 2.
    // Unused slots stay zero.
    for (int i = 0; i < kMaxLights; ++i) {
        if (!m_light_on[i]) continue;
        const RLight& l = m_lights[i];
        kind[n] = int(l.kind);
        // Point lights send their position and every other kind sends its direction. The shader
        // treats kind 1 as directional and any other kind as point.
        const RVector3 v = l.kind == RLight::Point ? l.position : l.direction;
        const float c[3] = {l.r, l.g, l.b}, p[3] = {v.x, v.y, v.z}, a[3] = {l.range, l.att0, l.att1};
        std::copy(c, c + 3, color[n]);
        std::copy(p, p + 3, vec[n]);
        // The shader divides by att0 + att1 * distance. For example, att0 1 and att1 0.5 at
        // distance 4 give a factor of 1/3, and a light farther than its range adds nothing.
        std::copy(a, a + 3, att[n]);
        ++n;
    }
    glUniform1i(u.light_count, n);
    glUniform1iv(u.light_kind, kMaxLights, kind);
    glUniform3fv(u.light_color, kMaxLights, &color[0][0]);
    glUniform3fv(u.light_vec, kMaxLights, &vec[0][0]);
    glUniform3fv(u.light_att, kMaxLights, &att[0][0]);
    m_lights_dirty = false;
}

void Device::UploadMatrices() {
    // Lights go first because they share the draw-time upload and have their own dirty flag.
    UploadLights();
    if (!m_matrices_dirty) return;
    const RUniforms& u = g_uniforms[m_state.flat ? 1 : 0];
    // Row-vector matrices read column-major are their transposes: M * v in GLSL.
    glUniformMatrix4fv(u.world, 1, GL_FALSE, &m_world.m[0][0]);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, &m_view.m[0][0]);
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, &m_projection.m[0][0]);
    // Clip space is 2 units across the viewport, so 1/w is half a pixel. With w = 640, 1/640 moves
    // vertices by 0.5 pixel.
    glUniform2f(u.half_pixel, 1.0f / float(m_vp_w), 1.0f / float(m_vp_h));
    m_matrices_dirty = false;
}

//---- [SECTION] Drawing -----------------------------------------------------

void Device::Clear(bool color, uint32_t argb, bool depth, float z) {
    GLbitfield mask = 0;
    if (color) {
        // The colour is 0xAARRGGBB. For example, 0x80FF0000 clears to red at alpha 0.502, limited
        // to the scissor rectangle.
        glClearColor(float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f,
                     float(argb & 255) / 255.0f, float(argb >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glClearDepth(z);
        // glClear honours the depth mask, so writing is forced on for the clear and then restored
        // from m_state.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask != 0) glClear(mask);
    glDepthMask(m_state.depth_write ? GL_TRUE : GL_FALSE);
}

void Device::Upload(const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // New storage each call: the driver never waits for the previous draw, and
    // one copy goes straight into the new storage.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

// Always bound afresh: code drawing with its own GL on this context may have changed it.
void Device::BindVertexArray(unsigned vao) {
    glBindVertexArray(vao);
}

// A count of zero or less, or a kind outside 1..6, draws nothing and uploads nothing.
void Device::Draw(EPrimitive kind, const RTexVertex* v, int count) {
    if (count <= 0 || !ValidKind(kind)) return;
    BindVertexArray(m_vao);
    // The uniforms go to the program ApplyState made current, so a state change must come before
    // the draw it applies to.
    UploadMatrices();
    Upload(v, size_t(count) * sizeof(RTexVertex));
    glDrawArrays(PrimitiveMode(kind), 0, count);
}

void Device::DrawModel(EPrimitive kind, const RModelVertex* v, int count) {
    if (count <= 0 || !ValidKind(kind)) return;
    BindVertexArray(m_model_vao);
    UploadMatrices();
    glBindBuffer(GL_ARRAY_BUFFER, m_model_vbo);
    // Like Upload, fresh storage is given each call for the model stream.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * sizeof(RModelVertex)), v, GL_STREAM_DRAW);
    glDrawArrays(PrimitiveMode(kind), 0, count);
    // m_vao is rebound so that every draw path leaves the same vertex array bound.
    BindVertexArray(m_vao);
}

bool Device::CreateMeshBuffer(const RModelVertex* v, int count, RMeshBuffer& out) {
    // `out` is reset first, so on failure it holds zeros that FreeMeshBuffer and DrawMeshBuffer
    // both accept.
    out = RMeshBuffer();
    if (count <= 0) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &out.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, out.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * sizeof(RModelVertex)), v, GL_STATIC_DRAW);
    out.vao = ModelVertexArray(out.vbo);
    BindVertexArray(m_vao);
    out.count = count;
    // A failed allocation or array setup frees whatever was made and leaves `out` zeroed.
    if (glGetError() != GL_NO_ERROR) {
        FreeMeshBuffer(out);
        return false;
    }
    return true;
}

void Device::FreeMeshBuffer(RMeshBuffer& buffer) {
    // m_vao is bound first so that the array being deleted is never the one bound.
    BindVertexArray(m_vao);
    if (buffer.vao != 0) glDeleteVertexArrays(1, &buffer.vao);
    if (buffer.vbo != 0) glDeleteBuffers(1, &buffer.vbo);
    buffer = RMeshBuffer();
}

void Device::DrawMeshBuffer(const RMeshBuffer& buffer, EPrimitive kind) {
    // The vertices are already in GPU memory, so only the uniforms are brought up to date.
    if (buffer.vao == 0 || buffer.count <= 0 || !ValidKind(kind)) return;
    BindVertexArray(buffer.vao);
    UploadMatrices();
    glDrawArrays(PrimitiveMode(kind), 0, buffer.count);
    BindVertexArray(m_vao);
}

void Device::DrawQuads(const RTexVertex* v, int quads) {
    BindVertexArray(m_vao);
    UploadMatrices();
    // For example, 40000 quads go as 16384, 16384 and 7232 quads, so each batch stays within the
    // static index buffer. Zero or negative counts draw nothing.
    while (quads > 0) {
        const int n = std::min(quads, kQuadsPerCall);
        Upload(v, size_t(n) * 4 * sizeof(RTexVertex));
        glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_INT, nullptr);
        v += size_t(n) * 4;
        quads -= n;
    }
}

//---- [SECTION] Read-back and presentation ----------------------------------

bool Device::ReadPixels(int x, int y, int w, int h, uint32_t* out) {
    // The rectangle must lie inside the back buffer. It is read from m_fbo even when a texture is
    // the current target.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > m_width || y + h > m_height) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
    // The back buffer has no alpha, so OpenGL fills alpha as 1 and each word reads as 0xFFRRGGBB.
    glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out);
    glBindFramebuffer(GL_FRAMEBUFFER, m_current_fbo);
    return glGetError() == GL_NO_ERROR;
}

bool Device::Present(int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, bool linear) {
    // The context shows the sw x sh region of the back buffer at (sx, sy) as a dw x dh region at
    // (dx, dy), filtered linearly when `linear` is set.
    const bool ok = m_context->Present(m_fbo, sx, sy, sw, sh, dx, dy, dw, dh, linear);
    // The rest of Device expects the scissor enabled and m_current_fbo bound, so both are restored
    // after the context's presentation.
    glEnable(GL_SCISSOR_TEST);
    // A surface may still be the target while the back buffer is shown.
    glBindFramebuffer(GL_FRAMEBUFFER, m_current_fbo);
    return ok;
}

void Device::SetSwapInterval(int interval) {
    m_context->SetSwapInterval(interval);
}

void Device::SetBandColor(uint32_t argb) {
    m_context->SetBandColor(argb);
}

void Device::Finish() {
    // glFinish blocks until every queued GL command has completed.
    glFinish();
}

}  // namespace platform
