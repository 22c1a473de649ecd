// Platform_Font: system fonts rendered into the glyph sheets of text drawing.
//
// A font resource draws its text from one 8-bit coverage sheet that holds every glyph of a character range
// (codes 0 ... 255, single bytes in the code page of the font's character set). This unit makes that sheet
// from a font of this system:
//
//   - FindFontFile looks a family name up through Fontconfig. Games name the families of the system they were
//     made on; where this system has no face of that family, the common ones stand for free fonts of the
//     same metrics or look (table below).
//   - CSystemFont opens the face with FreeType at a point size and renders one character code at a time:
//     its black box, origin, advance and coverage.
//   - BuildFontSheet measures the range, packs it into the smallest sheet of the halving sequence
//     2048 x 2048, 2048 x 1024, 1024 x 1024, ... and copies the glyphs in. The result maps field for field
//     onto the font resource (rectangles, advances, offsets, sheet size and bytes, font height).
//   - The code-page routines convert between Unicode and the single bytes the sheet is indexed by.
//
// Family table (case is ignored), used when Fontconfig has no face of the family itself:
//
//   Arial, Helvetica, Arial Black*, MS Sans Serif*, Microsoft Sans Serif*, Tahoma*, Verdana*, Segoe UI*,
//   Trebuchet MS*, Comic Sans MS*                                   -> Liberation Sans
//   Times New Roman, Times, MS Serif*, Georgia*, Garamond*, Book Antiqua*  -> Liberation Serif
//   Courier New, Courier, Lucida Console*, Consolas*, Fixedsys*, Terminal* -> Liberation Mono
//
// Unmarked names are metric-compatible: their text has the same widths and line height as on the original
// system. Names marked * only keep the style (sans, serif or fixed pitch). Any other name that has no face of
// its own falls back to Liberation Sans, and when that is missing too to Fontconfig's own choice for
// "sans-serif". A face that lacks the asked weight or slant is emboldened or slanted by FreeType.
//
// Sizes: a point size p is an em of round(p * 96 / 72) pixels (a 96 dots-per-inch display), so size 12 is a
// 16-pixel em. Sizes 1 ... kMaxFontSize are accepted.
//
// Anti-aliasing levels (the font resource's stored level): 0 (or less) renders two-level glyphs (0 or 255);
// 1, 2 and 3 (and any higher level) render grey glyphs with 5, 17 and 65 levels. Level v of n levels becomes
// coverage v * 256 / (n - 1), and the full level 255, so 65 levels give 0, 4, 8, ... 252, 255.
//
// Character sets select code pages: 0 -> 1252, 128 -> 932, 129 -> 949, 130 -> 1361, 134 -> 936, 136 -> 950,
// 161 -> 1253, 162 -> 1254, 163 -> 1258, 177 -> 1255, 178 -> 1256, 186 -> 1257, 204 -> 1251, 222 -> 874,
// 238 -> 1250; any other (1, the default, among them) -> 1252, which stands for the system's ANSI code page.
// A byte that is no character by itself in its code page (a lead byte, an unassigned code) stands for the
// Unicode character of the same number. A code page number outside that table is taken as 1252. Fonts with
// only a symbol character map (no Unicode one) take code c as the symbol character 0xF000 + c.
//
// Failures are results: false or null with a message in `error`. No routine keeps global state except
// Fontconfig's own configuration and the code-page tables, which are built once and shared; all routines
// may be called from any thread, a CSystemFont from one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

//-----------------------------------------------------------------------------
// Code pages
//-----------------------------------------------------------------------------

// The code page of a character set (table above).
int CodePageOfCharset(int charset);
// The Unicode character that byte `code` stands for in the code page.
char32_t CodePageToUnicode(int code_page, uint8_t code);
// UTF-8 text as bytes of the code page; characters it cannot represent (and malformed UTF-8) become '?'.
// The double-byte code pages (932, 936, 949, 950, 1361) give two bytes for their double-byte characters.
std::string Utf8ToCodePage(int code_page, std::string_view utf8);

//-----------------------------------------------------------------------------
// Finding a font
//-----------------------------------------------------------------------------

// The family that stands for `family` on this system (table above), or `family` itself.
std::string SubstituteFontFamily(std::string_view family);

struct RFontFile {
    std::string path;     // the font file
    int index = 0;        // face index inside the file (font collections)
    std::string family;   // the family found
    bool bold = false;    // the face itself is bold
    bool italic = false;  // the face itself is italic or oblique
};

// The face of a family with the asked style. False for an empty name, a name longer than kMaxFamilyLength
// bytes or one holding a NUL, and when Fontconfig finds no font at all.
bool FindFontFile(std::string_view family, bool bold, bool italic, RFontFile& out, std::string& error);

//-----------------------------------------------------------------------------
// One face at one size
//-----------------------------------------------------------------------------

inline constexpr int kMaxFontSize = 1000;
inline constexpr size_t kMaxFamilyLength = 255;

// What a font is made from: the fields of a font resource that select its glyphs.
struct RFontRequest {
    std::string name = "Arial";
    int size = 12;  // points
    bool bold = false;
    bool italic = false;
    int charset = 1;
    int antialias = 3;  // 0 two levels; 1, 2, 3 grey with 5, 17, 65 levels
    int first = 32;     // character range, limited to 0 ... 255
    int last = 127;
};

// Metrics of the whole font in pixels.
struct RFontMetrics {
    int ascent = 0;     // base line below the top of the character cell
    int descent = 0;    // bottom of the cell below the base line
    int height = 0;     // ascent + descent: the height of a line
    int avg_width = 0;  // average character width
    int max_width = 0;  // largest advance
};

// One rendered character. The black box is the smallest rectangle holding the glyph's ink; a character
// without ink (a space) has an empty box and no coverage.
struct RGlyphImage {
    int bw = 0, bh = 0;             // black box width and height
    int ox = 0;                     // left edge of the box right of the pen position
    int oy = 0;                     // top edge of the box above the base line
    int advance = 0;                // pen movement to the next character
    std::vector<uint8_t> coverage;  // bw x bh bytes 0 ... 255, rows from the top
};

class CSystemFont {
  public:
    // Opens the face for the name, size, style, character set and anti-aliasing level of `request` (its
    // range is not used). Null with `error` set for a bad size or name, or when no face can be opened.
    static std::unique_ptr<CSystemFont> Create(const RFontRequest& request, std::string& error);
    ~CSystemFont();
    CSystemFont(const CSystemFont&) = delete;
    CSystemFont& operator=(const CSystemFont&) = delete;

    const RFontFile& File() const { return m_file; }
    const RFontMetrics& Metrics() const { return m_metrics; }
    // Renders character `code` of the font's code page; false when the rasteriser fails on it.
    bool RenderGlyph(uint8_t code, RGlyphImage& out) const;

  private:
    struct RFace;
    CSystemFont(std::unique_ptr<RFace> face, RFontFile file);

    std::unique_ptr<RFace> m_face;
    RFontFile m_file;
    RFontMetrics m_metrics;
    int m_code_page = 1252;
};

//-----------------------------------------------------------------------------
// The glyph sheet
//-----------------------------------------------------------------------------

inline constexpr int kMaxSheetSide = 2048;

// A font resource's glyph table and sheet. For every code c (0 ... 255): the glyph's rectangle in the sheet
// (x, y, w, h; h counts from the top of the character cell to the bottom of the glyph, so a glyph is drawn
// with its rectangle's top at the text position), the advance to the next character (shift) and the
// horizontal offset at which the glyph is drawn. Codes outside the range stay 0.
struct RFontSheet {
    int first = 0, last = -1;
    std::array<int32_t, 256> x{}, y{}, w{}, h{}, shift{}, offset{};
    int32_t bw = 0, bh = 0;
    std::vector<uint8_t> bytes;  // bw x bh coverage bytes, rows from the top
    int32_t font_height = 0;     // the largest h
};

// Builds the sheet of `request` (name, size, style, character set, anti-aliasing level and the range limited
// to 0 ... 255). The space (code 32) is never empty: without ink it is as tall as a line and, when it has no
// width, as wide as its advance or else the smaller of the average and the largest character width. False
// with `error` set when the font cannot be made or the limited range is empty; `out` is then cleared.
// Glyph rows above the top of the character cell, and glyphs past the edges of a 2048 x 2048 sheet that is
// still too small, are cut off.
bool BuildFontSheet(const RFontRequest& request, RFontSheet& out, std::string& error);
// The same from an open font.
bool BuildFontSheet(const CSystemFont& font, int first, int last, RFontSheet& out, std::string& error);

// Places the rectangles w x h of codes first ... last (already limited to 0 ... 255) in the sheet: sets x, y,
// bw and bh. Rectangles go largest area first (ties by code) in rows, 2 pixels apart, a new row when one
// would reach the sheet's right edge; the sheet is the last size of the halving sequence that holds them all,
// and 2048 x 2048 when even that does not. `bytes` is not touched.
void PackFontSheet(RFontSheet& sheet);

}  // namespace platform
