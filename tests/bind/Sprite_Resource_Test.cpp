// The sprite and background built-ins on the two resource tables: images
// added from files (strips, removed backgrounds, the engine's own sprite and
// background files), merging, duplicating, deleting, saving, the
// error texts and the frame an instance's image_index selects.
#include <filesystem>
#include <fstream>

#include "Graphics_Fixture.h"
#include "Room_Test_World.h"
#include "bind/Function_Sprite_Bind.h"
#include "bind/Function_Surface_Bind.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"

namespace {

namespace fs = std::filesystem;

// Installed as the error form hook in SetUp, so a reported error opens nothing; it answers false
// for every message, and the tests read the text back through ErrorLast instead.
bool IgnoreErrors(const std::string&, bool) {
    return false;
}

// Each test starts from empty sprite and background tables, a fresh temporary folder and a quiet
// error hook, then drives the built-ins by name through Call and checks their results, the tables
// and the last error text.
class SpriteResourceTest : public HeadlessDevice {
  protected:
    // The base device is set up first because the surface, draw and screen built-ins used by the
    // tests need it; the error state is reset only after that.
    void SetUp() override {
        HeadlessDevice::SetUp();
        // An earlier test may have ended in a fatal error, which silences the later ones.
        ResetErrorReporting();
        ErrorHooks().showErrorForm = IgnoreErrors;
        SetErrorLast("");
        // Clearing both tables makes the first new resource index 0, which later tests rely on:
        // four adds give 0 to 3, and the subimg test draws sprite 0.
        GameData().sprites.Clear();
        GameData().backgrounds.Clear();
        m_dir = fs::path(testing::TempDir()) / "sprite_resources";
        // Removing the folder before recreating it drops files from earlier runs, so a check such
        // as "none.png does not exist" only sees what this test wrote.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    // Clears the tables and unhooks IgnoreErrors before the base teardown, so neither the
    // resources nor the hook outlive the test.
    void TearDown() override {
        GameData().sprites.Clear();
        GameData().backgrounds.Clear();
        ErrorHooks().showErrorForm = nullptr;
        HeadlessDevice::TearDown();
    }
    // Looks the built-in up by name and calls its routine with self as both self and other,
    // passing the arguments by pointer into the vector. An unknown name fails the expectation,
    // naming the function, and returns a default RValue without calling anything.
    RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
        int32_t id = -1;
        EXPECT_TRUE(FindFunction(name, id)) << name;
        RValue r;
        if (id >= 0) FunctionRow(id).f_routine(r, self, self, int(args.size()), args.data());
        return r;
    }
    // Short wrappers that build numeric and string arguments for Call.
    static RValue N(double v) { return RValue(v); }
    static RValue S(const std::string& s) { return RValue(s); }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // A w x h surface: blue, with a red top-left pixel.
    int RedCornerSurface(int w, int h) {
        // Colours passed to the draw built-ins are in BGR order, so 0xFF0000 is the blue fill and
        // 0x0000FF the red corner point.
        const int id = int(Call("surface_create", {N(w), N(h)}).val);
        Call("surface_set_target", {N(id)});
        Call("draw_clear", {N(0xFF0000)});
        Call("draw_point_color", {N(0), N(0), N(0x0000FF)});
        // Resetting the target returns drawing to the screen, so later draws in the test do not
        // land on this surface.
        Call("surface_reset_target", {});
        return id;
    }
    // A w x h PNG file: red columns where x % 3 == 0, else blue; bottom-left pixel red.
    std::string StripFile(int w, int h) {
        // TBitmap32 pixels are ARGB, stored row by row, so index y * w + x. For w = 96, columns 0,
        // 3, …, 93 are red, which is 32 columns.
        TBitmap32 b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.Pixels()[y * w + x] = x % 3 == 0 ? 0xFFFF0000 : 0xFF0000FF;
        // The width goes into the file name, so strips of different widths never overwrite each
        // other; asking for the same width again rewrites the same file.
        const std::string p = Path("strip" + std::to_string(w) + ".png");
        EXPECT_TRUE(b.SaveToImageFile(p));
        return p;
    }
    fs::path m_dir;
};

// imgnumb is the frame count passed to sprite_add; frames and width are the expected frame count
// and frame width.
struct StripCase {
    int imgnumb, frames, width;
};

TEST_F(SpriteResourceTest, AddCutsStripsIntoFrames) {
    const std::string file = StripFile(96, 32);
    // For the 96-pixel strip, 4 frames are 96 / 4 = 24 wide. Zero or negative counts give one
    // frame covering the whole 96 pixels. Seven frames are cut 96 / 7 = 13 wide, dropping the
    // fractional part.
    const StripCase cases[] = {{4, 4, 24}, {0, 1, 96}, {-3, 1, 96}, {7, 7, 13}};
    for (const StripCase& c : cases) {
        // The arguments are the file, the frame count, no background removal, no smoothing, and an
        // origin of (3, 5), which the offset checks read back.
        const int id = int(Call("sprite_add", {S(file), N(c.imgnumb), N(0), N(0), N(3), N(5)}).val);
        ASSERT_GE(id, 0);
        EXPECT_EQ(Call("sprite_get_number", {N(id)}).val, c.frames);
        EXPECT_EQ(Call("sprite_get_width", {N(id)}).val, c.width);
        EXPECT_EQ(Call("sprite_get_height", {N(id)}).val, 32);
        EXPECT_EQ(Call("sprite_get_xoffset", {N(id)}).val, 3);
        EXPECT_EQ(Call("sprite_get_yoffset", {N(id)}).val, 5);
        EXPECT_EQ(Call("sprite_get_name", {N(id)}).Text(), "__newsprite" + std::to_string(id));
    }
    // A missing file fails without using up an index.
    const int before = GameData().sprites.Count();
    // A file that cannot be opened returns -1 quietly: the table count is unchanged and no error
    // text is set.
    EXPECT_EQ(Call("sprite_add", {S(Path("none.png")), N(1), N(0), N(0), N(0), N(0)}).val, -1);
    EXPECT_EQ(GameData().sprites.Count(), before);
    EXPECT_EQ(ErrorLast(), "");
}

TEST_F(SpriteResourceTest, RemoveBackgroundMakesTheCornerColourTransparent) {
    // The third argument, 1, asks for background removal. The 9 x 4 strip has a red bottom-left
    // pixel, so every red column (0, 3 and 6) loses its alpha.
    const int id = int(Call("sprite_add", {S(StripFile(9, 4)), N(1), N(1), N(0), N(0), N(0)}).val);
    const CSprite* s = GameData().sprites.Get(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->i_bitmap[0]->GetPixel(0, 0) >> 24, 0u);    // red: transparent
    EXPECT_EQ(s->i_bitmap[0]->GetPixel(1, 0) >> 24, 255u);  // blue: kept
    // The mask follows the transparent columns: the box starts at column 1.
    EXPECT_EQ(Call("sprite_get_bbox_left", {N(id)}).val, 1);
    EXPECT_EQ(Call("sprite_get_bbox_right", {N(id)}).val, 8);
}

TEST_F(SpriteResourceTest, TableOperationsNeverReuseDeletedSlots) {
    const std::string file = StripFile(6, 6);
    // Four adds fill indices 0 to 3.
    for (int i = 0; i < 4; ++i) Call("sprite_add", {S(file), N(1), N(0), N(0), N(0), N(0)});
    EXPECT_EQ(Call("sprite_delete", {N(3)}).val, 1);
    EXPECT_EQ(Call("sprite_exists", {N(3)}).val, 0);
    // A deleted slot keeps its index but answers as undefined; later adds and duplicates take 4
    // and 5 rather than 3.
    EXPECT_EQ(Call("sprite_name", {N(3)}).Text(), "<undefined>");
    EXPECT_EQ(Call("sprite_add", {S(file), N(1), N(0), N(0), N(0), N(0)}).val, 4);
    EXPECT_EQ(Call("sprite_duplicate", {N(0)}).val, 5);
    // Assigning into the deleted slot brings it back.
    Call("sprite_assign", {N(3), N(1)});
    EXPECT_EQ(Call("sprite_exists", {N(3)}).val, 1);
    EXPECT_EQ(ErrorLast(), "");
    Call("sprite_set_offset", {N(3), N(2), N(4)});
    EXPECT_EQ(Call("sprite_get_yoffset", {N(3)}).val, 4);
    EXPECT_EQ(Call("sprite_get_xoffset", {N(1)}).val, 0);  // a copy, not a share
}

struct ErrorCase {
    const char* function;
    std::vector<RValue> args;
    // A null error marks a function that must answer a missing resource without setting any error
    // text.
    const char* error;  // null: no error expected
};

TEST_F(SpriteResourceTest, MissingResourcesReportTheSystemsTexts) {
    // Every case passes -1 as the missing index. sprite_replace uses 9 instead, which is just as
    // missing because the tables are empty.
    const RValue m(-1.0);
    const ErrorCase cases[] = {
        {"sprite_get_width", {m}, nullptr},
        {"sprite_set_alpha_from_sprite", {m, m}, nullptr},
        {"draw_sprite", {m, N(0), N(0), N(0)}, "Trying to draw non-existing sprite."},
        {"draw_background", {m, N(0), N(0)}, "Trying to draw non-existing background."},
        {"sprite_replace",
         {N(9), S("x.png"), N(1), N(0), N(0), N(0), N(0)},
         "Trying to replace non-existing sprite."},
        {"sprite_delete", {m}, "Trying to delete non-existing sprite."},
        {"sprite_duplicate", {m}, "Trying to duplicate non-existing sprite."},
        {"sprite_assign", {N(0), m}, "Error assigning a sprite."},
        {"sprite_merge", {m, N(0)}, "Trying to merge to non-existing sprite."},
        {"sprite_save", {m, N(0), S("a.png")}, "Trying to save non-existing sprite bitmap."},
        {"sprite_add_from_screen",
         {m, N(0), N(0), N(4), N(4), N(0), N(0)},
         "Trying to add to non-existing sprite."},
        {"sprite_collision_mask",
         {m, N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0)},
         "Trying to set collision mode for non-existing sprite."},
        {"sprite_get_texture", {m, N(0)}, "Trying to get texture from non-existing sprite."},
        {"background_replace", {m, S("x.png"), N(0), N(0)}, "Trying to replace non-existing background."},
        {"background_delete", {m}, "Trying to delete non-existing background."},
        {"background_assign", {N(0), m}, "Error assigning a background."},
        {"background_save", {m, S("a.png")}, "Trying to save non-existing background bitmap."},
        {"background_get_texture", {m}, "Trying to get texture from non-existing background."},
    };
    for (const ErrorCase& c : cases) {
        // The error text is cleared before each call, so a text left by an earlier case cannot
        // satisfy a later one. The check searches for the expected words rather than comparing
        // whole strings.
        SetErrorLast("");
        Call(c.function, c.args);
        if (c.error) {
            EXPECT_NE(ErrorLast().find(c.error), std::string::npos) << c.function << ": " << ErrorLast();
        } else {
            EXPECT_EQ(ErrorLast(), "") << c.function;
        }
    }
    // The quiet getters answer -1 for a missing resource.
    EXPECT_EQ(Call("sprite_get_width", {m}).val, -1);
    EXPECT_EQ(Call("background_get_height", {m}).val, -1);
}

TEST_F(SpriteResourceTest, MergeStretchesToTheTargetSize) {
    // A 12 x 6 strip cut into 2 frames gives frames 6 wide.
    const int big = int(Call("sprite_add", {S(StripFile(12, 6)), N(2), N(0), N(0), N(0), N(0)}).val);
    // A zero-size capture gives a sprite with no frames. Per the checks below, merging the 2
    // frames of big into it leaves width 1, so the added frames are stretched to the target's
    // size, not the target to theirs.
    const int empty =
        int(Call("sprite_create_from_screen", {N(0), N(0), N(0), N(0), N(0), N(0), N(0), N(0)}).val);
    EXPECT_EQ(Call("sprite_get_number", {N(empty)}).val, 0);  // nothing captured
    Call("sprite_merge", {N(empty), N(big)});
    EXPECT_EQ(Call("sprite_get_number", {N(empty)}).val, 2);
    EXPECT_EQ(Call("sprite_get_width", {N(empty)}).val, 1);
    // Merging a sprite into itself appends its own 2 frames, giving 4 frames, still 6 wide.
    Call("sprite_merge", {N(big), N(big)});  // merging a sprite into itself doubles it
    EXPECT_EQ(Call("sprite_get_number", {N(big)}).val, 4);
    EXPECT_EQ(Call("sprite_get_width", {N(big)}).val, 6);
}

TEST_F(SpriteResourceTest, ScreenCaptureMakesSpritesAndBackgrounds) {
    // BGR 0x0000FF is red on screen, so captured pixels read back as ARGB 0xFFFF0000.
    draw_clear(0x0000FF);  // red
    const int s =
        int(Call("sprite_create_from_screen", {N(2), N(2), N(10), N(6), N(0), N(0), N(1), N(1)}).val);
    EXPECT_EQ(Call("sprite_get_width", {N(s)}).val, 10);
    EXPECT_EQ(GameData().sprites.Get(s)->i_bitmap[0]->GetPixel(0, 0), 0xFFFF0000u);
    // A 20 x 20 capture added to the sprite becomes its second frame, stretched to the sprite's
    // 10-pixel width.
    Call("sprite_add_from_screen", {N(s), N(0), N(0), N(20), N(20), N(0), N(0)});
    EXPECT_EQ(Call("sprite_get_number", {N(s)}).val, 2);
    EXPECT_EQ(GameData().sprites.Get(s)->i_bitmap[1]->Width(), 10);  // stretched to the sprite
    // Background removal is on, and the whole capture is the corner colour red, so every pixel
    // loses its alpha.
    const int b = int(Call("background_create_from_screen", {N(0), N(0), N(8), N(8), N(1), N(0)}).val);
    EXPECT_EQ(Call("background_get_width", {N(b)}).val, 8);
    // With removeback the whole red capture becomes transparent.
    EXPECT_EQ(GameData().backgrounds.Get(b)->i_bitmap->GetPixel(3, 3) >> 24, 0u);
    // A colour background with zero width answers -1 for its texture.
    const int c = int(Call("background_create_color", {N(0), N(10), N(255)}).val);
    EXPECT_EQ(Call("background_get_texture", {N(c)}).val, -1);
    const int g = int(Call("background_create_gradient", {N(5), N(7), N(0), N(255), N(0)}).val);
    EXPECT_EQ(Call("background_get_height", {N(g)}).val, 7);
}

TEST_F(SpriteResourceTest, SavePicksFormatByExtensionStripIsAlwaysPng) {
    const int id = int(Call("sprite_add", {S(StripFile(12, 4)), N(3), N(0), N(0), N(0), N(0)}).val);
    // The format follows the extension: .bmp writes a BMP. The upper-case .PNG on the next line
    // still writes PNG, so the extension test ignores case.
    Call("sprite_save", {N(id), N(0), S(Path("a.bmp"))});
    Call("sprite_save", {N(id), N(1), S(Path("a.PNG"))});
    // Frame 3 is past the last frame of a 3-frame sprite, so nothing is written.
    Call("sprite_save", {N(id), N(3), S(Path("none.png"))});  // outside the frames: nothing
    // The strip is written as PNG even under a .bmp name; it holds all 3 frames side by side, 3 x
    // 4 = 12 pixels wide.
    Call("sprite_save_strip", {N(id), S(Path("strip.bmp"))});
    // Reads the first four bytes of a file; a missing or short file leaves zero bytes in their
    // place.
    auto head = [](const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        std::string h(4, '\0');
        f.read(h.data(), 4);
        return h;
    };
    EXPECT_EQ(head(Path("a.bmp")).substr(0, 2), "BM");
    EXPECT_EQ(head(Path("a.PNG")), "\x89PNG");
    EXPECT_FALSE(fs::exists(Path("none.png")));
    EXPECT_EQ(head(Path("strip.bmp")), "\x89PNG");
    TBitmap32 strip;
    ASSERT_TRUE(strip.LoadFromImageFile(Path("strip.bmp")));
    EXPECT_EQ(strip.Width(), 12);
    SetErrorLast("");
    // An empty file name for a valid frame reports an error rather than failing quietly.
    Call("sprite_save", {N(id), N(0), S("")});
    EXPECT_NE(ErrorLast().find("Trying to save sprite bitmap to empty image file name."), std::string::npos);
}

// The engine's own files, written here field by field as the format lists them.
TEST_F(SpriteResourceTest, SpriteAndBackgroundFiles) {
    CStream body;
    body.WriteInteger(800);
    body.WriteInteger(2);  // origin
    body.WriteInteger(3);
    body.WriteInteger(2);  // frames
    for (int i = 0; i < 2; ++i) {
        TBitmap32 f(5, 4);
        // Frame 0 is half-transparent red and frame 1 opaque green; the pixel check below shows
        // the 0x80 alpha survives loading.
        f.Fill(i ? 0xFF00FF00 : 0x80FF0000);
        f.SaveToStream(body);
    }
    body.WriteInteger(1);  // rectangle mask
    body.WriteInteger(0);
    body.WriteBoolean(true);                          // separate masks
    body.WriteInteger(2);                             // manual box
    // These are written in the order left, right, bottom, top. The load check compares against
    // TRect{1, 0, 3, 2}, whose order is left, top, right, bottom.
    for (int v : {1, 3, 2, 0}) body.WriteInteger(v);  // left, right, bottom, top
    CStream file;
    file.WriteInteger(1234321);
    file.WriteStreamC(body);
    ASSERT_TRUE(file.SaveToFile(Path("s.qxspr")));
    const int id = int(Call("sprite_add_sprite", {S(Path("s.qxspr"))}).val);
    ASSERT_GE(id, 0);
    const CSprite* s = GameData().sprites.Get(id);
    EXPECT_EQ(s->i_numb, 2);
    EXPECT_EQ(s->i_xorig, 2);
    EXPECT_TRUE(s->i_sepmasks);
    // With separate masks, each of the 2 frames gets its own mask.
    EXPECT_EQ(s->i_mask.size(), 2u);
    EXPECT_EQ(s->i_bbox, (TRect{1, 0, 3, 2}));
    EXPECT_EQ(s->i_bitmap[0]->GetPixel(0, 0), 0x80FF0000u);
    // A truncated or foreign file fails; replacing with it leaves the sprite cleared.
    std::vector<uint8_t> cut(file.Bytes().begin(), file.Bytes().begin() + 12);
    CStream(cut).SaveToFile(Path("cut.qxspr"));
    EXPECT_EQ(Call("sprite_add_sprite", {S(Path("cut.qxspr"))}).val, -1);
    // Replacing from the truncated file returns 0 and still leaves the sprite with no frames.
    EXPECT_EQ(Call("sprite_replace_sprite", {N(id), S(Path("cut.qxspr"))}).val, 0);
    EXPECT_EQ(Call("sprite_get_number", {N(id)}).val, 0);

    CStream bbody;
    bbody.WriteInteger(710);
    bbody.WriteBoolean(false);
    for (int i = 0; i < 6; ++i) bbody.WriteInteger(i);
    TBitmap32 img(7, 3);
    img.Fill(0xFF123456);
    img.SaveToStream(bbody);
    CStream bfile;
    bfile.WriteInteger(1234321);
    bfile.WriteStreamC(bbody);
    ASSERT_TRUE(bfile.SaveToFile(Path("b.qxbck")));
    const int b = int(Call("background_add_background", {S(Path("b.qxbck"))}).val);
    EXPECT_EQ(Call("background_get_width", {N(b)}).val, 7);
    // A loaded background gets a texture index of 0 or more, unlike the zero-width colour
    // background above.
    EXPECT_GE(Call("background_get_texture", {N(b)}).val, 0);
}

TEST_F(SpriteResourceTest, SubimgRoundsAndBelowZeroIsTheInstancesFrame) {
    auto s = std::make_unique<CSprite>();
    // Three 2 x 2 frames, red, green and blue, at subimg 0, 1 and 2.
    for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        s->i_bitmap.push_back(std::make_unique<TBitmap32>(2, 2));
        s->i_bitmap.back()->Fill(c);
    }
    s->i_numb = 3;
    s->InitTexture();
    GameData().sprites.Append(std::move(s), "spr");
    CTestWorld world;
    RDrawInstance f;
    // A subimg below zero draws the instance's frame. The first draw at (0, 0) must come out blue,
    // so image_index 2.7 selects frame 2 by truncation; rounding would give 3, which wraps to
    // frame 0, red.
    f.image_index = 2.7;
    f.sprite_index = 0;
    f.x = 10;
    f.y = 10;
    CInstance* self = world.Add(f).inst.get();
    Call("draw_sprite", {N(0), N(-1), N(0), N(0)}, self);
    // 5 mod 3 = 2, so this draws blue at (4, 0).
    Call("draw_sprite", {N(0), N(5), N(4), N(0)}, self);  // 5 wraps to frame 2
    // draw_self draws at the instance's position, (10, 10), using the same truncated frame 2.
    Call("draw_self", {}, self);
    // An explicit subimg is rounded (ties to even), not cut.
    const struct {
        double subimg;
        int x;
        uint32_t color;
    } rounded[] = {
        {0.6, 20, 0xFF00FF00u}, {0.4, 24, 0xFFFF0000u}, {1.5, 28, 0xFF0000FFu}, {2.5, 32, 0xFF0000FFu}};
    for (const auto& c : rounded) Call("draw_sprite", {N(0), N(c.subimg), N(c.x), N(0)}, self);
    auto shot = Shot();
    EXPECT_EQ(shot->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(shot->GetPixel(4, 0), 0xFF0000FFu);
    EXPECT_EQ(shot->GetPixel(10, 10), 0xFF0000FFu);
    for (const auto& c : rounded) EXPECT_EQ(shot->GetPixel(c.x, 0), c.color) << c.subimg;
    // With -1, the texture lookup uses the instance's frame as well, so it returns the texture of
    // frame 2.
    EXPECT_EQ(Call("sprite_get_texture", {N(0), N(-1)}, self).val, GameData().sprites.Get(0)->i_tex[2]);
}

// Every function naming a surface reports a missing one, except those that
// answer for it; a copy needs both of its surfaces.
TEST_F(SpriteResourceTest, MissingSurfacesReportTheSystemsText) {
    const int s = RedCornerSurface(4, 4);
    // ok is the real 4 x 4 surface from RedCornerSurface, with its red pixel at (0, 0).
    const RValue m(-1.0), ok{double(s)};
    const char* missing = "Trying to use non-existing surface.";
    // In surface_copy_part the fourth argument is the source surface, so index 7 is the missing
    // one in that case.
    const ErrorCase cases[] = {
        {"surface_free", {m}, nullptr},
        {"surface_exists", {m}, nullptr},
        {"surface_get_width", {m}, nullptr},
        {"surface_get_texture", {m}, nullptr},
        {"surface_set_target", {m}, nullptr},
        {"surface_reset_target", {}, nullptr},
        {"draw_surface", {m, N(0), N(0)}, missing},
        {"draw_surface_ext", {m, N(0), N(0), N(1), N(1), N(0), N(0xFFFFFF), N(1)}, missing},
        {"draw_surface_stretched", {m, N(0), N(0), N(4), N(4)}, missing},
        {"draw_surface_part", {m, N(0), N(0), N(4), N(4), N(0), N(0)}, missing},
        {"draw_surface_tiled", {m, N(0), N(0)}, missing},
        {"surface_getpixel", {m, N(0), N(0)}, missing},
        {"surface_save", {m, S(Path("x.png"))}, missing},
        {"surface_save", {ok, S("")}, "Trying to save surface to empty image file name."},
        {"surface_copy", {ok, N(0), N(0), m}, missing},
        {"surface_copy", {m, N(0), N(0), ok}, missing},
        {"surface_copy_part", {ok, N(0), N(0), N(7), N(0), N(0), N(1), N(1)}, missing},
        {"surface_copy", {ok, N(1), N(1), ok}, nullptr},
    };
    for (const ErrorCase& c : cases) {
        SetErrorLast("");
        Call(c.function, c.args);
        if (c.error) {
            EXPECT_NE(ErrorLast().find(c.error), std::string::npos) << c.function << ": " << ErrorLast();
        } else {
            EXPECT_EQ(ErrorLast(), "") << c.function;
        }
    }
    // A missing surface answers 0 for a pixel and -1 for its width.
    EXPECT_EQ(Call("surface_getpixel", {m, N(0), N(0)}).val, 0);
    EXPECT_EQ(Call("surface_get_width", {m}).val, -1);
    // Called with only a size, surface_create_ext answers -1.
    EXPECT_EQ(Call("surface_create_ext", {N(4), N(4)}).val, -1);
    EXPECT_EQ(Call("surface_getpixel", {ok, N(1), N(1)}).val, 0x0000FF);  // the copy moved the corner
}

TEST_F(SpriteResourceTest, SpritesBackgroundsAndFilesComeFromSurfaces) {
    const int s = RedCornerSurface(6, 5);
    // The capture copies the full 6 x 5 surface with origin (2, 1), so frame 0 keeps the red
    // corner as ARGB 0xFFFF0000.
    const int spr =
        int(Call("sprite_create_from_surface", {N(s), N(0), N(0), N(6), N(5), N(0), N(0), N(2), N(1)}).val);
    ASSERT_TRUE(GameData().sprites.Exists(spr));
    EXPECT_EQ(Call("sprite_get_width", {N(spr)}).val, 6);
    EXPECT_EQ(GameData().sprites.Get(spr)->i_bitmap[0]->GetPixel(0, 0), 0xFFFF0000u);
    Call("sprite_add_from_surface", {N(spr), N(s), N(0), N(0), N(6), N(5), N(0), N(0)});
    EXPECT_EQ(Call("sprite_get_number", {N(spr)}).val, 2);
    const int back =
        int(Call("background_create_from_surface", {N(s), N(1), N(1), N(3), N(2), N(0), N(0)}).val);
    EXPECT_EQ(Call("background_get_width", {N(back)}).val, 3);
    for (const char* name : {"shot.png", "shot.bmp"}) {
        Call("surface_save_part", {N(s), S(Path(name)), N(0), N(0), N(2), N(2)});
        std::ifstream in(Path(name), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // Character 5 of "shot.png" is 'p' and of "shot.bmp" is 'b', which picks the decoder to
        // match the file written.
        auto file = name[5] == 'p' ? BM32_Decode_PNG(bytes.data(), bytes.size())
                                   : TBitmap32::FromBMP(bytes.data(), bytes.size());
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->Width(), 2);
        // Masking off the top byte compares colour only: the 2 x 2 part has the red corner at (0,
        // 0) and blue at (1, 1).
        EXPECT_EQ(file->GetPixel(0, 0) & 0xFFFFFF, 0xFF0000u) << name;
        EXPECT_EQ(file->GetPixel(1, 1) & 0xFFFFFF, 0x0000FFu) << name;
    }
}

}  // namespace
