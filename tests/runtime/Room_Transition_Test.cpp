// Room transitions on the headless device: where each built-in kind shows the
// old (red) and the new (blue) picture at a fixed fraction, the playing loop
// releasing its surfaces, and the table of user kinds.
#include <gtest/gtest.h>

#include "Graphics_Fixture.h"
#include "graphics/Graphics_Surface.h"
#include "runtime/Room_Main.h"
#include "runtime/Room_Transition.h"
#include "script/Code_Function.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

class TransitionTest : public HeadlessDevice {
  protected:
    // Prepares `kind` with a red old picture and a blue new one (64 x 64).
    void Prepare(int32_t kind) {
        TransitionBegin(kind);
        ASSERT_GE(TransitionState().to, 0);
        draw_clear(0xFF0000);  // into the new picture: the current target
        Surface_Set_Target(TransitionState().from);
        draw_clear(0x0000FF);
        Surface_Reset_Target();
    }
    void TearDown() override {
        TransitionCancel();
        g_TransitionSteps = 80;
        HeadlessDevice::TearDown();
    }
};

TEST_F(TransitionTest, BuiltinKindsAtAFixedFraction) {
    struct RCase {
        int32_t kind;
        double t;
        int steps;
        int x, y;
        uint32_t expect;
    };
    const RCase cases[] = {
        {1, 0.5, 80, 10, 10, kBlue},  {1, 0.5, 80, 40, 10, kRed},   // from the left
        {2, 0.5, 80, 10, 10, kRed},   {2, 0.5, 80, 40, 10, kBlue},  // from the right
        {3, 0.5, 80, 10, 10, kBlue},  {3, 0.5, 80, 10, 40, kRed},   // from the top
        {4, 0.5, 80, 10, 10, kRed},   {4, 0.5, 80, 10, 40, kBlue},  // from the bottom
        {5, 0.5, 80, 32, 32, kBlue},  {5, 0.5, 80, 5, 5, kRed},     // from the centre
        {6, 0.25, 80, 10, 5, kBlue},  {6, 0.25, 80, 20, 5, kRed},   // slides in from the left
        {7, 0.25, 80, 50, 5, kBlue},  {7, 0.25, 80, 40, 5, kRed},   // from the right
        {9, 0.25, 80, 5, 50, kBlue},  {9, 0.25, 80, 5, 40, kRed},   // from the bottom
        {14, 0.25, 80, 10, 5, kBlue}, {14, 0.25, 80, 20, 5, kRed},  // pushes to the right
        {17, 0.25, 80, 5, 50, kBlue}, {17, 0.25, 80, 5, 40, kRed},  // pushes up
        {10, 0.5, 4, 8, 5, kBlue},    {10, 0.5, 4, 24, 5, kRed},    // strips: every second one
        {10, 0.5, 4, 40, 5, kBlue},   {10, 1.0, 4, 24, 5, kBlue},   // ... and at the end all of B
        {18, 0.0, 80, 32, 32, kRed},  {18, 1.0, 80, 1, 1, kBlue},   // grows and turns
        {19, 1.0, 80, 62, 62, kBlue}, {21, 0.0, 80, 5, 5, kRed},    // fades through black
        {21, 1.0, 80, 5, 5, kBlue},   {21, 0.5, 80, 5, 5, 0xFF000000},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " at " << c.t << ", (" << c.x << "," << c.y << ")");
        g_TransitionSteps = c.steps;
        Prepare(c.kind);
        draw_clear(0x00FF00);
        TransitionDrawBuiltin(c.kind, c.t);
        EXPECT_EQ(Shot()->GetPixel(c.x, c.y), c.expect);
        TransitionCancel();
    }
    // Kind 20 blends B over A by the fraction.
    Prepare(20);
    TransitionDrawBuiltin(20, 0.5);
    const uint32_t mix = Shot()->GetPixel(5, 5);
    EXPECT_NEAR(int((mix >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int(mix & 0xFF), 128, 2);
}

TEST_F(TransitionTest, PlayingFreesTheSurfacesAndInvalidKindsPlayNothing) {
    g_TransitionSteps = 2;
    Prepare(1);
    const int32_t from = TransitionState().from, to = TransitionState().to;
    TransitionPlay();
    EXPECT_FALSE(Surface_Exists(from));
    EXPECT_FALSE(Surface_Exists(to));
    EXPECT_EQ(TransitionState().from, -1);
    EXPECT_EQ(Surface_Current_Target(), -1);

    for (int32_t kind : {0, 22, -3}) {
        TransitionBegin(kind);
        EXPECT_EQ(TransitionState().from, -1) << kind;
        EXPECT_EQ(Surface_Current_Target(), -1);
    }
}

TEST(TransitionKinds, DefineAndExist) {
    TransitionReset();
    int32_t id = -1;
    if (!FindFunction("transition_test_frame", id))
        AddFunction(
            "transition_test_frame", [](RValue&, CInstance*, CInstance*, int, const RValue*) {}, 5);
    EXPECT_FALSE(TransitionExists(0));
    EXPECT_FALSE(TransitionExists(22));
    EXPECT_TRUE(TransitionExists(21));
    EXPECT_TRUE(TransitionDefine(30, "transition_test_frame"));
    EXPECT_TRUE(TransitionExists(30));
    EXPECT_TRUE(TransitionDefine(0, "transition_test_frame"));  // found, but nothing stored
    EXPECT_FALSE(TransitionExists(0));
    EXPECT_TRUE(TransitionDefine(5000000000, "transition_test_frame"));
    EXPECT_FALSE(TransitionExists(5000000000));
    EXPECT_FALSE(TransitionDefine(31, "no_such_function"));
    EXPECT_FALSE(TransitionExists(31));
    TransitionReset();
}

}  // namespace
