// Room drawing: layers, tiles and instances merged by depth, draw events,
// views with ports and scaling, view following, the caption, the region and
// the coordinate mapping between the window, the region and the room.
#include "Graphics_Fixture.h"
#include "Room_Test_World.h"
#include "data/DataNew_Main.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "runtime/Particle_Main.h"

namespace {

std::unique_ptr<TBitmap32> Solid(int w, int h, uint32_t argb) {
    auto b = std::make_unique<TBitmap32>(w, h);
    b->Fill(argb);
    return b;
}

// Resources 0..: sprite 0 an 8 x 8 red square with origin (4, 4), sprite 1 a
// 6 x 6 green square; background 0 a 16 x 16 checker, background 1 a 4 x 4 blue square.
class RoomDrawTest : public HeadlessDevice {
  protected:
    void SetUp() override {
        HeadlessDevice::SetUp();
        RWindowSettings ws;
        Window_Attach(m_window.get(), ws);
        window_set_region_size(kW, kH, true);
        RGameData& g = GameData();
        g.sprites.Clear();
        g.backgrounds.Clear();
        auto red = std::make_unique<CSprite>();
        red->i_bitmap.push_back(Solid(8, 8, 0xFFFF0000));
        red->i_numb = 1;
        red->i_xorig = red->i_yorig = 4;
        red->InitTexture();
        g.sprites.Append(std::move(red), "spr_red");
        auto green = std::make_unique<CSprite>();
        green->i_bitmap.push_back(Solid(6, 6, 0xFF00FF00));
        green->i_numb = 1;
        green->InitTexture();
        g.sprites.Append(std::move(green), "spr_green");
        auto checker = std::make_unique<CBackground>();
        checker->i_bitmap = std::make_unique<TBitmap32>(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                checker->i_bitmap->Pixels()[y * 16 + x] = ((x / 8 + y / 8) % 2) ? 0xFF606060 : 0xFFA0A0A0;
        checker->InitTexture();
        g.backgrounds.Append(std::move(checker), "bck_checker");
        auto blue = std::make_unique<CBackground>();
        blue->i_bitmap = Solid(4, 4, 0xFF0000FF);
        blue->InitTexture();
        g.backgrounds.Append(std::move(blue), "bck_blue");
        world.room.r_width = kW;
        world.room.r_height = kH;
        world.room.r_color = 0x000000;
    }
    void TearDown() override {
        GameData().sprites.Clear();
        GameData().backgrounds.Clear();
        Window_Attach(nullptr, {});
        HeadlessDevice::TearDown();
    }
    RTile Tile(int bg, double x, double y, int w, int h, double depth) {
        RTile t;
        t.index = bg;
        t.x = x;
        t.y = y;
        t.w = w;
        t.h = h;
        t.depth = depth;
        return t;
    }
    RDrawInstance Inst(double x, double y, double depth, int sprite) {
        RDrawInstance f;
        f.x = x;
        f.y = y;
        f.depth = depth;
        f.sprite_index = sprite;
        return f;
    }
    CTestWorld world;
};

// A tile and an instance at the same depth: the instance comes first and the
// tile covers it; a deeper tile is under both; invisible and marked instances
// and tiles are skipped; an instance with a draw event draws only that.
TEST_F(RoomDrawTest, TilesAndInstancesInterleaveByDepth) {
    CRoom& r = world.room;
    r.r_background[0].visible = true;
    r.r_background[0].index = 0;  // tiled checker under everything
    r.r_background[1].visible = true;
    r.r_background[1].index = 1;
    r.r_background[1].foreground = true;
    r.r_background[1].htiled = false;
    r.r_background[1].vtiled = false;
    r.r_background[1].x = 56;
    r.r_background[1].y = 56;
    r.r_background[1].xscale = r.r_background[1].yscale = 2;  // a stretched foreground layer
    r.r_tile.push_back(Tile(1, 10, 10, 4, 4, 0));             // same depth as the red square: drawn after it
    r.r_tile.push_back(Tile(1, 30, 30, 4, 4, 50));            // deeper: under the red square
    r.r_tile.push_back(Tile(1, 2, 50, 4, 4, -5));
    r.r_tile.back().visible = false;
    r.r_tile.push_back(Tile(1, 40, 4, 4, 4, -20));
    r.r_tile.back().xscale = 3;     // a scaled tile
    world.Add(Inst(12, 12, 0, 0));  // red square over 8..15
    world.Add(Inst(32, 32, 0, 0));  // over the deeper tile
    auto hidden = Inst(50, 20, 0, 1);
    hidden.visible = false;
    world.Add(hidden);
    auto gone = Inst(50, 30, 0, 1);
    gone.marked = true;
    world.Add(gone);
    auto scaled = Inst(20, 44, 10, 0);
    scaled.image_xscale = 2;
    scaled.image_blend = 0x00FFFF;  // red x yellow stays red; x scale 2 makes it wide
    world.Add(scaled);
    world.Add(Inst(44, 44, -30, 1), [](const RDrawInstance& f) {
        GameData().sprites.Get(1)->DrawStretched(0, f.x, f.y, 12, 4, 0xFFFFFF, 1);
    });
    Room_Draw_All();
    auto shot = Shot();
    EXPECT_EQ(shot->GetPixel(11, 11), 0xFF0000FFu);  // tile over the instance at equal depth
    EXPECT_EQ(shot->GetPixel(31, 31), 0xFFFF0000u);  // instance over the deeper tile
    EXPECT_NE(shot->GetPixel(52, 22), 0xFF00FF00u);  // invisible instance
    EXPECT_NE(shot->GetPixel(52, 32), 0xFF00FF00u);  // marked instance
    EXPECT_EQ(shot->GetPixel(45, 45), 0xFF00FF00u);  // the draw event's stretched strip
    EXPECT_NE(shot->GetPixel(45, 49), 0xFF00FF00u);  // ... and not the sprite itself
    ExpectGolden("room_depth");
}

// Particle systems that draw themselves take their place among the instances
// by depth; a system that does not draw automatically stays out of the room draw.
TEST_F(RoomDrawTest, ParticleSystemsDrawAtTheirDepth) {
    struct CParticleWorld : CTestWorld {
        bool ParticleDepthBelow(double below, double& depth) override { return PartDepthBelow(below, depth); }
        void DrawParticles(double depth) override { PartDrawDepth(depth); }
    } pw;
    pw.room = world.room;
    pw.Add(Inst(20, 20, 10, 0));  // red, 16 .. 23, under the particles
    pw.Add(Inst(18, 18, 0, 1));   // green, 18 .. 23, over them
    PartResetAll();
    const int32_t ps = PartSystemCreate(), hidden = PartSystemCreate();
    const int32_t t = PartTypeCreate(), y = PartTypeCreate();
    PartTypeShape(t, 2);
    PartTypeSize(t, 0.25, 0.25, 0, 0);  // 14 pixels wide: 13 .. 26
    PartTypeColor1(t, 0xFF0000);        // blue
    PartTypeShape(y, 2);
    PartTypeColor1(y, 0x00FFFF);  // yellow
    PartSystemDepth(ps, 5);
    PartSystemDepth(hidden, -10);
    PartSystemAutomaticDraw(hidden, false);
    PartParticlesCreate(ps, 20, 20, t, 1);
    PartParticlesCreate(hidden, 20, 20, y, 1);
    Room_Draw_All();
    auto shot = Shot();
    EXPECT_EQ(shot->GetPixel(14, 14), 0xFF0000FFu);  // particle alone: the yellow system stays out
    EXPECT_EQ(shot->GetPixel(17, 17), 0xFF0000FFu);  // particle over the deeper instance
    EXPECT_EQ(shot->GetPixel(20, 20), 0xFF00FF00u);  // the nearer instance over the particle
    PartResetAll();
}

TEST_F(RoomDrawTest, ViewsWithPortsAndScaling) {
    CRoom& r = world.room;
    r.r_width = r.r_height = 128;
    r.r_color = 0x203040;
    r.r_background[0].visible = true;
    r.r_background[0].index = 0;
    for (int i = 0; i < 4; ++i) world.Add(Inst(20 + i * 30, 20 + i * 30, 0, 0));
    r.r_enableviews = true;
    r.r_clearViewBackground = true;
    // View 0: the room's top-left 64 x 64 squeezed into a 32 x 64 port.
    r.r_view[0] = {true, 0, 0, 64, 64, 0, 0, 32, 64, 32, 32, -1, -1, -1, 0};
    // View 1: a 32 x 32 part at (64, 64), unscaled, top right.
    r.r_view[1] = {true, 64, 64, 32, 32, 32, 0, 32, 32, 32, 32, -1, -1, -1, 0};
    // View 2: the same part rotated by 30 degrees, bottom right.
    r.r_view[2] = {true, 64, 64, 32, 32, 32, 32, 32, 32, 32, 32, -1, -1, -1, 30};
    Room_Set_Region();
    EXPECT_EQ(window_get_region_width(), 64);
    EXPECT_EQ(window_get_region_height(), 64);
    Room_Draw_All();
    EXPECT_EQ(Room_View_Current(), 0);
    // The mapping table mirrors the views after the draw.
    EXPECT_TRUE(View_Mapping(2).active);
    EXPECT_FALSE(View_Mapping(3).active);
    int rx = 0, ry = 0;
    Region_To_Room(0, 16, 32, rx, ry);
    EXPECT_EQ(rx, 32);
    EXPECT_EQ(ry, 32);
    Room_To_Region(1, 80, 70, rx, ry);
    EXPECT_EQ(rx, 48);
    EXPECT_EQ(ry, 6);
    // Rotated: the centre of the view maps onto the centre of the port, both ways.
    Region_To_Room(2, 48, 48, rx, ry);
    EXPECT_EQ(rx, 80);
    EXPECT_EQ(ry, 80);
    Room_To_Region(2, 80, 80, rx, ry);
    EXPECT_EQ(rx, 48);
    EXPECT_EQ(ry, 48);
    ExpectGolden("room_views");
}

struct FollowCase {
    int32_t xview, wview, hborder, hspeed, room_w;
    double x;
    int32_t expected;
};

TEST_F(RoomDrawTest, ViewsFollowWithBordersAndSpeeds) {
    const FollowCase cases[] = {
        {100, 300, 32, -1, 1000, 500, 232},   // pushed by the right border
        {100, 300, 32, 50, 1000, 500, 150},   // at most 50 pixels per draw
        {100, 300, 200, -1, 1000, 500, 350},  // border too wide: centred
        {0, 800, 32, -1, 640, 300, -160},     // wider than the room
        {200, 300, 32, -1, 1000, 250, 200},   // inside the borders: stays
        {200, 300, 32, -1, 1000, 210, 178},   // pushed by the left border
        {0, 300, 32, -1, 1000, 10, 0},        // clamped at the room's left
    };
    for (const FollowCase& c : cases) {
        world.room = CRoom();
        world.items.clear();
        world.room.r_width = c.room_w;
        world.room.r_enableviews = true;
        CView& v = world.room.r_view[0];
        v.visible = true;
        v.xview = c.xview;
        v.wview = c.wview;
        v.hborder = c.hborder;
        v.hspeed = c.hspeed;
        v.index = 7;
        world.Add(Inst(c.x, 100, 0, -1), nullptr, 7);
        Room_Follow_Views();
        EXPECT_EQ(v.xview, c.expected) << "view at " << c.xview << " width " << c.wview << " border "
                                       << c.hborder << " following x " << c.x;
    }
    // Nothing to follow: the view stays.
    world.room.r_view[0].index = 3;
    world.room.r_view[0].xview = 17;
    Room_Follow_Views();
    EXPECT_EQ(world.room.r_view[0].xview, 17);
}

TEST_F(RoomDrawTest, CaptionShowsScoreOnlyWhenSetOrPositive) {
    world.room.r_caption = "Level";
    RCaptionState& c = Room_Caption();
    c = RCaptionState();
    EXPECT_EQ(Room_Build_Caption(world.room), "Level");
    world.score = 5;
    EXPECT_EQ(Room_Build_Caption(world.room), "Level Score: 5");
    world.score = 0;
    c.score_set = true;
    c.show_lives = c.show_health = true;
    world.health = 42.5;
    EXPECT_EQ(Room_Build_Caption(world.room), "Level Score: 0 Lives: 3 Health: 42");
    c = RCaptionState();
    Room_Draw_All();
    EXPECT_EQ(window_get_caption(), "Level");
}

struct RegionCase {
    bool views;
    int ports[2][4];  // x, y, w, h of views 0 and 1 (w 0: not visible)
    int w, h;         // the region (the fixture's desktop is 256 x 256)
};

TEST_F(RoomDrawTest, RegionFollowsRoomOrPorts) {
    const RegionCase cases[] = {
        {false, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 200, 150},
        {true, {{0, 0, 120, 90}, {0, 0, 0, 0}}, 120, 90},
        {true, {{0, 0, 120, 90}, {120, 0, 120, 90}}, 240, 90},
        {true, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 8, 8},
        {true, {{0, 0, 300, 90}, {0, 0, 0, 0}}, 256, 90},  // limited to the desktop
        {false, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 200, 150},
    };
    for (const RegionCase& c : cases) {
        world.room = CRoom();
        world.room.r_width = 200;
        world.room.r_height = 150;
        world.room.r_enableviews = c.views;
        for (int v = 0; v < 2; ++v) {
            CView& view = world.room.r_view[size_t(v)];
            view.visible = c.ports[v][2] > 0;
            view.xport = c.ports[v][0];
            view.yport = c.ports[v][1];
            view.wport = c.ports[v][2];
            view.hport = c.ports[v][3];
        }
        Room_Set_Region();
        EXPECT_EQ(window_get_region_width(), c.w);
        EXPECT_EQ(window_get_region_height(), c.h);
        int sw = 0, sh = 0;
        GR_D3D_Get_Size(sw, sh);
        EXPECT_EQ(sw, c.w);
        EXPECT_EQ(sh, c.h);
        // The window is centred on the desktop (256 x 256) at the region size.
        EXPECT_EQ(window_get_width(), c.w);
        EXPECT_EQ(window_get_x(), (256 - c.w) / 2);
    }
}

TEST_F(RoomDrawTest, RegionPlacementAndMouseMapping) {
    window_set_region_size(640, 480, false);
    window_set_region_scale(-1, false);
    window_set_rectangle(10, 20, 1000, 600);
    RRegionRect r = Window_Region_Rect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
    int x = 0, y = 0;
    Window_To_Region(10 + 100 + 400, 20 + 300, x, y);  // the middle of the picture
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    Region_To_Window(320, 240, x, y);
    EXPECT_EQ(x, 10 + 500);
    EXPECT_EQ(y, 20 + 300);
    // Stretched: the whole client area, each axis on its own.
    window_set_region_scale(0, false);
    r = Window_Region_Rect();
    EXPECT_EQ(r.width, 1000);
    EXPECT_EQ(r.height, 600);
    window_mouse_set(500, 300);
    EXPECT_EQ(window_mouse_get_x(), 500);
    EXPECT_EQ(window_views_mouse_get_x(), 320);
    EXPECT_EQ(window_views_mouse_get_y(), 240);
    // A fixed scale forces the window size.
    window_set_region_scale(0.5, true);
    EXPECT_EQ(window_get_width(), 320);
    EXPECT_EQ(window_get_height(), 240);
    window_set_size(1000, 1000);
    EXPECT_EQ(window_get_width(), 320);
    window_center();
    EXPECT_EQ(window_get_x(), (256 - 320) / 2);
}

TEST_F(RoomDrawTest, MouseThroughViewsTakesTheViewUnderIt) {
    world.room.r_enableviews = true;
    world.room.r_width = world.room.r_height = 1000;
    world.room.r_view[0] = {true, 0, 0, 32, 64, 0, 0, 32, 64, 32, 32, -1, -1, -1, 0};
    world.room.r_view[1] = {true, 500, 500, 64, 128, 32, 0, 32, 64, 32, 32, -1, -1, -1, 0};
    Room_Follow_Views();
    window_set_rectangle(0, 0, 64, 64);
    window_mouse_set(40, 10);  // inside port 1: view 1 at half scale
    EXPECT_EQ(window_views_mouse_get_x(), 516);
    EXPECT_EQ(window_views_mouse_get_y(), 520);
    EXPECT_EQ(window_view_mouse_get_x(0), 40);  // through view 0, outside its rectangle
    window_views_mouse_set(10, 20);             // through the lowest active view
    EXPECT_EQ(window_mouse_get_x(), 10);
    EXPECT_EQ(window_mouse_get_y(), 20);
    window_view_mouse_set(1, 532, 564);
    EXPECT_EQ(window_mouse_get_x(), 48);
    EXPECT_EQ(window_mouse_get_y(), 32);
}

}  // namespace
