// Platform_Gui
//
// [SECTION] Context and fonts
// [SECTION] Input: engine events become toolkit key, character and button state
// [SECTION] Renderer: triangle lists on the Device
#include "platform/Platform_Gui.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/Matrix.h"
#include "platform/Platform_Font.h"

namespace platform {

//-----------------------------------------------------------------------------
// [SECTION] Context and fonts
//-----------------------------------------------------------------------------
namespace {
// Virtual-key codes of the engine's input events.
constexpr int kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17, kVkMenu = 18,
              kVkEscape = 27, kVkSpace = 32, kVkPrior = 33, kVkNext = 34, kVkEnd = 35, kVkHome = 36,
              kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkInsert = 45, kVkDelete = 46;

// Fills the toolkit's key map so each named key reads the KeysDown slot that Feed sets from the
// engine's virtual-key code. The letters A, C, V, X, Y and Z are the ones the toolkit's text
// fields use for select-all, copy, paste, cut, redo and undo.
void MapKeys(ImGuiIO& io) {
    const std::pair<ImGuiKey, int> map[] = {
        {ImGuiKey_Tab, kVkTab},
        {ImGuiKey_LeftArrow, kVkLeft},
        {ImGuiKey_RightArrow, kVkRight},
        {ImGuiKey_UpArrow, kVkUp},
        {ImGuiKey_DownArrow, kVkDown},
        {ImGuiKey_PageUp, kVkPrior},
        {ImGuiKey_PageDown, kVkNext},
        {ImGuiKey_Home, kVkHome},
        {ImGuiKey_End, kVkEnd},
        {ImGuiKey_Insert, kVkInsert},
        {ImGuiKey_Delete, kVkDelete},
        {ImGuiKey_Backspace, kVkBack},
        {ImGuiKey_Space, kVkSpace},
        {ImGuiKey_Enter, kVkReturn},
        {ImGuiKey_Escape, kVkEscape},
        {ImGuiKey_KeyPadEnter, kVkReturn},
        {ImGuiKey_A, 'A'},
        {ImGuiKey_C, 'C'},
        {ImGuiKey_V, 'V'},
        {ImGuiKey_X, 'X'},
        {ImGuiKey_Y, 'Y'},
        {ImGuiKey_Z, 'Z'},
    };
    // Enter and keypad Enter share code 13, so either key drives both toolkit keys.
    for (const auto& [key, vk] : map) io.KeyMap[key] = vk;
}

// The largest face file read into memory is 32 << 20 = 33,554,432 bytes. Empty or larger files
// give no face.
constexpr long kMaxFaceFileBytes = 32L << 20;
// Indexed by the family number FaceFamily returns (0 sans, 1 serif, 2 fixed pitch), which is also
// the first index of m_faces.
const char* const kFaceFamilies[3] = {"Arial", "Times New Roman", "Courier New"};

// A system face added to the atlas; null when there is none or its file cannot be read.
ImFont* AddSystemFace(ImFontAtlas& atlas, int family, bool bold, bool italic, float pixels) {
    // Inclusive start/end code-point pairs ended by 0. Only characters inside these ranges are
    // rasterised into the atlas.
    static const ImWchar kRanges[] = {0x0020, 0x017F, 0x2010, 0x203A, 0x20AC, 0x20AC, 0x2122, 0x2122, 0};
    RFontFile file;
    std::string error;
    // FindFontFile resolves family and style to a file. When it fails, Face falls back to the
    // toolkit's default font.
    if (!FindFontFile(kFaceFamilies[family], bold, italic, file, error)) return nullptr;
    std::FILE* f = std::fopen(file.path.c_str(), "rb");
    if (!f) return nullptr;
    // Seeks to the end to learn the size, then back to the start for the read.
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // The buffer comes from the toolkit's allocator because the atlas takes ownership below and
    // frees it with that same allocator.
    void* data = size > 0 && size <= kMaxFaceFileBytes ? ImGui::MemAlloc(size_t(size)) : nullptr;
    // A short read counts as failure, as does a size of zero, a negative size or a size over the
    // limit.
    const bool read = data && std::fread(data, 1, size_t(size), f) == size_t(size);
    std::fclose(f);
    if (!read) {
        // Frees the buffer before giving up, because only a successful add hands it to the atlas.
        ImGui::MemFree(data);
        return nullptr;
    }
    ImFontConfig config;
    config.OversampleH = 1;  // the atlas holds twelve faces: keep it small
    return atlas.AddFontFromMemoryTTF(data, int(size), pixels, &config, kRanges);  // the atlas owns data
}

// Maps a family name to 0, 1 or 2 by looking for words in both the substituted name and the name
// as given. Fixed pitch is tested before serif, so "Courier New" and "DejaVu Sans Mono" give 2,
// "Times New Roman" gives 1, and a name matching nothing gives 0.
int FaceFamily(std::string_view name) {
    const std::string family = SubstituteFontFamily(name);
    auto has = [&](std::string_view part) {
        return family.find(part) != std::string::npos || name.find(part) != std::string_view::npos;
    };
    if (has("Mono") || has("Courier") || has("Console")) return 2;
    if (has("Serif") || has("Times") || has("Roman")) return 1;
    return 0;
}
}  // namespace

// Creates a separate toolkit context and builds the font atlas in it. It then restores whatever
// context was current before, so constructing a Gui does not take the current context away from
// other code.
Gui::Gui() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    m_context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no layout file next to the game
    io.LogFilename = nullptr;
    // Lets Tab, arrows, Enter and Escape move between and activate widgets.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    MapKeys(io);
    ImGui::StyleColorsDark();
    // Added first, so it is the atlas's first font, which the toolkit draws with unless told
    // otherwise.
    m_default_face = io.Fonts->AddFontDefault();  // the forms' own font comes first
    // Bit 0 of style is bold and bit 1 is italic, giving 3 x 4 = 12 faces. Any of them may be
    // null.
    for (int family = 0; family < 3; ++family)
        for (int style = 0; style < 4; ++style)
            m_faces[family][style] = AddSystemFace(*io.Fonts, family, style & 1, style & 2, kFacePixels);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Rasterises every face once, here. Render later only reads the finished pixels.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas
    if (previous) ImGui::SetCurrentContext(previous);
}

// Example: ("Courier New", true, false) reads m_faces[2][1]. If that file was not found, the slot
// is null and the default face is returned.
ImFont* Gui::Face(std::string_view family, bool bold, bool italic) const {
    ImFont* face = m_faces[FaceFamily(family)][(bold ? 1 : 0) | (italic ? 2 : 0)];
    return face ? face : m_default_face;
}

// Clearing m_font_device makes the next Render see a new device and upload the atlas again. Handle
// 0 stands for no texture.
void Gui::ReleaseTextures() {
    if (m_font_device && m_font_texture) m_font_device->FreeTexture(m_font_texture);
    m_font_device = nullptr;
    m_font_texture = 0;
}

// Frees the texture through m_font_device, so either that device is still alive here or
// ReleaseTextures ran before it went.
Gui::~Gui() {
    ReleaseTextures();
    ImGui::DestroyContext(m_context);
}

//-----------------------------------------------------------------------------
// [SECTION] Input
//-----------------------------------------------------------------------------
void Gui::Feed(const RInputEvent& e) {
    // The toolkit keeps one global current context, so each entry point selects this one first.
    // Otherwise the input would land in whichever context happened to be current.
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    switch (e.kind) {
        case EInputKind::KeyDown:
        case EInputKind::KeyUp: {
            const bool down = e.kind == EInputKind::KeyDown;
            // Codes outside 0..511 are ignored, which keeps the index inside KeysDown. The
            // modifiers are recomputed from the array after every key event, so both Shift keys
            // (both code 16) drive KeyShift.
            if (e.value >= 0 && e.value < 512) io.KeysDown[e.value] = down;
            io.KeyCtrl = io.KeysDown[kVkControl];
            io.KeyShift = io.KeysDown[kVkShift];
            io.KeyAlt = io.KeysDown[kVkMenu];
            return;
        }
        case EInputKind::Char:
            // Control characters below 32 are dropped; Backspace, Tab, Enter and Escape reach the
            // toolkit as keys instead. A surrogate pair arrives as two Char events, and the
            // toolkit joins the halves.
            if (e.value >= 32) io.AddInputCharacterUTF16(static_cast<ImWchar16>(e.value));
            return;
        case EInputKind::ButtonDown:
        case EInputKind::ButtonUp: {
            // Index 0 is unused. Engine buttons 1, 2 and 3 become toolkit buttons 0, 1 and 2, and
            // any other value is ignored.
            static const int kButton[4] = {-1, 0, 1, 2};  // engine: 1 left, 2 right, 3 middle
            const int b = e.value >= 1 && e.value <= 3 ? kButton[e.value] : -1;
            if (b >= 0) io.MouseDown[b] = e.kind == EInputKind::ButtonDown;
            return;
        }
        case EInputKind::WheelUp:
            // Several notches fed before a frame add up, e.g. two WheelUp events give +2.
            io.MouseWheel += 1;
            return;
        case EInputKind::WheelDown:
            io.MouseWheel -= 1;
            return;
        case EInputKind::Focus:
            // Losing focus (value 0) clears every held key, button and modifier. Releases that
            // happen while another window has focus never arrive here, so without this they would
            // stay held down.
            if (e.value == 0) {
                std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
                std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
                io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
            }
            return;
        default:
            return;
    }
}

void Gui::SetMouse(float x, float y) {
    ImGui::SetCurrentContext(m_context);
    // Stored only; the toolkit reads it when the next frame opens.
    ImGui::GetIO().MousePos = ImVec2(x, y);
}

void Gui::BeginFrame(int w, int h, float dt) {
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // Width and height are raised to at least 1, and a zero or negative dt becomes 1/60 s, because
    // the toolkit requires a positive time step.
    io.DisplaySize = ImVec2(float(std::max(w, 1)), float(std::max(h, 1)));
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
}

void Gui::EndFrame() {
    ImGui::SetCurrentContext(m_context);
    // Builds the draw data that Render reads. Render draws nothing until this has run at least
    // once.
    ImGui::Render();
}

//-----------------------------------------------------------------------------
// [SECTION] Renderer
//-----------------------------------------------------------------------------
namespace {
// The toolkit packs colours as ABGR, the device takes ARGB.
uint32_t ToArgb(uint32_t abgr) {
    // Swaps byte 0 and byte 2 and keeps alpha and green. Example: 0x80FF0000 (alpha 0x80, blue
    // 0xFF) becomes 0x800000FF.
    return (abgr & 0xFF00FF00u) | ((abgr & 0xFFu) << 16) | ((abgr >> 16) & 0xFFu);
}
}  // namespace

void Gui::Render(Device& device) {
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    // The atlas is uploaded once per device, again after ReleaseTextures, and again when a
    // different device is passed. The texture handle becomes the atlas's texture ID, so draw
    // commands carry it back through GetTexID.
    if (m_font_device != &device) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Read as 32-bit words on a little-endian machine, the RGBA bytes are the ABGR values that
        // ToArgb expects.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        std::vector<uint32_t> argb(size_t(w) * size_t(h));
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = ToArgb(reinterpret_cast<const uint32_t*>(pixels)[i]);
        m_font_texture = device.CreateTexture(w, h, argb.data(), w, h);
        m_font_device = &device;
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(m_font_texture)));
    }
    const ImDrawData* data = ImGui::GetDrawData();
    // Returns before touching device state when no frame has been closed or the frame has no
    // vertices.
    if (!data || data->TotalVtxCount == 0) return;
    const int w = int(data->DisplaySize.x), h = int(data->DisplaySize.y);

    RRenderState state;
    // Linear filtering for the atlas texture.
    state.linear = true;
    device.SetState(state);
    device.SetViewport(0, 0, w, h);
    // Pixel centres lie on integer coordinates for the device, on halves for the toolkit.
    const float cx = float(w) / 2 + 0.5f, cy = float(h) / 2 + 0.5f;
    // Eye at z -16000 looking toward +z with near 1 and far 32000, so the z = 0 vertices fall
    // inside the depth range. The negative height flips y so it grows downward, as in the toolkit.
    // Example: w = 800 gives cx = 400.5.
    device.SetTransforms(RMatrix::Identity(), RMatrix::LookAtLH({cx, cy, -16000}, {cx, cy, 0}, {0, 1, 0}),
                         RMatrix::OrthoLH(float(w), float(-h), 1, 32000));

    std::vector<RTexVertex> tris;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Commands with a callback carry no triangles to draw here.
            if (cmd.UserCallback) continue;  // none of ours use callbacks
            // Floors the top-left corner, ceils the bottom-right corner, and clamps both to the
            // display. Example: ClipRect (-5, 10.4, 300.2, 900) on 800 x 600 gives scissor (0, 10,
            // 301, 590); an empty result skips the command.
            const int x1 = std::clamp(int(std::floor(cmd.ClipRect.x)), 0, w);
            const int y1 = std::clamp(int(std::floor(cmd.ClipRect.y)), 0, h);
            const int x2 = std::clamp(int(std::ceil(cmd.ClipRect.z)), 0, w);
            const int y2 = std::clamp(int(std::ceil(cmd.ClipRect.w)), 0, h);
            if (x2 <= x1 || y2 <= y1) continue;
            device.SetScissor(x1, y1, x2 - x1, y2 - y1);
            device.SetTexture(static_cast<TextureHandle>(reinterpret_cast<uintptr_t>(cmd.GetTexID())));
            tris.clear();
            // Expands the indexed triangles into a flat vertex list, because Draw takes plain
            // vertices. Every three consecutive entries form one triangle, and VtxOffset rebases
            // each index into the list's vertex buffer.
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v =
                    list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + i)])];
                tris.push_back({v.pos.x, v.pos.y, 0.0f, ToArgb(v.col), v.uv.x, v.uv.y});
            }
            device.Draw(EPrimitive::TriangleList, tris.data(), int(tris.size()));
        }
    }
    // Restores the full-screen scissor and unbinds the texture, so later drawing is not clipped or
    // textured by the last command.
    device.SetScissor(0, 0, w, h);
    device.SetTexture(0);
}

}  // namespace platform
