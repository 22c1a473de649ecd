// Font_Main: the fonts of the game at run time.
//
// [SECTION] Making fonts
// [SECTION] Glyphs
// [SECTION] Current and default font
// [SECTION] Text routines
// [SECTION] Font table routines
#include "runtime/Font_Main.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/Code_Value.h"
#include "core/Support_Trace.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Texture.h"
#include "platform/Platform_Font.h"

//---- [SECTION] Making fonts -------------------------------------------------------------------------------

void Font_Free_Texture(CFont& font) {
    // The release routine is set right before each release, so ReleaseTexture goes through
    // GR_Texture_Free.
    SetTextureRelease(GR_Texture_Free);
    ReleaseTexture(font.s_tex);
}

void Font_Init_Texture(CFont& font) {
    Font_Free_Texture(font);
    // A texture is made only for a font built from a system font with a sheet; sprite fonts draw
    // from their sprite. The old texture is freed first in every case.
    if (font.s_spr >= 0 || font.s_name.empty() || font.s_bytes.empty()) return;
    font.s_tex = GR_Texture_Create_From_Alpha(font.s_bw, font.s_bh, font.s_bytes.data());
}

void Font_Init_Textures() {
    const CResourceTable<CFont>& fonts = GameData().fonts;
    for (int i = 0; i < fonts.Count(); ++i)
        if (CFont* f = fonts.Get(i)) {
            // The renderer's table is new: an old id names nothing of this font's.
            f->s_tex = -1;
            Font_Init_Texture(*f);
        }
}

namespace {
void TakeSheet(CFont& font, const platform::RFontSheet& sheet) {
    // The sheet's per-character arrays and its alpha bytes are copied into the font.
    font.s_x = sheet.x;
    font.s_y = sheet.y;
    font.s_w = sheet.w;
    font.s_h = sheet.h;
    font.s_shift = sheet.shift;
    font.s_offset = sheet.offset;
    font.s_bw = sheet.bw;
    font.s_bh = sheet.bh;
    font.s_bytes = sheet.bytes;
    font.s_FontHeight = sheet.font_height;
}

int32_t Saturate(int64_t v) {
    // Clamps to the int32 range, for example 3000000000 gives 2147483647.
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

void Font_Create(CFont& font, std::string_view name, int size, bool bold, bool italic, int first, int last) {
    Font_Free_Texture(font);
    font.Clear();
    font.s_name = std::string(name);
    font.s_size = size;
    font.s_bold = bold;
    font.s_italic = italic;
    // The range is bounded to 0 to 255, for example first -5 and last 300 give 0 to 255.
    font.s_first = std::max(first, 0);
    font.s_last = std::min(last, 255);
    platform::RFontRequest request;
    request.name = font.s_name;
    request.size = size;
    request.bold = bold;
    request.italic = italic;
    request.charset = font.s_charset;
    request.antialias = font.s_AntiAlias;
    request.first = font.s_first;
    request.last = font.s_last;
    platform::RFontSheet sheet;
    std::string error;
    // When the sheet cannot be built only a trace is written; the font keeps its name and settings
    // but takes no sheet.
    if (platform::BuildFontSheet(request, sheet, error))
        TakeSheet(font, sheet);
    else
        Trace("Font \"" + font.s_name + "\" not made: " + error);
    Font_Init_Texture(font);
}

void Font_Create_From_Sprite(CFont& font, int spr, int first, bool prop, int sep) {
    Font_Free_Texture(font);
    font.Clear();
    const CSprite* s = GameData().sprites.Get(spr);
    if (s == nullptr) return;
    font.s_spr = spr;
    // The last character is computed in 64 bits and capped at 255, for example first 250 with 10
    // frames gives 255, so only 6 frames are used; a sprite with no frames gives last below first
    // and no characters.
    font.s_first = std::clamp(first, 0, 255);
    font.s_last = std::min<int64_t>(int64_t(font.s_first) + s->i_numb - 1, 255);
    const int w = s->GetWidth(), h = s->GetHeight();
    for (int c = font.s_first; c <= font.s_last; ++c) {
        const TBitmap32* frame = s->i_bitmap[size_t(c - font.s_first)].get();
        // Proportional glyphs use the frame's bounding box, others the full sprite width. Example:
        // box left 2, right 10, sep 1 gives an advance of 9 and an offset of -2, moving the glyph
        // left to its box.
        const RBox box = prop && frame != nullptr ? frame->BoundingBox(0) : RBox{0, 0, w, h};
        font.s_h[size_t(c)] = h;
        font.s_shift[size_t(c)] = Saturate(int64_t(box.right) + sep - box.left);
        font.s_offset[size_t(c)] = -box.left;
    }
    font.s_FontHeight = h;
    font.s_charset = 1;
    font.s_AntiAlias = 0;
}

//---- [SECTION] Glyphs -------------------------------------------------------------------------------------

int CFontGlyphs::CodePage() const {
    return platform::CodePageOfCharset(m_font.s_charset);
}

int CFontGlyphs::Height() const {
    // A negative height is read as 0.
    return std::max(m_font.s_FontHeight, 0);
}

bool CFontGlyphs::InRange(int c) const {
    // Also bounded to 0 to 255 because characters index the font's per-character arrays.
    return c >= m_font.s_first && c <= m_font.s_last && c >= 0 && c <= 255;
}

int CFontGlyphs::Shift(int c) const {
    if (InRange(c)) return m_font.s_shift[size_t(c)];
    // Outside the range: the space's advance, or the first character's when the space is outside too.
    if (InRange(32)) return m_font.s_shift[32];
    // Example: with range 65 to 90, character 97 gets the advance of 65, since 32 is outside too.
    return InRange(m_font.s_first) ? m_font.s_shift[size_t(m_font.s_first)] : 0;
}

int CFontGlyphs::Offset(int c) const {
    return InRange(c) ? m_font.s_offset[size_t(c)] : 0;
}

void CFontGlyphs::DrawGlyph(int c, double x, double y, double xscale, double yscale, double angle,
                            const int32_t col[4], bool gradient, double alpha) const {
    if (!InRange(c)) return;
    // Sprite fonts draw frame c minus first, tinted by col[0], or with the four colours when
    // gradient is set.
    if (m_font.s_spr >= 0) {
        const CSprite* s = GameData().sprites.Get(m_font.s_spr);
        if (s == nullptr) return;
        const int frame = c - m_font.s_first;
        if (gradient)
            s->DrawGeneral(frame, 0, 0, s->GetWidth(), s->GetHeight(), x, y, xscale, yscale, angle, col[0],
                           col[1], col[2], col[3], alpha);
        else
            s->Draw(frame, x, y, xscale, yscale, angle, col[0], alpha);
        return;
    }
    const size_t i = size_t(c);
    // The angle comes in degrees and is passed in radians, for example 90 gives pi/2.
    const double rot = angle * M_PI / 180;
    if (gradient)
        GR_Texture_Draw_General(m_font.s_tex, col[0], col[1], m_font.s_x[i], m_font.s_y[i], m_font.s_w[i],
                                m_font.s_h[i], x, y, xscale, yscale, rot, col[2], col[3], alpha);
    else
        GR_Texture_Draw_Part(m_font.s_tex, col[0], m_font.s_x[i], m_font.s_y[i], m_font.s_w[i], m_font.s_h[i],
                             x, y, xscale, yscale, rot, alpha);
}

//---- [SECTION] Current and default font -------------------------------------------------------------------

namespace {
struct RDefaultFont {
    std::unique_ptr<CFont> font;
    // Compared with the current device so the texture can be made again when the device changes.
    const platform::Device* device = nullptr;  // the device its texture belongs to
};
RDefaultFont g_default;
// -1 means no font is set and the default is used.
int g_current = -1;
}  // namespace

const CFont& Font_Default() {
    // Made on first use, Arial 12 with characters 32 to 127.
    if (!g_default.font) {
        g_default.font = std::make_unique<CFont>();
        Font_Create(*g_default.font, "Arial", 12, false, false, 32, 127);
        g_default.device = GR_Device();
    }
    // Each device has its own texture table: the texture is made again for a new one.
    if (g_default.device != GR_Device()) {
        // The old id belongs to the previous device's table, so it is set to -1 rather than freed
        // before the texture is made again.
        g_default.font->s_tex = -1;
        Font_Init_Texture(*g_default.font);
        g_default.device = GR_Device();
    }
    return *g_default.font;
}

const CFont& Font_In_Use() {
    const CFont* f = GameData().fonts.Get(g_current);
    // An index that names no font, such as one deleted after it was set, falls back to the
    // default.
    return f != nullptr ? *f : Font_Default();
}

void Font_Reset_State() {
    g_current = -1;
    draw_set_halign(0);
    draw_set_valign(0);
}

//---- [SECTION] Text routines ------------------------------------------------------------------------------

void draw_set_font(int ind) {
    // A missing font selects the default, which is built now so its texture exists before the
    // first draw.
    g_current = GameData().fonts.Exists(ind) ? ind : -1;
    if (g_current < 0) Font_Default();
}

int draw_get_font() {
    return g_current;
}

double string_width(const RValue& str) {
    return double(Text_Width(CFontGlyphs(Font_In_Use()), ValueToText(str), -1));
}

double string_height(const RValue& str) {
    return double(Text_Height(CFontGlyphs(Font_In_Use()), ValueToText(str), -1, -1));
}

double string_width_ext(const RValue& str, int sep, int w) {
    (void)sep;
    return double(Text_Width(CFontGlyphs(Font_In_Use()), ValueToText(str), w));
}

double string_height_ext(const RValue& str, int sep, int w) {
    return double(Text_Height(CFontGlyphs(Font_In_Use()), ValueToText(str), sep, w));
}

void draw_text(double x, double y, const RValue& str) {
    // Passes -1 for both separation and width, as every plain text routine here does.
    draw_text_ext(x, y, str, -1, -1);
}

void draw_text_ext(double x, double y, const RValue& str, int sep, int w) {
    Text_Draw(CFontGlyphs(Font_In_Use()), x, y, ValueToText(str), sep, w);
}

void draw_text_transformed(double x, double y, const RValue& str, double xscale, double yscale,
                           double angle) {
    draw_text_ext_transformed(x, y, str, -1, -1, xscale, yscale, angle);
}

void draw_text_ext_transformed(double x, double y, const RValue& str, int sep, int w, double xscale,
                               double yscale, double angle) {
    Text_Draw_Transformed(CFontGlyphs(Font_In_Use()), x, y, ValueToText(str), sep, w, xscale, yscale, angle);
}

void draw_text_color(double x, double y, const RValue& str, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                     double alpha) {
    draw_text_ext_color(x, y, str, -1, -1, c1, c2, c3, c4, alpha);
}

void draw_text_ext_color(double x, double y, const RValue& str, int sep, int w, int32_t c1, int32_t c2,
                         int32_t c3, int32_t c4, double alpha) {
    Text_Draw_Color(CFontGlyphs(Font_In_Use()), x, y, ValueToText(str), sep, w, c1, c2, c3, c4, alpha);
}

void draw_text_transformed_color(double x, double y, const RValue& str, double xscale, double yscale,
                                 double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha) {
    draw_text_ext_transformed_color(x, y, str, -1, -1, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}

void draw_text_ext_transformed_color(double x, double y, const RValue& str, int sep, int w, double xscale,
                                     double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                                     int32_t c4, double alpha) {
    Text_Draw_Transformed_Color(CFontGlyphs(Font_In_Use()), x, y, ValueToText(str), sep, w, xscale, yscale,
                                angle, c1, c2, c3, c4, alpha);
}

//---- [SECTION] Font table routines ------------------------------------------------------------------------

namespace {
CResourceTable<CFont>& Fonts() {
    return GameData().fonts;
}
}  // namespace

bool font_exists(int ind) {
    return Fonts().Exists(ind);
}
std::string font_get_name(int ind) {
    return Fonts().Name(ind);
}
std::string font_get_fontname(int ind) {
    const CFont* f = Fonts().Get(ind);
    return f ? f->s_name : std::string();
}
int font_get_size(int ind) {
    const CFont* f = Fonts().Get(ind);
    return f ? f->s_size : 0;
}
bool font_get_bold(int ind) {
    const CFont* f = Fonts().Get(ind);
    return f && f->s_bold;
}
bool font_get_italic(int ind) {
    const CFont* f = Fonts().Get(ind);
    return f && f->s_italic;
}
int font_get_first(int ind) {
    const CFont* f = Fonts().Get(ind);
    return f ? f->s_first : 0;
}
int font_get_last(int ind) {
    const CFont* f = Fonts().Get(ind);
    return f ? f->s_last : 0;
}

int font_add(const std::string& name, int size, bool bold, bool italic, int first, int last) {
    auto f = std::make_unique<CFont>();
    Font_Create(*f, name, size, bold, italic, first, last);
    return Fonts().Add(std::move(f), "font");
}

int font_add_sprite(int spr, int first, bool prop, int sep) {
    auto f = std::make_unique<CFont>();
    Font_Create_From_Sprite(*f, spr, first, prop, sep);
    return Fonts().Add(std::move(f), "font");
}

bool font_replace(int ind, const std::string& name, int size, bool bold, bool italic, int first, int last) {
    CFont* f = Fonts().Get(ind);
    if (f != nullptr) Font_Create(*f, name, size, bold, italic, first, last);
    return f != nullptr;
}

bool font_replace_sprite(int ind, int spr, int first, bool prop, int sep) {
    CFont* f = Fonts().Get(ind);
    if (f != nullptr) Font_Create_From_Sprite(*f, spr, first, prop, sep);
    return f != nullptr;
}

bool font_delete(int ind) {
    CFont* f = Fonts().Get(ind);
    if (f == nullptr) return false;
    // The texture is freed before the slot is emptied, and the name cleared, so Exists and Get no
    // longer find it.
    Font_Free_Texture(*f);
    Fonts().items[size_t(ind)].reset();
    Fonts().names[size_t(ind)].clear();
    return true;
}
