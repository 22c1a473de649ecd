/*
 * Tests the runner's front end in two ways: directly, by calling the command-line parser, the
 * trace switch and the temporary-folder routines, and from outside, by starting the built
 * zandor-run program on game files and input recordings. The in-process checks read the parsed
 * options or the file system after each call. The process checks go through RunRunner, which
 * always adds --headless and collects stderr. The TempDir fixture gives each test a folder named
 * after the process id and removes it afterwards, so files written by one test never reach
 * another.
 */
#include "app/Runner_Main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/DataNew_Main.h"
#include "data/Runner_Container.h"

namespace fs = std::filesystem;

namespace {

// Each case is an argument list without the program name and the expected status, where -1 means
// parsing succeeded and the run would go on. Only for -1 are the parsed options compared. In the
// third case, everything after "g.zgd" belongs to the game, so "--headless" leaves headless false
// and the game gets two arguments.
TEST(CommandLine, Table) {
    struct Case {
        std::vector<std::string> args;
        int status;
        bool headless, unthrottled;
        int64_t maxSteps;
        std::string game;
        size_t gameArgs;
    } cases[] = {
        {{}, -1, false, false, -1, "", 0},
        {{"--headless", "--unthrottled", "--max-steps", "5", "g.zgd"}, -1, true, true, 5, "g.zgd", 0},
        {{"g.zgd", "--headless", "x"}, -1, false, false, -1, "g.zgd", 2},  // after GAMEFILE: the game's
        {{"--", "--odd-name"}, -1, false, false, -1, "--odd-name", 0},
        {{"--max-steps"}, kExitUsage, false, false, -1, "", 0},
        {{"--max-steps", "-3"}, kExitUsage, false, false, -1, "", 0},
        {{"--max-steps", "7x"}, kExitUsage, false, false, -1, "", 0},
        {{"--bogus"}, kExitUsage, false, false, -1, "", 0},
        {{"--record", "a", "--replay", "b"}, kExitUsage, false, false, -1, "", 0},
        {{"--help"}, kExitOk, false, false, -1, "", 0},
    };
    for (const auto& c : cases) {
        RRunnerOptions o;
        std::string out;
        int status = ParseCommandLine(c.args, o, out);
        // Prints the argument list next to any failure of this case.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(status, c.status);
        // A usage error or --help must come with text in `out`; the options are not checked then.
        if (status != -1) {
            EXPECT_FALSE(out.empty());
            continue;
        }
        EXPECT_EQ(o.headless, c.headless);
        EXPECT_EQ(o.unthrottled, c.unthrottled);
        EXPECT_EQ(o.maxSteps, c.maxSteps);
        EXPECT_EQ(o.gameFile, c.game);
        EXPECT_EQ(o.gameArgs.size(), c.gameArgs);
    }
}

// With a non-null first argument, "1" turns tracing on and "0" off. With null, "--PBTrace" counts
// only when another argument follows it.
TEST(Trace, SwitchIgnoresTheLastArgument) {
    EXPECT_TRUE(TraceSwitch("1", {}));
    EXPECT_FALSE(TraceSwitch("0", {}));
    EXPECT_FALSE(TraceSwitch(nullptr, {"--PBTrace"}));
    EXPECT_TRUE(TraceSwitch(nullptr, {"--PBTrace", "game"}));
}

class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("zandor_test_" + std::to_string(getpid()));
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(TempDir, SubfolderIsPrivateFreshAndRemovedWithoutFollowingLinks) {
    fs::path base = root / "base";
    // The settings file names the base folder on its first line; the CR-LF and the following line
    // must not become part of the path.
    std::ofstream(root / "tempdir.txt") << base.string() << "\r\nignored\n";
    ASSERT_TRUE(CreateTempFolder((root / "tempdir.txt").string()));
    fs::path sub = TempFolder();
    EXPECT_EQ(sub.parent_path(), base);
    // rfind with position 0 is a starts-with test on the folder name.
    EXPECT_EQ(sub.filename().string().rfind("qx_ttt_", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(sub.c_str(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Something outside, reached through a link inside, must survive the removal.
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "keep.txt") << "x";
    // The link inside the folder points outside it; the removal must delete the link itself, so
    // keep.txt has to survive.
    fs::create_directory_symlink(root / "outside", sub / "link");
    fs::create_directories(sub / "deep" / "er");
    std::ofstream(sub / "deep" / "er" / "f.txt") << "y";
    RemoveTempFolder();
    EXPECT_FALSE(fs::exists(sub));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));
    // After the removal the runner holds no temporary folder.
    EXPECT_TRUE(TempFolder().empty());
}

// Runs zandor-run and returns its exit status; stderr goes to `err`.
int RunRunner(const std::string& args, std::string& err, const fs::path& dir) {
    // The shell redirects stderr into err.txt in `dir`, which each call overwrites before reading
    // it back.
    std::string cmd =
        std::string(ZANDOR_RUN_PATH) + " --headless " + args + " 2>" + (dir / "err.txt").string();
    int rc = std::system(cmd.c_str());
    std::ifstream f(dir / "err.txt");
    err.assign(std::istreambuf_iterator<char>(f), {});
    // A run ended by a signal gives -1 instead of an exit status.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST_F(TempDir, RunnerReportsBadGameFiles) {
    RContainerContent content;
    RGameSettings().SaveToStream(content.settings);
    RGameData game;
    game.roomOrder = {0};  // the smallest game the loader accepts
    uint64_t rng = 1;
    SaveSections(content.sections, game, rng);
    CStream good;
    WriteContainer(good, content, rng);
    CStream damaged = good;
    // Flipping one bit at byte 40 keeps the file's length but spoils its content, which must be
    // reported as corrupted, not as unreadable.
    damaged.Bytes()[40] ^= 0x10;
    CStream truncated(std::vector<uint8_t>(good.Bytes().begin(), good.Bytes().end() - 40));
    good.SaveToFile((root / "good.zgd").string());
    damaged.SaveToFile((root / "damaged.zgd").string());
    std::ofstream(root / "empty.zgd");
    std::ofstream(root / "text.zgd") << "hello, this is not a game";

    // The case with an empty name passes the temporary folder itself, so the runner is handed a
    // directory.
    struct Case {
        std::string file;
        int status;
        std::string message;
    } cases[] = {
        {"missing.zgd", kExitLoadFailed, "Error: Cannot read the game file."},
        {"empty.zgd", kExitLoadFailed, "Error: Not a valid game file."},
        {"text.zgd", kExitLoadFailed, "text.zgd holds no game data; game files are made with zandor-pack"},
        {"", kExitLoadFailed, "is a folder, not a game file. A project folder is packed first"},
        {"damaged.zgd", kExitLoadFailed, "Failed to load the game data. File seems corrupted."},
    };
    for (const auto& c : cases) {
        std::string err;
        // Messages are matched as substrings, so any path printed around them does not matter.
        EXPECT_EQ(RunRunner((root / c.file).string(), err, root), c.status) << c.file;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.file << ": " << err;
    }
    // The runner alone, with no game appended, says how to start one.
    std::string err;
    EXPECT_EQ(RunRunner("", err, root), kExitUsage);
    EXPECT_NE(err.find("no game to play"), std::string::npos) << err;
    // The message for a runner with no game stays short: two lines at most.
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(RunRunner("--bogus", err, root), kExitUsage);
    EXPECT_EQ(RunRunner("--max-steps 3 " + (root / "good.zgd").string(), err, root), kExitOk) << err;

    // A bad input recording stops the runner before the game, naming the line.
    const fs::path bad = root / "bad_input.txt", rec = root / "rec.txt";
    std::ofstream(bad) << "zandor-input 1\nstep 1\ndown 65\nstep 1\n";
    EXPECT_EQ(RunRunner("--replay " + bad.string() + " " + (root / "good.zgd").string(), err, root),
              kExitLoadFailed);
    EXPECT_NE(err.find(bad.string() + ":4: step 1 does not come after step 1"), std::string::npos) << err;
    EXPECT_EQ(
        RunRunner("--replay " + (root / "none.txt").string() + " " + (root / "good.zgd").string(), err, root),
        kExitLoadFailed);
    EXPECT_NE(err.find("none.txt: cannot open the input recording"), std::string::npos) << err;
    // A headless recording holds the seed; replaying it ends normally, as does
    // a replay that ends long before the game.
    EXPECT_EQ(
        RunRunner("--record " + rec.string() + " --max-steps 3 " + (root / "good.zgd").string(), err, root),
        kExitOk)
        << err;
    // The recording's first line is its header and the second must begin with the seed.
    std::ifstream recorded(rec);
    std::string first, second;
    std::getline(recorded, first);
    std::getline(recorded, second);
    EXPECT_EQ(first, "zandor-input 1");
    EXPECT_EQ(second.rfind("seed ", 0), 0u) << second;
    // Replaying a 3-step recording for 30 steps must still end normally once the recording runs
    // out.
    EXPECT_EQ(
        RunRunner("--replay " + rec.string() + " --max-steps 30 " + (root / "good.zgd").string(), err, root),
        kExitOk)
        << err;

    // The same data appended to a copy of the runner plays without naming a file.
    CStream exe;
    // The runner's own bytes with the good container appended form a program that plays without a
    // file argument; owner_all makes the copy executable.
    ASSERT_TRUE(exe.LoadFromFile(ZANDOR_RUN_PATH));
    exe.Seek(exe.Size());
    exe.WriteBytes(good.Data(), good.Size());
    ASSERT_TRUE(exe.SaveToFile((root / "game").string()));
    fs::permissions(root / "game", fs::perms::owner_all);
    int rc = std::system(((root / "game").string() + " --headless --max-steps 3 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), kExitOk);
}

}  // namespace
