/*
 * Tests the high-score table: how a stored place is encoded, the order of insertion, the
 * registry-backed table for each game id, the headless show and add-current paths, and the name
 * form driven through TFormDriver. The fixture points XDG_CONFIG_HOME at a fresh temporary
 * directory and resets the registry, the settings and the queued dialog answers before and after
 * each test. This keeps stored tables from carrying over between tests.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "Dialog_TestSupport.h"
#include "library/Function_Registry.h"
#include "runtime/Highscore_Main.h"
#include "runtime/Run_Main.h"

namespace fs = std::filesystem;

namespace {
// Virtual-key codes passed to TFormDriver::Key.
constexpr int kEnter = 13, kBack = 8;

// The table lives in a registry store of its own, never the user's.
class HighscoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so the string must be writable;
        // afterwards it holds the created directory's path.
        std::string pattern = (fs::temp_directory_path() / "zandor_scores_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The previous value is kept so TearDown can restore it; an empty value means the variable
        // was unset.
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) m_oldConfig = c;
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        RegistryReset();
        // 31337 is the id that the registry key path in CorruptStoredPlaceReadsAsNobody ends with.
        RegistrySetGameId(31337);
        HighscoreSettings() = RHighscoreSettings();
        Dialog_ClearAnswers();
    }
    void TearDown() override {
        if (m_oldConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        RegistryReset();
        RegistrySetGameId(0);
        Dialog_ClearAnswers();
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
    std::string m_oldConfig;
};

TEST(HighscoreEncoding, RoundTripsAndRejectsJunk) {
    for (int64_t id : {0, 7, 123456789}) {
        std::string name;
        int32_t score = 0;
        // The same id is used to encode and decode, and a negative score must round-trip.
        ASSERT_TRUE(Highscore_Decode(id, Highscore_Encode(id, "Ann", -42), name, score));
        EXPECT_EQ(name, "Ann");
        EXPECT_EQ(score, -42);
    }
    // Score 1, no name, game id 0: byte i becomes i (+1 for the first).
    EXPECT_EQ(Highscore_Encode(0, "", 1), "ACACADAEAFAGAHAIAJAKALAMANAOAPBA");
    std::string name = "kept";
    int32_t score = 5;
    // Each malformed string must fail and leave the outputs untouched, as the name check after
    // each call shows.
    for (const char* bad : {"", "A", "ACACADA", "ZZZZZZZZ", "acacadae"}) {
        EXPECT_FALSE(Highscore_Decode(0, bad, name, score)) << bad;
        EXPECT_EQ(name, "kept");
    }
    // Short but well formed: a score and no name.
    EXPECT_TRUE(Highscore_Decode(0, "ACACADAE", name, score));
    EXPECT_EQ(name, "");
}

TEST(HighscoreInsert, EqualScoresStayAboveAndTheLastFallsOff) {
    TScoreTable table;
    for (int i = 0; i < 10; ++i) table[i] = {"p" + std::to_string(i + 1), 100 - 10 * i};
    table[2].score = 90;  // 100, 90, 90, 70, ...
    // The returned place is 1-based. With 100, 90, 90, 70 a new 90 goes below both existing 90s,
    // so it lands at place 4 (index 3) and pushes p4 down.
    EXPECT_EQ(Highscore_Insert(table, "new", 90), 4);
    EXPECT_EQ(table[3].name, "new");
    EXPECT_EQ(table[4].name, "p4");
    EXPECT_EQ(table[9].name, "p9");  // p10 dropped
    // A score equal to the last place does not enter, and 0 means no place.
    EXPECT_EQ(Highscore_Insert(table, "low", table[9].score), 0);
}

TEST_F(HighscoreTest, FreshTableReadsNobodyAndFollowsTheNobodySetting) {
    EXPECT_EQ(highscore_name(1), "<nobody>");
    EXPECT_EQ(highscore_value(10), 0);
    highscore_set_strings("Best", "nobody yet", "Esc");
    EXPECT_EQ(highscore_name(5), "nobody yet");
    // Places 0 and 11 are outside the ten places: the name is empty and the value is 0, whatever
    // the nobody string says.
    EXPECT_EQ(highscore_name(0), "");
    EXPECT_EQ(highscore_value(11), 0);
}

TEST_F(HighscoreTest, AddKeepsOrderLimitAndSurvivesAReload) {
    // p0 to p11 score 0 to 110; tie at 110 goes below p11. Only ten places stay, so p0 to p2 drop
    // and place 10 is p3.
    for (int i = 0; i < 12; ++i) highscore_add("p" + std::to_string(i), 10 * i);
    highscore_add("tie", 110);
    RegistryReset();  // read the file again
    EXPECT_EQ(highscore_name(1), "p11");
    EXPECT_EQ(highscore_name(2), "tie");
    EXPECT_EQ(highscore_value(2), 110);
    EXPECT_EQ(highscore_name(10), "p3");
    RegistrySetGameId(1);  // another game has its own table
    EXPECT_EQ(highscore_value(1), 0);
    RegistrySetGameId(31337);
    highscore_clear();
    EXPECT_EQ(highscore_name(1), "<nobody>");
    EXPECT_EQ(highscore_value(1), 0);
}

TEST_F(HighscoreTest, CorruptStoredPlaceReadsAsNobody) {
    highscore_add("a", 5);
    // A 100000-character value overwrites the stored first place; it fails to decode and so reads
    // as an empty place.
    RegistryPut(ERegRoot::CurrentUser, "Software\\Zandor\\Scores\\31337", "Rank1",
                {RRegValue::String, std::string(100000, 'Q'), 0});
    EXPECT_EQ(highscore_name(1), "<nobody>");
    EXPECT_EQ(highscore_value(1), 0);
}

// Headless, the table is shown as text and the queued answer is the name typed.
TEST_F(HighscoreTest, ShowTakesTheNewName) {
    highscore_add("a", 50);
    Dialog_QueueAnswer({1, "Zoe"});
    // 70 beats 50, so Zoe takes place 1.
    highscore_show(70);
    EXPECT_EQ(highscore_name(1), "Zoe");
    EXPECT_EQ(highscore_value(1), 70);
    // Score 1 lands at place 3, after 70 and 50.
    highscore_show(1);  // without a queued answer: an empty name
    EXPECT_EQ(highscore_name(3), "");
    EXPECT_EQ(highscore_value(3), 1);
}

// The current score asks for a name (headless: "player") when it reaches the table.
TEST_F(HighscoreTest, AddCurrentAsksOnlyWhenTheScoreReachesTheTable) {
    // Ten places from 100 to 1000, so the last place holds 100.
    for (int i = 1; i <= 10; ++i) highscore_add("p", 100 * i);
    GameState().score = 99;
    // 99 is below the last place, so there is no prompt and the table is unchanged.
    highscore_add_current();
    EXPECT_EQ(highscore_value(10), 100);
    GameState().score = 100;  // equal to the last place: asked, but placed nowhere new
    Dialog_QueueAnswer({2, "Eve"});
    highscore_add_current();
    // The queued answer was used up, which shows the name was asked for even though the equal
    // score is not inserted.
    EXPECT_EQ(Dialog_QueuedAnswers(), 0u);
    EXPECT_EQ(highscore_name(10), "p");
    GameState().score = 150;
    highscore_add_current();
    EXPECT_EQ(highscore_name(10), "player");
    EXPECT_EQ(highscore_value(10), 150);
    GameState().score = 0;
}

TEST(ScoreForm, TypingBackspaceAndEnter) {
    TScoreTable table;
    CScoreForm form;
    form.Prepare(table, 3);
    TFormDriver drive(form);
    // Text goes in through Type; backspace and enter go in as key presses. Only enter finishes the
    // form.
    drive.Type("Abc");
    drive.Key(kBack);
    EXPECT_FALSE(drive.Done());
    EXPECT_EQ(form.Name(), "Ab");
    drive.Key(kEnter);
    EXPECT_TRUE(drive.Done());
    EXPECT_EQ(form.Name(), "Ab");
}
}  // namespace
