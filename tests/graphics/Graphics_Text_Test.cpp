// Text layout over a font of fixed glyphs that records where each glyph goes:
// line breaks, wrapping, alignment, measuring and the fallback advance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/Graphics_Main.h"
#include "graphics/Graphics_Text.h"

namespace {

struct RDrawn {
    char c;
    double x, y;
};

// Characters 32 ... 127; each advances 10 pixels, '|' 31, 'W' 150; lines are 12 high.
class CFakeFont : public IGlyphFont {
  public:
    int CodePage() const override { return 1252; }
    int Height() const override { return 12; }
    bool InRange(int c) const override { return c >= 32 && c <= 127; }
    int Shift(int c) const override { return !InRange(c) ? Shift(32) : c == '|' ? 31 : c == 'W' ? 150 : 10; }
    int Offset(int) const override { return 0; }
    void DrawGlyph(int c, double x, double y, double, double, double, const int32_t*, bool,
                   double) const override {
        drawn.push_back({char(c), x, y});
    }
    mutable std::vector<RDrawn> drawn;
};

class TextTest : public testing::Test {
  protected:
    void TearDown() override {
        draw_set_halign(0);
        draw_set_valign(0);
    }
    CFakeFont font;
};

TEST_F(TextTest, LineBreaks) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a#b", {"a", "b"}},
        {"a\\#b", {"a#b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a##b", {"a", "", "b"}},
        {"\\", {"\\"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Text_Lines(c.text), c.lines) << c.text;
}

TEST_F(TextTest, WrappingBreaksAfterSpacesAndHyphensNeverInsideAWord) {
    using V = std::vector<std::string>;
    // Words "aaaa " are 50 wide: two fit in 100, the third wraps.
    EXPECT_EQ(Text_Split(font, "aaaa aaaa aaaa", 100), (V{"aaaa aaaa ", "aaaa"}));
    EXPECT_EQ(Text_Split(font, "aaa W aaa", 100), (V{"aaa ", "W ", "aaa"}));  // 150 wide: alone, whole
    EXPECT_EQ(Text_Split(font, "well-known fact", 60), (V{"well-", "known ", "fact"}));
    EXPECT_EQ(Text_Split(font, "aaaa aaaa#b", -1), (V{"aaaa aaaa", "b"}));
    EXPECT_EQ(Text_Split(font, "a##b", 5), (V{"a", "", "b"}));
    EXPECT_EQ(Text_Split(font, "aaaa aaaa", 2147483647), (V{"aaaa aaaa"}));
}

TEST_F(TextTest, MeasuringFollowsTheAdvances) {
    EXPECT_EQ(Text_Width(font, "", -1), 1);
    EXPECT_EQ(Text_Height(font, "", -1, -1), 1);
    EXPECT_EQ(Text_Width(font, "abc#de", -1), 30);
    EXPECT_EQ(Text_Height(font, "x#y", -1, -1), 24);
    EXPECT_EQ(Text_Height(font, "x#y#z", 20, -1), 52);
    // é (code 233) is outside the range: it advances as a space and is not drawn.
    EXPECT_EQ(Text_Width(font,
                         "a\xC3\xA9"
                         "b",
                         -1),
              30);
    Text_Draw(font, 0, 0,
              "a\xC3\xA9"
              "b",
              -1, -1);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[1].x, 20);
    // Malformed UTF-8 measures as the default character of the code page.
    EXPECT_EQ(Text_Width(font, "\xFF\xC3", -1), 20);
}

TEST_F(TextTest, AlignmentOffsetsEachLine) {
    draw_set_halign(1);
    Text_Draw(font, 100, 50, "|", -1, -1);  // 31 wide: 15 to the left (integer division)
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].x, 85);
    font.drawn.clear();
    draw_set_halign(2);
    draw_set_valign(2);
    Text_Draw(font, 100, 50, "ab#c", -1, -1);
    ASSERT_EQ(font.drawn.size(), 3u);
    EXPECT_EQ(font.drawn[0].x, 80);
    EXPECT_EQ(font.drawn[0].y, 26);
    EXPECT_EQ(font.drawn[2].x, 90);
    EXPECT_EQ(font.drawn[2].y, 38);
    font.drawn.clear();
    draw_set_halign(7);  // anything else is left
    draw_set_valign(1);
    Text_Draw(font, 0, 50, "a#b#c", 10, -1);
    EXPECT_EQ(font.drawn[0].x, 0);
    EXPECT_EQ(font.drawn[0].y, 35);
    // Turned by 90 degrees the pen goes up and lines step to the right.
    font.drawn.clear();
    draw_set_valign(0);
    Text_Draw_Transformed(font, 10, 100, "ab#c", -1, -1, 2, 1, 90);
    ASSERT_EQ(font.drawn.size(), 3u);
    EXPECT_NEAR(font.drawn[1].x, 10, 1e-9);
    EXPECT_NEAR(font.drawn[1].y, 80, 1e-9);
    EXPECT_NEAR(font.drawn[2].x, 22, 1e-9);
    EXPECT_NEAR(font.drawn[2].y, 100, 1e-9);
}

}  // namespace
