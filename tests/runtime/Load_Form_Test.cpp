// The loading picture: when the step text shows, and that it is written on the
// bar and nowhere else.
#include <gtest/gtest.h>

#include "core/BM32_Bitmap.h"
#include "data/DataNew_Main.h"
#include "runtime/Graphics_Init.h"

namespace {

std::unique_ptr<TBitmap32> Picture(int w, int h, uint32_t argb) {
    auto b = std::make_unique<TBitmap32>(w, h);
    b->Fill(argb);
    return b;
}

TEST(LoadForm, LabelShowsWithTheBarOnTheBuiltInPicturesOrInDebugMode) {
    struct Case {
        const char* name;
        bool bar, ownImage, ownBar, debug;
        bool visible;
    } cases[] = {
        {"built-in pictures", true, false, false, false, true},
        {"no bar", false, false, false, false, false},
        {"no bar, debug mode", false, false, false, true, false},
        {"maker's loading image", true, true, false, false, false},
        {"maker's bar", true, false, true, false, false},
        {"maker's image, debug mode", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        RGameSettings st;
        st.opt_showprogressbar = c.bar;
        if (c.ownImage) st.opt_loadimage = Picture(200, 60, 0xFF102030);
        if (c.ownBar) {
            st.opt_barback = Picture(8, 8, 0xFF00FF00);
            st.opt_barfront = Picture(8, 8, 0xFFFF0000);
        }
        EXPECT_EQ(Load_Form_Label_Visible(st, c.debug), c.visible) << c.name;
    }
}

// Which pixels of `a` and `b` differ: the count inside the bar (left 24, 32 above
// the bottom, 16 high, the picture's width less both margins) and outside it.
struct Diff {
    int inBar = 0, outside = 0;
};
Diff Compare(const TBitmap32& a, const TBitmap32& b) {
    Diff d;
    const int top = a.Height() - 32;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) == b.GetPixel(x, y)) continue;
            const bool inBar = x >= 24 && x < a.Width() - 24 && y >= top && y < top + 16;
            ++(inBar ? d.inBar : d.outside);
        }
    return d;
}

TEST(LoadForm, LabelIsWrittenOnTheBarOnly) {
    RGameSettings built_in;
    RGameSettings narrow;  // a maker's picture whose bar is short: the text is cut at its end
    narrow.opt_loadimage = Picture(80, 40, 0xFF806040);
    RGameSettings hidden;
    hidden.opt_showprogressbar = false;
    struct Case {
        const char* name;
        const RGameSettings& st;
        bool drawn;
    } cases[] = {{"built-in", built_in, true}, {"narrow", narrow, true}, {"no bar", hidden, false}};
    for (const Case& c : cases) {
        for (int percent : {0, 45, 100}) {
            auto bare = Load_Form_Picture(c.st, percent);
            auto text = Load_Form_Picture(c.st, percent, "Compiling time line actions");
            ASSERT_EQ(bare->Width(), text->Width());
            const Diff d = Compare(*bare, *text);
            EXPECT_EQ(d.outside, 0) << c.name << " " << percent;
            if (c.drawn)
                EXPECT_GT(d.inBar, 20) << c.name << " " << percent;
            else
                EXPECT_EQ(d.inBar, 0) << c.name << " " << percent;
        }
    }
    HideLoadForm();
}

}  // namespace
