// Saved games in a running world: a save and a load bring back the rooms,
// instances with their variables and alarms, globals, score and the id counters;
// files that are short, of another version or of another game change nothing;
// a save that cannot be written leaves the old file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "World_Fixture.h"
#include "core/Support_Stream.h"
#include "data/DataNew_Main.h"
#include "runtime/Game_Save.h"

using namespace worldtest;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {
constexpr int kStep = 3, kCreate = 0, kAlarm = 2;

class GameSaveTest : public WorldTest {
  protected:
    fs::path dir;
    void SetUp() override {
        WorldTest::SetUp();
        dir = fs::temp_directory_path() / ("zandor_save_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        WorldTest::TearDown();
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
};

// Step 1 saves; step 2 changes everything and loads; the step after the load
// sees the saved state. Room templates are not part of a saved game, so the
// room added in step 2 tells the steps after the load apart.
TEST_F(GameSaveTest, SaveThenLoadRestoresTheWorldAndTheIdCounters) {
    int b = AddObject("b");
    int c = AddObject("c");
    On(b, kCreate, 0, "hp = 0");
    On(b, kAlarm, 3, "log('alarm fired')");
    On(c, kCreate, 0, "n = 0");
    const std::string f = File("t.sav"), B = std::to_string(b);
    On(c, kStep, 0,
       "n += 1;"
       "if n == 1 {"
       "  score = 5; lives = 2; health = 40; global.g = 'eleven';"
       "  with (" +
           B +
           ") { hp = 3; alarm[3] = 50; x = 33; list[2] = 'two' }"
           "  tile_add(0, 0, 0, 8, 8, 4, 5, 10);"
           "  game_save('" +
           f +
           "'); log('saved', instance_count)"
           "} else if !room_exists(1) {"
           "  room_add(); score = 0; lives = 9; health = 1; global.g = 0;"
           "  with (" +
           B + ") instance_destroy(); instance_create(0, 0, " + B +
           ");"
           "  game_load('" +
           f +
           "')"
           "} else {"
           "  log(n, score, lives, health, global.g, instance_number(" +
           B +
           "), room);"
           "  with (" +
           B +
           ") log(id, hp, alarm[3], x, list[2]);"
           "  log(tile_exists(10000001), instance_create(0, 0, " +
           B +
           ")); game_end()"
           "}");
    AddRoom("r", {{c, ""}, {b, ""}});
    GameData().backgrounds.Append(std::make_unique<CBackground>(), "bk");
    ASSERT_TRUE(Play(10));
    // The alarm was saved at 50 after its stage and counts on from there; the new instance takes
    // the id after the saved counter (100002), not after the one made in step 2.
    EXPECT_EQ(Log(), (Lines{"saved 2", "2 5 2 40 eleven 1 0", "100002 3 49 33 two", "1 100003"}));
}

// Damaged files of every kind: the game goes on unchanged and the message says why.
TEST_F(GameSaveTest, ADamagedOrForeignFileChangesNothing) {
    int c = AddObject("c");
    const std::string good = File("good.sav"), bad = File("bad.sav");
    On(c, kCreate, 0, "n = 0");
    On(c, kStep, 0,
       "n += 1;"
       "if n == 1 { if !file_exists('" +
           good + "') { game_save('" + good +
           "'); game_end() }"
           "  else { score = 7; instance_create(0, 0, " +
           std::to_string(c) + "); game_load('" + bad +
           "') } }"
           "else if n == 2 { log(score, instance_count, error_last); game_end() }");
    AddRoom("r", {{c, ""}});
    ASSERT_TRUE(Play(5));
    CStream saved;
    ASSERT_TRUE(saved.LoadFromFile(good));
    const size_t size = saved.Size();
    const int32_t id = GameData().gameId;
    auto withInteger = [&](size_t at, int32_t v) {
        CStream s(saved.Bytes());
        s.Seek(at);
        s.WriteInteger(v);
        return s.Bytes();
    };
    auto cut = [&](size_t n) {
        return std::vector<uint8_t>(saved.Bytes().begin(), saved.Bytes().begin() + n);
    };
    const std::string failed = "Failed to load game from file " + bad;
    struct RCase {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"empty", {}, failed},
        {"cut in the header", cut(6), failed},
        {"cut in the rooms", cut(size / 2), failed},
        {"cut before the last id", cut(size - 2), failed},
        {"other version", withInteger(0, 541), "Cannot load game saved with other version."},
        {"other game", withInteger(4, id + 1), "This is a save file for a different game!"},
        {"current room not stored", withInteger(8, 40), failed},
        {"huge room count", withInteger(size - 4 * 3 - 4 - 8, 0x7FFFFFFF), failed},
    };
    for (const RCase& k : cases) {
        std::ofstream(bad, std::ios::binary)
            .write(reinterpret_cast<const char*>(k.bytes.data()), std::streamsize(k.bytes.size()));
        Log().clear();
        ASSERT_TRUE(Play(5)) << k.what;
        // The message is reported, and the next step sees the game as it was.
        EXPECT_EQ(Log(), (Lines{"error: " + k.message, "7 2 " + k.message})) << k.what;
    }
}

TEST_F(GameSaveTest, AMissingFileLoadsNothingAndSaysNothing) {
    int c = AddObject("c");
    On(c, kStep, 0,
       "if score == 0 { score = 3; game_load('" + File("none.sav") +
           "') } else { log(score, error_last); "
           "game_end() }");
    AddRoom("r", {{c, ""}});
    ASSERT_TRUE(Play(5));
    EXPECT_EQ(Log(), (Lines{"3 "}));
}

// A save that fails part-way (the file size limit stops the write) keeps the old file.
TEST_F(GameSaveTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string f = File("old.sav");
    std::ofstream(f) << "OLD";
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = GameSave(f);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    std::ifstream in(f);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "OLD");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
}  // namespace
