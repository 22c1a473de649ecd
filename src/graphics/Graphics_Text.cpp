// Graphics_Text: laying out and drawing text with a font of glyphs.
//
// [SECTION] Text state
// [SECTION] Line breaks, conversion, wrapping
// [SECTION] Measuring
// [SECTION] Drawing
#include "graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>

#include "core/BM32_Bitmap.h"
#include "graphics/Graphics_Main.h"
#include "platform/Platform_Font.h"

//---- [SECTION] Text state ---------------------------------------------------------------------------------

namespace {
// The alignment state is shared by every text drawing call and read at draw time by AlignDiv,
// AlignRound and DrawText.
int g_halign = 0;
int g_valign = 0;
}  // namespace

void draw_set_halign(int h) {
    // Any value other than 1 or 2 is stored as 0, so the readers see only 0, 1 or 2.
    g_halign = (h == 1 || h == 2) ? h : 0;
}
void draw_set_valign(int v) {
    g_valign = (v == 1 || v == 2) ? v : 0;
}
int GR_Text_Halign() {
    return g_halign;
}
int GR_Text_Valign() {
    return g_valign;
}

//---- [SECTION] Line breaks, conversion, wrapping ----------------------------------------------------------

std::vector<std::string> Text_Lines(std::string_view text) {
    std::vector<std::string> lines;
    // An empty text has no lines, so Text_Height returns 1 and nothing is drawn.
    if (text.empty()) return lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool next_is = i + 1 < text.size();
        // A backslash before '#' yields a literal '#', and both characters are consumed. A
        // backslash before anything else is kept as it is.
        if (c == '\\' && next_is && text[i + 1] == '#') {
            cur += '#';
            ++i;
        } else if (c == '#' || c == '\r' || c == '\n') {
            // CR LF counts as one break. For example, "a\r\nb" gives {"a", "b"} and "a\n\nb" gives
            // {"a", "", "b"}.
            if (c == '\r' && next_is && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last line is always pushed, so a text ending in a break ends with an empty line: "a#"
    // gives {"a", ""}.
    lines.push_back(std::move(cur));
    return lines;
}

namespace {

// Every code page of the fonts keeps ASCII as it is, so most text needs no conversion.
std::string ToCodePage(const IGlyphFont& font, std::string_view utf8) {
    // Pure ASCII is copied unchanged without calling the platform converter.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) < 0x80; }))
        return std::string(utf8);
    return platform::Utf8ToCodePage(font.CodePage(), utf8);
}

// The words of a line: each runs up to and including a space or hyphen, the last to the end.
std::vector<std::string_view> Words(std::string_view line) {
    // Example: "well-known fact" gives "well-", "known ", "fact". Each separator stays on its
    // word, so measured widths include the trailing space.
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == ' ' || line[i] == '-') {
            words.push_back(line.substr(start, i + 1 - start));
            start = i + 1;
        }
    // A line ending in a separator adds no empty last word.
    if (start < line.size()) words.push_back(line.substr(start));
    return words;
}

void Wrap(const IGlyphFont& font, std::string_view line, int64_t width, std::vector<std::string>& out) {
    const std::vector<std::string_view> words = Words(line);
    size_t i = 0;
    while (i < words.size()) {
        std::string cur(words[i]);
        // The first word of a line is taken whatever its width. An overlong word becomes its own
        // line, and the outer loop always advances.
        int64_t w = Text_Line_Width(font, words[i]);
        ++i;
        // Greedy fill: words are added while the sum stays at most width. Example: width 100 with
        // word widths 40, 50, 20 gives lines of 90 and 20.
        while (w < width && i < words.size()) {
            const int64_t next = Text_Line_Width(font, words[i]);
            if (w + next > width) break;
            cur += words[i++];
            w += next;
        }
        out.push_back(std::move(cur));
    }
}

}  // namespace

std::vector<std::string> Text_Split(const IGlyphFont& font, std::string_view text, int64_t width) {
    std::vector<std::string> out;
    for (const std::string& line : Text_Lines(text)) {
        std::string bytes = ToCodePage(font, line);
        // Empty lines are kept here directly, since Words would give none and Wrap would drop
        // them.
        if (width < 0 || bytes.empty())
            out.push_back(std::move(bytes));
        else
            Wrap(font, bytes, width, out);
    }
    return out;
}

//---- [SECTION] Measuring ----------------------------------------------------------------------------------

int64_t Text_Line_Width(const IGlyphFont& font, std::string_view line) {
    int64_t w = 0;
    // The uint8_t cast makes bytes of 0x80 and above index codes 128 to 255 rather than negative
    // codes.
    for (char c : line) w += font.Shift(uint8_t(c));
    return w;
}

int64_t Text_Width(const IGlyphFont& font, std::string_view text, int64_t width) {
    // Starting at 1 makes an empty text, or lines of zero advance, measure 1.
    int64_t w = 1;
    for (const std::string& line : Text_Split(font, text, width))
        w = std::max(w, Text_Line_Width(font, line));
    return w;
}

int64_t Text_Height(const IGlyphFont& font, std::string_view text, int64_t sep, int64_t width) {
    // Lines are counted after wrapping to the same width that drawing uses.
    const int64_t n = int64_t(Text_Split(font, text, width).size());
    if (n == 0) return 1;
    if (sep < 0) sep = font.Height();
    // Example: height 16, sep -1 and 3 lines give 16 + 16 x 2 = 48.
    return font.Height() + sep * (n - 1);
}

//---- [SECTION] Drawing ------------------------------------------------------------------------------------

namespace {

struct RTextStyle {
    double xscale = 1, yscale = 1, angle = 0;
    bool transformed = false;
    bool gradient = false;
    // Without a gradient only col[0] is used, for every corner of every glyph.
    int32_t col[4] = {0, 0, 0, 0};  // top-left, top-right, bottom-right, bottom-left of a line
    double alpha = 1;
};

double Fraction(int64_t p, int64_t total) {
    // A total of 0, such as a line of zero-advance glyphs, gives 0 instead of a division by zero.
    return total != 0 ? double(p) / double(total) : 0.0;
}

// One line from its top-left point, the pen moving along the angle.
void DrawLine(const IGlyphFont& font, double x, double y, std::string_view line, const RTextStyle& st) {
    // The angle is in degrees. Screen y grows downward, so the pen moves by (cos, -sin) per unit
    // of advance.
    const double a = st.angle * M_PI / 180, s = std::sin(a), k = std::cos(a);
    // The line width is measured only when a gradient needs it.
    const int64_t total = st.gradient ? Text_Line_Width(font, line) : 0;
    int64_t p = 0;
    int32_t col[4] = {st.col[0], st.col[0], st.col[0], st.col[0]};
    for (char ch : line) {
        const int c = uint8_t(ch);
        const int shift = font.Shift(c);
        // Codes outside the font's range are not drawn but still move the pen by their Shift.
        if (font.InRange(c)) {
            if (st.gradient) {
                // The glyph's left and right edges are placed as fractions of the line. For
                // example, width 100, p 25 and shift 25 give f0 0.25 and f1 0.5; the top edge
                // blends c1 to c2, the bottom c4 to c3.
                const double f0 = Fraction(p, total), f1 = Fraction(p + shift, total);
                col[0] = BM32_Merge_Color(st.col[0], st.col[1], f0);
                col[1] = BM32_Merge_Color(st.col[0], st.col[1], f1);
                col[2] = BM32_Merge_Color(st.col[3], st.col[2], f1);
                col[3] = BM32_Merge_Color(st.col[3], st.col[2], f0);
            }
            // The glyph offset is scaled by xscale and laid along the pen direction, as the
            // advance below is.
            const double off = st.xscale * font.Offset(c);
            font.DrawGlyph(c, x + off * k, y - off * s, st.xscale, st.yscale, st.angle, col, st.gradient,
                           st.alpha);
        }
        x += shift * k * st.xscale;
        y -= shift * s * st.xscale;
        p += shift;
    }
}

// The offset of a line of width w from the aligned point.
int64_t AlignDiv(int64_t w) {
    // Integer halving: a 7-wide line centred starts at -3, and right-aligned at -7.
    return g_halign == 1 ? -(w / 2) : g_halign == 2 ? -w : 0;
}
double AlignRound(double w) {
    // The scaled width is rounded. For example, width 7 at xscale 1.5 is 10.5, and centring gives
    // -nearbyint(5.25) = -5.
    return g_halign == 1 ? -std::nearbyint(w / 2) : g_halign == 2 ? -std::nearbyint(w) : 0;
}

void DrawText(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep, int64_t width,
              const RTextStyle& st) {
    const std::vector<std::string> lines = Text_Split(font, text, width);
    if (sep < 0) sep = font.Height();
    const int64_t n = int64_t(lines.size());
    if (!st.transformed) {
        // The offset is a fraction of n x sep, in integer arithmetic. For example, 3 lines of sep
        // 16 centred move up 24; bottom alignment moves up 48.
        if (g_valign == 1) y -= double(n * sep / 2);
        if (g_valign == 2) y -= double(n * sep);
        for (const std::string& line : lines) {
            // Each line is aligned by its own width, so centred lines of different widths share a
            // centre.
            DrawLine(font, x + double(AlignDiv(Text_Line_Width(font, line))), y, line, st);
            y += double(sep);
        }
        return;
    }
    const double a = st.angle * M_PI / 180, s = std::sin(a), k = std::cos(a);
    // Successive lines step perpendicular to the pen direction. At angle 0 the step is (0, yscale
    // x sep).
    const double step_x = s * st.yscale * double(sep), step_y = k * st.yscale * double(sep);
    // Middle alignment moves back half the total step and bottom alignment the whole, rounded to
    // whole units.
    const double half = g_valign == 1 ? 2 : 1;
    if (g_valign != 0) {
        x -= std::nearbyint(double(n) * step_x / half);
        y -= std::nearbyint(double(n) * step_y / half);
    }
    for (const std::string& line : lines) {
        // The horizontal alignment offset is applied along the pen direction, so it turns with the
        // text.
        const double o = AlignRound(st.xscale * double(Text_Line_Width(font, line)));
        DrawLine(font, x + o * k, y - o * s, line, st);
        x += step_x;
        y += step_y;
    }
}

RTextStyle Plain() {
    RTextStyle st;
    // The drawing colour and alpha are read when the call is made, not when the text state is set.
    st.col[0] = draw_get_color();
    st.alpha = draw_get_alpha();
    return st;
}

// Keeps the colours of the style it is given, so it combines with either Plain or Gradient.
RTextStyle Transformed(RTextStyle st, double xscale, double yscale, double angle) {
    st.transformed = true;
    st.xscale = xscale;
    st.yscale = yscale;
    st.angle = angle;
    return st;
}

// A gradient style takes its own colours and alpha and ignores the drawing colour.
RTextStyle Gradient(int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha) {
    RTextStyle st;
    st.gradient = true;
    st.col[0] = c1;
    st.col[1] = c2;
    st.col[2] = c3;
    st.col[3] = c4;
    st.alpha = alpha;
    return st;
}

}  // namespace

void Text_Draw(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep,
               int64_t width) {
    DrawText(font, x, y, text, sep, width, Plain());
}

void Text_Draw_Transformed(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep,
                           int64_t width, double xscale, double yscale, double angle) {
    DrawText(font, x, y, text, sep, width, Transformed(Plain(), xscale, yscale, angle));
}

void Text_Draw_Color(const IGlyphFont& font, double x, double y, std::string_view text, int64_t sep,
                     int64_t width, int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha) {
    DrawText(font, x, y, text, sep, width, Gradient(c1, c2, c3, c4, alpha));
}

void Text_Draw_Transformed_Color(const IGlyphFont& font, double x, double y, std::string_view text,
                                 int64_t sep, int64_t width, double xscale, double yscale, double angle,
                                 int32_t c1, int32_t c2, int32_t c3, int32_t c4, double alpha) {
    // The gradient is applied first, and the transform is laid over it.
    DrawText(font, x, y, text, sep, width,
             Transformed(Gradient(c1, c2, c3, c4, alpha), xscale, yscale, angle));
}
