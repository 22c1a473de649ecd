// Pack a project that uses every record kind and version variant, load the
// result with the runner's loader and compare field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Pack_Png.h"
#include "Pack_Unpack.h"
#include "Pack_Write.h"
#include "core/Support_Trace.h"
#include "data/Runner_Container.h"

namespace fs = std::filesystem;

namespace {
// Creates the parent folders, then writes the text in binary mode, unchanged.
void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Writes a w by h PNG whose pixels depend only on the seed and the position, so images differ yet
// repeat on every run. Pixels whose index is divisible by 3 get alpha 0 and the rest full alpha.
void Png(const fs::path& p, int w, int h, uint32_t seed) {
    fs::create_directories(p.parent_path());
    TBitmap32 bmp(w, h);
    for (int i = 0; i < w * h; ++i)
        bmp.Pixels()[i] =
            (i % 3 == 0 ? 0u : 0xFF000000u) | (seed * 2654435761u + uint32_t(i) * 40503u) % 0xFFFFFF;
    // ASSERT_TRUE inside a void helper ends only the helper; the calling test goes on.
    ASSERT_TRUE(WritePng(p.string(), bmp));
}

// Every kind, empty slots, sprites 800/810 with shared and separate masks, rooms 541/810/811.
void WriteProject(const fs::path& d, int settingsVersion) {
    // The settings version comes from the test parameter, and createeventfirst is written only for
    // 820 or later. The sprite list has a null slot, and room_order names rooms that the loader
    // turns into indexes.
    Put(d / "game.json", R"({
      "game_id": 77, "guid": "00112233445566778899AABBCCDDEEFF", "debug": true,
      "settings": {"version": )" +
                             std::to_string(settingsVersion) + R"(, "fullscreen": true, "scaling": -1,
                   "windowcolor": "0x123456", "showprogressbar": false, "loadalpha": 200, "flags": 3,
                   "priority": 2, "keyF9": false)" +
                             (settingsVersion >= 820 ? R"(, "createeventfirst": true)" : "") + R"(},
      "resources": {"sprites": ["spr_a", null, "spr_b"], "objects": ["obj_wall", "obj_player"],
                    "rooms": ["r541", "r810", "r811"]},
      "constants": [{"name": "MAX", "value": "10"}, {"name": "NAME", "value": "\"abc\""}],
      "library_init_code": ["global.x = 1;", ""],
      "room_order": ["r811", "r541"],
      "game_information": {"caption": "About", "left": -1, "width": 500, "pause": false, "text_file": "info.rtf"}
    })");
    Put(d / "info.rtf", "{\\rtf1 hello}");
    Png(d / "sprites/a0.png", 4, 3, 1);
    Png(d / "sprites/a1.png", 5, 2, 2);
    Png(d / "sprites/b0.png", 8, 8, 3);
    // Two frames with separate masks, so sprite 0 loads with one mask per frame.
    Put(d / "sprites/spr_a.json", R"({"version": 810, "xorig": 2, "yorig": 1, "frames": ["a0.png", "a1.png"],
        "separate_masks": true})");
    // spr_b gives its mask and bounding box explicitly. After the null slot it becomes sprite
    // index 2.
    Put(d / "sprites/spr_b.json",
        R"({"frames": ["b0.png"], "mask": {"kind": 2, "bbox_mode": 2, "bbox": [1, 1, 6, 5]}})");
    Png(d / "backgrounds/bg.png", 16, 10, 4);
    Put(d / "sounds/snd.json",
        R"({"kind": 1, "file": "snd.wav", "volume": 0.25, "pan": -0.5, "effects": 3, "preload": false})");
    Put(d / "sounds/snd.wav", "RIFF....WAVE");
    // A sound without a file, beside one that has data.
    Put(d / "sounds/quiet.json", R"({"kind": 0})");
    Put(d / "paths/p.json",
        R"({"kind": 1, "closed": false, "precision": 6, "points": [[0, 0, 100], [10.5, 20, 50]]})");
    Put(d / "scripts/scr_add.txt", "return argument0 + argument1;\n");
    Put(d / "fonts/fnt.json",
        R"({"name": "Sans", "size": 10, "bold": true, "first": 32, "last": 126, "charset": 35,
        "antialias": 1, "glyphs": {"65": [0, 0, 3, 5, 4, 0], "66": [3, 0, 2, 6, 3, 1]}, "sheet": "fnt.png"})");
    Png(d / "fonts/fnt.png", 6, 6, 5);
    Put(d / "timelines/tl.json", R"({"moments": [{"step": 0, "actions": [{"code": "a = 1"}]},
        {"step": 30, "actions": [{"function": "action_kill_object", "who": "other"}]}]})");
    Put(d / "objects/obj_wall.json", R"({"sprite": "spr_b", "solid": true, "depth": 10})");
    Put(d / "objects/obj_player.json",
        R"({"sprite": "spr_a", "parent": "obj_wall", "mask": "spr_b", "persistent": true,
        "visible": false, "events": [
          {"type": 0, "number": 0, "actions": [{"code": "hp = 3"}]},
          {"type": 2, "number": 5, "actions": [{"function": "action_move", "args": ["1", "4"], "argtypes": [0, 1],
            "relative": true, "use_relative": true, "question": true, "not": true, "who": "obj_wall", "libid": 1, "id": 101}]},
          {"type": 4, "number": "obj_wall", "actions": [{"kind": 1}, {"code": "x = xprevious"}, {"kind": 2}]},
          {"type": 11, "number": 3, "actions": []}]})");
    // One template serves all three room versions. Each %V becomes the version, both in the
    // version field and in the caption.
    const char* room = R"J({"version": %V, "caption": "Room %V", "width": 320, "height": 200, "speed": 60,
        "persistent": true, "color": "0x102030", "show_color": false, "clear_view_background": false, "code": "init()",
        "backgrounds": [{"visible": true, "background": "bg", "x": 3, "y": 4, "htiled": false, "hspeed": 2, "stretch": true},
                        {"visible": true, "foreground": true, "background": "bg", "vspeed": -1}],
        "enable_views": true, "views": [{"visible": true, "wview": 160, "hview": 100, "follow": "obj_player", "hborder": 8}],
        "instances": [{"x": 10, "y": 20, "object": "obj_player", "code": "hp = 5", "xscale": 2, "yscale": -1,
                       "blend": "0xFF0000", "alpha": 0.50196078431372548, "angle": 45},
                      {"x": 30, "y": 40, "object": "obj_wall"}],
        "tiles": [{"x": 1, "y": 2, "background": "bg", "xo": 4, "yo": 0, "w": 8, "h": 8, "depth": 100,
                   "xscale": 0.5, "yscale": 2, "blend": "0x00FF00", "alpha": 1}]})J";
    for (const char* v : {"541", "810", "811"}) {
        std::string text = room;
        // Every %V is replaced, and each search starts from the beginning because replaced text no
        // longer contains it.
        for (size_t at; (at = text.find("%V")) != std::string::npos;) text.replace(at, 2, v);
        // 13 is the length of the removed text , "angle": 45.
        if (std::string(v) == "810")
            text.replace(text.find(", \"angle\": 45"), 13, "");  // 810 stores no angle
        if (std::string(v) == "541") {
            // 541 stores no scales, colours or angles: the project may not ask for them.
            text = R"({"version": 541, "instances": [{"x": 1, "y": 2, "object": "obj_wall", "code": "c"}],
                       "tiles": [{"x": 5, "y": 6, "background": "bg", "w": 2, "h": 2}]})";
        }
        Put(d / ("rooms/r" + std::string(v) + ".json"), text);
    }
    Put(d / "triggers/trg.json",
        R"J({"condition": "keyboard_check(vk_space)", "moment": 1, "constant": "ev_space"})J");
    // A backslash in the stored file name and an export setting. later.json below is not stored.
    Put(d / "included/readme.json",
        R"({"filename": "docs\\readme.txt", "file": "readme.txt", "export": 1, "overwrite": true,
        "free": false, "remove": false})");
    Put(d / "included/readme.txt", "read me");
    Put(d / "included/later.json",
        R"({"filename": "later.bin", "file": "readme.txt", "store": false, "export": 0})");
    Put(d / "extensions/ext.json", R"({"folder": "ext_folder", "files": [
        {"filename": "libext.so", "kind": 1, "source": "libext.so", "init": "ext_init",
         "functions": [{"name": "ext_init", "extname": "ext_init", "kind": 12, "id": 1, "argcount": 0, "returntype": 2},
                       {"name": "ext_add", "id": 2, "argcount": 2, "argtypes": [2, 2], "returntype": 2}],
         "constants": [{"name": "EXT_K", "value": "5"}]},
        {"filename": "ext.txt", "kind": 2, "source": "ext.txt",
         "functions": [{"name": "ext_hello", "extname": "hello", "id": 3, "argcount": 1, "argtypes": [1], "returntype": 1}]},
        {"filename": "actions.lib", "kind": 3}]})");
    // The literal is split after \x7f so the hex escape does not swallow the E and F that follow,
    // and the length 7 keeps the embedded zero bytes.
    Put(d / "extensions/libext.so", std::string("\x7f"
                                                "ELF\0\1\2",
                                                7));
    // CRLF line endings after a #define line. The loaded function's script is checked against the
    // text after that line.
    Put(d / "extensions/ext.txt", "#define hello\r\nreturn \"hi \" + argument0;\r\n");
}

template <class T, class Same>
void CompareTable(const char* kind, const CResourceTable<T>& a, const CResourceTable<T>& b, Same same) {
    // Both tables must have the same slot count, the same empty slots and the same names. Then the
    // given check runs on each pair of filled slots, and an ASSERT inside it ends only that call
    // of the lambda.
    ASSERT_EQ(a.Count(), b.Count()) << kind;
    for (int i = 0; i < a.Count(); ++i) {
        ASSERT_EQ(a.Exists(i), b.Exists(i)) << kind << " " << i;
        if (!a.Exists(i)) continue;
        EXPECT_EQ(a.names[size_t(i)], b.names[size_t(i)]) << kind << " " << i;
        same(*a.Get(i), *b.Get(i));
    }
}

bool SamePixels(const TBitmap32* a, const TBitmap32* b) {
    // Two missing bitmaps count as equal and one missing as different. Otherwise the sizes and all
    // width times height pixels must match.
    if (!a || !b) return a == b;
    return a->Width() == b->Width() && a->Height() == b->Height() &&
           std::equal(a->Pixels(), a->Pixels() + size_t(a->Width()) * size_t(a->Height()), b->Pixels());
}

bool SameEvents(const CObject& a, const CObject& b) {
    // For each event type, the slot vectors must have the same length and the same filled slots,
    // and the events in those slots must be equal.
    for (int t = 0; t < CObject::kEventTypes; ++t) {
        const auto &x = a.o_events[size_t(t)], &y = b.o_events[size_t(t)];
        if (x.size() != y.size()) return false;
        for (size_t n = 0; n < x.size(); ++n) {
            if (bool(x[n]) != bool(y[n]) || (x[n] && !(*x[n] == *y[n]))) return false;
        }
    }
    return true;
}

// Unpacks `game` into `dir` and packs the folder again with `seed`: the bytes of
// the second game (empty when a step failed).
std::vector<uint8_t> Repack(CStream& game, const fs::path& dir, uint64_t seed) {
    std::string error;
    EXPECT_TRUE(UnpackGame(game, dir.string(), error)) << error;
    std::vector<RPackProblem> problems;
    CStream again;
    // Packing the unpacked folder with the caller's seed must give the same bytes that the first
    // pack gave with that seed.
    EXPECT_TRUE(PackProject(dir.string(), again, seed, problems))
        << (problems.empty() ? "" : FormatProblem(problems[0]));
    return again.Bytes();
}

// Parameterised by the settings version. Each run gets its own folder from the process id and the
// version, so both versions and parallel processes stay apart. The runner's temp folder points
// inside it, and the loader puts extension files there.
class PackRoundTrip : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zandor_pack_rt_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tmp");
        SetTempFolder((dir / "tmp").string());
    }
    // The temp folder setting is cleared before the folder it named is removed.
    void TearDown() override {
        SetTempFolder("");
        fs::remove_all(dir);
    }
    fs::path dir;
};
}  // namespace

TEST_P(PackRoundTrip, EveryRecordSurvivesPackingAndLoading) {
    fs::path project = dir / "project";
    WriteProject(project, GetParam());

    std::vector<RPackProblem> problems;
    RGameData a;
    RProjectExtras extras;
    // a is what the project reader builds from the folder, and it is the reference for every field
    // of b, which is packed and loaded again.
    ASSERT_TRUE(ReadProject(project.string(), a, extras, problems))
        << (problems.empty() ? "" : FormatProblem(problems[0]));
    // A fixed seed keeps the packed bytes the same from run to run.
    uint64_t rng = 99;
    CStream file;
    ASSERT_TRUE(PackProject(project.string(), file, rng, problems));

    // Load it exactly as start-up does.
    file.Seek(0);
    RContainerHeader header;
    ASSERT_EQ(OpenContainer(file, header), EContainerResult::Ok);
    EXPECT_TRUE(header.debug);
    RGameData b;
    ASSERT_TRUE(LoadSettings(file, b.settings));
    std::string lib;
    CStream libBytes;
    // The support library part has to be read before the section stream that follows it.
    ReadSupportLibrary(file, lib, libBytes);
    auto sections = file.ReadStreamE();
    // LoadSections fills the resources and the other game records of b from the section stream.
    ASSERT_TRUE(LoadSections(*sections, b));

    const RGameSettings &sa = a.settings, &sb = b.settings;
    EXPECT_EQ(sb.version, GetParam());
    EXPECT_TRUE(sb.opt_fullscreen);
    EXPECT_EQ(sb.opt_scaling, -1);
    EXPECT_EQ(sb.opt_windowcolor, 0x123456);
    EXPECT_FALSE(sb.opt_showprogressbar);
    EXPECT_EQ(sb.opt_loadalpha, 200);
    EXPECT_EQ(sb.opt_flags, 3);
    EXPECT_EQ(sb.opt_priority, sa.opt_priority);
    EXPECT_FALSE(sb.opt_keyF9);
    // Only version 820 and later carry createeventfirst, so 810 loads it as false.
    EXPECT_EQ(sb.opt_createeventfirst, GetParam() >= 820);

    EXPECT_EQ(b.gameId, 77);
    EXPECT_EQ(b.guid, a.guid);
    // The last byte of the guid written as hex in game.json.
    EXPECT_EQ(b.guid[15], 0xFF);
    EXPECT_EQ(b.constants, a.constants);
    EXPECT_EQ(b.libInitCode, a.libInitCode);
    // room_order names r811 and then r541, which are rooms 2 and 0 in the resources list.
    EXPECT_EQ(b.roomOrder, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(b.lastInstanceId, a.lastInstanceId);
    EXPECT_EQ(b.lastTileId, a.lastTileId);
    EXPECT_EQ(b.gameInfo, a.gameInfo);
    // The game information text holds the bytes of info.rtf.
    EXPECT_EQ(std::string(b.gameInfo.text.begin(), b.gameInfo.text.end()), "{\\rtf1 hello}");

    CompareTable("sprite", a.sprites, b.sprites, [](const CSprite& x, const CSprite& y) {
        EXPECT_EQ(x.i_version, y.i_version);
        EXPECT_EQ(x.i_xorig, y.i_xorig);
        EXPECT_EQ(x.i_yorig, y.i_yorig);
        ASSERT_EQ(x.i_bitmap.size(), y.i_bitmap.size());
        for (size_t i = 0; i < x.i_bitmap.size(); ++i)
            EXPECT_TRUE(SamePixels(x.i_bitmap[i].get(), y.i_bitmap[i].get()));
        EXPECT_EQ(x.i_sepmasks, y.i_sepmasks);
        EXPECT_EQ(x.i_mask, y.i_mask);
        EXPECT_EQ(x.i_bbox, y.i_bbox);
    });
    // Sprite 0 is spr_a: version 810, with one mask per frame because of separate_masks.
    EXPECT_EQ(b.sprites.Get(0)->i_version, 810);
    EXPECT_EQ(b.sprites.Get(0)->i_mask.size(), 2u);
    // Sprite 2 is spr_b, after the null slot, with the bounding box from its mask.
    EXPECT_EQ(b.sprites.Get(2)->i_bbox, (TRect{1, 1, 6, 5}));
    CompareTable("background", a.backgrounds, b.backgrounds, [](const CBackground& x, const CBackground& y) {
        EXPECT_TRUE(SamePixels(x.i_bitmap.get(), y.i_bitmap.get()));
    });
    CompareTable("sound", a.sounds, b.sounds, [](const CSound& x, const CSound& y) {
        EXPECT_EQ(x.s_kind, y.s_kind);
        EXPECT_EQ(x.s_extension, y.s_extension);
        EXPECT_EQ(x.s_origname, y.s_origname);
        EXPECT_EQ(x.s_sound, y.s_sound);
        EXPECT_EQ(x.s_effects, y.s_effects);
        EXPECT_EQ(x.s_volume, y.s_volume);
        EXPECT_EQ(x.s_pan, y.s_pan);
        EXPECT_EQ(x.s_preload, y.s_preload);
    });
    CompareTable("path", a.paths, b.paths, [](const CPath& x, const CPath& y) {
        EXPECT_EQ(x.i_kind, y.i_kind);
        EXPECT_EQ(x.i_closed, y.i_closed);
        EXPECT_EQ(x.i_precision, y.i_precision);
        EXPECT_EQ(x.i_points, y.i_points);
    });
    CompareTable("script", a.scripts, b.scripts,
                 [](const CScript& x, const CScript& y) { EXPECT_EQ(x.s_text, y.s_text); });
    CompareTable("font", a.fonts, b.fonts, [](const CFont& x, const CFont& y) {
        EXPECT_EQ(x.s_name, y.s_name);
        EXPECT_EQ(x.s_size, y.s_size);
        EXPECT_EQ(x.s_bold, y.s_bold);
        EXPECT_EQ(x.s_italic, y.s_italic);
        EXPECT_EQ(x.s_first, y.s_first);
        EXPECT_EQ(x.s_last, y.s_last);
        EXPECT_EQ(x.s_charset, y.s_charset);
        EXPECT_EQ(x.s_AntiAlias, y.s_AntiAlias);
        EXPECT_EQ(x.s_x, y.s_x);
        EXPECT_EQ(x.s_h, y.s_h);
        EXPECT_EQ(x.s_offset, y.s_offset);
        EXPECT_EQ(x.s_bw, y.s_bw);
        EXPECT_EQ(x.s_bytes, y.s_bytes);
        EXPECT_EQ(x.s_FontHeight, y.s_FontHeight);
    });
    EXPECT_EQ(b.fonts.Get(0)->s_FontHeight, 6);
    CompareTable("time line", a.timelines, b.timelines, [](const CTimeLine& x, const CTimeLine& y) {
        EXPECT_EQ(x.s_step, y.s_step);
        ASSERT_EQ(x.s_event.size(), y.s_event.size());
        for (size_t i = 0; i < x.s_event.size(); ++i) EXPECT_EQ(*x.s_event[i], *y.s_event[i]);
    });
    CompareTable("object", a.objects, b.objects, [](const CObject& x, const CObject& y) {
        EXPECT_EQ(x.o_spriteindex, y.o_spriteindex);
        EXPECT_EQ(x.o_solid, y.o_solid);
        EXPECT_EQ(x.o_visible, y.o_visible);
        EXPECT_EQ(x.o_depth, y.o_depth);
        EXPECT_EQ(x.o_persistent, y.o_persistent);
        EXPECT_EQ(x.o_parent, y.o_parent);
        EXPECT_EQ(x.o_mask, y.o_mask);
        EXPECT_TRUE(SameEvents(x, y));
    });
    const CObject* player = b.objects.Get(1);
    EXPECT_EQ(player->o_events[4].size(), 1u);  // collision with object 0
    // The action's who, named obj_wall in the project, is object index 0.
    EXPECT_EQ(player->o_events[2][5]->e_actions[0].act_who, 0);
    // An event with no actions is still kept in its slot.
    EXPECT_EQ(player->o_events[11][3]->e_actions.size(), 0u);
    CompareTable("room", a.rooms, b.rooms, [](const CRoom& x, const CRoom& y) { EXPECT_EQ(x, y); });
    // Room 2 is r811. Its first background is stretched, and its xscale is the room width over the
    // background width: 320 / 16 = 20.
    EXPECT_DOUBLE_EQ(b.rooms.Get(2)->r_background[0].xscale, 20);
    // The alpha written in the project equals 128/255 and comes back exactly.
    EXPECT_DOUBLE_EQ(b.rooms.Get(2)->r_instance[0].i_imagealpha, 128.0 / 255);
    // Room 0 is r541, whose tile gives no blend and loads with 0xFFFFFF.
    EXPECT_EQ(b.rooms.Get(0)->r_tile[0].blend, 0xFFFFFF);
    CompareTable("trigger", a.triggers, b.triggers, [](const CTrigger& x, const CTrigger& y) {
        EXPECT_EQ(x.i_name, y.i_name);
        EXPECT_EQ(x.i_condition, y.i_condition);
        EXPECT_EQ(x.i_moment, y.i_moment);
        EXPECT_EQ(x.i_constname, y.i_constname);
    });
    // Included files are compared field by field in list order, the stored readme and the unstored
    // later.bin alike.
    ASSERT_EQ(a.datafiles.size(), b.datafiles.size());
    for (size_t i = 0; i < a.datafiles.size(); ++i) {
        const CDataFile &x = *a.datafiles[i], &y = *b.datafiles[i];
        EXPECT_EQ(x.s_filename, y.s_filename);
        EXPECT_EQ(x.s_origname, y.s_origname);
        EXPECT_EQ(x.s_exists, y.s_exists);
        EXPECT_EQ(x.s_size, y.s_size);
        EXPECT_EQ(x.s_store, y.s_store);
        EXPECT_EQ(x.s_data, y.s_data);
        EXPECT_EQ(x.s_exportaction, y.s_exportaction);
        EXPECT_EQ(x.s_exportdir, y.s_exportdir);
        EXPECT_EQ(x.s_overwrite, y.s_overwrite);
        EXPECT_EQ(x.s_freedata, y.s_freedata);
        EXPECT_EQ(x.s_removeend, y.s_removeend);
    }
    ASSERT_EQ(a.extensions.size(), 1u);
    // CreateScripts builds each include file's scripts from its contents on a's side before the
    // comparison with the loaded b, whose ext.txt function already holds a script.
    for (auto& f : a.extensions[0].s_includes) f.CreateScripts(f.s_contents);
    EXPECT_EQ(a.extensions, b.extensions);
    // The script is the text after the #define hello line, without the CRLF endings.
    EXPECT_EQ(b.extensions[0].s_includes[1].s_functions[0].s_script, "return \"hi \" + argument0;");
    // Loading wrote libext.so into the extension's folder under the temp folder, byte for byte.
    std::ifstream lib1(fs::path(TempFolder()) / "ext_folder" / "libext.so", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(lib1), {}), std::string("\x7f"
                                                                                 "ELF\0\1\2",
                                                                                 7));
}

// Unpacking then packing with the same seed gives the very same bytes, so every
// record of every kind came back; a folder that is not empty is never written into.
TEST_P(PackRoundTrip, UnpackingAndPackingAgainGivesTheSameGame) {
    fs::path project = dir / "project", unpacked = dir / "unpacked";
    WriteProject(project, GetParam());
    std::vector<RPackProblem> problems;
    CStream file;
    uint64_t rng = 7;
    ASSERT_TRUE(PackProject(project.string(), file, rng, problems));
    const std::vector<uint8_t> packed = file.Bytes();  // unpacking decodes in place
    // Unpacks into a fresh folder and packs it again with the same seed, 7.
    EXPECT_EQ(Repack(file, unpacked, 7), packed);

    // Code lands in text files: scripts, and an event made of one code action.
    std::ifstream create(unpacked / "objects/obj_player/create.txt");
    // The create event's only code action is written as its bare code, with no newline added.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(create), {}), "hp = 3");
    std::ifstream script(unpacked / "scripts/scr_add.txt");
    // A script file keeps its trailing newline.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(script), {}), "return argument0 + argument1;\n");

    std::string error;
    // A second unpack into the folder, which is now filled, is refused.
    EXPECT_FALSE(UnpackGame(file, unpacked.string(), error));
    EXPECT_NE(error.find("not an empty folder"), std::string::npos) << error;
}

// Every PackRoundTrip test runs for both settings versions; only 820 writes createeventfirst.
INSTANTIATE_TEST_SUITE_P(SettingsVersions, PackRoundTrip, testing::Values(810, 820));

TEST(Pack, SameSeedSameBytes) {
    fs::path d = fs::temp_directory_path() / ("zandor_pack_seed_" + std::to_string(::getpid()));
    std::vector<RPackProblem> problems;
    CStream one, two, three;
    // Two packs from seed 5 must match byte for byte, and the pack from seed 6 must differ.
    uint64_t r1 = 5, r2 = 5, r3 = 6;
    std::string hello = std::string(ZANDOR_SOURCE_DIR) + "/examples/hello";
    ASSERT_TRUE(PackProject(hello, one, r1, problems));
    ASSERT_TRUE(PackProject(hello, two, r2, problems));
    ASSERT_TRUE(PackProject(hello, three, r3, problems));
    EXPECT_EQ(one.Bytes(), two.Bytes());
    EXPECT_NE(one.Bytes(), three.Bytes());
}

TEST(Pack, ProblemsNameTheFileAndLine) {
    fs::path d = fs::temp_directory_path() / ("zandor_pack_bad_" + std::to_string(::getpid()));
    fs::remove_all(d);
    // game.json has a version below 800, a misspelt field and an unknown room, and the files below
    // add more mistakes. All of them must be reported together, each prefixed by its file.
    Put(d / "game.json", R"({"settings": {"version": 700, "fulscreen": true}, "room_order": ["nowhere"]})");
    Put(d / "objects/o.json", "{\n  \"sprite\": \"missing\",\n  \"depth\": 1,\n  oops\n}");
    // Event type 12 is past the last type, 11, and the collision names an object that does not
    // exist.
    Put(d / "objects/p.json", R"({"events": [{"type": 12, "actions": []}, {"type": 4, "number": "ghost"}]})");
    // 1e999 is too large for a double.
    Put(d / "objects/q.json", R"({"depth": 1e999})");
    // Room version 700, and an instance with no object.
    Put(d / "rooms/r.json", R"({"version": 700, "instances": [{"x": 1}]})");
    // An instance angle is only allowed from room version 811 on, and this room is 810.
    Put(d / "rooms/s.json", R"({"version": 810, "instances": [{"object": 0, "angle": 3}]})");
    // A file name that climbs out of the project folder is refused.
    Put(d / "included/f.json", R"({"filename": "../escape.txt"})");
    std::vector<RPackProblem> problems;
    RGameData g;
    RProjectExtras x;
    EXPECT_FALSE(ReadProject(d.string(), g, x, problems));
    std::string all;
    for (const auto& p : problems) all += FormatProblem(p) + "\n";
    for (const char* expected :
         {"objects/o.json:4: parse error", "objects/q.json: number overflow parsing '1e999'",
          "game.json: settings: version must be 800 or more", "game.json: settings.fulscreen: unknown field",
          "no room named \"nowhere\"", "objects/p.json: events[0]: type: 0 to 11",
          "no object named \"ghost\"", "rooms/r.json: version must be 541, 810 or 811",
          "rooms/r.json: instances[0]: object: every instance needs one",
          "included/f.json: filename: a relative file name",
          "rooms/s.json: instances[0]: angle needs room version 811"}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
    fs::remove_all(d);

    // A listed name the file system refuses (too long) is a missing file.
    Put(d / "game.json", R"({"resources": {"rooms": [")" + std::string(300, 'r') + R"("]}})");
    problems.clear();
    RGameData g1;
    EXPECT_FALSE(ReadProject(d.string(), g1, x, problems));
    all.clear();
    for (const auto& p : problems) all += FormatProblem(p) + "\n";
    // The 300 r's show in the problem, which ends in rrr.json.
    EXPECT_NE(all.find("rrr.json: missing file"), std::string::npos) << all;
    fs::remove_all(d);

    // An empty project has no room to start in.
    Put(d / "game.json", "{}");
    problems.clear();
    RGameData g2;
    EXPECT_FALSE(ReadProject(d.string(), g2, x, problems));
    // An empty game.json gives exactly this one problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].text.find("at least one room"), std::string::npos);
    fs::remove_all(d);
}

// Events named in words and code kept in text files beside the object give the
// same events as numbers and JSON strings; a file naming no event is a problem.
TEST(Pack, EventsInWordsAndCodeFiles) {
    fs::path d = fs::temp_directory_path() / ("zandor_pack_words_" + std::to_string(::getpid()));
    fs::remove_all(d);
    Put(d / "game.json", R"({"room_order": ["r"]})");
    Put(d / "rooms/r.json", "{}");
    Put(d / "objects/obj_wall.json", "{}");
    Put(d / "objects/obj_player.json", R"({"events": [
        {"type": "step_end", "actions": [{"code": "a"}]},
        {"type": "keyboard", "number": "vk_left", "actions": [{"code": "b"}]},
        {"type": "collision", "number": "obj_wall", "actions": [{"code": "c"}]},
        {"type": 7, "number": 10, "actions": [{"code": "d"}]}]})");
    // Code files named after events: create, keypress_vk_space and alarm_2.
    Put(d / "objects/obj_player/create.txt", "x = 1;\ny = 2;\n");
    Put(d / "objects/obj_player/keypress_vk_space.txt", "jump();");
    Put(d / "objects/obj_player/alarm_2.txt", "e");
    std::vector<RPackProblem> problems;
    RGameData g;
    RProjectExtras x;
    ASSERT_TRUE(ReadProject(d.string(), g, x, problems)) << FormatProblem(problems.at(0));
    const CObject& player = *g.objects.items.at(0);  // ids follow the sorted names
    // Each (type, number) pair comes from the events above, given in words or files. step_end is
    // (3, 2), keyboard vk_left (5, 37), and collision with obj_wall, second by name, (4, 1).
    // create.txt is (0, 0), keypress_vk_space (9, 32) and alarm_2 (2, 2).
    struct Case {
        int type, number;
        std::string code;
    } cases[] = {{3, 2, "a"},        {5, 37, "b"}, {4, 1, "c"}, {7, 10, "d"}, {0, 0, "x = 1;\ny = 2;\n"},
                 {9, 32, "jump();"}, {2, 2, "e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The slot vector of the type must be long enough for the number before it is indexed.
        ASSERT_GT(player.o_events[size_t(c.type)].size(), size_t(c.number));
        const CEvent* ev = player.o_events[size_t(c.type)][size_t(c.number)].get();
        ASSERT_NE(ev, nullptr);
        ASSERT_EQ(ev->e_actions.size(), 1u);
        // The code is kept as written, newlines included, as the action's first argument.
        EXPECT_EQ(ev->e_actions[0].act_argstring[0], c.code);
        EXPECT_EQ(ev->e_actions[0].act_id, 603);  // a code action
    }

    // stepp names no event and collision_ghost names no object. step_end.txt repeats the step_end
    // event already given in obj_player.json, and vk_nothing is no key.
    Put(d / "objects/obj_player/stepp.txt", "");
    Put(d / "objects/obj_player/collision_ghost.txt", "");
    Put(d / "objects/obj_player/step_end.txt", "");
    Put(d / "objects/obj_wall.json", R"({"events": [{"type": "keypress", "number": "vk_nothing"}]})");
    problems.clear();
    RGameData g2;
    EXPECT_FALSE(ReadProject(d.string(), g2, x, problems));
    std::string all;
    for (const auto& p : problems) all += FormatProblem(p) + "\n";
    for (const char* expected : {"objects/obj_player/stepp.txt: \"stepp\" names no event",
                                 "objects/obj_player/collision_ghost.txt: \"collision_ghost\" names no event",
                                 "objects/obj_player/step_end.txt: the same event is given twice",
                                 "objects/obj_wall.json: events[0]: number: \"vk_nothing\" is no keypress"}) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
    fs::remove_all(d);
}

TEST(Pack, UnpackingTheExamplesGivesTheSameGames) {
    fs::path d = fs::temp_directory_path() / ("zandor_unpack_ex_" + std::to_string(::getpid()));
    fs::remove_all(d);
    for (const char* example : {"hello", "caverns"}) {
        SCOPED_TRACE(example);
        std::vector<RPackProblem> problems;
        CStream file;
        uint64_t rng = 3;
        ASSERT_TRUE(
            PackProject(std::string(ZANDOR_SOURCE_DIR) + "/examples/" + example, file, rng, problems));
        const std::vector<uint8_t> packed = file.Bytes();
        EXPECT_EQ(Repack(file, d / example, 3), packed);
    }
    fs::remove_all(d);
}

// Resource names from a game file become file names only as plain names inside
// the folder, and the unpacked project still packs with the references intact.
// A damaged game is refused before anything is written.
TEST(Pack, UnpackedNamesStayInsideTheFolder) {
    fs::path d = fs::temp_directory_path() / ("zandor_unpack_names_" + std::to_string(::getpid()));
    fs::remove_all(d);
    std::vector<RPackProblem> problems;
    RGameData g;
    RProjectExtras x;
    // Starts from the hello example read into memory, then gives resources names that would leave
    // the folder if they were used as paths.
    ASSERT_TRUE(ReadProject(std::string(ZANDOR_SOURCE_DIR) + "/examples/hello", g, x, problems));
    g.sprites.names.at(0) = "../../escape";
    g.objects.names.at(0) = "/abs/obj";
    g.rooms.names.at(0) = "..";
    g.rooms.Get(0)->r_caption = "caf\xe9";  // not UTF-8: written, not refused
    auto sound = std::make_unique<CSound>();
    sound->s_kind = 0;
    sound->s_extension = "/../../x";
    sound->s_sound = {1, 2, 3};
    // A new sound whose extension and name hold path separators and ..
    g.sounds.Append(std::move(sound), "snd\\..\\up");
    RContainerContent content;
    // Builds the game file by hand from the changed data: settings, sections and container, all
    // drawing on the same rng.
    content.settingsVersion = g.settings.version;
    g.settings.SaveToStream(content.settings);
    uint64_t rng = 1;
    SaveSections(content.sections, g, rng);
    CStream file;
    WriteContainer(file, content, rng);

    // Unpacks two levels down, so a name that escapes with .. would land inside d, where the walk
    // below finds it.
    fs::path out = d / "inside" / "out";
    std::string error;
    ASSERT_TRUE(UnpackGame(file, out.string(), error)) << error;
    for (const auto& e : fs::recursive_directory_iterator(d)) {
        // Every path under d other than inside, the parent of out, must lie within out, so its
        // path relative to out may not start with ..
        std::string rel = fs::relative(e.path(), out).string();
        EXPECT_TRUE(e.path() == out.parent_path() || rel.rfind("..", 0) != 0) << e.path();
    }
    // Slashes and backslashes become underscores, a room named .. becomes unnamed, and the sound's
    // data lands in a .bin file.
    for (const char* file : {"sprites/.._.._escape.json", "objects/_abs_obj.json", "rooms/unnamed.json",
                             "sounds/snd_.._up.json", "sounds/snd_.._up.bin"}) {
        EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
    }
    RGameData again;
    problems.clear();
    ASSERT_TRUE(ReadProject(out.string(), again, x, problems)) << FormatProblem(problems.at(0));
    // References by index survive: the object still uses sprite 0, and the room's instance still
    // uses object 0.
    EXPECT_EQ(again.objects.Get(0)->o_spriteindex, 0);
    EXPECT_EQ(again.rooms.Get(0)->r_instance.at(0).i_objectindex, 0);

    CStream damaged;
    // Only the first 200 bytes of the game.
    damaged.Bytes() = std::vector<uint8_t>(file.Bytes().begin(), file.Bytes().begin() + 200);
    EXPECT_FALSE(UnpackGame(damaged, (d / "damaged").string(), error));
    // The damaged game is refused before its folder is created.
    EXPECT_FALSE(fs::exists(d / "damaged"));
    fs::remove_all(d);
}
