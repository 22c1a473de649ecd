// Dialog_Main
//
// [SECTION] Scripted answers
// [SECTION] Buttons and keys of the forms
// [SECTION] The modal loop over the last frame
#include "runtime/Dialog_Main.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

#include "core/BM32_Bitmap.h"
#include "graphics/Graphics_Main.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Gui.h"
#include "platform/Window.h"

//-----------------------------------------------------------------------------
// [SECTION] Scripted answers
//-----------------------------------------------------------------------------
namespace {
// Scripted answers wait here in order; Dialog_Run takes the front one for each form shown while
// any remain.
std::deque<RDialogAnswer>& Answers() {
    static std::deque<RDialogAnswer> answers;
    return answers;
}
}  // namespace

void Dialog_QueueAnswer(RDialogAnswer answer) {
    Answers().push_back(std::move(answer));
}
void Dialog_ClearAnswers() {
    Answers().clear();
}
size_t Dialog_QueuedAnswers() {
    return Answers().size();
}

namespace {
// Made lazily by Dialog_Gui and kept from then on.
std::unique_ptr<platform::Gui> g_gui;
}  // namespace

platform::Gui& Dialog_Gui() {
    if (!g_gui) g_gui = std::make_unique<platform::Gui>();
    return *g_gui;
}

void Dialog_ReleaseDevice() {
    // Nothing to release when no form has made the toolkit context yet.
    if (g_gui) g_gui->ReleaseTextures();
}

namespace {
// Where a labelled button or item was last drawn, and in which toolkit frame, for
// Dialog_ButtonCentre.
struct RSpot {
    ImVec2 centre;
    int frame = 0;
};
std::map<std::string, RSpot>& Spots() {
    static std::map<std::string, RSpot> spots;
    return spots;
}

void RememberSpot(const std::string& label) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    // Keyed by the full label, ## part included; a label drawn twice keeps the spot of the later
    // one.
    Spots()[label] = {ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2), ImGui::GetFrameCount()};
}
}  // namespace

bool Dialog_Item(const std::string& label) {
    const bool clicked = ImGui::Selectable(label.c_str());
    RememberSpot(label);
    return clicked;
}

bool Dialog_Button(const std::string& label, const char* hint, float w, float h) {
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(w, h));
    RememberSpot(label);
    if (hint && *hint && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint);
    return clicked;
}

bool Dialog_ButtonCentre(const std::string& label, float& x, float& y) {
    // Only buttons of the last frame drawn count.
    auto it = Spots().find(label);
    // A spot from an earlier frame is stale, because the button may not be on screen any more.
    if (it == Spots().end() || it->second.frame < ImGui::GetFrameCount()) return false;
    x = it->second.centre.x;
    y = it->second.centre.y;
    return true;
}

uint32_t Dialog_Colour(int32_t c) {
    // The game's colour has red in the low byte, then green, then blue; 0x0000FF gives opaque red.
    return IM_COL32(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
}

uint32_t Dialog_TextOn(int32_t c) {
    // A channel sum above 384 counts as light: 0x808080 sums to exactly 384 and gets white text,
    // while 0x818181 sums to 387 and gets black.
    const bool light = (c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255) > 384;
    return light ? IM_COL32(0, 0, 0, 255) : IM_COL32(255, 255, 255, 255);
}

bool Dialog_KeyPressed(int vk) {
    // false: holding a key down gives no repeated presses.
    return ImGui::IsKeyPressed(vk, false);
}

//-----------------------------------------------------------------------------
// [SECTION] The modal loop
//-----------------------------------------------------------------------------
namespace {
// Events of one pump; a key or button that changes twice waits for the next
// frame, so a quick tap is still seen as pressed.
std::vector<platform::RInputEvent> g_events;
bool g_closed = false;

void CollectEvent(const platform::RInputEvent& e) {
    using platform::EInputKind;
    // Close and quit are noted at once so the loop can end the form right after the pump.
    if (e.kind == EInputKind::Close || e.kind == EInputKind::Quit) g_closed = true;
    g_events.push_back(e);
}

// Hands queued events to the toolkit in order, stopping before an up whose down was already fed in
// this call; the rest waits for the next frame. With KeyDown A, KeyUp A, KeyDown B, this frame
// gets only the down of A, and the next frame gets the up of A and the down of B.
void FeedOneFrame(platform::Gui& gui) {
    using platform::EInputKind;
    std::vector<std::pair<EInputKind, int>> changed;
    size_t i = 0;
    for (; i < g_events.size(); ++i) {
        const platform::RInputEvent& e = g_events[i];
        const bool up = e.kind == EInputKind::KeyUp || e.kind == EInputKind::ButtonUp;
        const EInputKind down = e.kind == EInputKind::KeyUp ? EInputKind::KeyDown : EInputKind::ButtonDown;
        if (up && std::find(changed.begin(), changed.end(), std::make_pair(down, e.value)) != changed.end())
            break;
        if (e.kind == EInputKind::KeyDown || e.kind == EInputKind::ButtonDown)
            changed.push_back({e.kind, e.value});
        gui.Feed(e);
    }
    // Only the fed prefix is removed from the queue.
    g_events.erase(g_events.begin(), g_events.begin() + static_cast<std::ptrdiff_t>(i));
}

// The game's last frame, kept in a texture while the form is shown.
struct RSnapshot {
    platform::Device* device = nullptr;
    platform::TextureHandle texture = 0;
    int w = 0, h = 0;
};

RSnapshot TakeSnapshot(platform::Device& device) {
    RSnapshot s;
    s.device = &device;
    // When the capture fails, the snapshot keeps texture 0 and nothing is drawn behind the form.
    std::unique_ptr<TBitmap32> bmp = GR_D3D_Capture(0, 0, device.BufferWidth(), device.BufferHeight());
    if (!bmp) return s;
    s.w = bmp->Width();
    s.h = bmp->Height();
    s.texture = device.CreateTexture(s.w, s.h, bmp->Pixels(), s.w, s.h);
    return s;
}

// Draws the snapshot into the rectangle (x, y, w, h) of a view of vw x vh pixels.
void DrawSnapshot(const RSnapshot& s, int vw, int vh, int x, int y, int w, int h) {
    platform::Device& d = *s.device;
    platform::RRenderState state;
    state.alpha_blend = false;
    // Linear filtering is used only when the picture is stretched; at its own size it is copied
    // pixel for pixel.
    state.linear = w != s.w || h != s.h;
    d.SetState(state);
    d.SetViewport(0, 0, vw, vh);
    const float cx = float(vw) / 2, cy = float(vh) / 2;
    using platform::RMatrix;
    // An orthographic camera centred on the view, with a negative height so y grows downward as in
    // window pixels.
    d.SetTransforms(RMatrix::Identity(), RMatrix::LookAtLH({cx, cy, -16000}, {cx, cy, 0}, {0, 1, 0}),
                    RMatrix::OrthoLH(float(vw), float(-vh), 1, 32000));
    // Cleared to opaque black, so everything outside the drawn rectangle is black.
    d.Clear(true, 0xFF000000, false, 0);
    d.SetTexture(s.texture);
    // Pixel centres on integer coordinates: the quad's edges lie half a pixel outside.
    const float l = float(x) - 0.5f, t = float(y) - 0.5f, r = l + float(w), b = t + float(h);
    const platform::RTexVertex quad[4] = {{l, t, 0, 0xFFFFFFFF, 0, 0},
                                          {r, t, 0, 0xFFFFFFFF, 1, 0},
                                          {r, b, 0, 0xFFFFFFFF, 1, 1},
                                          {l, b, 0, 0xFFFFFFFF, 0, 1}};
    d.DrawQuads(quad, 1);
    d.SetTexture(0);
}

// Takes over input and drawing. It snapshots the game's frame, sends input to CollectEvent, then
// loops through pump, feed, form frame and draw. After the loop it restores the back buffer, the
// renderer's settings and the previous input sink.
void RunModal(CDialogForm& form, platform::Window& window, platform::Device& device) {
    platform::Gui& gui = Dialog_Gui();
    const RSnapshot snap = TakeSnapshot(device);
    const platform::TInputSink previousSink = platform::Input_Sink();
    platform::Input_SetSink(CollectEvent);
    g_events.clear();
    g_closed = false;
    int64_t last = platform::ClockMicroseconds();
    for (;;) {
        window.PumpEvents();
        // A close or quit ends the form through Close, before it draws another frame.
        if (g_closed) {
            form.Close();
            break;
        }
        FeedOneFrame(gui);
        const platform::RWindowRect client = window.GetClientRect();
        int mx = 0, my = 0;
        window.GetMouseGlobal(mx, my);
        gui.SetMouse(float(mx - client.x), float(my - client.y));
        // Drawing is limited to the smaller of the client area and the back buffer.
        const int w = std::min(client.w, device.BufferWidth()), h = std::min(client.h, device.BufferHeight());
        const int64_t now = platform::ClockMicroseconds();
        // The toolkit gets the time since the last frame in seconds, from the microsecond clock.
        gui.BeginFrame(w, h, float(now - last) / 1e6f);
        last = now;
        const bool done = form.Frame();
        gui.EndFrame();
        // The frame that finished the form is never presented; the game's frame is put back
        // instead.
        if (done) break;
        // The game's picture goes where the renderer draws its region, and the form is drawn over
        // it.
        const RRegionRect r = GR_D3D_Region_Rect();
        if (snap.texture) DrawSnapshot(snap, w, h, r.left, r.top, r.width, r.height);
        gui.Render(device);
        device.Present(0, 0, w, h, 0, 0, w, h, false);
        // About 15 ms between frames.
        platform::ClockSleep(15000);
    }
    // The back buffer holds the game's frame again, for the next present.
    if (snap.texture) {
        // Drawn at full size into the back buffer, so the next present shows the game's own frame.
        DrawSnapshot(snap, snap.w, snap.h, 0, 0, snap.w, snap.h);
        device.FreeTexture(snap.texture);
    }
    // DrawSnapshot and the toolkit changed the device state, so the renderer's settings are
    // applied again.
    GR_D3D_Apply_Settings();
    platform::Input_SetSink(previousSink);
    g_events.clear();
}
}  // namespace

void Dialog_Run(CDialogForm& form) {
    // A queued answer comes first: the form's text is printed and the answer taken, even when a
    // window could show the form.
    if (!Answers().empty()) {
        std::fprintf(stderr, "%s\n", form.PlainText().c_str());
        form.TakeAnswer(Answers().front());
        Answers().pop_front();
        return;
    }
    platform::Device* device = GR_Device();
    platform::Window* window = GR_Window();
    // When the form cannot be shown in a visible window, it takes its default answer.
    if (Platform_IsHeadless() || !device || !window || !window->Visible()) {
        std::fprintf(stderr, "%s\n", form.PlainText().c_str());
        std::fflush(stderr);
        form.TakeDefault();
        return;
    }
    RunModal(form, *window, *device);
}
