// Paths and planning grids drawn through the headless device, probed pixel by pixel.
#include "runtime/Path_Draw.h"
#include "Graphics_Fixture.h"
#include "graphics/Graphics_Primitive.h"
#include "world/Motion_Grid.h"
#include "world/Path_Main.h"

namespace {
using PathDrawTest = HeadlessDevice;

constexpr uint32_t kBack = 0xFF202040;  // the fixture's clear colour

// Whether the pixel or one beside it has the colour (one-pixel lines may fall either side of a whole
// coordinate).
bool Near(const TBitmap32& s, int x, int y, uint32_t colour) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (s.GetPixel(x + dx, y + dy) == colour) return true;
    return false;
}

TEST_F(PathDrawTest, PathsAreDrawnWhereTheyLieOrFromTheGivenStart) {
    CPath square;
    for (auto [x, y] : {std::pair{10, 10}, {40, 10}, {40, 40}, {10, 40}}) PathAddPoint(square, x, y, 100);
    PathSetClosed(square, true);
    draw_set_color(0xFFFFFF);
    PathDraw(square, 0, 0, true);
    draw_set_color(0x0000FF);
    PathDraw(square, 20, 2, false);  // starts at (20, 2): moved by (10, -8)
    auto s = Shot();
    for (int k : {12, 25, 38}) {
        EXPECT_TRUE(Near(*s, k - 2, 40, 0xFFFFFFFFu)) << "bottom edge " << k;
        EXPECT_TRUE(Near(*s, 10, k, 0xFFFFFFFFu)) << "left edge " << k;
        EXPECT_TRUE(Near(*s, 50, k - 8, 0xFFFF0000u)) << "moved right edge " << k;
    }
    EXPECT_EQ(s->GetPixel(25, 25), kBack) << "only the outline";
    EXPECT_EQ(s->GetPixel(55, 20), kBack);
    // A path of no length draws nothing.
    CPath dot;
    PathAddPoint(dot, 60, 60, 100);
    PathDraw(dot, 0, 0, true);
    auto after = Shot();
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(after->GetPixel(60 + dx, 60), kBack);
}

TEST_F(PathDrawTest, GridCellsRedWhenBlockedGreenWhenFree) {
    CGrid g;
    ASSERT_TRUE(g.Create(8, 8, 2, 2, 16, 16));
    g.AddCell(1, 0);
    GridDraw(g);
    auto s = Shot();
    EXPECT_EQ(s->GetPixel(12, 12), 0xFF008000u);
    EXPECT_EQ(s->GetPixel(30, 12), 0xFFFF0000u);
    EXPECT_EQ(s->GetPixel(30, 30), 0xFF008000u);
    EXPECT_EQ(s->GetPixel(4, 4), kBack);
}
}  // namespace
