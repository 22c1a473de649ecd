// Font_Main: the fonts of the game at run time.
//
// A font draws either from its glyph sheet (made from a system font when the game was built, or here by
// font_add through platform/Platform_Font) or from the frames of a sprite (font_add_sprite), one frame per
// character. This unit makes fonts, gives them their sheet textures, keeps the current and the default
// font, and offers every font to text drawing (graphics/Graphics_Text) as a font of glyphs.
//
// The default font (Arial 12, characters 32 ... 127) is made on first need and lives until the program
// ends; the font in use is the current font when it exists, otherwise the default font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/Graphics_Text.h"

class CFont;
struct RValue;

//---- Making fonts ---------------------------------------------------------------------------------------
// Clears `font` and builds its sheet and texture from a system font: the range limited to 0 ... 255,
// character set 1, anti-aliasing 3. A font that cannot be made keeps no sheet: it measures with zero widths
// and draws nothing (the reason goes to the trace log).
void Font_Create(CFont& font, std::string_view name, int size, bool bold, bool italic, int first, int last);
// Clears `font` and makes it from the frames of sprite `spr` (a missing sprite leaves it cleared): glyph c
// is frame c - first; `prop` measures each frame by its opaque columns, else by the sprite's width; `sep`
// is added to every advance.
void Font_Create_From_Sprite(CFont& font, int spr, int first, bool prop, int sep);
// The sheet texture (a sheet font with a name and a sheet); the old one is freed first.
void Font_Init_Texture(CFont& font);
void Font_Free_Texture(CFont& font);
// The textures of every font of the game (graphics start-up).
void Font_Init_Textures();

// The glyphs of a font record for text drawing.
class CFontGlyphs : public IGlyphFont {
  public:
    explicit CFontGlyphs(const CFont& font) : m_font(font) {}
    int CodePage() const override;
    int Height() const override;
    int Shift(int c) const override;
    bool InRange(int c) const override;
    int Offset(int c) const override;
    void DrawGlyph(int c, double x, double y, double xscale, double yscale, double angle,
                   const int32_t col[4], bool gradient, double alpha) const override;

  private:
    const CFont& m_font;
};

// The font in use.
const CFont& Font_In_Use();
// The default font, made when first asked for.
const CFont& Font_Default();
// Back to the start: no current font, left and top alignment (a game restart).
void Font_Reset_State();

//---- Script routines ------------------------------------------------------------------------------------
// Texts are the string, or a number written as `string` writes it.
void draw_set_font(int ind);
int draw_get_font();
double string_width(const RValue& str);
double string_height(const RValue& str);
double string_width_ext(const RValue& str, int sep, int w);
double string_height_ext(const RValue& str, int sep, int w);
void draw_text(double x, double y, const RValue& str);
void draw_text_ext(double x, double y, const RValue& str, int sep, int w);
void draw_text_transformed(double x, double y, const RValue& str, double xscale, double yscale, double angle);
void draw_text_ext_transformed(double x, double y, const RValue& str, int sep, int w, double xscale,
                               double yscale, double angle);
void draw_text_color(double x, double y, const RValue& str, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                     double alpha);
void draw_text_ext_color(double x, double y, const RValue& str, int sep, int w, int32_t c1, int32_t c2,
                         int32_t c3, int32_t c4, double alpha);
void draw_text_transformed_color(double x, double y, const RValue& str, double xscale, double yscale,
                                 double angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha);
void draw_text_ext_transformed_color(double x, double y, const RValue& str, int sep, int w, double xscale,
                                     double yscale, double angle, int32_t c1, int32_t c2, int32_t c3,
                                     int32_t c4, double alpha);

// The font table. Indices that name no font give 0, "" or "<undefined>" as the queries say; the changing
// routines expect an existing font and sprite (the bindings report the missing ones) and give true
// when the font existed.
bool font_exists(int ind);
std::string font_get_name(int ind);
std::string font_get_fontname(int ind);
int font_get_size(int ind);
bool font_get_bold(int ind);
bool font_get_italic(int ind);
int font_get_first(int ind);
int font_get_last(int ind);
int font_add(const std::string& name, int size, bool bold, bool italic, int first, int last);
int font_add_sprite(int spr, int first, bool prop, int sep);
bool font_replace(int ind, const std::string& name, int size, bool bold, bool italic, int first, int last);
bool font_replace_sprite(int ind, int spr, int first, bool prop, int sep);
bool font_delete(int ind);
