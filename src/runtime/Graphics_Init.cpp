// Graphics_Init: graphics start-up and shutdown, and the loading window.
//
// [SECTION] Init_Graphics
// [SECTION] Loading window
#include "runtime/Graphics_Init.h"

#include <algorithm>
#include <cmath>

#include "core/BM32_Bitmap.h"
#include "core/Runner_Progress.h"
#include "core/Support_Trace.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Window.h"
#include "platform/Platform_Dialog.h"
#include "platform/Platform_Font.h"
#include "platform/Platform_LoadWindow.h"
#include "platform/Window.h"
#include "runtime/Dialog_Main.h"
#include "runtime/Font_Main.h"

//---- [SECTION] Init_Graphics ----------------------------------------------------------

namespace {
// This owns the game window. Graphics_Game_Window hands out the raw pointer, which is null before
// Init_Graphics and after Free_Graphics.
std::unique_ptr<platform::Window> g_window;

// opt_scaling is a percentage, so 150 gives a region scale of 1.5. The "no border" and "no
// buttons" options are inverted into show flags.
RWindowSettings WindowSettings(const RGameSettings& st) {
    RWindowSettings ws;
    ws.region_scale = st.opt_scaling / 100.0;
    ws.sizeable = st.opt_sizeable;
    ws.stayontop = st.opt_stayontop;
    ws.color = st.opt_windowcolor;
    ws.show_border = !st.opt_noborder;
    ws.show_icons = !st.opt_nobuttons;
    ws.full_screen = st.opt_fullscreen;
    return ws;
}
}  // namespace

platform::Window* Graphics_Game_Window() {
    return g_window.get();
}

namespace {
// The game's display mode, when its settings ask for one: a field left at 0
// keeps the current value, and a mode the screen does not offer changes nothing.
void ApplyDisplayMode(const RGameSettings& st) {
    // An index outside the tables falls back to entry 0, which is zeros and leaves the mode alone.
    // For example, opt_resolution 3 asks for 800 x 600, while 9 asks for no change. A colour depth
    // of 1 means 16 bits, 2 means 32, and anything else means 0.
    if (!st.opt_changeresolution) return;
    static const int kSizes[][2] = {{0, 0},      {320, 240},   {640, 480},  {800, 600},
                                    {1024, 768}, {1280, 1024}, {1600, 1200}};
    static const int kFrequencies[] = {0, 60, 70, 85, 100, 120};
    const int r = st.opt_resolution >= 0 && st.opt_resolution <= 6 ? st.opt_resolution : 0;
    const int f = st.opt_frequency >= 0 && st.opt_frequency <= 5 ? st.opt_frequency : 0;
    const int bits = st.opt_colordepth == 1 ? 16 : st.opt_colordepth == 2 ? 32 : 0;
    display_set_all(kSizes[r][0], kSizes[r][1], kFrequencies[f], bits);
}
}  // namespace

// Free_Graphics runs first so a second call starts from nothing. The window is attached before the
// device starts, and a failed device start frees everything again. The textures of backgrounds,
// sprites and fonts are made only after the device exists, and the window is made visible last.
bool Init_Graphics() {
    const RGameSettings& st = GameData().settings;
    Free_Graphics();
    if (Platform_IsHeadless()) {
        g_window = platform::Window::CreateHeadless();
    } else {
        std::string why;
        g_window = platform::Window::CreateSDL("", 640, 480, why);
        if (!g_window) {
            ShowMessage("Failed to create the game window (" + why + ").");
            return false;
        }
    }
    Window_Attach(g_window.get(), WindowSettings(st));
    Trace("Init_Graphics :: GR_D3D_Init");
    // The device starts at 640 x 480, the size the window was created with. ApplyDisplayMode
    // changes the mode only after the device is up.
    if (!GR_D3D_Init(*g_window, 640, 480, st.opt_graphicsflags)) {
        ShowMessage(GR_D3D_Last_Error());
        Free_Graphics();
        return false;
    }
    ApplyDisplayMode(st);
    window_set_color(st.opt_windowcolor);
    GR_Set_Interpolation(st.opt_interpolate);
    Trace("Init_Graphics :: Background_InitTextures");
    RGameData& g = GameData();
    // Empty slots in the resource tables are skipped.
    for (int i = 0; i < g.backgrounds.Count(); ++i)
        if (CBackground* b = g.backgrounds.Get(i)) b->InitTexture();
    Trace("Init_Graphics :: Sprite_InitTextures");
    for (int i = 0; i < g.sprites.Count(); ++i)
        if (CSprite* s = g.sprites.Get(i)) s->InitTexture();
    Trace("Init_Graphics :: Font_InitTextures");
    Font_Init_Textures();
    Trace("Init_Graphics :: GR_D3D_Start_Frame");
    GR_D3D_Start_Frame();
    window_set_visible(true);
    Trace("Init_Graphics :: Finished");
    return true;
}

// The dialog device is released before the graphics device, and the window is detached from the
// window code before the window itself is destroyed.
void Free_Graphics() {
    Dialog_ReleaseDevice();
    GR_D3D_Free();
    Window_Attach(nullptr, {});
    g_window.reset();
}

//---- [SECTION] Loading window ------------------------------------------------------------

namespace {
// The bar sits 24 pixels in from each side, is 16 pixels high and starts 32 pixels above the
// bottom. On the built-in 332 x 92 picture it is 284 wide with its top at row 60.
constexpr int kBarLeft = 24, kBarHeight = 16, kBarAboveBottom = 32;
// The label: white text with a dark shadow, readable on any bar, starting a
// little inside the bar's left end.
constexpr int kLabelInset = 4, kLabelSize = 8;
constexpr uint32_t kLabelColour = 0xFFFFFF, kLabelShadow = 0x000000;

// `done` makes the form one-shot: once hidden, or once its window could not be made, it never
// opens again.
struct RLoadForm {
    std::unique_ptr<platform::LoadWindow> window;
    bool label = false;  // the step text shows on the bar
    bool done = false;   // hidden for good: later reports draw nothing
    std::unique_ptr<platform::CSystemFont> font;
    bool fontTried = false;
};
RLoadForm g_load;
LoadWindowFactory g_factory;

// In a headless run no window is made, and the reason is passed back for the trace.
std::unique_ptr<platform::LoadWindow> ScreenLoadWindow(int w, int h, double opacity, std::string& error) {
    if (Platform_IsHeadless()) {
        error = "headless run";
        return nullptr;
    }
    return platform::LoadWindow::Create(w, h, opacity, error);
}

// The built-in pictures: a dark panel, a grey groove and a blue bar.
std::unique_ptr<TBitmap32> DefaultImage() {
    // The colour darkens to lighten from the top row to the bottom: v = 40 + y * 40 / 92 gives RGB
    // (40, 40, 60) on row 0 and (79, 79, 99) on row 91. Blue is always 20 above red and green.
    auto b = std::make_unique<TBitmap32>(332, 92);
    for (int y = 0; y < 92; ++y)
        for (int x = 0; x < 332; ++x) {
            const uint32_t v = uint32_t(40 + y * 40 / 92);
            b->Pixels()[y * 332 + x] = 0xFF000000u | (v << 16) | (v << 8) | (v + 20);
        }
    return b;
}

// A 4 x 4 block is enough because PutBar stretches it to the bar's size.
std::unique_ptr<TBitmap32> Solid(uint32_t argb) {
    auto b = std::make_unique<TBitmap32>(4, 4);
    b->Fill(argb);
    return b;
}

std::unique_ptr<TBitmap32> Copy(const TBitmap32* src) {
    auto b = std::make_unique<TBitmap32>();
    b->Assign(src);
    return b;
}

// Draws `src` stretched to w x h at (x, y), or, unstretched, only its first w columns.
void PutBar(TBitmap32& canvas, const TBitmap32* src, int x, int y, int w, int h, bool stretch) {
    // Stretching works on a copy, so the settings' image is never changed. Without stretching, the
    // front image is not squeezed: its first `w` columns show, so the picture is revealed as the
    // percentage grows.
    if (!src || src->Empty() || w <= 0 || h <= 0) return;
    if (stretch) {
        auto s = Copy(src);
        s->Stretch(w, h, 1);
        canvas.Draw(x, y, *s);
    } else {
        canvas.DrawPart(x, y, *src, 0, 0, std::min(w, src->Width()), std::min(h, src->Height()));
    }
}

// The label's font: Liberation Sans (else the system's sans-serif), opened on first use and kept
// until the loading window is hidden; null (no text) when the system has none.
const platform::CSystemFont* LabelFont() {
    // fontTried makes this a single attempt even when it fails, so a missing font costs one trace
    // line and not one per report. HideLoadForm clears both.
    if (!g_load.fontTried) {
        g_load.fontTried = true;
        platform::RFontRequest request;
        request.name = "Liberation Sans";
        request.size = kLabelSize;
        std::string why;
        g_load.font = platform::CSystemFont::Create(request, why);
        if (!g_load.font) Trace("Loading window without text: " + why);
    }
    return g_load.font.get();
}

// Blends `colour` (0xRRGGBB) into the opaque `canvas` by the coverage of `glyph`,
// its pen at (penX, baseline), inside `clip`.
void BlendGlyph(TBitmap32& canvas, const platform::RGlyphImage& glyph, int penX, int baseline,
                uint32_t colour, const RBox& clip) {
    // ox shifts the glyph right of the pen and oy lifts its top above the baseline.
    const int left = penX + glyph.ox, top = baseline - glyph.oy;
    for (int gy = 0; gy < glyph.bh; ++gy) {
        const int y = top + gy;
        // The clip box is inclusive on all sides, and rows and columns outside it are skipped one
        // by one.
        if (y < clip.top || y > clip.bottom) continue;
        for (int gx = 0; gx < glyph.bw; ++gx) {
            const int x = left + gx;
            const uint32_t a = glyph.coverage[size_t(gy) * size_t(glyph.bw) + size_t(gx)];
            if (a == 0 || x < clip.left || x > clip.right) continue;
            uint32_t& dst = canvas.Pixels()[size_t(y) * size_t(canvas.Width()) + size_t(x)];
            uint32_t out = 0xFF000000u;
            // Blue, green and red are each mixed by the coverage (shifts 0, 8 and 16), and alpha
            // is set to 255. The +127 rounds the result: a channel of 0 under colour 255 at
            // coverage 128 gives (32640 + 127) / 255 = 128.
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t d = (dst >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
                out |= ((d * (255 - a) + c * a + 127) / 255) << shift;
            }
            dst = out;
        }
    }
}

// Writes `text` on the bar `bar`, vertically centred, clipped to the bar.
void DrawLabel(TBitmap32& canvas, const std::string& text, const RBox& bar) {
    const platform::CSystemFont* font = LabelFont();
    if (!font || text.empty()) return;
    const platform::RFontMetrics& m = font->Metrics();
    // This centres the font's line height in the bar. A bar from row 60 to 75 (16 rows) with
    // height 10 and ascent 8 puts the baseline at 60 + 3 + 8 = 71.
    const int baseline = bar.top + (bar.bottom - bar.top + 1 - m.height) / 2 + m.ascent;
    platform::RGlyphImage glyph;
    int pen = bar.left + kLabelInset;
    for (char ch : text) {
        // Writing stops once the pen passes the bar's right edge. Each byte goes to RenderGlyph as
        // unsigned, and a glyph that cannot be rendered is skipped without moving the pen.
        if (pen > bar.right) break;
        if (!font->RenderGlyph(uint8_t(ch), glyph)) continue;
        // The shadow goes one pixel right and down first, then the text is drawn over it.
        BlendGlyph(canvas, glyph, pen + 1, baseline + 1, kLabelShadow, bar);
        BlendGlyph(canvas, glyph, pen, baseline, kLabelColour, bar);
        pen += glyph.advance;
    }
}
}  // namespace

std::unique_ptr<TBitmap32> Load_Form_Picture(const RGameSettings& st, int percent, const std::string& label) {
    // BM32_Make_Opaque is needed because BlendGlyph writes fully opaque pixels and mixes with the
    // old colour as if it were opaque.
    auto pic = st.opt_loadimage && !st.opt_loadimage->Empty() ? Copy(st.opt_loadimage.get()) : DefaultImage();
    BM32_Make_Opaque(pic.get());
    if (!st.opt_showprogressbar) return pic;
    const int w = pic->Width() - 2 * kBarLeft, top = pic->Height() - kBarAboveBottom;
    if (w <= 0) return pic;
    // The filled width is percent × w / 100, with the percentage clamped to 0 ... 100 and rounded.
    // For w = 284, 50 gives 142 and 33 gives 94 (from 93.72).
    const int full = int(std::nearbyint(std::clamp(percent, 0, 100) * double(w) / 100));
    auto back = st.opt_barback ? Copy(st.opt_barback.get()) : Solid(0xFF505050);
    auto front = st.opt_barfront ? Copy(st.opt_barfront.get()) : Solid(0xFF3070E0);
    PutBar(*pic, back.get(), kBarLeft, top, w, kBarHeight, true);
    // The back bar is always stretched. The front bar is stretched only when opt_scalebar is set;
    // otherwise it shows its first `full` columns.
    PutBar(*pic, front.get(), kBarLeft, top, full, kBarHeight, st.opt_scalebar);
    // The label's box is the bar clamped to the picture's rows, with inclusive bounds for
    // BlendGlyph.
    const RBox bar{kBarLeft, std::max(top, 0), kBarLeft + w - 1,
                   std::min(top + kBarHeight, pic->Height()) - 1};
    DrawLabel(*pic, label, bar);
    return pic;
}

// When a bar is shown, debug mode always shows the label. Otherwise the label shows only on the
// built-in look, that is, with no own image and no bar images.
bool Load_Form_Label_Visible(const RGameSettings& st, bool debugMode) {
    if (!st.opt_showprogressbar) return false;
    if (debugMode) return true;
    const bool ownImage = st.opt_loadimage && !st.opt_loadimage->Empty();
    return !ownImage && !st.opt_barback && !st.opt_barfront;
}

void Set_Load_Window_Factory(LoadWindowFactory factory) {
    g_factory = std::move(factory);
}

bool Load_Window_Factory_Installed() {
    return static_cast<bool>(g_factory);
}

namespace {
// Each report redraws the whole picture from the settings. The step text is left out unless the
// label was enabled.
void ShowProgress(int percent, const std::string& text) {
    if (!g_load.window) return;
    auto pic = Load_Form_Picture(GameData().settings, percent, g_load.label ? text : std::string());
    g_load.window->Show(pic->Pixels());
}
}  // namespace

// This opens at most once: an open window, or `done`, returns at once. A window that cannot be
// made sets `done` so no later report tries again. opt_loadalpha is clamped to 0 ... 255 and
// mapped to 0 ... 1, so 128 gives about 0.5.
void ShowLoadForm(bool withLabel) {
    if (g_load.window || g_load.done) return;
    const RGameSettings& st = GameData().settings;
    auto pic = Load_Form_Picture(st, 0);
    std::string why;
    const double opacity = std::clamp(st.opt_loadalpha, 0, 255) / 255.0;
    g_load.window = g_factory ? g_factory(pic->Width(), pic->Height(), opacity, why)
                              : ScreenLoadWindow(pic->Width(), pic->Height(), opacity, why);
    if (!g_load.window) {
        Trace("Loading window not shown: " + why);
        g_load.done = true;
        return;
    }
    g_load.label = Load_Form_Label_Visible(st, withLabel);
    Progress(0, "Loading");
}

// `done` stays set, so the progress handler never reopens the form.
void HideLoadForm() {
    g_load.window.reset();
    g_load.font.reset();
    g_load.fontTried = false;
    g_load.done = true;
}

// Resetting g_load also clears a `done` left by an earlier HideLoadForm. Every step text is
// traced, whether or not a window shows it.
void Install_Load_Window() {
    g_load = RLoadForm();
    SetProgressHandler([](int percent, const std::string& text) {
        Trace(text);
        // The settings are read just before the first report above 0: the form
        // opens then, showing "Loading" at 0 until the next step.
        if (percent >= 1 && !g_load.window && !g_load.done) {
            ShowLoadForm(GameData().debugMode);
            return;
        }
        ShowProgress(percent, text);
    });
}
