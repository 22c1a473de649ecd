// Sprite and background drawing through the headless device: where each draw
// variant puts the frame (origin, stretching, parts, tiling, corner colours),
// frame wrapping, blend modes on sprites, tiled and stretched backgrounds.
#include "Graphics_Fixture.h"
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"
#include "graphics/Graphics_Texture.h"

namespace {

// A w x h frame: four quadrants in `tl`, `tr`, `bl`, `br` (0xAARRGGBB).
std::unique_ptr<TBitmap32> Frame(int w, int h, uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br) {
    auto b = std::make_unique<TBitmap32>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->Pixels()[y * w + x] = x < w / 2 ? (y < h / 2 ? tl : bl) : (y < h / 2 ? tr : br);
    return b;
}

// Two 8 x 8 frames (red/green/blue/yellow, then all white-ish), origin (4, 4).
CSprite MakeSprite() {
    CSprite s;
    s.i_bitmap.push_back(Frame(8, 8, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00));
    s.i_bitmap.push_back(Frame(8, 8, 0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080, 0xFF404040));
    s.i_numb = 2;
    s.i_xorig = s.i_yorig = 4;
    s.InitTexture();
    return s;
}

using SpriteDrawTest = HeadlessDevice;

TEST_F(SpriteDrawTest, OriginAppliesToExtButNotToStretched) {
    CSprite s = MakeSprite();
    s.Draw(0, 20, 20, 1, 1, 0, 0xFFFFFF, 1);        // top-left lands at (16, 16)
    s.DrawStretched(0, 40, 40, 8, 8, 0xFFFFFF, 1);  // top-left lands at (40, 40)
    auto shot = Shot();
    EXPECT_EQ(shot->GetPixel(16, 16), 0xFFFF0000u);
    EXPECT_EQ(shot->GetPixel(15, 16), 0xFF202040u);
    EXPECT_EQ(shot->GetPixel(40, 40), 0xFFFF0000u);
    EXPECT_EQ(shot->GetPixel(47, 47), 0xFFFFFF00u);
    EXPECT_EQ(shot->GetPixel(39, 40), 0xFF202040u);
}

TEST_F(SpriteDrawTest, FrameIndexWraps) {
    CSprite s = MakeSprite();
    EXPECT_EQ(s.GetTexture(-1), s.i_tex[1]);
    EXPECT_EQ(s.GetTexture(2), s.i_tex[0]);
    EXPECT_EQ(s.GetTexture(5), s.i_tex[1]);
    EXPECT_EQ(CSprite().GetTexture(0), -1);
    EXPECT_EQ(CSprite().GetWidth(), 1);
    s.DrawSimple(-1, 4, 4);  // the last frame
    EXPECT_EQ(Shot()->GetPixel(0, 0), 0xFFFFFFFFu);
    // No frames, no texture: nothing is drawn and nothing breaks.
    CSprite().Draw(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
}

TEST_F(SpriteDrawTest, EveryVariant) {
    CSprite s = MakeSprite();
    s.DrawSimple(0, 6, 6);
    s.Draw(0, 24, 8, 2, 1, 0, 0x00FFFF, 1);                // stretched wide, yellow tint
    s.Draw(0, 48, 12, 1.5, 1.5, 30, 0xFFFFFF, 1);          // rotated about the origin
    s.DrawStretched(1, 2, 20, 16, 6, 0xFFFFFF, 0.5);       // half transparent
    s.DrawPart(0, 4, 4, 4, 4, 24, 22, 2, 2, 0xFFFFFF, 1);  // bottom-right quarter, doubled
    s.DrawGeneral(1, 0, 0, 8, 8, 40, 28, 2, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 1);
    s.DrawTiled(0, 3, 40, 1, 1, true, false, 0, 36, 36, 10, 0xFFFFFF, 1);  // one row, clipped region
    s.DrawSpritePos(0, 44, 44, 60, 40, 62, 60, 40, 56, 1);
    ExpectGolden("sprite_variants");
}

TEST_F(SpriteDrawTest, BlendModesOnSprites) {
    CSprite s = MakeSprite();
    for (int mode = 0; mode < 4; ++mode) {
        draw_set_blend_mode(0);
        s.DrawStretched(1, 2 + mode * 15, 4, 14, 20, 0x808080, 1);
        draw_set_blend_mode(mode);
        s.Draw(0, 9 + mode * 15, 14, 1, 1, 0, 0xFFFFFF, 0.75);
    }
    draw_set_blend_mode_ext(9, 1);  // multiply
    s.DrawStretched(0, 4, 36, 56, 20, 0xFFFFFF, 1);
    draw_set_blend_mode(0);
    ExpectGolden("sprite_blend");
}

TEST_F(SpriteDrawTest, BackgroundsTiledStretchedAndEmpty) {
    CBackground b;
    b.i_bitmap = Frame(10, 6, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
    b.InitTexture();
    b.DrawTiled(-3, 2, 1, 1, true, true, 0, 0, 64, 30, 0xFFFFFF, 1);
    b.DrawStretched(0, 34, 64, 14, 0xFFFFFF, 1);
    b.DrawTiled(5, 50, 1.5, 1, true, false, 0, 48, 64, 16, 0x00FFFF, 0.5);
    // An empty background has no texture; drawing it does nothing.
    CBackground empty;
    empty.CreateColor(0, 10, 0xFFFFFF);
    EXPECT_EQ(empty.GetTexture(), -1);
    empty.DrawStretched(0, 0, 64, 64, 0xFFFFFF, 1);
    empty.DrawSimple(0, 0);
    ExpectGolden("background_tiled_stretched");
}

// Textures belong to their object: clearing, reloading and assigning free the
// old ones, so the table does not grow while a game swaps images.
TEST_F(SpriteDrawTest, TexturesAreFreedWithTheirObject) {
    CSprite s = MakeSprite();
    const int count = GR_Texture_Count();
    for (int i = 0; i < 5; ++i) s.InitTexture();
    CSprite copy;
    copy.Assign(s);
    copy.Assign(s);
    EXPECT_EQ(GR_Texture_Count(), count + 2);
    copy.Clear();
    s.Clear();
    EXPECT_FALSE(GR_Texture_Exists(0));
    EXPECT_FALSE(GR_Texture_Exists(1));
}

}  // namespace
