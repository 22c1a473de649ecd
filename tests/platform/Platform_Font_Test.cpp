// System fonts: finding families, rendering glyphs, packing glyph sheets, code pages, and refused input.
// The rendering tests need the Liberation fonts installed.
#include <gtest/gtest.h>

#include <set>

#include "platform/Platform_Font.h"

using namespace platform;

namespace {

// Opens a font and records a non-fatal failure with the reason when Create gives null. The test
// keeps running, so each caller still checks the result with ASSERT_NE before using it.
std::unique_ptr<CSystemFont> OpenFont(RFontRequest request) {
    std::string error;
    auto font = CSystemFont::Create(request, error);
    EXPECT_NE(font, nullptr) << error;
    return font;
}

// Passes the char through uint8_t so that codes above 127 reach RenderGlyph as 128 to 255 and not
// as negative values. A failed render is recorded, and the image that comes back may be empty.
RGlyphImage Render(const CSystemFont& font, char c) {
    RGlyphImage g;
    EXPECT_TRUE(font.RenderGlyph(uint8_t(c), g));
    return g;
}

// Builds a whole sheet from a request alone, with no separate font object. A failure is recorded
// with the error text, and whatever sheet results is still returned.
RFontSheet Build(RFontRequest request) {
    RFontSheet sheet;
    std::string error;
    EXPECT_TRUE(BuildFontSheet(request, sheet, error)) << error;
    return sheet;
}

// Counts a glyph as inked when any coverage byte is nonzero. A glyph with no coverage bytes at
// all, like the space, is blank.
bool HasInk(const RGlyphImage& g) {
    for (uint8_t v : g.coverage)
        if (v) return true;
    return false;
}

}  // namespace

//-----------------------------------------------------------------------------
// Code pages
//-----------------------------------------------------------------------------

TEST(PlatformFont, CharsetsSelectCodePages) {
    // Charsets 0, 1, 2 and 255 give 1252. So do values with no page of their own, such as -7 and
    // 1000. The known ones give their own page, e.g. 128 gives 932 and 204 gives 1251.
    const std::pair<int, int> cases[] = {{0, 1252},   {1, 1252},   {2, 1252},   {128, 932},  {130, 1361},
                                         {163, 1258}, {204, 1251}, {222, 874},  {238, 1250}, {255, 1252},
                                         {-7, 1252},  {136, 950},  {1000, 1252}};
    for (auto [charset, page] : cases) EXPECT_EQ(CodePageOfCharset(charset), page) << charset;
}

TEST(PlatformFont, BytesToUnicode) {
    struct Case {
        int page;
        uint8_t code;
        char32_t expected;
    };
    // Each case is a byte, the page it is read in, and the expected code point. A byte with no
    // character, such as 0x81 in 1252 or 0x82 in 932, comes back as its own value, and page 9999
    // reads like 1252.
    const Case cases[] = {
        {1252, 'A', U'A'},       {1252, 0x80, U'\u20AC'}, {1252, 0xE9, U'\u00E9'}, {1252, 0x81, 0x81},
        {1251, 0xC0, U'\u0410'}, {1253, 0xC1, U'\u0391'}, {932, 0xB1, U'\uFF71'},  {932, 0x82, 0x82},
        {9999, 0x80, U'\u20AC'},  // an unknown code page is the default one      {874, 0xA1, U'\u0E01'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uint32_t(CodePageToUnicode(c.page, c.code)), uint32_t(c.expected))
            << c.page << " " << int(c.code);
}

TEST(PlatformFont, Utf8ToCodePageBytes) {
    struct Case {
        int page;
        std::string text;
        std::string expected;
    };
    // One '?' stands for each character the page lacks, and for each malformed UTF-8 byte: the
    // cut-off "\xE2\x82" gives two. A character above the basic plane also gives a single '?'.
    // Page 932 writes two bytes for each of あ and Ж.
    const Case cases[] = {
        {1252, "Az \xC3\xA9\xE2\x82\xAC", "Az \xE9\x80"},  // é €
        {1252, "\xD0\x96", "?"},                           // Ж is not in the Western page
        {1251, "\xD0\x96", "\xC6"},
        {1252,
         "a\xFF"
         "b\xE2\x82",
         "a?b??"},                            // malformed UTF-8, one '?' per bad byte
        {1252, "\xF0\x9F\x98\x80", "?"},      // outside the code page and the basic plane
        {932, "\xE3\x81\x82x", "\x82\xA0x"},  // あ takes two bytes
        {932, "\xD0\x96\xD0\x96", "\x84\x47\x84\x47"},
        {950, "\xC3\xA9", "?"},
        {1252, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCodePage(c.page, c.text), c.expected) << c.page << " " << c.text;
}

TEST(PlatformFont, SingleByteCodePagesRoundTrip) {
    // For each single-byte page, every assigned byte from 0x20 up is decoded to Unicode, encoded
    // to UTF-8 by hand, and must encode back to the same single byte.
    for (int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257}) {
        for (int code = 0x20; code < 256; ++code) {
            char32_t u = CodePageToUnicode(page, uint8_t(code));
            // A byte of 0x80 or more that decodes to its own value counts as unassigned, the same
            // rule the 0x81 case above shows. It has no character to encode back.
            if (u == char32_t(code) && code >= 0x80) continue;  // unassigned byte
            std::string utf8;
            // The hand-made encoder writes one, two or three bytes, so it covers only code points
            // below 0x10000; e.g. U+20AC gives E2 82 AC.
            if (u < 0x80)
                utf8 = std::string(1, char(u));
            else if (u < 0x800)
                utf8 = {char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F))};
            else
                utf8 = {char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)), char(0x80 | (u & 0x3F))};
            EXPECT_EQ(Utf8ToCodePage(page, utf8), std::string(1, char(code))) << page << " " << code;
        }
    }
}

//-----------------------------------------------------------------------------
// Finding a font
//-----------------------------------------------------------------------------

TEST(PlatformFont, WindowsFamiliesHaveSubstitutes) {
    // Names are matched regardless of case ("arial", "COURIER NEW"), and "Courier" shares Courier
    // New's substitute. A family with no substitute comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"COURIER NEW", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
        {"Zapfino Extra", "Zapfino Extra"},
    };
    for (auto [family, substitute] : cases) EXPECT_EQ(SubstituteFontFamily(family), substitute) << family;
}

TEST(PlatformFont, FindsFacesOfFamiliesAndStyles) {
    struct Case {
        const char* family;
        bool bold, italic;
        const char* expected;  // this system's family
        const char* original;  // accepted too where the machine has the original family installed
    };
    const Case cases[] = {
        {"Arial", false, false, "Liberation Sans", "Arial"},
        {"Arial", true, false, "Liberation Sans", "Arial"},
        {"Arial", false, true, "Liberation Sans", "Arial"},
        {"Times New Roman", false, false, "Liberation Serif", "Times New Roman"},
        {"Courier New", true, true, "Liberation Mono", "Courier New"},
        {"liberation sans", false, false, "Liberation Sans", "Liberation Sans"},
        {"No Such Family 12345", false, false, "Liberation Sans", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        RFontFile file;
        std::string error;
        // An ASSERT here ends the whole test at the first family that is not found, since the
        // checks after it would read an empty file record.
        ASSERT_TRUE(FindFontFile(c.family, c.bold, c.italic, file, error)) << c.family << ": " << error;
        EXPECT_TRUE(file.family == c.expected || file.family == c.original)
            << c.family << " -> " << file.family;
        EXPECT_FALSE(file.path.empty());
        // The face found must match the requested weight and slant exactly, so a regular face
        // standing in for a bold or italic one fails.
        EXPECT_EQ(file.bold, c.bold) << c.family << " " << file.path;
        EXPECT_EQ(file.italic, c.italic) << c.family << " " << file.path;
    }
    RFontFile regular, bold;
    std::string error;
    ASSERT_TRUE(FindFontFile("Arial", false, false, regular, error));
    ASSERT_TRUE(FindFontFile("Arial", true, false, bold, error));
    // Bold and regular must be different files: the style has to change which file is chosen, not
    // only the flags.
    EXPECT_NE(regular.path, bold.path);
}

TEST(PlatformFont, RefusesBadNamesAndSizes) {
    std::string error;
    RFontFile file;
    // Refused names: an empty one, one of 300 characters, and one with an embedded NUL (its
    // explicit length of 6 keeps the NUL). Each must fail with a message and leave the path empty.
    for (const std::string& name : {std::string(), std::string(300, 'A'), std::string("Ari\0al", 6)}) {
        error.clear();
        EXPECT_FALSE(FindFontFile(name, false, false, file, error)) << name.size();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(file.path.empty());
    }
    // Zero, negative sizes, one past kMaxFontSize and the int extremes must all be refused by
    // Create and by BuildFontSheet, with the sheet left empty and 0 wide.
    for (int size : {0, -12, kMaxFontSize + 1, 100000, INT32_MIN, INT32_MAX}) {
        RFontRequest request;
        request.size = size;
        error.clear();
        EXPECT_EQ(CSystemFont::Create(request, error), nullptr) << size;
        EXPECT_FALSE(error.empty());
        RFontSheet sheet;
        EXPECT_FALSE(BuildFontSheet(request, sheet, error)) << size;
        EXPECT_TRUE(sheet.bytes.empty());
        EXPECT_EQ(sheet.bw, 0);
    }
    // A request whose family name is set to empty is refused outright; no font is opened for it.
    RFontRequest empty_name;
    empty_name.name = "";
    EXPECT_EQ(CSystemFont::Create(empty_name, error), nullptr);
}

//-----------------------------------------------------------------------------
// Rendering
//-----------------------------------------------------------------------------

TEST(PlatformFont, RendersLetterAtTwelvePoints) {
    RFontRequest request;
    request.name = "Liberation Sans";
    // Only the name is set, so the size is the request's default, which the comment below reads as
    // 12 points.
    auto font = OpenFont(request);
    ASSERT_NE(font, nullptr);
    // 12 points are a 16-pixel em: a capital is about 11.5 pixels tall, the line about 18.
    const RFontMetrics& m = font->Metrics();
    EXPECT_GE(m.ascent, 14);
    EXPECT_LE(m.ascent, 16);
    EXPECT_GE(m.height, 17);
    EXPECT_LE(m.height, 19);
    // Ascent plus descent must equal the height, so descent is a positive distance below the base
    // line.
    EXPECT_EQ(m.ascent + m.descent, m.height);
    EXPECT_GT(m.avg_width, 0);
    EXPECT_GE(m.max_width, m.avg_width);

    RGlyphImage a = Render(*font, 'A');
    EXPECT_GT(a.advance, 0);
    EXPECT_GE(a.bh, 11);
    EXPECT_LE(a.bh, 13);
    EXPECT_GT(a.bw, 5);
    // Coverage holds one byte per pixel, bw times bh bytes.
    EXPECT_EQ(a.coverage.size(), size_t(a.bw) * size_t(a.bh));
    EXPECT_TRUE(HasInk(a));
    // oy runs from the bitmap's top row down to the base line. A capital therefore cannot have an
    // oy larger than the font's ascent, and a descender shows as oy < bh.
    EXPECT_LE(a.oy, m.ascent);

    RGlyphImage g = Render(*font, 'g');
    EXPECT_LT(g.oy, g.bh) << "a descender reaches below the base line";
    RGlyphImage space = Render(*font, ' ');
    // The space has no bitmap but still moves the pen forward.
    EXPECT_TRUE(space.coverage.empty());
    EXPECT_EQ(space.bw, 0);
    EXPECT_GT(space.advance, 0);
}

TEST(PlatformFont, StylesChangeTheGlyphs) {
    RFontRequest base;
    auto regular = OpenFont(base);
    ASSERT_NE(regular, nullptr);
    RGlyphImage plain = Render(*regular, 'H');
    // Pass 0 sets only bold and pass 1 only italic, each on a fresh copy of the base request.
    for (int style = 0; style < 2; ++style) {
        RFontRequest request = base;
        (style == 0 ? request.bold : request.italic) = true;
        auto font = OpenFont(request);
        ASSERT_NE(font, nullptr);
        RGlyphImage styled = Render(*font, 'H');
        // A styled H must differ from the plain one in bitmap width or in its pixels.
        EXPECT_TRUE(styled.bw != plain.bw || styled.coverage != plain.coverage) << style;
        if (style == 0) {
            // Only bold must advance at least as far as the plain glyph; italic may keep the same
            // advance.
            EXPECT_GE(styled.advance, plain.advance);
        }
    }
}

TEST(PlatformFont, AntiAliasingLevelsGiveTheirCoverageValues) {
    struct Case {
        int level;
        std::set<int> allowed;  // empty: multiples of `step` and 255
        int step;
    };
    // Level 0 allows only 0 and 255, and level 1 allows quarter steps. Levels 2 and 3 allow any
    // multiple of 16 or of 4, plus 255; e.g. at level 3, 252 passes and 250 fails.
    const Case cases[] = {{0, {0, 255}, 0}, {1, {0, 64, 128, 192, 255}, 0}, {2, {}, 16}, {3, {}, 4}};
    std::set<int> space_widths;
    for (const Case& c : cases) {
        RFontRequest request;
        request.size = 14;
        request.antialias = c.level;
        RFontSheet sheet = Build(request);
        // The set of distinct byte values across the whole sheet is what each level is checked
        // against.
        std::set<int> seen(sheet.bytes.begin(), sheet.bytes.end());
        for (int v : seen) {
            if (c.step == 0)
                EXPECT_TRUE(c.allowed.count(v)) << "level " << c.level << " value " << v;
            else
                EXPECT_TRUE(v == 255 || v % c.step == 0) << "level " << c.level << " value " << v;
        }
        // Every level must reach full coverage somewhere in the sheet.
        EXPECT_TRUE(seen.count(255)) << c.level;
        // The space is blank at every level: as wide as its advance, as tall as a line.
        EXPECT_EQ(sheet.w[32], sheet.shift[32]) << c.level;
        EXPECT_GT(sheet.h[32], 14) << c.level;
        // The space's width is collected at every level. Requiring a single value afterwards shows
        // that anti-aliasing never changes it.
        space_widths.insert(sheet.w[32]);
        if (c.level > 0) {
            // Each level above 0 must produce at least one value besides 0 and 255.
            EXPECT_GT(seen.size(), 2u) << "grey edges at level " << c.level;
        }
    }
    EXPECT_EQ(space_widths.size(), 1u);
    EXPECT_GT(*space_widths.begin(), 1);
}

//-----------------------------------------------------------------------------
// The glyph sheet
//-----------------------------------------------------------------------------

TEST(PlatformFont, PacksIntoTheSmallestSheetOfTheHalvingSequence) {
    struct Glyph {
        int code, w, h;
    };
    struct Case {
        std::vector<Glyph> glyphs;
        int bw, bh;
        std::vector<std::pair<int, int>> positions;  // per glyph, in the order given
    };
    // The positions show a 2-pixel gap after each glyph: two 6-wide glyphs land at 0 and 8, and
    // after an 8-wide glyph the next one starts at 10.
    const Case cases[] = {
        // 16 x 16 -> 16 x 8 holds both in one row; 8 x 8 would need a second row.
        {{{65, 6, 6}, {66, 6, 6}}, 16, 8, {{0, 0}, {8, 0}}},
        // Larger area first: the 8 x 8 glyph at the left, the small one beside it.
        {{{65, 4, 3}, {66, 8, 8}}, 16, 8, {{10, 0}, {0, 0}}},
        // Equal areas keep code order; a glyph reaching the right edge starts a row 2 below the tallest.
        {{{70, 6, 4}, {71, 6, 4}, {72, 6, 4}}, 16, 16, {{0, 0}, {8, 0}, {0, 6}}},
        // Nothing with ink: the sequence runs down to one pixel.
        {{{32, 0, 0}}, 1, 1, {{0, 0}}},
        // Too large for the largest sheet: 2048 x 2048, glyphs placed past its bottom.
        {{{1, 1500, 1500}, {2, 1500, 1500}}, 2048, 2048, {{0, 0}, {0, 1502}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        RFontSheet sheet;
        // First starts high and last starts low, so the min and max over the listed codes set the
        // range exactly.
        sheet.first = 255;
        sheet.last = 0;
        for (const Glyph& g : c.glyphs) {
            sheet.w[g.code] = g.w;
            sheet.h[g.code] = g.h;
            sheet.first = std::min(sheet.first, g.code);
            sheet.last = std::max(sheet.last, g.code);
        }
        // Only w, h, first and last are filled in. The packer sets bw, bh and every glyph's x and
        // y.
        PackFontSheet(sheet);
        EXPECT_EQ(sheet.bw, c.bw) << "case " << i;
        EXPECT_EQ(sheet.bh, c.bh) << "case " << i;
        for (size_t k = 0; k < c.glyphs.size(); ++k) {
            EXPECT_EQ(sheet.x[c.glyphs[k].code], c.positions[k].first) << "case " << i << " glyph " << k;
            EXPECT_EQ(sheet.y[c.glyphs[k].code], c.positions[k].second) << "case " << i << " glyph " << k;
        }
    }
}

TEST(PlatformFont, SheetHoldsEveryGlyphOfTheRange) {
    RFontRequest request;  // Arial 12, 32 ... 127
    std::string error;
    auto font = OpenFont(request);
    ASSERT_NE(font, nullptr);
    RFontSheet sheet;
    // This overload takes an open font, so the sheet can be compared with glyphs rendered from the
    // very same font.
    ASSERT_TRUE(BuildFontSheet(*font, request.first, request.last, sheet, error)) << error;
    const RFontMetrics& m = font->Metrics();

    EXPECT_EQ(sheet.first, 32);
    EXPECT_EQ(sheet.last, 127);
    EXPECT_EQ(sheet.bytes.size(), size_t(sheet.bw) * size_t(sheet.bh));
    EXPECT_LE(sheet.bw, 512);
    // x & (x - 1) is 0 only when x is a power of two (or 0); e.g. 256 & 255 = 0, while 384 & 383
    // is not 0.
    EXPECT_EQ(sheet.bw & (sheet.bw - 1), 0);
    EXPECT_EQ(sheet.bh & (sheet.bh - 1), 0);

    // The space has no ink but a whole cell; letters keep their advances and drawing offsets.
    EXPECT_EQ(sheet.h[32], m.height);
    EXPECT_EQ(sheet.w[32], Render(*font, ' ').advance);
    EXPECT_EQ(sheet.shift[32], sheet.w[32]);
    for (char c : {'A', 'g', 'j', 'W', '1'}) {
        RGlyphImage g = Render(*font, c);
        EXPECT_EQ(sheet.w[uint8_t(c)], g.bw) << c;
        // A cell runs from the line's top to the bitmap's bottom: ascent plus the part below the
        // base line, bh - oy. With ascent 15, bh 12 and oy 12, 'A' gets 15.
        EXPECT_EQ(sheet.h[uint8_t(c)], m.ascent + g.bh - g.oy) << c;
        EXPECT_EQ(sheet.offset[uint8_t(c)], g.ox) << c;
        // A negative left offset is added to the shift: advance 7 with ox -1 gives 8. A positive
        // ox leaves the shift equal to the advance.
        EXPECT_EQ(sheet.shift[uint8_t(c)], g.advance - std::min(g.ox, 0)) << c;
    }
    EXPECT_GT(sheet.h['g'], sheet.h['a']);
    // font_height is the tallest cell over all 256 codes, inside or outside the range.
    EXPECT_EQ(sheet.font_height, *std::max_element(sheet.h.begin(), sheet.h.end()));
    EXPECT_GE(sheet.font_height, m.height);
    // Codes outside the range stay empty.
    EXPECT_EQ(sheet.w[31] | sheet.h[31] | sheet.shift[31] | sheet.w[128] | sheet.shift[200], 0);

    // Every glyph lies inside the sheet, apart from every other, with its ink inside its rectangle; nothing
    // else is inked.
    std::vector<uint8_t> owner(sheet.bytes.size(), 0);
    // owner stores which code covers each pixel. Codes here run from 32 to 127, so 0 can mean that
    // no glyph covers it.
    for (int c = sheet.first; c <= sheet.last; ++c) {
        ASSERT_GE(sheet.x[c], 0);
        ASSERT_GE(sheet.y[c], 0);
        ASSERT_LE(sheet.x[c] + sheet.w[c], sheet.bw) << c;
        ASSERT_LE(sheet.y[c] + sheet.h[c], sheet.bh) << c;
        bool ink = false;
        for (int y = sheet.y[c]; y < sheet.y[c] + sheet.h[c]; ++y)
            for (int x = sheet.x[c]; x < sheet.x[c] + sheet.w[c]; ++x) {
                size_t i = size_t(y) * size_t(sheet.bw) + size_t(x);
                EXPECT_EQ(owner[i], 0) << "glyphs " << c << " and " << int(owner[i]) << " overlap";
                owner[i] = uint8_t(c);
                ink |= sheet.bytes[i] != 0;
            }
        // Ink is expected in exactly the glyphs that are not the space and have a width. A
        // zero-width glyph owns no pixels.
        EXPECT_EQ(ink, c != 32 && sheet.w[c] > 0) << c;
    }
    // Any inked pixel outside every glyph's rectangle fails the test.
    for (size_t i = 0; i < sheet.bytes.size(); ++i)
        if (!owner[i]) {
            ASSERT_EQ(sheet.bytes[i], 0) << "stray ink at " << i;
        }
}

TEST(PlatformFont, RangesAreLimitedOrRefused) {
    struct Case {
        int first, last;
        bool ok;
        int limited_first, limited_last;
    };
    // Ends beyond 0..255 are cut back to it, e.g. -1000..100000 becomes 0..255. A reversed range,
    // or one with no code in 0..255, is refused and leaves first 0 and last -1.
    const Case cases[] = {
        {-1000, 100000, true, 0, 255}, {65, 65, true, 65, 65}, {200, 100, false, 0, -1},
        {300, 400, false, 0, -1},      {-5, -1, false, 0, -1}, {INT32_MIN, INT32_MAX, true, 0, 255},
    };
    for (const Case& c : cases) {
        RFontRequest request;
        request.first = c.first;
        request.last = c.last;
        RFontSheet sheet;
        std::string error;
        EXPECT_EQ(BuildFontSheet(request, sheet, error), c.ok) << c.first << " " << c.last;
        EXPECT_EQ(sheet.first, c.limited_first);
        EXPECT_EQ(sheet.last, c.limited_last);
        if (c.ok) {
            EXPECT_LE(sheet.bw, kMaxSheetSide);
            EXPECT_GT(sheet.font_height, 0);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_TRUE(sheet.bytes.empty());
        }
    }
}

// Even at kMaxFontSize, 26 capitals fill exactly the largest sheet, with cells more than 1000
// pixels tall.
TEST(PlatformFont, LargestSizeStaysInTheLargestSheet) {
    RFontRequest request;
    request.size = kMaxFontSize;
    request.first = 'A';
    request.last = 'Z';
    RFontSheet sheet = Build(request);
    EXPECT_EQ(sheet.bw, kMaxSheetSide);
    EXPECT_EQ(sheet.bh, kMaxSheetSide);
    EXPECT_GT(sheet.h['A'], 1000);
}
