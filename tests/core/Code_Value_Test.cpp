// The value's shared texts: copies share one storage, and no write through one
// value is ever seen through another.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/Code_Value.h"

namespace {
RValue Text(const char* s) {
    return RValue(std::string(s));
}

TEST(Value, CopiesShareTheTextAndWritesStayLocal) {
    RValue a = Text("shared text, longer than the small-string buffer");
    // Both the copy constructor and copy assignment are covered, since each must share the text
    // rather than duplicate it.
    RValue b = a;
    RValue c;
    c = a;
    EXPECT_EQ(b.Text().data(), a.Text().data());  // one storage, no allocation
    EXPECT_EQ(c.Text().data(), a.Text().data());

    struct RWrite {
        const char* what;
        void (*write)(RValue&);
        const char* text;  // what the written value holds; null for a plain real
    };
    const RWrite writes[] = {
        {"append", [](RValue& v) { v.AppendText("!"); }, "shared text, longer than the small-string buffer!"},
        {"set text", [](RValue& v) { v.SetString("other"); }, "other"},
        {"set empty text", [](RValue& v) { v.SetString(""); }, ""},
        {"assign a text", [](RValue& v) { v = Text("assigned"); }, "assigned"},
        {"set real", [](RValue& v) { v.SetReal(4.0); }, nullptr},
        {"assign a real", [](RValue& v) { v = RValue(5.0); }, nullptr},
    };
    // Each write goes to a fresh copy of a. Every row therefore checks that a shared text is
    // detached before it changes, and that a, b and c still read the original.
    for (const RWrite& w : writes) {
        RValue slot = a;
        w.write(slot);
        EXPECT_EQ(a.Text(), "shared text, longer than the small-string buffer") << w.what;
        EXPECT_TRUE(a.IsString()) << w.what;
        if (w.text) {
            EXPECT_TRUE(slot.IsString()) << w.what;
            EXPECT_EQ(slot.Text(), w.text) << w.what;
        } else {
            // A value holding a plain real reads as empty text.
            EXPECT_TRUE(slot.IsPlainReal()) << w.what;
            EXPECT_EQ(slot.Text(), "") << w.what;
        }
    }
    EXPECT_EQ(b.Text(), a.Text());
    EXPECT_EQ(c.Text(), a.Text());
}

TEST(Value, SelfAssignmentAndSelfAppendKeepTheText) {
    RValue v = Text("abc");
    RValue& same = v;
    v = same;
    EXPECT_EQ(v.Text(), "abc");
    // Moving a value onto itself must also leave the text intact.
    v = std::move(same);
    EXPECT_EQ(v.Text(), "abc");
    v.AppendText(v.Text());  // the only holder: appended in place, from itself
    EXPECT_EQ(v.Text(), "abcabc");
    // The view points into v's own storage, so SetString has to read it before replacing that
    // storage.
    v.SetString(std::string_view(v.Text()).substr(3));
    EXPECT_EQ(v.Text(), "abc");
}

TEST(Value, MovedFromIsARealAndTheTextSurvivesItsFirstHolder) {
    RValue moved;
    {
        RValue a = Text("kept alive by the copy");
        moved = a;
        // The moved-from value becomes a plain real. Meanwhile moved, copied just before, keeps
        // the text alive once a and b leave the block.
        RValue b = std::move(a);
        EXPECT_TRUE(a.IsPlainReal());
        EXPECT_EQ(b.Text(), "kept alive by the copy");
    }
    EXPECT_EQ(moved.Text(), "kept alive by the copy");
}

TEST(Value, TextAndRealKeepTheirOtherPartOnlyWhereAsked) {
    RValue v(7.0);
    v.SetString("t");
    EXPECT_EQ(v.val, 7.0);  // a text keeps the slot's number
    // SetRealKeepingText makes the value a real that still carries its text, so IsReal holds but
    // IsPlainReal does not. SetReal then drops the text, and the earlier copy keeps its own.
    v.SetRealKeepingText(2.0);
    EXPECT_TRUE(v.IsReal());
    EXPECT_FALSE(v.IsPlainReal());
    EXPECT_EQ(v.Text(), "t");
    RValue copy = v;
    v.SetReal(3.0);
    EXPECT_TRUE(v.IsPlainReal());
    EXPECT_EQ(copy.Text(), "t");

    RValue empty;
    empty.SetString("");
    empty.SetRealKeepingText(1.0);
    EXPECT_TRUE(empty.IsPlainReal());  // an empty kept text is no text
}
}  // namespace
