// The section loader: order, tables, failures, and the settings record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Loader_Bytes.h"
#include "core/Runner_Progress.h"
#include "data/DataNew_Main.h"

namespace {
struct LoadResult {
    bool ok = false;
    bool readError = false;
    std::string messages;
};

// Runs LoadSections with stderr captured, so failures can be checked by their message text. A read
// past the end shows up as EStreamRead and is recorded apart from a false result.
LoadResult LoadGame(CStream s, RGameData& g) {
    LoadResult r;
    testing::internal::CaptureStderr();
    try {
        r.ok = LoadSections(s, g);
    } catch (const EStreamRead&) {
        r.readError = true;
    }
    r.messages = testing::internal::GetCapturedStderr();
    return r;
}

// A one-frame sprite record. Version 810 needs the extra integer after the frames, which the
// reader skips.
Bytes SpriteRecord(int version) {
    Bytes b;
    b.I(version).I(0).I(0).I(1).Raw(BitmapRecord(1, 1, 0xFF000000u).s.Bytes());
    if (version == 810) b.I(0);
    b.B(false).Raw(MaskRecord(1, 1, 0, 0, 0, 0, true).s.Bytes());
    return b;
}
}  // namespace

TEST(LoaderSections, HeaderTablesAndProgressInOrder) {
    Bytes sprites;
    sprites.I(3);
    // Three sprite entries: a named one, an empty slot, and a second entry with the same name.
    EntryA(sprites, "spr_a", SpriteRecord(800));
    EmptyEntry(sprites);
    EntryA(sprites, "spr_a", SpriteRecord(810));
    Bytes constants;
    constants.I(2).S("MAX").S("10").S("NAME").S("\"x\"");
    Bytes triggers;
    Bytes trig;
    // A trigger entry is its exists flag and record inside a compressed block, with no separate
    // name. The name "tr" comes from the record.
    trig.B(true).I(800).S("tr").S("true").I(0).S("ev_tr");
    triggers.I(2).BlockC(trig);
    EmptyEntry(triggers);
    Bytes lib;
    lib.I(2).S("global.a = 1").S("");
    Bytes order;
    // Three rooms in the order 2, 0, 1.
    order.I(3).I(2).I(0).I(1);

    std::vector<std::pair<int, std::string>> progress;
    SetProgressHandler([&](int p, const std::string& t) { progress.emplace_back(p, t); });
    RGameData g;
    auto r =
        LoadGame(SectionsBlock({{5, sprites}, {3, constants}, {2, triggers}, {15, lib}, {16, order}}), g);
    SetProgressHandler({});
    ASSERT_TRUE(r.ok) << r.messages;
    EXPECT_EQ(g.gameId, 4242);
    EXPECT_EQ(g.guid[15], 16);
    ASSERT_EQ(g.sprites.Count(), 3);
    EXPECT_FALSE(g.sprites.Exists(1));
    // An empty slot reads as "<undefined>" through Name, while its stored name is empty.
    EXPECT_EQ(g.sprites.Name(1), "<undefined>");
    EXPECT_EQ(g.sprites.names[1], "");
    EXPECT_EQ(g.sprites.Find("spr_a"), 0);  // the lower index wins
    EXPECT_EQ(g.sprites.Find("SPR_A"), -1);
    EXPECT_EQ(g.sprites.Get(7), nullptr);
    EXPECT_EQ(g.sprites.Get(2)->i_version, 810);
    EXPECT_EQ(g.triggers.Name(0), "tr");
    EXPECT_FALSE(g.triggers.Exists(1));
    EXPECT_EQ(g.constants[1], (std::pair<std::string, std::string>{"NAME", "\"x\""}));
    EXPECT_EQ(g.libInitCode.size(), 2u);
    EXPECT_EQ(g.roomOrder, (std::vector<int32_t>{2, 0, 1}));
    // This matches the second integer of the default room section body.
    EXPECT_EQ(g.lastInstanceId, 100000);

    // One progress report per section, in section order.
    ASSERT_EQ(progress.size(), 16u);
    EXPECT_EQ(progress[0], (std::pair<int, std::string>{0, "Loading extension packages"}));
    EXPECT_EQ(progress[4], (std::pair<int, std::string>{10, "Loading sprites"}));
    EXPECT_EQ(progress[13], (std::pair<int, std::string>{45, "Loading help"}));
    EXPECT_EQ(progress[15], (std::pair<int, std::string>{49, "Loading room order"}));

    // A room added later gets a generated name numbered from 0, not the name passed in.
    int added = g.rooms.Add(std::make_unique<CRoom>(), "room");
    EXPECT_EQ(g.rooms.Name(added), "__newroom0");
}

// A second load into the same game data must drop the sprites of the first.
TEST(LoaderSections, LoadingTwiceReplacesEverything) {
    Bytes sprites;
    sprites.I(1);
    EntryA(sprites, "one", SpriteRecord(800));
    RGameData g;
    ASSERT_TRUE(LoadGame(SectionsBlock({{5, sprites}}), g).ok);
    ASSERT_TRUE(LoadGame(SectionsBlock({}), g).ok);
    EXPECT_EQ(g.sprites.Count(), 0);
}

// Every record family with a wrong version fails its section with the message.
TEST(LoaderSections, WrongRecordVersionFailsTheSection) {
    struct Case {
        const char* what;
        int order;
        Bytes body;
    };
    // Wraps a record as the only entry of a section.
    auto entry = [](const Bytes& record) {
        Bytes b;
        b.I(1);
        return EntryA(b, "r", record);
    };
    // A wrong version followed by ten zeros. Since readError is expected false, the failure must
    // come from the version check, not from the stream ending.
    auto versionOnly = [](int v) {
        Bytes b;
        b.I(v).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0);
        return b;
    };
    Bytes badTrigger;
    Bytes trig;
    // Trigger record of version 801.
    trig.B(true).I(801).S("t").S("").I(0).S("");
    badTrigger.I(1).BlockC(trig);
    Bytes badFile;
    Bytes fileRec;
    // Included file record of version 799.
    fileRec.I(799).S("a");
    badFile.I(1).BlockC(fileRec);
    Bytes badPackage;
    // One package of version 701.
    badPackage.I(1).I(701).S("p").S("f");
    Bytes badBitmap;
    // One frame whose bitmap record has version 801.
    badBitmap.I(800).I(0).I(0).I(1).I(801).I(1).I(1);
    Bytes badMask;
    // One valid frame, the separate-masks flag false, then a mask record of version 801.
    badMask.I(800)
        .I(0)
        .I(0)
        .I(1)
        .Raw(BitmapRecord(1, 1, 0).s.Bytes())
        .B(false)
        .I(801)
        .I(1)
        .I(1)
        .I(0)
        .I(0)
        .I(0)
        .I(0)
        .I(1);
    Bytes badAction;
    // Object whose type 0 event number 0 holds one action of version 441.
    badAction.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(0).I(0).I(400).I(1).I(441);
    Bytes badEvent;
    // Object whose type 0 event number 0 has event version 401.
    badEvent.I(430).I(-1).B(false).B(true).I(0).B(false).I(-1).I(-1).I(0).I(0).I(401).I(0).I(-1);
    Bytes badMoment;
    // One moment at step 0 whose event has version 399.
    badMoment.I(500).I(1).I(0).I(399).I(0);

    Case cases[] = {
        {"package", 1, badPackage},
        {"trigger", 2, badTrigger},
        {"sound", 4, entry(versionOnly(801))},
        {"sprite", 5, entry(versionOnly(820))},
        {"sprite frame", 5, entry(badBitmap)},
        {"sprite mask", 5, entry(badMask)},
        {"background", 6, entry(versionOnly(800))},
        {"path", 7, entry(versionOnly(531))},
        {"script", 8, entry(versionOnly(700))},
        {"font", 9, entry(versionOnly(810))},
        {"time line moment", 10, entry(badMoment)},
        {"time line", 10, entry(versionOnly(501))},
        {"object", 11, entry(versionOnly(431))},
        {"event", 11, entry(badEvent)},
        {"action", 11, entry(badAction)},
        {"room", 12, entry(versionOnly(812))},
        {"included file", 13, badFile},
    };
    for (Case& c : cases) {
        RGameData g;
        auto r = LoadGame(SectionsBlock({{c.order, c.body}}), g);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.readError) << c.what;
        EXPECT_NE(r.messages.find("Error: Error in resource data."), std::string::npos) << c.what;
    }
    RGameData g;
    // The extension package section's own message must be printed before the general resource data
    // error.
    auto r = LoadGame(SectionsBlock({{1, badPackage}}), g);
    EXPECT_LT(r.messages.find("Error in loading extension packages."),
              r.messages.find("Error: Error in resource data."));
}

TEST(LoaderSections, WrongSectionVersionFails) {
    for (int order = 1; order <= 16; ++order) {
        RGameData g;
        // Version 1 is wrong for every section.
        auto r = LoadGame(SectionsBlock({}, {{order, 1}}), g);
        EXPECT_FALSE(r.ok) << order;
        EXPECT_NE(r.messages.find("Error: Error in resource data."), std::string::npos) << order;
    }
}

TEST(LoaderSections, EmptyRoomOrderFails) {
    // A room order with a count of zero or less fails the load.
    for (int count : {0, -1}) {
        Bytes order;
        order.I(count);
        RGameData g;
        auto r = LoadGame(SectionsBlock({{16, order}}), g);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.messages.find("Error: Error in resource data."), std::string::npos);
    }
}

TEST(LoaderSections, TruncationIsAStreamReadError) {
    Bytes sprites;
    sprites.I(1);
    EntryA(sprites, "s", SpriteRecord(800));
    CStream full = SectionsBlock({{5, sprites}});
    // Cut inside the header, inside the sprite entry, and before the last section.
    for (size_t cut : {size_t(10), size_t(120), full.Size() - 3}) {
        // The cuts must surface as EStreamRead, not as a false result.
        std::vector<uint8_t> bytes(full.Bytes().begin(), full.Bytes().begin() + std::ptrdiff_t(cut));
        RGameData g;
        auto r = LoadGame(CStream(bytes), g);
        EXPECT_TRUE(r.readError) << cut;
    }
    // A record that ends early inside its own compressed block.
    Bytes shortEntry;
    Bytes e;
    // The entry claims a version 800 sprite but ends after its x origin, so the reader runs out
    // inside the decompressed block.
    e.B(true).S("s").I(800).I(0);
    shortEntry.I(1).BlockC(e);
    RGameData g;
    EXPECT_TRUE(LoadGame(SectionsBlock({{5, shortEntry}}), g).readError);
}

namespace {
Bytes SettingsBody(bool progressBar) {
    Bytes b;
    b.B(true).B(true).B(false).B(false).I(-1).B(true).B(false).I(0x102030).B(true).I(2).I(3).I(4).B(true).I(
        -1);
    b.B(false).B(false).B(true).B(false).B(true).B(false).B(false).I(2).B(true).B(progressBar);
    // Two more flags follow only when the progress bar is shown.
    if (progressBar) b.B(false).B(false);
    b.B(false);  // no loading image
    b.B(true).I(128).B(false).B(false).B(true).B(true).I(3);
    return b;
}
}  // namespace

TEST(LoaderSettings, VersionDecidesTheOptionalFields) {
    for (int version : {800, 810, 819, 820, 900}) {
        for (bool bar : {false, true}) {
            Bytes body = SettingsBody(bar);
            // Versions 820 and up read one more integer and a flag. The flag sets
            // opt_createeventfirst.
            if (version >= 820) body.I(0).B(true);
            body.I(24680);  // must stay unread
            Bytes outer;
            // The body sits in a compressed block after the version, so 13579 after the block is
            // read next, whatever was left unread inside.
            outer.I(version).BlockC(body).I(13579);
            CStream s = outer.Done();
            RGameSettings st;
            ASSERT_TRUE(LoadSettings(s, st)) << version;
            EXPECT_EQ(s.ReadInteger(), 13579);
            EXPECT_EQ(st.version, version);
            EXPECT_TRUE(st.opt_fullscreen);
            EXPECT_FALSE(st.opt_showcursor);
            EXPECT_EQ(st.opt_scaling, -1);
            EXPECT_EQ(st.opt_windowcolor, 0x102030);
            EXPECT_EQ(st.opt_frequency, 4);
            EXPECT_EQ(st.opt_graphicsflags, -1);
            EXPECT_FALSE(st.opt_noscreensaver);
            EXPECT_EQ(st.opt_priority, 2);
            EXPECT_EQ(st.opt_showprogressbar, bar);
            EXPECT_EQ(st.opt_loadimage, nullptr);
            EXPECT_TRUE(st.opt_loadtransparent);
            EXPECT_EQ(st.opt_loadalpha, 128);
            EXPECT_TRUE(st.opt_abortonerror);
            EXPECT_TRUE(st.opt_uninitializedzero());
            EXPECT_TRUE(st.opt_argumenterrors());
            EXPECT_EQ(st.opt_createeventfirst, version >= 820);
        }
    }
    // Version 799 is refused.
    Bytes low;
    low.I(799).BlockC(SettingsBody(false));
    CStream s = low.Done();
    RGameSettings st;
    EXPECT_FALSE(LoadSettings(s, st));
}
