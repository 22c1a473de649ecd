// Fonts at run time through the headless device: a stored glyph sheet drawn
// texel for texel, a sprite font's advances, a system font's widths against
// its glyph table, the font table, and a golden image of laid-out text.
#include "Graphics_Fixture.h"
#include "core/Code_Value.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Text.h"
#include "runtime/Font_Main.h"

namespace {

class FontTest : public HeadlessDevice {
  protected:
    void SetUp() override {
        HeadlessDevice::SetUp();
        GameData().fonts.Clear();
        GameData().sprites.Clear();
        Font_Reset_State();
    }
    void TearDown() override {
        GameData().fonts.Clear();
        GameData().sprites.Clear();
        Font_Reset_State();
        HeadlessDevice::TearDown();
    }
};

// A stored font of 'A' (a 3 x 4 block) and 'B' (a 2 x 2 block 2 rows down),
// advancing 4 and 3 pixels.
std::unique_ptr<CFont> StoredFont() {
    auto f = std::make_unique<CFont>();
    f->s_name = "stored";
    f->s_first = 'A';
    f->s_last = 'B';
    f->s_bw = 8;
    f->s_bh = 4;
    f->s_bytes.assign(32, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) f->s_bytes[size_t(y * 8 + x)] = 255;
    for (int y = 2; y < 4; ++y)
        for (int x = 4; x < 6; ++x) f->s_bytes[size_t(y * 8 + x)] = 255;
    f->s_w['A'] = 3, f->s_h['A'] = 4, f->s_shift['A'] = 4;
    f->s_x['B'] = 4, f->s_w['B'] = 2, f->s_h['B'] = 4, f->s_shift['B'] = 3;
    f->s_FontHeight = 4;
    return f;
}

TEST_F(FontTest, StoredSheetDrawsItsGlyphsInTheDrawingColour) {
    GameData().fonts.Append(StoredFont(), "fnt_stored");
    Font_Init_Textures();
    draw_set_font(0);
    draw_set_color(0x0000FF);
    draw_text(10, 10, RValue("ABA#B"));
    auto s = Shot();
    const uint32_t red = 0xFFFF0000, back = 0xFF202040;
    EXPECT_EQ(s->GetPixel(10, 10), red);
    EXPECT_EQ(s->GetPixel(12, 13), red);
    EXPECT_EQ(s->GetPixel(13, 10), back);
    EXPECT_EQ(s->GetPixel(14, 11), back);  // B's top rows are empty
    EXPECT_EQ(s->GetPixel(14, 12), red);
    EXPECT_EQ(s->GetPixel(16, 13), back);
    EXPECT_EQ(s->GetPixel(17, 10), red);  // the second A at 10 + 4 + 3
    EXPECT_EQ(s->GetPixel(10, 16), red);  // B one line (4 pixels) down
    EXPECT_EQ(string_width(RValue("ABA")), 11);
    EXPECT_EQ(string_height(RValue("A#B")), 8);
    // Characters outside the range advance by the first character's advance (no space in the range).
    EXPECT_EQ(string_width(RValue("A z")), 12);
}

TEST_F(FontTest, SpriteFontAdvancesByWidthOrOpaqueColumns) {
    auto spr = std::make_unique<CSprite>();
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_unique<TBitmap32>(8, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 2; x <= 4 + i; ++x) b->Pixels()[y * 8 + x] = 0xFFFFFFFF;
        spr->i_bitmap.push_back(std::move(b));
    }
    spr->i_numb = 3;
    spr->InitTexture();
    GameData().sprites.Append(std::move(spr), "spr_font");
    const int fixed = font_add_sprite(0, 'a', false, 1);
    const int prop = font_add_sprite(0, 'a', true, 1);
    EXPECT_EQ(font_get_name(fixed), "__newfont0");
    EXPECT_EQ(font_get_first(prop), 'a');
    EXPECT_EQ(font_get_last(prop), 'c');
    draw_set_font(fixed);
    EXPECT_EQ(string_width(RValue("abc")), 27);  // 8 + 1 each
    EXPECT_EQ(string_height(RValue("abc")), 6);
    draw_set_font(prop);
    EXPECT_EQ(string_width(RValue("abc")), 3 + 4 + 5);  // opaque width - 1, + 1
    // The opaque part starts at the pen: the first column is drawn at x.
    draw_set_color(0xFFFFFF);
    draw_text(20, 20, RValue("a"));
    EXPECT_EQ(Shot()->GetPixel(20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(Shot()->GetPixel(19, 20), 0xFF202040u);
    // A deleted current font falls back to the default font.
    EXPECT_TRUE(font_delete(prop));
    EXPECT_FALSE(font_exists(prop));
    EXPECT_EQ(font_get_name(prop), "<undefined>");
    EXPECT_EQ(&Font_In_Use(), &Font_Default());
}

TEST_F(FontTest, SystemFontWidthsAreTheSumOfItsAdvances) {
    const int f = font_add("Arial", 12, false, false, 32, 127);
    const CFont& font = *GameData().fonts.Get(f);
    ASSERT_GT(font.s_bw, 0);
    ASSERT_GE(font.s_tex, 0);
    draw_set_font(f);
    const std::string text = "Hello, world";
    int sum = 0;
    for (char c : text) sum += font.s_shift[size_t(uint8_t(c))];
    EXPECT_EQ(string_width(RValue(text)), sum);
    EXPECT_EQ(string_height(RValue(text)), font.s_FontHeight);
    EXPECT_EQ(string_width(RValue(12.5)), string_width(RValue("12.50")));  // numbers as `string` writes them
    // A 12-point em is 16 pixels: Liberation Sans' "W" is about 15 wide.
    EXPECT_NEAR(font.s_shift['W'], 15, 1);
    // A range cut to 0 ... 255, a missing family (the fallback face), a huge wrap width.
    const int wide = font_add("No Such Family 123", 10, true, true, -40, 900);
    EXPECT_EQ(font_get_first(wide), 0);
    EXPECT_EQ(font_get_last(wide), 255);
    draw_set_font(wide);
    EXPECT_GT(string_width_ext(RValue("a b c"), -1, 2147483647), 1);
    EXPECT_TRUE(font_replace(wide, "Courier New", 10, false, false, 32, 127));
    EXPECT_EQ(font_get_fontname(wide), "Courier New");
    EXPECT_EQ(string_width(RValue("iiii")), string_width(RValue("MMMM")));  // fixed pitch
}

TEST_F(FontTest, LaidOutTextGolden) {
    draw_set_color(0xFFFFFF);
    draw_text(2, 0, RValue("Ab#c"));
    draw_set_halign(2);
    draw_text_ext(62, 0, RValue("one two"), 11, 30);
    draw_set_halign(1);
    draw_set_valign(1);
    draw_text_color(32, 40, RValue("Mid"), 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 1);
    draw_set_halign(0);
    draw_set_valign(0);
    draw_text_transformed(4, 63, RValue("up"), 1, 1, 90);
    draw_text_ext_transformed_color(20, 48, RValue("x2"), -1, -1, 2, 1, 0, 0xFFFFFF, 0xFFFFFF, 0x00FFFF,
                                    0x00FFFF, 0.75);
    ExpectGolden("text_layout", 8);
}

}  // namespace
