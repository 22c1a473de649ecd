// The record readers against bytes laid out by hand from the format.
#include <gtest/gtest.h>

#include "Loader_Bytes.h"
#include "data/DataNew_Main.h"

namespace {
// Reads one record from the bytes built so far, for tests that do not check what follows the
// record.
template <class T>
bool Load(T& item, Bytes& b) {
    CStream s = b.Done();
    return item.LoadFromStream(s);
}
}  // namespace

TEST(LoaderRecords, SpriteVersion810SkipsTheIntegerAfterTheFramesAndReadsSeparateMasks) {
    Bytes b;
    // Version 810, origin 3,4 and three frames of 2x2 pixels.
    b.I(810).I(3).I(4).I(3);
    for (uint32_t c : {0xFF0000FFu, 0x8000FF00u, 0x00FF0000u}) b.Raw(BitmapRecord(2, 2, c).s.Bytes());
    // 12345 is the integer that version 810 skips. true selects separate masks, so one mask record
    // per frame follows.
    b.I(12345).B(true);
    b.Raw(MaskRecord(2, 2, 0, 0, 1, 1, true).s.Bytes());
    b.Raw(MaskRecord(2, 2, 1, 0, 1, 0, false).s.Bytes());
    b.Raw(MaskRecord(2, 2, 1, 1, 1, 1, true).s.Bytes());
    b.I(777);  // next entry's data
    CStream s = b.Done();
    CSprite spr;
    ASSERT_TRUE(spr.LoadFromStream(s));
    EXPECT_EQ(s.ReadInteger(), 777);
    EXPECT_EQ(spr.i_xorig, 3);
    EXPECT_EQ(spr.i_yorig, 4);
    ASSERT_EQ(spr.i_bitmap.size(), 3u);
    // Pixel 3 of frame 1 holds the colour written for that frame, so the frames keep their order.
    EXPECT_EQ(spr.i_bitmap[1]->Pixels()[3], 0x8000FF00u);
    ASSERT_EQ(spr.i_mask.size(), 3u);
    // Box fields are stored Left, Right, Bottom, Top.
    EXPECT_EQ(spr.i_mask[1].i_bbox, (TRect{1, 0, 1, 0}));
    EXPECT_TRUE(spr.i_mask[0].Get(1, 0));
    EXPECT_FALSE(spr.i_mask[1].Get(1, 0));
    // Separate masks: the union of the boxes, starting inverted from frame 0's size.
    EXPECT_EQ(spr.i_bbox, (TRect{0, 0, 1, 1}));
}

TEST(LoaderRecords, SpriteWithoutFramesStoresNoMasks) {
    Bytes b;
    // Version 800, origin 0,0, zero frames, then the masks flag. 555 comes next at once, so no
    // mask record is read.
    b.I(800).I(0).I(0).I(0).B(true).I(555);
    CStream s = b.Done();
    CSprite spr;
    ASSERT_TRUE(spr.LoadFromStream(s));
    EXPECT_EQ(s.ReadInteger(), 555);
    EXPECT_TRUE(spr.i_mask.empty());
    EXPECT_EQ(spr.i_bbox, TRect());
}

TEST(LoaderRecords, MaskCellsAreReadRowAfterRow) {
    Bytes b;
    // Version 800, width 3, height 2, box Left 0, Right 2, Bottom 1, Top 0, then the six cells.
    b.I(800).I(3).I(2).I(0).I(2).I(1).I(0);
    // row 0: 1 0 0, row 1: 0 0 1
    for (int v : {1, 0, 0, 0, 0, 7}) b.I(v);
    CStream s = b.Done();
    TMask m;
    ASSERT_TRUE(m.LoadFromStream(s));
    EXPECT_TRUE(m.Get(0, 0));
    EXPECT_FALSE(m.Get(1, 0));
    EXPECT_TRUE(m.Get(2, 1));  // any value above 0 is true
    EXPECT_FALSE(m.Get(0, 1));
}

TEST(LoaderRecords, BitmapOfWidthZeroStoresNoPixelBlock) {
    Bytes b;
    // Background version 710 wrapping a bitmap record of width 0 and height 5. With no pixels no
    // block is read, and 999 comes next.
    b.I(710).I(800).I(0).I(5).I(999);
    CStream s = b.Done();
    CBackground bg;
    ASSERT_TRUE(bg.LoadFromStream(s));
    EXPECT_EQ(bg.Width(), 0);
    EXPECT_EQ(s.ReadInteger(), 999);
}

TEST(LoaderRecords, BackgroundPixelsAreBlueGreenRedAlpha) {
    Bytes b;
    b.I(710).I(800).I(1).I(1);
    Bytes px;
    // Bytes 11 22 33 44 read as the single value 0x44332211. Taken as ARGB, that is alpha 0x44,
    // red 0x33, green 0x22, blue 0x11.
    px.Raw({0x11, 0x22, 0x33, 0x44});
    b.Block(px);
    CBackground bg;
    ASSERT_TRUE(Load(bg, b));
    EXPECT_EQ(bg.i_bitmap->Pixels()[0], 0x44332211u);
}

TEST(LoaderRecords, SoundWithAndWithoutData) {
    Bytes with;
    Bytes data;
    data.Raw({'R', 'I', 'F', 'F'});
    // Version 800, kind 3, extension, original name, data flag with its block, effects 5, volume
    // 0.5, pan -1, preload false.
    with.I(800).I(3).S(".mid").S("song.mid").B(true).Block(data).I(5).R(0.5).R(-1).B(false);
    CSound snd;
    ASSERT_TRUE(Load(snd, with));
    EXPECT_EQ(snd.s_kind, 3);
    EXPECT_EQ(snd.s_extension, ".mid");
    EXPECT_EQ(snd.s_origname, "song.mid");
    EXPECT_EQ(snd.s_sound, (std::vector<uint8_t>{'R', 'I', 'F', 'F'}));
    EXPECT_EQ(snd.s_effects, 5);
    EXPECT_EQ(snd.s_volume, 0.5);
    EXPECT_EQ(snd.s_pan, -1);
    EXPECT_FALSE(snd.s_preload);

    Bytes without;
    // Without data no block is present, and the effects integer follows the flag at once.
    without.I(800).I(0).S(".wav").S("").B(false).I(0).R(1).R(0).B(true);
    // Loading into the same object must leave no data from the earlier record.
    ASSERT_TRUE(Load(snd, without));
    EXPECT_TRUE(snd.s_sound.empty());
    EXPECT_TRUE(snd.s_preload);
}

TEST(LoaderRecords, PathPoints) {
    Bytes b;
    // Version 530, kind 1, not closed, precision 8, then two points of three reals each.
    b.I(530).I(1).B(false).I(8).I(2).R(1).R(2).R(100).R(3.5).R(4).R(50);
    CPath p;
    ASSERT_TRUE(Load(p, b));
    EXPECT_EQ(p.i_kind, 1);
    EXPECT_FALSE(p.i_closed);
    EXPECT_EQ(p.i_precision, 8);
    ASSERT_EQ(p.i_points.size(), 2u);
    EXPECT_EQ(p.i_points[1], (RWayPoint{3.5, 4, 50}));
}

TEST(LoaderRecords, FontRangeStartAndGlyphTable) {
    struct Case {
        uint32_t packed;
        int first, charset, antialias;
    };
    // The packed integer carries the first character in its low bits, the charset in bits 16 to 23
    // and the antialias level in the top byte. The cases expect 0x02230020 to give 32, 0x23 and 1,
    // a zero charset byte to give 1, and zero and 0xFF top bytes to give 3 and 254.
    for (Case c : {Case{0x02230020u, 32, 0x23, 1}, Case{0x00000041u, 65, 1, 3},
                   Case{0x00000020u | 0xFF000000u, 32, 1, 254}}) {
        Bytes b;
        b.I(800).S("Sans").I(12).B(true).B(false).I(int32_t(c.packed)).I(127);
        // 256 glyph rows of six integers, the first being the character itself. 'A' alone has 14
        // in the fourth place, and s_FontHeight is expected to be 14.
        for (int ch = 0; ch < 256; ++ch) b.Is({ch, 0, 5, ch == 'A' ? 14 : (ch % 3), 6, 1});
        Bytes sheet;
        sheet.Raw({0, 128, 255, 7, 8, 9});
        // Sheet width 3 and height 2, then a block of six bytes, one per pixel.
        b.I(3).I(2).Block(sheet);
        CFont f;
        ASSERT_TRUE(Load(f, b)) << std::hex << c.packed;
        EXPECT_EQ(f.s_first, c.first);
        EXPECT_EQ(f.s_charset, c.charset);
        EXPECT_EQ(f.s_AntiAlias, c.antialias);
        EXPECT_EQ(f.s_last, 127);
        EXPECT_TRUE(f.s_bold);
        EXPECT_EQ(f.s_x[200], 200);
        EXPECT_EQ(f.s_FontHeight, 14);
        EXPECT_EQ(f.s_bytes.size(), 6u);
    }
}

TEST(LoaderRecords, ScriptTriggerAndTimeLine) {
    Bytes sb;
    sb.I(800).S("return 1;");
    CScript script;
    ASSERT_TRUE(Load(script, sb));
    EXPECT_EQ(script.s_text, "return 1;");

    Bytes tb;
    tb.I(800).S("t").S("x > 1").I(2).S("tr_big");
    CTrigger trig;
    ASSERT_TRUE(Load(trig, tb));
    EXPECT_EQ(trig.i_condition, "x > 1");
    EXPECT_EQ(trig.i_moment, 2);
    EXPECT_EQ(trig.i_constname, "tr_big");

    Bytes lb;
    // Time line version 500 with two moments at steps 5 and 30, each an event of version 400 with
    // no actions.
    lb.I(500).I(2).I(5).I(400).I(0).I(30).I(400).I(0);
    CTimeLine tl;
    ASSERT_TRUE(Load(tl, lb));
    EXPECT_EQ(tl.s_count, 2);
    EXPECT_EQ(tl.s_step, (std::vector<int32_t>{5, 30}));
}

namespace {
// An action in the field order shown in ObjectEventsAndActions: execution type 2, one argument
// with one type, who -1, not relative, the code as its only argument string, and not negated.
Bytes CodeAction(const std::string& code) {
    Bytes a;
    a.I(440).I(1).I(603).I(7).B(false).B(false).B(true).I(2).S("").S("").I(1).I(1).I(1);
    a.I(-1).B(false).I(1).S(code).B(false);
    return a;
}
}  // namespace

TEST(LoaderRecords, ObjectEventsAndActions) {
    Bytes b;
    // Version 430, sprite 3, solid, not visible, depth -5, persistent, parent 2, mask 7.
    b.I(430).I(3).B(true).B(false).I(-5).B(true).I(2).I(7);
    b.I(2);   // event types 0..2 follow
    b.I(-1);  // create: none
    b.I(-1);  // destroy: none
    // alarm 0 and alarm 5
    b.I(0).I(400).I(1).Raw(CodeAction("a = 1").s.Bytes());
    Bytes fn;
    fn.I(440).I(1).I(101).I(0).B(true).B(true).B(true).I(1).S("action_move").S("").I(2).I(2).I(0).I(1);
    fn.I(-2).B(true).I(2).S("1").S("abc").B(true);
    // Event number 5 with two actions, the code action first.
    b.I(5).I(400).I(2).Raw(CodeAction("b = 2").s.Bytes()).Raw(fn.s.Bytes());
    // -1 ends the events of type 2.
    b.I(-1);
    CObject o;
    ASSERT_TRUE(Load(o, b));
    EXPECT_EQ(o.o_spriteindex, 3);
    EXPECT_TRUE(o.o_solid);
    EXPECT_FALSE(o.o_visible);
    EXPECT_EQ(o.o_depth, -5);
    EXPECT_TRUE(o.o_persistent);
    EXPECT_EQ(o.o_parent, 2);
    EXPECT_EQ(o.o_mask, 7);
    // The slot list is sized to the highest number plus one, here 6. Numbers with no event hold
    // null.
    ASSERT_EQ(o.o_events[2].size(), 6u);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(o.o_events[2][size_t(i)], nullptr);
    EXPECT_EQ(o.o_events[2][0]->e_actions[0].act_argstring[0], "a = 1");
    const CAction& a = o.o_events[2][5]->e_actions[1];
    EXPECT_EQ(a.act_funcname, "action_move");
    EXPECT_EQ(a.act_exetype, 1);
    EXPECT_EQ(a.act_argumentcount, 2);
    EXPECT_EQ(a.act_argtype[1], 1);
    EXPECT_EQ(a.act_who, -2);
    EXPECT_TRUE(a.act_relative);
    EXPECT_EQ(a.act_argstring[1], "abc");
    EXPECT_TRUE(a.act_isnot);
    EXPECT_TRUE(o.o_events[0].empty());
}

TEST(LoaderRecords, ObjectEventListEdgeCases) {
    Bytes none;
    // The type count -1 after the mask means that no event lists follow, so 31337 is read right
    // after.
    none.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(-1).I(31337);
    CStream s = none.Done();
    CObject o;
    ASSERT_TRUE(o.LoadFromStream(s));
    EXPECT_EQ(s.ReadInteger(), 31337);

    Bytes empty;
    // Highest type 11, with each list empty, a single -1 each.
    empty.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(11);
    for (int t = 0; t <= 11; ++t) empty.I(-1);
    ASSERT_TRUE(Load(o, empty));
    for (const auto& slots : o.o_events) EXPECT_TRUE(slots.empty());

    Bytes tooMany;  // event types stop at 11
    tooMany.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(12);
    EXPECT_FALSE(Load(o, tooMany));
}

namespace {
// Room fields up to the instance list, shared by the room tests: caption, size 320x200, speed 60,
// colour and creation code.
Bytes RoomHead(int version) {
    Bytes r;
    r.I(version).S("Level").I(320).I(200).I(60).B(true).I(0x123456).I(2).S("init()");
    // One background layer, visible and in front, index 0 at 5,6, speeds 1 and -1, with the
    // stretch flag set.
    r.I(1).B(true).B(true).I(0).I(5).I(6).B(false).B(true).I(1).I(-1).B(true);
    // Views enabled with one view of thirteen integers, the last being the followed object index.
    // View 1 keeps its defaults.
    r.B(true).I(1).B(true).Is({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    return r;
}
}  // namespace

TEST(LoaderRecords, RoomVersionsDifferInInstanceAndTileFields) {
    for (int version : {541, 810, 811}) {
        Bytes r = RoomHead(version);
        // One instance at 10,20 of object 3 with id 100001 and init code. Version 810 adds scales
        // and a blend colour with alpha in its top byte, and 811 adds the angle.
        r.I(1).I(10).I(20).I(3).I(100001).S("hp = 3");
        if (version >= 810) r.R(2).R(-1).I(int32_t(0x80FF0000u));
        if (version >= 811) r.R(45);
        // One tile whose nine integers end with depth 1000 and id 10000001. Version 810 adds
        // scales and a blend whose top byte 0xFF gives alpha 1.
        r.I(1).Is({8, 9, 0, 1, 2, 16, 16, 1000, 10000001});
        if (version >= 810) r.R(0.5).R(0.25).I(int32_t(0xFF00FF00u));
        // Reading must stop after the tiles, leaving this marker next.
        r.I(4711);
        CStream s = r.Done();
        CRoom room;
        // The callback gives background 0 a size of 64x50, so the stretched layer scales by 320/64
        // = 5 and 200/50 = 4.
        ASSERT_TRUE(room.LoadFromStream(s, [](int, int& w, int& h) {
            w = 64;
            h = 50;
            return true;
        })) << version;
        EXPECT_EQ(s.ReadInteger(), 4711) << version;
        EXPECT_EQ(room.r_caption, "Level");
        EXPECT_FALSE(room.r_showcolor);
        EXPECT_FALSE(room.r_clearViewBackground);
        EXPECT_EQ(room.r_code, "init()");
        const CBack& layer = room.r_background[0];
        EXPECT_TRUE(layer.foreground);
        EXPECT_EQ(layer.x, 5);
        EXPECT_EQ(layer.xscale, 320.0 / 64);
        EXPECT_EQ(layer.yscale, 200.0 / 50);
        EXPECT_EQ(layer.vspeed, -1);
        EXPECT_FALSE(room.r_background[1].visible);  // defaults past the stored layers
        EXPECT_EQ(room.r_background[1].index, -1);
        EXPECT_EQ(room.r_view[0].index, 13);
        EXPECT_EQ(room.r_view[0].hborder, 9);
        EXPECT_EQ(room.r_view[1].hborder, 32);
        EXPECT_EQ(room.r_view[1].wport, 640);
        ASSERT_EQ(room.r_instance.size(), 1u);
        const RRoomInstance& in = room.r_instance[0];
        EXPECT_EQ(in.i_id, 100001);
        EXPECT_EQ(in.i_initcode, "hp = 3");
        EXPECT_EQ(in.i_imagescalex, version >= 810 ? 2 : 1);
        // The stored blend 0x80FF0000 splits into colour 0xFF0000 and alpha 0x80, so alpha is
        // 128/255.
        EXPECT_EQ(in.i_imageblend, version >= 810 ? 0xFF0000 : 0xFFFFFF);
        EXPECT_DOUBLE_EQ(in.i_imagealpha, version >= 810 ? 128.0 / 255 : 1);
        EXPECT_EQ(in.i_imageangle, version >= 811 ? 45 : 0);
        ASSERT_EQ(room.r_tile.size(), 1u);
        const RTile& t = room.r_tile[0];
        EXPECT_EQ(t.depth, 1000);
        EXPECT_EQ(t.id, 10000001);
        EXPECT_EQ(t.yscale, version >= 810 ? 0.25 : 1);
        EXPECT_EQ(t.blend, version >= 810 ? 0x00FF00 : 0xFFFFFF);
        EXPECT_EQ(t.alpha, 1);
        EXPECT_TRUE(t.visible);
    }
}

// No instances and no tiles. Because the size lookup fails, the stretched layer keeps scale 1.
TEST(LoaderRecords, StretchedLayerOfAMissingBackgroundKeepsScaleOne) {
    Bytes r = RoomHead(811);
    r.I(0).I(0);
    CRoom room;
    CStream s = r.Done();
    ASSERT_TRUE(room.LoadFromStream(s, [](int, int&, int&) { return false; }));
    EXPECT_EQ(room.r_background[0].xscale, 1);
}

TEST(LoaderRecords, IncludedFile) {
    Bytes b;
    Bytes data;
    data.Raw({'h', 'i'});
    // Version 800, name, source path, exists, size 2, stored with its block, action 3, folder
    // "out", overwrite, no freeing, no removal.
    b.I(800)
        .S("data\\a.txt")
        .S("C:\\src\\a.txt")
        .B(true)
        .I(2)
        .B(true)
        .Block(data)
        .I(3)
        .S("out")
        .B(true)
        .B(false)
        .B(false);
    CDataFile f;
    ASSERT_TRUE(Load(f, b));
    EXPECT_EQ(f.s_filename, "data\\a.txt");
    EXPECT_EQ(f.s_data, (std::vector<uint8_t>{'h', 'i'}));
    EXPECT_EQ(f.s_exportaction, 3);
    EXPECT_EQ(f.s_exportdir, "out");
    EXPECT_TRUE(f.s_overwrite);
    EXPECT_FALSE(f.s_freedata);

    Bytes notStored;  // s_store false: no data block
    // The stored size 9 is kept even though no data is loaded.
    notStored.I(800).S("b").S("").B(true).I(9).B(false).I(2).S("").B(false).B(true).B(true);
    ASSERT_TRUE(Load(f, notStored));
    EXPECT_TRUE(f.s_data.empty());
    EXPECT_EQ(f.s_size, 9);
}
