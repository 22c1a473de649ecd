// zandor-pack compiles the project's code files with the runner beside it and
// reports each error as FILE:LINE:COLUMN before anything is written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Creates any missing parent folders, then writes the text in binary mode so line endings reach
// the file unchanged.
void Put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Runs the packer binary through the shell with its error output sent to err.txt beside the
// project folder, reads that file back into err, and returns the exit code, or -1 when the process
// did not exit normally.
int Pack(const fs::path& project, const fs::path& out, std::string& err) {
    const fs::path errFile = project.parent_path() / "err.txt";
    std::string cmd = std::string(ZANDOR_PACK_PATH) + " " + project.string() + " -o " + out.string() + " 2>" +
                      errFile.string();
    int rc = std::system(cmd.c_str());
    std::ifstream f(errFile);
    err.assign(std::istreambuf_iterator<char>(f), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(PackCheck, CodeErrorsNameFileLineAndColumnAndNothingIsWritten) {
    // A folder named by process id, cleared first, so parallel runs and leftovers from a previous
    // run do not interfere.
    const fs::path root = fs::temp_directory_path() / ("zandor_pack_check_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path d = root / "game", out = root / "game.zgd";
    Put(d / "game.json", R"({"room_order": ["r"]})");
    Put(d / "rooms/r.json", "{}");
    Put(d / "objects/o.json", "{}");
    Put(d / "scripts/scr_ok.txt", "return argument0 + 1;\n");
    Put(d / "objects/o/create.txt", "x = scr_ok(1);\nshow_debug_message(string(x));\n");
    std::string err;
    ASSERT_EQ(Pack(d, out, err), 0) << err;  // scripts and built-ins resolve
    ASSERT_TRUE(fs::exists(out));
    fs::remove(out);

    Put(d / "scripts/scr_bad.txt", "var a;\na = (1 + ;\n");
    Put(d / "objects/o/step_end.txt", "x = 1;\n  no_such_function(2);\n");
    // A code error gives exit code 1 and leaves no output file.
    EXPECT_EQ(Pack(d, out, err), 1);
    EXPECT_FALSE(fs::exists(out));
    for (const std::string& expected :
         {(d / "scripts/scr_bad.txt").string() + ":2:", (d / "objects/o/step_end.txt").string() + ":2:3: "}) {
        EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
    }
    EXPECT_NE(err.find("no_such_function"), std::string::npos) << err;
    fs::remove_all(root);
}

}  // namespace
