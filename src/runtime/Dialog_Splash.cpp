// Dialog_Splash
//
// [SECTION] Settings and fitting
// [SECTION] Contents
// [SECTION] The form
// [SECTION] The script functions
#include "runtime/Dialog_Splash.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/BM32_Bitmap.h"
#include "graphics/Graphics_Main.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_Video.h"
#include "platform/Window.h"
#include "runtime/IO_Main.h"
#include "script/Code_Error.h"

namespace {
// The virtual key code of Escape.
constexpr int kVkEscape = 27;
// Text files larger than 16 MiB are refused.
constexpr size_t kMaxTextBytes = 16u << 20;
// Video names of 127 bytes or more are refused.
constexpr size_t kMaxVideoName = 127;
constexpr float kCloseSize = 24;
constexpr int kCatchUpFrames = 8;  // video frames decoded at most per drawn frame
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Settings and fitting
//-----------------------------------------------------------------------------
RSplashSettings& SplashSettings() {
    // One instance is shared by every splash function and keeps its values between splashes.
    static RSplashSettings settings;
    return settings;
}

RSplashFit SplashFit(int panelW, int panelH, int w, int h, double scale) {
    RSplashFit fit;
    // Empty content gives the default fit.
    if (w <= 0 || h <= 0) return fit;
    // A positive scale is used as given. Otherwise the content fits inside the panel: an 800x600
    // panel and 400x400 content give scale 1.5, a 600x600 fit and x 100, y 0.
    fit.scale = scale > 0 ? scale : std::min(double(panelW) / w, double(panelH) / h);
    // The clamp to a million keeps a huge scale from overflowing int.
    fit.w = int(std::lround(std::min(w * fit.scale, 1e6)));
    fit.h = int(std::lround(std::min(h * fit.scale, 1e6)));
    // Content larger than the panel gets a negative offset, so it stays centred and overhangs both
    // sides.
    fit.x = (panelW - fit.w) / 2;
    fit.y = (panelH - fit.h) / 2;
    return fit;
}

//-----------------------------------------------------------------------------
// [SECTION] Contents
//-----------------------------------------------------------------------------
CSplashForm::CSplashForm() = default;

CSplashForm::~CSplashForm() {
    platform::Device* device = GR_Device();
    if (device && m_texture) device->FreeTexture(m_texture);
}

void CSplashForm::Reset(ESplashKind kind, int delay) {
    m_kind = kind;
    m_delay = delay;
    // A start of -1 makes Frame read the clock on the first frame drawn, so the delay counts from
    // when the splash appears.
    m_start = -1;
}

bool CSplashForm::PrepareImage(const std::string& fname, int delay) {
    Reset(ESplashKind::Image, delay);
    auto image = std::make_unique<TBitmap32>();
    if (!std::filesystem::is_regular_file(fname) || !image->LoadFromImageFile(fname) || image->Width() <= 0) {
        RuntimeError("Image file not found.", false);
        return false;
    }
    m_contentW = image->Width();
    m_contentH = image->Height();
    m_plain = "[image " + fname + "]";
    m_image = std::move(image);
    return true;
}

bool CSplashForm::PrepareText(const std::string& fname, int delay) {
    Reset(ESplashKind::Text, delay);
    std::error_code ec;
    const auto size = std::filesystem::file_size(fname, ec);
    std::ifstream in(fname, std::ios::binary);
    if (ec || !in || size > kMaxTextBytes) {
        RuntimeError("Text file not found.", false);
        return false;
    }
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    // The string is cut to what was actually read in case the file shrank after it was measured.
    bytes.resize(size_t(in.gcount()));
    m_plain = RichTextPlain(bytes);
    m_text.SetText(RichTextRead(bytes));
    return true;
}

bool CSplashForm::PrepareVideo(const std::string& fname, bool loop) {
    Reset(ESplashKind::Video, 0);
    m_loop = loop;
    if (fname.size() >= kMaxVideoName || !std::filesystem::is_regular_file(fname)) {
        RuntimeError("Video file not found (or name too long).", false);
        return false;
    }
    // The decoder lives in the form, so AdvanceVideo can pull frames from it on each Frame.
    m_video = std::make_unique<platform::VideoDecoder>();
    if (!m_video->Open(fname)) {
        RuntimeError("Video file cannot be played. " + m_video->Error(), false);
        return false;
    }
    m_contentW = m_video->Width();
    m_contentH = m_video->Height();
    m_plain = "[video " + fname + "]";
    return true;
}

void CSplashForm::UploadPixels(const uint32_t* pixels, int w, int h) {
    platform::Device* device = GR_Device();
    if (!device) return;
    if (m_texture) device->FreeTexture(m_texture);
    // Each upload replaces the texture, and the old one is freed first so only one is held.
    m_texture = device->CreateTexture(w, h, pixels, w, h);
}

// Shows the frames that are due; false once a video that does not loop has ended.
bool CSplashForm::AdvanceVideo() {
    // The time since the clock was last (re)started, in seconds, which is the scale of the frame
    // times.
    const double elapsed = double(platform::ClockMicroseconds() - m_start) / 1e6;
    // At most eight frames are consumed per drawn frame. When drawing is slower than that,
    // playback falls behind.
    for (int n = 0; n < kCatchUpFrames; ++n) {
        // A new frame is decoded only when none is waiting. A waiting frame keeps its time until
        // it is due.
        if (!m_videoEnded && m_videoPixels.empty() && !m_video->NextFrame(m_videoPixels, m_nextFrameTime))
            m_videoEnded = true;
        if (m_videoEnded) {
            if (!m_video->Error().empty())
                RuntimeError("Video file cannot be played. " + m_video->Error(), false);
            // A decoder error ends playback even when looping. After a rewind the clock restarts
            // so frame times compare against the new pass.
            if (!m_loop || !m_video->Error().empty() || !m_video->Rewind()) return false;
            m_videoEnded = false;
            m_start = platform::ClockMicroseconds();
            return true;
        }
        // A frame that is not yet due stays in m_videoPixels for a later call.
        if (m_nextFrameTime > elapsed) break;
        UploadPixels(m_videoPixels.data(), m_contentW, m_contentH);
        m_videoPixels.clear();
        ++m_framesShown;
    }
    return true;
}

void CSplashForm::DrawContent(float x, float y, float w, float h) {
    if (m_kind == ESplashKind::Text) {
        // Text has no fitting: the whole area is recorded as the panel, and the layout scrolls
        // inside a child window.
        m_panel = {1, int(x), int(y), int(w), int(h)};
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        ImGui::BeginChild("##splashtext", ImVec2(w, h));
        m_text.Show(Dialog_TextOn(SplashSettings().color));
        ImGui::EndChild();
        return;
    }
    // SplashFit gives offsets inside the area, and the area's corner is added to them.
    m_panel = SplashFit(int(w), int(h), m_contentW, m_contentH, SplashSettings().scale);
    m_panel.x += int(x);
    m_panel.y += int(y);
    // The image texture is made only once, on the first draw, from the loaded pixels.
    if (m_kind == ESplashKind::Image && m_image && !m_texture)
        UploadPixels(m_image->Pixels(), m_image->Width(), m_image->Height());
    if (!m_texture) return;
    const ImVec2 a(float(m_panel.x), float(m_panel.y));
    ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(m_texture)), a,
                                         ImVec2(a.x + float(m_panel.w), a.y + float(m_panel.h)));
}

//-----------------------------------------------------------------------------
// [SECTION] The form
//-----------------------------------------------------------------------------
bool CSplashForm::Frame() {
    const RSplashSettings& s = SplashSettings();
    // The clock starts on the first frame, which both the delay and video timing measure from.
    if (m_start < 0) m_start = platform::ClockMicroseconds();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Fullscreen or main covers the whole display, and the size, position and border settings are
    // ignored.
    const bool whole = s.fullscreen || s.main;
    ImVec2 pos(0, 0), size = display;
    if (!whole) {
        // Sizes below 1 become 1.
        int w = std::max(s.width, 1), h = std::max(s.height, 1);
        if (s.adapt && m_kind != ESplashKind::Text && m_contentW > 0) {
            const RSplashFit fit = SplashFit(w, h, m_contentW, m_contentH, s.scale);
            w = std::max(fit.w, 1);
            // With adapt, the window takes the fitted content size, plus the title bar height when
            // a border is shown.
            h = std::max(fit.h, 1) + (s.border ? int(ImGui::GetFrameHeight()) : 0);
        }
        size = ImVec2(float(w), float(h));
        // A negative left or top centres the window on that axis.
        pos = ImVec2(s.left >= 0 ? float(s.left) : (display.x - size.x) / 2,
                     s.top >= 0 ? float(s.top) : (display.y - size.y) / 2);
    }
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    if (whole || !s.border) flags |= ImGuiWindowFlags_NoTitleBar;
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    // Focus is set every frame, which keeps the splash in front of other toolkit windows.
    ImGui::SetNextWindowFocus();
    ImGui::PushStyleColor(ImGuiCol_WindowBg, Dialog_Colour(s.color));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // The text after "##" is the window's ID, so the window stays the same window whatever the
    // caption says.
    ImGui::Begin((s.caption + "##splash").c_str(), nullptr, flags);
    const ImVec2 at = ImGui::GetCursorScreenPos(), avail = ImGui::GetContentRegionAvail();
    DrawContent(at.x, at.y, avail.x, avail.y);
    bool done = false;
    bool overClose = false;
    if (s.closeButton) {
        // The close button sits in the top-right corner of the content area.
        ImGui::SetCursorScreenPos(ImVec2(at.x + avail.x - kCloseSize, at.y));
        done = Dialog_Button("X", nullptr, kCloseSize, kCloseSize);
        overClose = ImGui::IsItemHovered();
    }
    // A click anywhere in the window, including the text child, closes the splash, except a click
    // on the close button, which is handled above.
    if (s.stopMouse && !overClose && ImGui::IsMouseClicked(0) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows))
        done = true;
    ImGui::End();
    // These pops match the three style variables and one colour pushed before Begin.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    if (s.stopKey && Dialog_KeyPressed(kVkEscape)) done = true;
    // m_delay is in milliseconds: 2000 is 2,000,000 microseconds. A delay of 0 or less never times
    // out.
    if (m_delay > 0 && platform::ClockMicroseconds() - m_start >= int64_t(m_delay) * 1000) done = true;
    // Video advances after drawing, so a newly uploaded frame shows on the next Frame.
    if (m_kind == ESplashKind::Video && m_video && !AdvanceVideo()) done = true;
    return done;
}

//-----------------------------------------------------------------------------
// [SECTION] The script functions
//-----------------------------------------------------------------------------
void splash_set_caption(const std::string& caption) {
    SplashSettings().caption = caption;
}
void splash_set_fullscreen(bool full) {
    SplashSettings().fullscreen = full;
}
void splash_set_size(int w, int h) {
    SplashSettings().width = w;
    SplashSettings().height = h;
}
void splash_set_position(int x, int y) {
    SplashSettings().left = x;
    SplashSettings().top = y;
}
void splash_set_adapt(bool adapt) {
    SplashSettings().adapt = adapt;
}
void splash_set_border(bool border) {
    SplashSettings().border = border;
}
void splash_set_top(bool top) {
    SplashSettings().top_most = top;
}
void splash_set_color(int32_t color) {
    SplashSettings().color = color;
}
void splash_set_main(bool main) {
    SplashSettings().main = main;
}
void splash_set_scale(double scale) {
    SplashSettings().scale = scale;
}
void splash_set_cursor(bool visible) {
    SplashSettings().cursor = visible;
}
void splash_set_interrupt(bool interrupt) {
    SplashSettings().interrupt = interrupt;
}
void splash_set_stop_key(bool stop) {
    SplashSettings().stopKey = stop;
}
void splash_set_close_button(bool show) {
    SplashSettings().closeButton = show;
}
void splash_set_stop_mouse(bool stop) {
    SplashSettings().stopMouse = stop;
}

namespace {
void RunSplash(CSplashForm& form) {
    Dialog_Run(form);
    // io_clear runs after every splash, whether it closed by key, click, delay or the end of a
    // video.
    io_clear();
}
}  // namespace

void splash_show_image(const std::string& fname, int delay) {
    // The form is local, and its destructor frees the texture when the splash ends.
    CSplashForm form;
    if (form.PrepareImage(fname, delay)) RunSplash(form);
}

void splash_show_text(const std::string& fname, int delay) {
    CSplashForm form;
    if (form.PrepareText(fname, delay)) RunSplash(form);
}

void splash_show_video(const std::string& fname, bool loop) {
    CSplashForm form;
    if (form.PrepareVideo(fname, loop)) RunSplash(form);
}

bool Splash_OpenWebPage(const std::string& url) {
    // The address is always printed, even when it is also opened.
    std::fprintf(stderr, "[web page %s]\n", url.c_str());
    const platform::Window* window = GR_Window();
    // Without a visible window, or when headless, the function reports success without opening
    // anything.
    if (Platform_IsHeadless() || !window || !window->Visible()) return true;  // as the dialogs: printed only
    // The address is one argument of the opener, never read by a shell.
    return !url.empty() && Platform_StartProcess({"xdg-open", url}) >= 0;
}

// The delay is ignored.
void splash_show_web(const std::string& url, int /*delay*/) {
    if (!Splash_OpenWebPage(url)) std::fprintf(stderr, "Failed to display the webpage\n");
}

void show_image(const std::string& fname, bool full, int delay) {
    SplashSettings().fullscreen = full;
    // Both flags are set, so one of them is always on. They stay set for later splash_show_*
    // calls.
    SplashSettings().main = !full;
    splash_show_image(fname, delay);
}

void show_video(const std::string& fname, bool full, bool loop) {
    SplashSettings().fullscreen = full;
    SplashSettings().main = !full;
    splash_show_video(fname, loop);
}

void show_text(const std::string& fname, bool full, int32_t backcol, int delay) {
    SplashSettings().fullscreen = full;
    SplashSettings().main = !full;
    // The background colour also stays set for later splashes.
    SplashSettings().color = backcol;
    splash_show_text(fname, delay);
}
