// Graphics_Text: laying out and drawing text with a font of glyphs.
//
// Text arrives as UTF-8. Line breaks come first: "#" starts a new line, "\#" stands for "#", and a line
// feed, a carriage return or the pair of both ends a line; an empty text has no lines, empty lines inside
// it are kept. Each line is then converted to single-byte characters in the font's code page, which index
// its glyphs. Word wrapping (a width w >= 0) breaks a line after a space or hyphen; a word wider than w
// stands alone and is not split. Measuring never touches the renderer.
//
// Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom (the text state).
// A negative line separation means the font's height; a negative width keeps lines whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The glyphs of one font as text drawing sees them; codes are 0 ... 255.
class IGlyphFont {
  public:
    virtual ~IGlyphFont() = default;
    virtual int CodePage() const = 0;
    // The height of a line, 0 or more.
    virtual int Height() const = 0;
    // The pen advance after code c (codes outside the range advance by the fallback).
    virtual int Shift(int c) const = 0;
    virtual bool InRange(int c) const = 0;
    virtual int Offset(int c) const = 0;
    // Draws glyph c with its top-left reference point at (x, y), scaled and turned by `angle` degrees about
    // it. `col` holds the corner colours top-left, top-right, bottom-right, bottom-left; `gradient` asks for
    // the four-colour path, else col[0] colours the whole glyph.
    virtual void DrawGlyph(int c, double x, double y, double xscale, double yscale, double angle,
                           const int32_t col[4], bool gradient, double alpha) const = 0;
};

//---- Text state -----------------------------------------------------------------------------------------
// 1 and 2 select centre/right (middle/bottom), anything else left (top).
void draw_set_halign(int h);
void draw_set_valign(int v);
int GR_Text_Halign();
int GR_Text_Valign();

//---- Layout ---------------------------------------------------------------------------------------------
// The lines of a text after the line breaks (UTF-8).
std::vector<std::string> Text_Lines(std::string_view text);
// The lines in the font's code page after line breaks and wrapping to `width`.
std::vector<std::string> Text_Split(const IGlyphFont& font, std::string_view text, int64_t width);
// The width of one line of code-page characters: the sum of the advances.
int64_t Text_Line_Width(const IGlyphFont& font, std::string_view line);
// The largest line width, at least 1.
int64_t Text_Width(const IGlyphFont& font, std::string_view text, int64_t width);
// 1 without lines, else the height + sep x (lines - 1).
int64_t Text_Height(const IGlyphFont& font, std::string_view text, int64_t sep, int64_t width);

//---- Drawing --------------------------------------------------------------------------------------------
// In the drawing colour and alpha.
void Text_Draw(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep, int64_t width);
void Text_Draw_Transformed(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep,
                           int64_t width, double xscale, double yscale, double angle);
// The colours run across each line: c1 to c2 along its top, c4 to c3 along its bottom.
void Text_Draw_Color(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep,
                     int64_t width, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha);
void Text_Draw_Transformed_Color(const IGlyphFont& font, double x, double y, std::string_view text,
                                 int64_t sep, int64_t width, double xscale, double yscale, double angle,
                                 int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha);
